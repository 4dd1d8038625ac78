#!/usr/bin/env python3
"""Draws the game's launcher icon (a ramp under an evening sky, a car in the
air above its lip) at the usual hicolor sizes, as PNG files under
packaging/icons/hicolor/NxN/apps/korvath.png. Only the standard library is
used; run it again after changing the drawing: python3 scripts/make-icons.py"""
import os
import struct
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y, r):
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """Colour (r, g, b, a) of the point (x, y) in the unit square, y down."""
    if not inside_rounded_square(x, y, 0.18):
        return (0, 0, 0, 0)
    # Sky: deep blue at the top to orange at the horizon.
    t = min(1.0, y / 0.72)
    sky = (int(30 + 215 * t), int(40 + 110 * t), int(110 - 60 * t), 255)
    colour = sky
    # Ground below the horizon.
    if y > 0.72:
        colour = (46, 52, 64, 255)
    # The ramp: a wedge rising from the left to its lip.
    if 0.08 <= x <= 0.62 and y >= 0.86 - (x - 0.08) * 0.55 and y <= 0.86:
        colour = (236, 180, 40, 255)
    # Stripes on the ramp.
    if 0.08 <= x <= 0.62 and abs((y - (0.86 - (x - 0.08) * 0.55)) - 0.03) < 0.012:
        colour = (250, 240, 220, 255)
    # The car in the air: body, cabin and two wheels.
    bx, by = 0.58, 0.36
    if bx <= x <= bx + 0.32 and by <= y <= by + 0.09:
        colour = (214, 40, 52, 255)
    if bx + 0.07 <= x <= bx + 0.23 and by - 0.07 <= y <= by:
        colour = (170, 210, 235, 255) if y > by - 0.055 and bx + 0.09 <= x <= bx + 0.21 else (214, 40, 52, 255)
    for wx in (bx + 0.07, bx + 0.25):
        if (x - wx) ** 2 + (y - (by + 0.1)) ** 2 <= 0.045 ** 2:
            colour = (24, 24, 28, 255)
    return colour


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3]:
                row += bytes(int(acc[i] / acc[3]) for i in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(alpha))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons", "hicolor")
    for size in SIZES:
        folder = os.path.join(root, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "korvath.png"), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
