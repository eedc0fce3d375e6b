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
"""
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


def main():
    operation, path, *arguments = sys.argv[1:]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    operations = {"count": count, "padding": padding, "damage": damage, "end-tags": end_tags, "cut": cut, "keep": keep,
                  "tag": tag, "first": first, "utf16-tag": utf16_tag, "id3v1": id3v1, "empty": empty, "vbri": vbri}
    operations[operation](data, *arguments)
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
