"""Makes ZIP archives that other extractors have been crashed or misled with.

hostile_zip.py overlap OUT         a song whose two directory records share one entry
hostile_zip.py crash IN OUT        IN with one more record: UTF-8 flag, method 1, a name that is not UTF-8, and a
                                   Unix extra field that runs on into the end record
hostile_zip.py crash IN OUT uncounted   the same record, left out of the end record's count
hostile_zip.py past IN OUT N       IN with N more copies of its first directory record, left out of the count
hostile_zip.py local IN OUT A=B    IN with the local headers named A named B, and the directory as it was
hostile_zip.py hide OUT METHOD     a song whose graphics entry (stored or deflated) holds 600 bytes under headers
                                   that say 100, with the checksum of the first 100
hostile_zip.py endless OUT         one bzip2 entry whose headers give a compressed size of 0xFFFFFFF0
hostile_zip.py rename IN OUT A=B   IN with the entries named A named B, which is as long
"""
import struct
import sys
import zipfile
import zlib

END = b'PK\x05\x06'
CENTRAL = b'PK\x01\x02'
LOCAL = b'PK\x03\x04'


def split(data):
    end = data.rfind(END)
    count, size, offset = struct.unpack('<HII', data[end + 10:end + 20])
    return data[:offset], data[offset:end], count


def end_record(count, size, offset):
    return END + struct.pack('<HHHHIIH', 0, 0, count, count, size, offset, 0)


def overlap(out):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr('song.cdg', b'\x09' * 5000)
    entries, directory, count = split(open(out, 'rb').read())
    # The copy points at the same local header, under a name of the same length.
    copy = directory.replace(b'song.cdg', b'song.mp3')
    open(out, 'wb').write(entries + directory + copy + end_record(2, 2 * len(directory), len(entries)))


def crash(source, out, uncounted=None):
    entries, directory, count = split(open(source, 'rb').read())
    name = b'bad\xff\xfe.cdg'
    extra = b'ux' + struct.pack('<H', 22)
    record = CENTRAL + struct.pack('<HHHHIIIIHHHHHII', 0x031E, 20, 0x0800, 1, 0, 0, 0, 0, len(name),
                                   len(extra) + 22, 0, 0, 0, 0, 0) + name + extra
    directory += record
    open(out, 'wb').write(entries + directory + end_record(count + (0 if uncounted else 1), len(directory),
                                                           len(entries)))


def past(source, out, copies):
    entries, directory, count = split(open(source, 'rb').read())
    first_length = 46 + sum(struct.unpack('<HHH', directory[28:34]))
    directory += directory[:first_length] * int(copies)
    open(out, 'wb').write(entries + directory + end_record(count, len(directory), len(entries)))


def patch_headers(data, name, fields):
    """Sets the fields (offsets of a local header: 14 checksum, 18 and 22 sizes) of the entry in both headers."""
    for signature, name_at, shift in ((LOCAL, 26, 0), (CENTRAL, 28, 2)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack('<H', data[at + name_at:at + name_at + 2])[0]
            start = at + name_at + (4 if signature == LOCAL else 18)
            if data[start:start + length] == name:
                for offset, value in fields.items():
                    data = data[:at + offset + shift] + struct.pack('<I', value) + data[at + offset + shift + 4:]
            at = data.find(signature, at + 4)
    return data


def hide(out, method):
    packs = bytes(range(200)) * 3
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED if method == 'deflated' else zipfile.ZIP_STORED) as archive:
        archive.writestr('song.cdg', packs)
        archive.writestr('song.mp3', b'mp3' * 100)
    data = patch_headers(open(out, 'rb').read(), b'song.cdg', {14: zlib.crc32(packs[:100]), 22: 100})
    open(out, 'wb').write(data)


def endless(out):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_BZIP2) as archive:
        archive.writestr('song.cdg', b'\x09' * 100)
    data = patch_headers(open(out, 'rb').read(), b'song.cdg', {18: 0xFFFFFFF0})
    open(out, 'wb').write(data)


def rename(source, out, pairs, signatures=(LOCAL, CENTRAL)):
    data = open(source, 'rb').read()
    for pair in pairs:
        old, new = (part.encode() for part in pair.split('=', 1))
        assert len(old) == len(new)
        for signature, name_at in ((LOCAL, 26), (CENTRAL, 28)):
            if signature not in signatures:
                continue
            at = data.find(signature)
            while at >= 0:
                length = struct.unpack('<H', data[at + name_at:at + name_at + 2])[0]
                start = at + name_at + (4 if signature == LOCAL else 18)
                if data[start:start + length] == old:
                    data = data[:start] + new + data[start + length:]
                at = data.find(signature, at + 4)
    open(out, 'wb').write(data)


if __name__ == '__main__':
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == 'overlap':
        overlap(*arguments)
    elif command == 'crash':
        crash(*arguments)
    elif command == 'past':
        past(*arguments)
    elif command == 'local':
        rename(arguments[0], arguments[1], arguments[2:], (LOCAL,))
    elif command == 'hide':
        hide(*arguments)
    elif command == 'endless':
        endless(*arguments)
    else:
        rename(arguments[0], arguments[1], arguments[2:])
