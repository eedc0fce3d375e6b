"""Makes ZIP archives that other extractors have been crashed or misled with.

hostile_zip.py overlap OUT         a song whose two directory records share one entry
hostile_zip.py crash IN OUT        IN with one more record: UTF-8 flag, method 1, a name that is not UTF-8, and a
                                   Unix extra field that runs on into the end record
hostile_zip.py rename IN OUT A=B   IN with the entries named A named B, which is as long
"""
import struct
import sys
import zipfile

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


def crash(source, out):
    entries, directory, count = split(open(source, 'rb').read())
    name = b'bad\xff\xfe.cdg'
    extra = b'ux' + struct.pack('<H', 22)
    record = CENTRAL + struct.pack('<HHHHIIIIHHHHHII', 0x031E, 20, 0x0800, 1, 0, 0, 0, 0, len(name),
                                   len(extra) + 22, 0, 0, 0, 0, 0) + name + extra
    directory += record
    open(out, 'wb').write(entries + directory + end_record(count + 1, len(directory), len(entries)))


def rename(source, out, pairs):
    data = open(source, 'rb').read()
    for pair in pairs:
        old, new = (part.encode() for part in pair.split('=', 1))
        assert len(old) == len(new)
        for signature, name_at in ((LOCAL, 26), (CENTRAL, 28)):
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
    else:
        rename(arguments[0], arguments[1], arguments[2:])
