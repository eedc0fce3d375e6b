#!/usr/bin/env python3
"""Draws the player's skin: the three faces of the dialog and the slider's thumb, as PNG files in the given folder.

The layout must agree with player.xml. Shapes are drawn by their distance fields, which gives smooth edges without a
drawing library.
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT, CORNER = 800, 540, 12
PICTURE = (16, 40, 616, 472)
WAVEFORM = (632, 40, 784, 472)
PLAY, STOP, CLOSE = (16, 484, 56, 524), (64, 484, 104, 524), (764, 6, 790, 32)
TRACK = (120, 492, 664, 516)
THUMB = 18
ACCENT = (255, 176, 64)


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgb = bytearray(width * height * 3)
        self.alpha = bytearray(b"\xff" * (width * height))

    def copy(self):
        other = Picture(self.width, self.height)
        other.rgb[:], other.alpha[:] = self.rgb, self.alpha
        return other

    def gradient(self, top, bottom):
        for y in range(self.height):
            t = y / (self.height - 1)
            row = bytes(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rgb[y * self.width * 3 : (y + 1) * self.width * 3] = row * self.width

    def shape(self, box, distance, colour, bottom=None):
        """Blends a colour (a vertical gradient with `bottom`) wherever `distance` of the pixel's centre is below 0."""
        left, top, right, low = box
        for y in range(max(0, top - 1), min(self.height, low + 1)):
            t = (y - top) / max(1, low - top)
            shade = colour if bottom is None else [a + (b - a) * t for a, b in zip(colour, bottom)]
            for x in range(max(0, left - 1), min(self.width, right + 1)):
                cover = min(1.0, max(0.0, 0.5 - distance(x + 0.5, y + 0.5)))
                if cover > 0:
                    i = (y * self.width + x) * 3
                    for c in range(3):
                        self.rgb[i + c] = round(self.rgb[i + c] * (1 - cover) + shade[c] * cover)

    def cut_corners(self, radius):
        distance = rounded((0, 0, self.width, self.height), radius)
        for y in list(range(radius)) + list(range(self.height - radius, self.height)):
            for x in list(range(radius)) + list(range(self.width - radius, self.width)):
                self.alpha[y * self.width + x] = round(255 * min(1.0, max(0.0, 0.5 - distance(x + 0.5, y + 0.5))))

    def save(self, path, with_alpha):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                i = y * self.width + x
                rows += self.rgb[i * 3 : i * 3 + 3]
                if with_alpha:
                    rows.append(self.alpha[i])
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6 if with_alpha else 2, 0, 0, 0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
            file.write(chunk(b"IEND", b""))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def rounded(box, radius):
    left, top, right, bottom = box
    cx, cy, hx, hy = (left + right) / 2, (top + bottom) / 2, (right - left) / 2 - radius, (bottom - top) / 2 - radius

    def distance(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - radius

    return distance


def polygon(points):
    """For a convex polygon with its points in clockwise order on the screen."""

    def distance(x, y):
        edges = []
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            length = math.hypot(bx - ax, by - ay)
            edges.append(((x - ax) * (by - ay) - (y - ay) * (bx - ax)) / length)
        return max(edges)

    return distance


def inset(box, by):
    return (box[0] + by, box[1] + by, box[2] - by, box[3] - by)


def well(face, box):
    """A sunken panel, for the picture and the waveform."""
    face.shape(inset(box, -4), rounded(inset(box, -4), 6), (8, 9, 14))
    face.shape(inset(box, -2), rounded(inset(box, -2), 4), (46, 52, 70), (26, 29, 40))
    face.shape(box, rounded(box, 1), (0, 0, 0))


def button(face, box, state, icon):
    top, bottom, ink = {
        "normal": ((74, 82, 104), (44, 49, 64), (220, 224, 232)),
        "high": ((98, 108, 136), (58, 64, 84), ACCENT),
        "selected": ((34, 38, 50), (54, 60, 78), ACCENT),
    }[state]
    face.shape(box, rounded(box, 8), (20, 22, 30))
    face.shape(inset(box, 1), rounded(inset(box, 1), 7), top, bottom)
    left, y = box[0], box[1]
    for points in icon:
        shifted = [(left + px, y + py + (1 if state == "selected" else 0)) for px, py in points]
        xs, ys = [p[0] for p in shifted], [p[1] for p in shifted]
        face.shape((int(min(xs)), int(min(ys)), int(max(xs)) + 1, int(max(ys)) + 1), polygon(shifted), ink)


# Icons are convex polygons, in pixels from the button's corner.
PLAY_PAUSE = [
    [(9, 11), (21, 20), (9, 29)],
    [(24, 11), (27, 11), (27, 29), (24, 29)],
    [(30, 11), (33, 11), (33, 29), (30, 29)],
]
SQUARE = [[(12, 12), (28, 12), (28, 28), (12, 28)]]
CROSS = [[(6, 8), (8, 6), (20, 18), (18, 20)], [(18, 6), (20, 8), (8, 20), (6, 18)]]


def track(face, filled):
    left, top, right, bottom = TRACK
    middle = (top + bottom) // 2
    groove = (left + THUMB // 2 - 4, middle - 4, right - THUMB // 2 + 4, middle + 4)
    face.shape(groove, rounded(groove, 4), (10, 11, 16))
    if filled:
        face.shape(inset(groove, 1), rounded(inset(groove, 1), 3), (255, 200, 110), (214, 130, 30))


def base():
    face = Picture(WIDTH, HEIGHT)
    face.gradient((40, 45, 60), (18, 20, 28))
    face.shape((0, 0, WIDTH, 38), lambda x, y: -1, (52, 58, 78), (32, 36, 48))
    face.shape((0, 38, WIDTH, 39), lambda x, y: -1, (16, 18, 24))
    well(face, PICTURE)
    well(face, WAVEFORM)
    return face


def main(folder):
    plain = base()
    for state, filled in (("normal", False), ("high", False), ("selected", True)):
        face = plain.copy()
        track(face, filled)
        button(face, PLAY, state, PLAY_PAUSE)
        button(face, STOP, state, SQUARE)
        button(face, CLOSE, state, CROSS)
        if state == "normal":
            face.cut_corners(CORNER)
        face.save(f"{folder}/{state}.png", state == "normal")

    thumb = Picture(THUMB, THUMB)
    centre, radius = THUMB / 2, THUMB / 2 - 0.5
    ring = lambda x, y: math.hypot(x - centre, y - centre) - radius
    thumb.shape((0, 0, THUMB, THUMB), ring, (255, 214, 150), (220, 140, 40))
    thumb.shape((0, 0, THUMB, THUMB), lambda x, y: ring(x, y) + 5, (255, 248, 235))
    for y in range(THUMB):
        for x in range(THUMB):
            thumb.alpha[y * THUMB + x] = round(255 * min(1.0, max(0.0, 0.5 - ring(x + 0.5, y + 0.5))))
    thumb.save(f"{folder}/thumb.png", True)


if __name__ == "__main__":
    main(sys.argv[1])
