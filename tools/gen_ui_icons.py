#!/usr/bin/env python3
"""Writes the small flat reward icons of the panel front end (PNG, standard library only).

Run from the repository root: tools/gen_ui_icons.py
Each icon is a filled disc with a darker rim on a transparent background. The animal heads
of the collection screen (UI/Icons/Heads/<Animal>.png) are a coloured head with ears of
the animal's kind, eyes and a lighter snout.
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
    # The wheel's four wearable prizes, shown by the reward notice (types 3 to 6).
    "CamouflageCap": (110, 130, 70),
    "TopHat": (50, 50, 60),
    "Goggles": (60, 170, 180),
    "PinkCatGlasses": (245, 130, 190),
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


# The eighteen collectible animals in number order: head colour, snout colour, ear kind.
HEADS = [
    ("Cat", (240, 150, 60), (250, 215, 170), "pointed"),
    ("Cow", (235, 235, 230), (240, 170, 170), "side"),
    ("Dog", (190, 130, 70), (235, 200, 150), "floppy"),
    ("Duck", (250, 215, 60), (250, 140, 30), "beak"),
    ("Eagle", (120, 80, 45), (250, 200, 40), "beak"),
    ("Elephant", (150, 150, 160), (175, 175, 185), "big"),
    ("Fox", (230, 110, 40), (250, 240, 230), "pointed"),
    ("Giraffe", (240, 190, 80), (200, 140, 70), "horns"),
    ("Hippo", (150, 120, 160), (200, 160, 190), "round"),
    ("Horse", (150, 95, 55), (190, 140, 100), "tall"),
    ("Leopard", (235, 185, 80), (250, 235, 200), "round"),
    ("Monkey", (140, 95, 60), (235, 195, 160), "side"),
    ("Mouse", (160, 160, 170), (240, 180, 190), "big"),
    ("Panda", (245, 245, 245), (60, 60, 60), "round"),
    ("Tiger", (245, 140, 40), (250, 240, 225), "round"),
    ("Whale", (70, 110, 190), (180, 200, 235), "spout"),
    ("Shark", (120, 140, 160), (230, 235, 240), "fin"),
    ("Wolf", (130, 130, 140), (220, 220, 225), "pointed"),
]
HEAD_SIZE = 96


def head_icon(head, snout, ears):
    """A head disc with ears (or beak, horns, fin) of the given kind, eyes and a snout."""
    n = HEAD_SIZE
    c = (n - 1) / 2.0
    r = n * 0.34
    cy = c + n * 0.06  # the head sits a little low to leave room for the ears

    def disc(x, y, px, py, rad):
        return (x - px) ** 2 + (y - py) ** 2 <= rad * rad

    def ellipse(x, y, px, py, rx, ry):
        return ((x - px) / rx) ** 2 + ((y - py) / ry) ** 2 <= 1.0

    def triangle(x, y, a, b, d):
        def side(p, q, s):
            return (s[0] - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (s[1] - q[1])
        pt = (x, y)
        d1, d2, d3 = side(pt, a, b), side(pt, b, d), side(pt, d, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)

    def ear(x, y):
        top = cy - r
        if ears == "pointed":
            return any(triangle(x, y, (c + s * r * 0.95, top + r * 0.55), (c + s * r * 0.15, top + r * 0.1),
                                (c + s * r * 0.85, top - r * 0.55)) for s in (-1, 1))
        if ears == "round":
            return any(disc(x, y, c + s * r * 0.72, top + r * 0.2, r * 0.34) for s in (-1, 1))
        if ears == "big":
            return any(disc(x, y, c + s * r * 0.95, cy - r * 0.35, r * 0.55) for s in (-1, 1))
        if ears == "side":
            return any(ellipse(x, y, c + s * r * 1.12, cy - r * 0.2, r * 0.38, r * 0.2) for s in (-1, 1))
        if ears == "floppy":
            return any(ellipse(x, y, c + s * r * 0.92, cy - r * 0.05, r * 0.24, r * 0.55) for s in (-1, 1))
        if ears == "tall":
            return any(ellipse(x, y, c + s * r * 0.5, top - r * 0.05, r * 0.16, r * 0.45) for s in (-1, 1))
        if ears == "horns":
            return any(disc(x, y, c + s * r * 0.45, top - r * 0.35, r * 0.14) or
                       (abs(x - (c + s * r * 0.45)) < r * 0.07 and top - r * 0.35 <= y <= top + r * 0.2)
                       for s in (-1, 1))
        if ears == "fin":
            return triangle(x, y, (c - r * 0.35, top + r * 0.2), (c + r * 0.35, top + r * 0.2), (c + r * 0.15, top - r * 0.6))
        if ears == "spout":
            return disc(x, y, c, top - r * 0.35, r * 0.12) or disc(x, y, c - r * 0.2, top - r * 0.5, r * 0.1) or \
                disc(x, y, c + r * 0.2, top - r * 0.5, r * 0.1)
        return False

    def beak(x, y):
        return ears == "beak" and triangle(x, y, (c - r * 0.3, cy + r * 0.15), (c + r * 0.3, cy + r * 0.15), (c, cy + r * 0.75))

    rows = []
    dark = tuple(int(v * 0.55) for v in head)
    for y in range(n):
        row = []
        for x in range(n):
            d = ((x - c) ** 2 + (y - cy) ** 2) ** 0.5
            px = None
            if ear(x, y):
                px = dark if ears not in ("horns",) else (120, 80, 40)
            if d <= r:
                px = dark if d > r - 3 else head
                if ears != "beak" and ellipse(x, y, c, cy + r * 0.4, r * 0.45, r * 0.32):
                    px = snout
                if disc(x, y, c - r * 0.38, cy - r * 0.12, r * 0.11) or disc(x, y, c + r * 0.38, cy - r * 0.12, r * 0.11):
                    px = (30, 25, 25)
            if beak(x, y):
                px = snout
            row += list(px) + [255] if px else [0, 0, 0, 0]
        rows.append(row)
    return png(n, n, rows)


def main():
    out = os.path.join("assets", "resources", "UI", "Icons")
    os.makedirs(out, exist_ok=True)
    for name, color in ICONS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(icon(color))
    heads = os.path.join(out, "Heads")
    os.makedirs(heads, exist_ok=True)
    for name, head, snout, ears in HEADS:
        with open(os.path.join(heads, name + ".png"), "wb") as f:
            f.write(head_icon(head, snout, ears))


if __name__ == "__main__":
    main()
