"""Writes the small pictures of the window tests: plain BMP and PNG files of a few colours."""
import struct
import sys
import zlib


def bmp24(width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    rows = b"".join(
        b"".join(bytes(reversed(pixel(x, y))) for x in range(width)).ljust(stride, b"\0")
        for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54) + info + rows


def bmp8(width, height, level):
    stride = (width + 3) // 4 * 4
    palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
    rows = b"".join(bytes(level(x, y) for x in range(width)).ljust(stride, b"\0") for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 54 + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + palette + rows


def png(width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


BLUE, GREEN, RED, YELLOW = (0, 0, 255), (0, 255, 0), (255, 0, 0), (255, 255, 0)
PICTURES = {
    "blue.bmp": bmp24(10, 10, lambda x, y: BLUE),
    "green.bmp": bmp24(10, 10, lambda x, y: GREEN),
    "red.bmp": bmp24(10, 10, lambda x, y: RED),
    "grey.bmp": bmp24(10, 10, lambda x, y: (128, 128, 128)),
    "big.bmp": bmp24(30, 30, lambda x, y: YELLOW),
    # Opaque on the left half only.
    "left.bmp": bmp8(10, 10, lambda x, y: 255 if x < 5 else 0),
    "small.bmp": bmp8(4, 4, lambda x, y: 255),
    "blue.png": png(10, 10, lambda x, y: BLUE + ((255,) if x < 5 else (0,))),
    "green.png": png(10, 10, lambda x, y: GREEN + (255,)),
    "red.png": png(10, 10, lambda x, y: RED + (255,)),
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, data in PICTURES.items():
        with open(f"{folder}/{name}", "wb") as out:
            out.write(data)
