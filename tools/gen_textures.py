#!/usr/bin/env python3
"""Writes the House's small floor textures (64 x 64 PNG, standard library only) into
assets/textures/House/: planks, parquet, tiles, carpet. Run from the repository root;
the output is deterministic, so running it again changes nothing."""
import os
import random
import struct
import zlib

SIZE = 64
OUT = os.path.join("assets", "textures", "House")


def png(path, pixels):
    """pixels: SIZE rows (top first) of SIZE (r, g, b) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(v)))


def shade(base, k):
    return tuple(clamp(c * k) for c in base)


def planks(base, board=16, seed=1):
    rnd = random.Random(seed)
    tones = [0.85 + 0.3 * rnd.random() for _ in range(SIZE // board)]
    offsets = [rnd.randrange(SIZE) for _ in range(SIZE // board)]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            b = x // board
            k = tones[b] * (0.93 + 0.07 * ((y * 7 + x * 3) % 5) / 4)
            if x % board == 0 or (y + offsets[b]) % SIZE == 0:
                k *= 0.6
            row.append(shade(base, k))
        rows.append(row)
    return rows


def parquet(base, cell=16):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cx, cy = x // cell, y // cell
            along = (y % cell) if (cx + cy) % 2 == 0 else (x % cell)
            k = 0.9 + 0.15 * ((cx * 3 + cy) % 3) / 2
            if along % 4 == 0:
                k *= 0.75
            row.append(shade(base, k))
        rows.append(row)
    return rows


def tiles(a, b, cell=16, grout=(200, 200, 195)):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x % cell == 0 or y % cell == 0:
                row.append(grout)
            else:
                row.append(a if ((x // cell) + (y // cell)) % 2 == 0 else b)
        rows.append(row)
    return rows


def carpet(base, seed=3):
    rnd = random.Random(seed)
    return [[shade(base, 0.88 + 0.24 * rnd.random()) for _ in range(SIZE)] for _ in range(SIZE)]


FLOORS = {
    "HallwayPlanks.png": planks((176, 124, 78), 16, 1),
    "LivingRoomParquet.png": parquet((190, 140, 90)),
    "KitchenTiles.png": tiles((226, 226, 220), (120, 150, 170)),
    "BedroomCarpet.png": carpet((150, 170, 205)),
    "BathroomTiles.png": tiles((205, 230, 240), (235, 245, 250), 8),
    "StudyPlanks.png": planks((140, 100, 70), 8, 5),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, pixels in FLOORS.items():
        png(os.path.join(OUT, name), pixels)
        print(os.path.join(OUT, name))


if __name__ == "__main__":
    main()
