"""Edits the bytes of an MP3 file in place, to make the odd files that encoders, taggers and downloads leave.

    odd_mp3.py count FILE N              the Xing or Info frame counts N frames
    odd_mp3.py padding FILE BEFORE AFTER the LAME tag notes this much silence before and after the sound
    odd_mp3.py damage FILE N             N bytes that are no frame follow the first frame of sound
    odd_mp3.py end-tags FILE             an APEv2 and a Lyrics3v2 tag follow the frames
    odd_mp3.py cut FILE HALF             ends ten frames before the end, halfway through a frame when HALF is 1
    odd_mp3.py keep FILE N HALF          keeps N frames of sound after the Xing frame, and half the next when HALF is 1
    odd_mp3.py tag FILE BYTES            an ID3v2.4 tag of this many bytes comes first
    odd_mp3.py first FILE N              keeps the tags and the first N frames behind them, of sound or not
    odd_mp3.py utf16-tag FILE CHARS      an ID3v2.3 tag with a UTF-16 title of this many characters comes first
    odd_mp3.py id3v1 FILE                an ID3v1 tag follows the frames
    odd_mp3.py empty FILE                every frame holds zero bytes behind its header
    odd_mp3.py vbri FILE                 the Xing frame becomes a VBRI frame that counts the same frames
    odd_mp3.py intensity FILE            of a joint-stereo MPEG-1 file without bit reservoir or tags: every frame in
                                         intensity stereo, with the right channel's scale factors, its positions, at
                                         the largest that their widths hold, in frames of 320 kbit/s to make room
    odd_mp3.py avi FILE                  of an MPEG-1 file without tags: its frames in an AVI, half a second of them
                                         to each audio chunk, between chunks of video in a codec that nothing decodes
"""
import random
import struct
import sys

