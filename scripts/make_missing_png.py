#!/usr/bin/env python3
"""Draws assets/images/missing.png, the placeholder for a photo whose file is
gone: a grey picture frame with hills and a sun, struck through. Standard
library only, so anyone can regenerate it."""
import struct
import sys
import zlib

SIZE = 256
BACKGROUND = (0xE1, 0xDF, 0xDD)
FRAME = (0x8A, 0x88, 0x86)
INNER = (0xF3, 0xF2, 0xF1)
HILL = (0xA1, 0x9F, 0x9D)
SUN = (0xC8, 0xC6, 0xC4)
STRIKE = (0xD1, 0x34, 0x38)


def draw():
    px = [[BACKGROUND for _ in range(SIZE)] for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = colour

    rect(48, 64, 208, 192, FRAME)
    rect(58, 74, 198, 182, INNER)
    # The sun.
    for y in range(74, 182):
        for x in range(58, 198):
            if (x - 160) ** 2 + (y - 106) ** 2 <= 14 ** 2:
                px[y][x] = SUN
    # Two hills: below the lines from their tops.
    for y in range(74, 182):
        for x in range(58, 198):
            if y >= 182 - (60 - abs(x - 100)) * 1.4 or y >= 182 - (40 - abs(x - 160)) * 1.2:
                px[y][x] = HILL
    # The strike from bottom-left to top-right, 10 pixels thick.
    for y in range(SIZE):
        for x in range(SIZE):
            d = abs((x - 40) + (y - 216)) / 2 ** 0.5
            if d <= 5 and 36 <= x <= 220 and 36 <= y <= 220:
                px[y][x] = STRIKE
    return px


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/images/missing.png"
    with open(out, "wb") as f:
        f.write(png(draw()))
