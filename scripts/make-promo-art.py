#!/usr/bin/env python3
"""Draws the cross-promotion pictures under content/data/promo: an icon
(128x128, also the promoted-game button's picture) and a banner (480x240)
for each promoted game. Plain Python (zlib), no image library needed.

    python3 scripts/make-promo-art.py        # rewrites the PNG files
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "data", "promo")

# (file number, top colour, bottom colour, accent colour, emblem)
GAMES = [
    (1, (30, 110, 200), (10, 40, 90), (255, 210, 60), "wave"),
    (2, (250, 140, 40), (150, 50, 20), (255, 255, 255), "bus"),
    (3, (235, 195, 120), (160, 100, 50), (90, 50, 20), "dune"),
    (4, (120, 60, 200), (25, 15, 60), (80, 240, 220), "hook"),
]


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def emblem(kind, u, v):
    """True where the emblem covers the point (u, v in 0..1 of a square)."""
    if kind == "wave":
        return abs(v - (0.55 + 0.12 * math.sin(u * math.pi * 3))) < 0.07 or (u - 0.5) ** 2 + (v - 0.3) ** 2 < 0.012
    if kind == "bus":
        body = 0.2 < u < 0.8 and 0.35 < v < 0.65
        window = 0.27 < u < 0.73 and 0.4 < v < 0.5 and int(u * 10) % 2 == 0
        wheels = min((u - 0.32) ** 2, (u - 0.68) ** 2) + (v - 0.68) ** 2 < 0.006
        return (body and not window) or wheels
    if kind == "dune":
        return v > 0.62 - 0.18 * math.exp(-((u - 0.4) ** 2) / 0.03) or (u - 0.7) ** 2 + (v - 0.28) ** 2 < 0.01
    # hook: a crane arm and its hook
    arm = abs(v - (0.25 + 0.2 * u)) < 0.04 and 0.15 < u < 0.75
    line = abs(u - 0.72) < 0.015 and 0.4 < v < 0.62
    hook = abs(math.hypot(u - 0.68, v - 0.66) - 0.06) < 0.02 and v > 0.64
    return arm or line or hook


def picture(width, height, top, bottom, accent, kind, corner):
    side = min(width, height)
    x0 = (width - side) / 2

    def pixel(x, y):
        # Rounded corners are transparent.
        cx = min(x, width - 1 - x)
        cy = min(y, height - 1 - y)
        if cx < corner and cy < corner and math.hypot(corner - cx, corner - cy) > corner:
            return (0, 0, 0, 0)
        colour = mix(top, bottom, y / (height - 1))
        if emblem(kind, (x - x0) / side, y / side):
            colour = accent
        return (*colour, 255)

    return png(width, height, pixel)


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, top, bottom, accent, kind in GAMES:
        for name, w, h, corner in (("icon", 128, 128, 22), ("banner", 480, 240, 18)):
            path = os.path.join(OUT, "%s-%d.png" % (name, number))
            with open(path, "wb") as f:
                f.write(picture(w, h, top, bottom, accent, kind, corner))
            print(path)


if __name__ == "__main__":
    main()