BIT_RATES = {
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
SAMPLE_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def tags_end(data):
    if data[:3] != b"ID3":
        return 0
    size = 0
    for digit in data[6:10]:
        size = size << 7 | digit
    return 10 + size + (10 if data[5] & 0x10 else 0)


def frame_bytes(data, at):
    header = int.from_bytes(data[at:at + 4], "big")
    assert header >> 21 == 0x7FF, "no frame at %d" % at
    version_bits = header >> 19 & 3
    version = 1 if version_bits == 3 else 2
    bit_rate = BIT_RATES[(version, 3)][header >> 12 & 15] * 1000
    sample_rate = SAMPLE_RATES[version_bits][header >> 10 & 3]
    padding = header >> 9 & 1
    return (144 if version == 1 else 72) * bit_rate // sample_rate + padding


def tag_frame(data):
    """Where the Xing or Info tag begins."""
    start = tags_end(data)
    found = [data.find(tag, start, start + 64) for tag in (b"Xing", b"Info")]
    found = [at for at in found if at >= 0]
    assert found, "no Xing frame"
    return start, found[0]


def count(data, frames):
    _, at = tag_frame(data)
    data[at + 8:at + 12] = int(frames).to_bytes(4, "big")


def padding(data, before, after):
    start, _ = tag_frame(data)
    at = data.find(b"LAME", start, start + frame_bytes(data, start))
    assert at >= 0, "no LAME tag"
    before, after = int(before), int(after)
    data[at + 21:at + 24] = bytes([before >> 4, (before & 15) << 4 | after >> 8, after & 255])


def damage(data, count):
    start, _ = tag_frame(data)
    first = start + frame_bytes(data, start)
    second = first + frame_bytes(data, first)
    # No byte of 0xFF, so nothing in them looks like the start of a frame.
    data[second:second] = bytes((index * 7 + 1) % 255 for index in range(int(count)))


def end_tags(data):
    items = b"\x05\x00\x00\x00\x00\x00\x00\x00Title\x00Hello"
    footer = lambda flags: b"APETAGEX" + (2000).to_bytes(4, "little") + (len(items) + 32).to_bytes(
        4, "little") + (1).to_bytes(4, "little") + flags.to_bytes(4, "little") + bytes(8)
    data += footer(0xA0000000) + items + footer(0x80000000)
    lyrics = b"LYRICSBEGIN" + b"IND0000210" + b"LYR00011[00:00]Hello"
    data += lyrics + b"%06d" % len(lyrics) + b"LYRICS200"


def frame_starts(data):
    starts = []
    at, _ = tag_frame(data)
    while at + 4 <= len(data) and data[at] == 0xFF:
        starts.append(at)
        at += frame_bytes(data, at)
    return starts, at


def cut(data, half):
    starts, _ = frame_starts(data)
    end = starts[-10] + (frame_bytes(data, starts[-10]) // 2 if int(half) else 0)
    del data[end:]


def keep(data, frames, half):
    starts, end = frame_starts(data)
    starts.append(end)
    frames = int(frames)
    del data[starts[frames + 1] + (frame_bytes(data, starts[frames + 1]) // 2 if int(half) else 0):]


def syncsafe(size):
    return bytes(size >> shift & 0x7F for shift in (21, 14, 7, 0))


def tag(data, size):
    text = int(size) - 20
    body = b"TIT2" + syncsafe(text) + bytes(2) + b"\x03" + b"x" * (text - 2) + bytes(1)
    data[0:0] = b"ID3\x04\x00\x00" + syncsafe(len(body)) + body


def first(data, frames):
    at = tags_end(data)
    for _ in range(int(frames)):
        at += frame_bytes(data, at)
    del data[at:]


def utf16_tag(data, chars):
    text = "\ufeff" + "x" * int(chars)
    body = b"\x01" + text.encode("utf-16-le") + bytes(2)
    frame = b"TIT2" + len(body).to_bytes(4, "big") + bytes(2) + body
    data[0:0] = b"ID3\x03\x00\x00" + syncsafe(len(frame)) + frame


def id3v1(data):
    data += b"TAG" + b"Title".ljust(30, b"\0") + bytes(94) + b"\xff"


def empty(data):
    at = tags_end(data)
    while at + 4 <= len(data) and data[at] == 0xFF:
        size = frame_bytes(data, at)
        data[at + 4:at + size] = bytes(len(data[at + 4:at + size]))
        at += size


def vbri(data):
    start, at = tag_frame(data)
    count = int.from_bytes(data[at + 8:at + 12], "big")
    size = frame_bytes(data, start)
    entries = 4
    fields = b"VBRI" + (1).to_bytes(2, "big") + (576).to_bytes(2, "big") + (75).to_bytes(2, "big") + (
        len(data) - start).to_bytes(4, "big") + count.to_bytes(4, "big") + entries.to_bytes(2, "big") + (1).to_bytes(
            2, "big") + (2).to_bytes(2, "big") + (count // entries).to_bytes(2, "big")
    fields += b"".join((size * count // entries).to_bytes(2, "big") for _ in range(entries))
    data[start + 4:start + size] = bytes(32) + fields + bytes(size - 36 - len(fields))


# Widths of the long and the short bands' scale factors, by scalefac_compress.
SCALE_FACTOR_BITS = [(0, 0), (0, 1), (0, 2), (0, 3), (3, 0), (1, 1), (1, 2), (1, 3), (2, 1), (2, 2), (2, 3), (3, 1),
                     (3, 2), (3, 3), (4, 2), (4, 3)]
# Long bands, in the groups that scfsi lets the second granule take from the first.
LONG_GROUPS = [6, 5, 5, 5]


class Bits:
    def __init__(self, data=b""):
        self.bits = "".join(format(byte, "08b") for byte in data)
        self.at = 0

    def take(self, count):
        value = int(self.bits[self.at:self.at + count] or "0", 2)
        self.at += count
        return value

    def put(self, value, count):
        if count:
            self.bits += format(value, "0%db" % count)

    def raw(self, count):
        taken = self.bits[self.at:self.at + count]
        self.at += count
        return taken

    def bytes(self, size):
        padded = self.bits.ljust(8 * size, "0")
        assert len(padded) == 8 * size, "no room in the frame"
        return bytes(int(padded[index:index + 8], 2) for index in range(0, len(padded), 8))


# The fields of one granule of one channel, in their order and widths.
def granule_fields(bits):
    fields = {}
    for name, width in (("part23", 12), ("big", 9), ("gain", 8), ("compress", 4), ("switching", 1)):
        fields[name] = bits.take(width)
    if fields["switching"]:
        fields["rest"] = [(bits.take(2), 2), (bits.take(1), 1)] + [(bits.take(5), 5) for _ in range(2)] + [
            (bits.take(3), 3) for _ in range(3)]
        fields["block"], fields["mixed"] = fields["rest"][0][0], fields["rest"][1][0]
    else:
        fields["rest"] = [(bits.take(5), 5) for _ in range(3)] + [(bits.take(4), 4), (bits.take(3), 3)]
        fields["block"] = fields["mixed"] = 0
    fields["rest"] += [(bits.take(1), 1) for _ in range(3)]
    return fields


# The widths of the scale factors that a granule holds, given scfsi in the second.
def scale_factor_widths(fields, scfsi, granule):
    slen1, slen2 = SCALE_FACTOR_BITS[fields["compress"]]
    if fields["block"] == 2:
        return [slen1] * (17 if fields["mixed"] else 18) + [slen2] * 18
    widths = []
    for group, bands in enumerate(LONG_GROUPS):
        if not (granule and scfsi >> (3 - group) & 1):
            widths += [slen1 if group < 2 else slen2] * bands
    return widths


def intensity(data):
    out = bytearray()
    at = 0
    while at + 4 <= len(data):
        header = int.from_bytes(data[at:at + 4], "big")
        assert header >> 21 == 0x7FF and header >> 17 & 15 == 0b1101, "no MPEG-1 layer III frame at %d" % at
        assert header >> 16 & 1 and header >> 6 & 3 == 1, "a CRC, or no joint stereo"
        size = frame_bytes(data, at)
        side = Bits(data[at + 4:at + 36])
        assert side.take(9) == 0, "the frame borrows from a bit reservoir"
        private = side.take(3)
        scfsi = [side.take(4), side.take(4)]
        granules = [[granule_fields(side) for _ in range(2)] for _ in range(2)]
        main = Bits(data[at + 36:at + size])
        channels = []
        for granule in range(2):
            for channel in range(2):
                fields = granules[granule][channel]
                widths = scale_factor_widths(fields, scfsi[channel], granule)
                factors = main.raw(sum(widths))
                channels.append((fields, widths, factors, main.raw(fields["part23"] - sum(widths))))
        # The right channel's scale factors, all written in each granule, at the top of the widest widths.
        scfsi[1] = 0
        rebuilt = []
        for index, (fields, widths, factors, huffman) in enumerate(channels):
            if index % 2:
                fields["compress"] = 15
                widths = scale_factor_widths(fields, 0, 1)
                factors = "".join(format((1 << width) - 1, "0%db" % width) for width in widths)
                fields["part23"] = len(factors) + len(huffman)
            rebuilt.append(factors + huffman)
        side = Bits()
        side.put(0, 9)
        side.put(private, 3)
        side.put(scfsi[0], 4)
        side.put(scfsi[1], 4)
        for granule in granules:
            for fields in granule:
                for name, width in (("part23", 12), ("big", 9), ("gain", 8), ("compress", 4), ("switching", 1)):
                    side.put(fields[name], width)
                for value, width in fields["rest"]:
                    side.put(value, width)
        # 320 kbit/s without padding, the intensity bit set beside M/S.
        header = header & ~(0xF << 12 | 1 << 9) | 14 << 12 | 1 << 4
        out += header.to_bytes(4, "big") + side.bytes(32)
        main = Bits()
        main.bits = "".join(rebuilt)
        out += main.bytes(144 * 320000 // 44100 - 36)
        at += size
    data[:] = out


def riff(tag, body, kind=b""):
    body = kind + body
    return tag + struct.pack("<I", len(body)) + body + bytes(len(body) & 1)


def avi(data):
    starts, end = [], 0
    while end + 4 <= len(data):
        starts.append(end)
        end += frame_bytes(data, end)
    starts.append(end)
    fps, width, height = 10, 64, 48
    frame_rate = SAMPLE_RATES[3][data[2] >> 2 & 3]
    seconds = (len(starts) - 1) * 1152 / frame_rate
    videos = int(seconds * fps)
    main_header = struct.pack("<14I", 1000000 // fps, 0, 0, 0x10, videos, 0, 2, 0, width, height, 0, 0, 0, 0)
    codec = b"QXQX"
    video = riff(b"strh", b"vids" + codec + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, fps, 0, videos,
                                                          width * height * 3, 0xFFFFFFFF, 0, 0, 0, width, height))
    video += riff(b"strf", struct.pack("<IiiHH4sIiiII", 40, width, height, 1, 24, codec, width * height * 3, 0, 0, 0,
                                       0))
    # An MPEGLAYER3WAVEFORMAT.
    audio = riff(b"strh", b"auds" + bytes(4) + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1152, frame_rate, 0,
                                                           len(starts) - 1, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0))
    audio += riff(b"strf", struct.pack("<HHIIHHHHIHHH", 0x55, 2, frame_rate, 16000, 1, 0, 12, 1, 2, 417, 1, 1393))
    header = riff(b"LIST", riff(b"avih", main_header) + riff(b"LIST", video, b"strl") + riff(b"LIST", audio, b"strl"),
                  b"hdrl")
    noise = random.Random(5)
    movi, index, shown = b"", b"", 0
    per_chunk = int(frame_rate / 2 / 1152)
    for first in range(0, len(starts) - 1, per_chunk):
        last = min(first + per_chunk, len(starts) - 1)
        chunks = [(b"01wb", bytes(data[starts[first]:starts[last]]))]
        while shown < videos and shown < last * 1152 / frame_rate * fps:
            chunks.append((b"00dc", bytes(noise.getrandbits(8) for _ in range(width * height * 3))))
            shown += 1
        for tag, body in chunks:
            index += tag + struct.pack("<III", 0x10, len(movi) + 4, len(body))
            movi += riff(tag, body)
    data[:] = riff(b"RIFF", header + riff(b"LIST", movi, b"movi") + riff(b"idx1", index), b"AVI ")


def main():
    operation, path, *arguments = sys.argv[1:]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    operations = {"count": count, "padding": padding, "damage": damage, "end-tags": end_tags, "cut": cut, "keep": keep,
                  "tag": tag, "first": first, "utf16-tag": utf16_tag, "id3v1": id3v1, "empty": empty, "vbri": vbri,
                  "intensity": intensity, "avi": avi}
    operations[operation](data, *arguments)
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
