#!/usr/bin/env python3
"""Writes res/main.ico: one 32 x 32, 16-colour image of a small green frog face.

The picture is drawn from a few circles, so the file is the same on every run.
Usage: make_icon.py OUTPUT
"""
import struct
import sys

W = H = 32
# A 16-colour palette as (red, green, blue); written as the DIB's (blue, green, red, 0) quads.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, DARK_GREEN, GREEN, WHITE, RED = 0, 2, 10, 15, 12


def colour_at(x, y):
    """Palette index at (x, y), y counted from the top; None means transparent."""
    def inside(cx, cy, r):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    for cx in (9, 22):  # eyes on top of the head
        if inside(cx, 9, 2):
            return BLACK
        if inside(cx, 9, 4):
            return WHITE
        if inside(cx, 9, 6):
            return GREEN
    if 14 <= y <= 16 and 8 <= x <= 23 and abs(x - 15.5) >= (y - 14) * 2:
        return RED  # mouth
    if inside(15.5, 18, 13):
        return DARK_GREEN if y > 25 else GREEN
    return None


def build():
    xor_rows, and_rows = [], []
    for y in range(H - 1, -1, -1):  # DIB rows are stored bottom-up
        nibbles, mask_bits = [], []
        for x in range(W):
            c = colour_at(x, y)
            nibbles.append(0 if c is None else c)
            mask_bits.append(1 if c is None else 0)
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, W, 2)))
        and_rows.append(bytes(
            sum(mask_bits[i + b] << (7 - b) for b in range(8)) for i in range(0, W, 8)))
    header = struct.pack('<IiiHHIIiiII', 40, W, H * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', W, H, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == '__main__':
    with open(sys.argv[1], 'wb') as f:
        f.write(build())
