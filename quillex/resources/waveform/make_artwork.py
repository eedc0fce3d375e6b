"""Draws the pictures of the waveform views and writes them as BMP files, and the chart's cursor as a CUR file.

Run it from this folder after a change; the files it writes are committed. Pictures that are recoloured to the
system's 3D colours are drawn in greys, where 128 becomes the shadow, 192 the face and 255 the highlight colour.
Masks and the body are 8-bit with each palette index equal to its grey level; colour pictures are 24-bit.
"""
import math
import struct

WIDTH = 20
CAP = 15
SHADOW, FACE, LIGHT = 128, 192, 255
GLYPH = 64
HOT_GLYPH = (200, 110, 30)  # blue, green, red: the accent of a hovered arrow; not grey, so it keeps its colour
CURSOR_HOTSPOT = (15, 15)


def clamp(value):
    return max(0, min(255, int(round(value))))


def write_bmp(name, rows, depth):
    """rows: top row first; each pixel a grey level (8 bits) or a (blue, green, red) tuple (24 bits)."""
    height, width = len(rows), len(rows[0])
    stride = (width * depth // 8 + 3) // 4 * 4
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256)) if depth == 8 else b""
    pixels = bytearray()
    for row in reversed(rows):
        line = bytes(clamp(p) for p in row) if depth == 8 else b"".join(bytes(clamp(c) for c in p) for p in row)
        pixels += line + b"\0" * (stride - len(line))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, 0, len(pixels), 2835, 2835,
                       256 if depth == 8 else 0, 0)
    with open(name, "wb") as out:
        out.write(header + info + palette + pixels)


def grey(level):
    return (level, level, level)


def rounded_mask(width, height, radius):
    """Coverage of a rectangle with rounded corners, softened at the edge."""
    def coverage(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        return 255 * max(0.0, min(1.0, radius - distance + 0.5))
    return [[coverage(x, y) for x in range(width)] for y in range(height)]


def button_face(width, height, top, bottom, sunken=False):
    """A raised (or, pressed, sunken) face with a vertical shine from top to bottom."""
    rows = []
    for y in range(height):
        level = top + (bottom - top) * y / max(1, height - 1)
        rows.append([level] * width)
    light, dark = (SHADOW, LIGHT) if sunken else (LIGHT, SHADOW)
    for x in range(width):
        rows[0][x], rows[-1][x] = light, dark
    for y in range(height):
        rows[y][0], rows[y][-1] = light, dark
    return [[grey(p) for p in row] for row in rows]


def triangle(rows, up, colour, shift=0):
    """A filled arrow head in the middle of the picture, five rows high and nine pixels wide at its base."""
    height, width = len(rows), len(rows[0])
    centre = (width - 1) / 2 + shift
    top = (height - 5) // 2 + shift
    for step in range(5):
        half = step if up else 4 - step
        for x in range(width):
            distance = abs(x - centre)
            if distance <= half + 0.5:
                share = min(1.0, half + 1.0 - distance)
                old = rows[top + step][x]
                rows[top + step][x] = tuple(o + (c - o) * share for o, c in zip(old, colour))


def arrow(up, state):
    height = 16 if up else 15
    if state == "pressed":
        rows = button_face(WIDTH, height, 170, 200, sunken=True)
        triangle(rows, up, grey(GLYPH), shift=1)
    elif state == "hot":
        rows = button_face(WIDTH, height, 240, 210)
        triangle(rows, up, HOT_GLYPH)
    else:
        rows = button_face(WIDTH, height, 220, 185)
        triangle(rows, up, grey(GLYPH))
    return rows


def body():
    """Caps of raised face at both ends, and between them a sunken well that lightens from top to bottom."""
    height = 400
    rows = []
    for y in range(height):
        if y < CAP or y >= height - CAP:
            row = [FACE] * WIDTH
        else:
            # Dark enough for the frame's lightened band to stand out on it.
            share = (y - CAP) / (height - 2 * CAP - 1)
            row = [70 + 80 * share] * WIDTH
            # A slight curve across, so the well reads as a groove.
            for x in range(1, WIDTH - 1):
                row[x] += 12 * math.sin(math.pi * x / (WIDTH - 1)) - 6
            row[0], row[-1] = SHADOW, LIGHT
        rows.append(row)
    for cap_top in (0, height - CAP):
        for x in range(WIDTH):
            rows[cap_top][x], rows[cap_top + CAP - 1][x] = LIGHT, SHADOW
        for y in range(cap_top, cap_top + CAP):
            rows[y][0], rows[y][-1] = LIGHT, SHADOW
    for x in range(1, WIDTH - 1):
        rows[CAP][x] = SHADOW
        rows[height - CAP - 1][x] = LIGHT
    return rows


def face():
    rows = button_face(WIDTH, 34, 225, 175)
    for y in (13, 16, 19):  # a grip in the middle
        for x in range(6, 14):
            rows[y][x], rows[y + 1][x] = grey(SHADOW), grey(LIGHT)
    return rows


def cursor_bar():
    levels = [(0, 120, 160), (0, 200, 235), (60, 245, 255), (140, 255, 255), (60, 245, 255), (0, 200, 235),
              (0, 120, 160)]
    return [[levels[y]] * WIDTH for y in range(7)]


def cursor_alpha():
    rows_alpha = [110, 220, 255, 255, 255, 220, 110]
    return [[a * (0.55 if x in (0, WIDTH - 1) else 1.0) for x in range(WIDTH)] for a in rows_alpha]


def bar():
    width = 200
    return [[grey(160 + 80 * (1 - abs(x - (width - 1) / 2) / ((width - 1) / 2))) for x in range(width)]]


def write_cursor(name):
    """A 32 x 32 cross of two-pixel-wide arms with an open centre, white on a black outline."""
    size = 32
    hx, hy = CURSOR_HOTSPOT
    white, outline = set(), set()
    for d in range(3, 12):
        for along in (hx - d, hx + d):
            white |= {(along, hy)}
        for along in (hy - d, hy + d):
            white |= {(hx, along)}
    for x in range(hx - 2, hx + 3):  # a short bar under the cross tells "this row"
        white.add((x, hy + 13))
    for (x, y) in white:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                outline.add((x + dx, y + dy))
    xor_rows, and_rows = [], []
    for y in range(size):
        xor_bits = and_bits = 0
        for x in range(size):
            bit = 1 << (31 - x)
            if (x, y) in white:
                xor_bits |= bit
            elif (x, y) not in outline:
                and_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    image = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 1, 0, 0, 0, 0, 2, 0)
    image += bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image += b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, hx, hy, len(image), 22)
    with open(name, "wb") as out:
        out.write(directory + image)


def main():
    for up, stem in ((True, "Up"), (False, "Down")):
        for state in ("normal", "hot", "pressed"):
            suffix = "" if state == "normal" else state.capitalize()
            colour = arrow(up, state)
            write_bmp(f"{stem}{suffix}.bmp", colour, 24)
            write_bmp(f"{stem}{suffix}Alpha.bmp", rounded_mask(WIDTH, len(colour), 3), 8)
    write_bmp("Body.bmp", body(), 8)
    write_bmp("Face.bmp", face(), 24)
    write_bmp("FaceAlpha.bmp", rounded_mask(WIDTH, 34, 4), 8)
    write_bmp("Cursor.bmp", cursor_bar(), 24)
    write_bmp("CursorAlpha.bmp", cursor_alpha(), 8)
    write_bmp("Bar.bmp", bar(), 24)
    write_cursor("Pointer.cur")


if __name__ == "__main__":
    main()
