"""Writes FrameBorder.bmp, the thin raised border that the frame painter cuts into corners and edges.

40 x 40 pixels of 8 bits whose index is its grey level, so that recolouring maps the levels onto the user's 3D colours
(128 shadow, 192 face, 255 highlight). Only the outer two pixels of each side are cut; the inside is plain face.
"""
import struct
import sys

SIZE = 40
RING = 2
FACE = 192
LIGHT = 220  # the outermost top row and left column
INNER_LIGHT_SIDE = 158  # the row and column just inside them
RIGHT_INNER, RIGHT_OUTER = 172, 178  # the two right columns
BOTTOM_INNER, BOTTOM_OUTER = 171, 177  # the two bottom rows


def level(x, y):
    far = SIZE - 1
    right = x >= SIZE - RING
    bottom = y >= SIZE - RING
    if right and bottom:  # where the two dark sides meet
        return RIGHT_OUTER if (x == far or y == far) else 174
    if right:
        if y == 0:  # the light top row fades into the right side
            return 200 if x == far - 1 else 186
        if y == 1:
            return 166 if x == far - 1 else 175
        return RIGHT_OUTER if x == far else RIGHT_INNER
    if bottom:
        if x == 0:
            return 200 if y == far - 1 else 186
        if x == 1:
            return 166 if y == far - 1 else 174
        return BOTTOM_OUTER if y == far else BOTTOM_INNER
    if x == 0 or y == 0:
        return 236 if (x, y) == (0, 0) else LIGHT
    if x == 1 or y == 1:
        return 150 if (x, y) == (1, 1) else INNER_LIGHT_SIDE
    return FACE


def bitmap():
    palette = b"".join(bytes((grey, grey, grey, 0)) for grey in range(256))
    rows = b"".join(bytes(level(x, y) for x in range(SIZE)) for y in reversed(range(SIZE)))  # bottom-up
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return header + info + palette + rows


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "FrameBorder.bmp", "wb") as out:
        out.write(bitmap())
