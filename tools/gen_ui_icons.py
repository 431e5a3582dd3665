#!/usr/bin/env python3
"""Writes the small flat reward icons of the panel front end (PNG, standard library only).

Run from the repository root: tools/gen_ui_icons.py
Each icon is a filled disc with a darker rim on a transparent background.
"""
import os
import struct
import zlib

ICONS = {
    "Coins": (245, 190, 40),
    "Brawns": (90, 200, 90),
    "Hat": (200, 80, 80),
    "Glasses": (80, 120, 220),
    "Moustache": (120, 80, 50),
    "Bow": (220, 100, 200),
}
SIZE = 64


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon(color):
    rows = []
    c = (SIZE - 1) / 2.0
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d > c:
                row += [0, 0, 0, 0]
            elif d > c - 4:
                row += [int(v * 0.6) for v in color] + [255]
            else:
                row += list(color) + [255]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    out = os.path.join("assets", "resources", "UI", "Icons")
    os.makedirs(out, exist_ok=True)
    for name, color in ICONS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(icon(color))


if __name__ == "__main__":
    main()
