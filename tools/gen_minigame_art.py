#!/usr/bin/env python3
"""Draws the pictures of the two mini-games (PNG, standard library only).

Writes below assets/resources/, where materials and settings name them by path:

    CatSwing/BackgroundDay, BackgroundSunset, BackgroundNight
                            skies over hills, tileable left to right, one picture
                            for the whole 44 x 16 background of the play scene
    CatSwing/Planks, Bricks the two platform textures, tileable both ways
    CatSwing/Cat            the walking cat, 4 x 2 frames of 64 x 64, frame 0 top left;
                            each frame is drawn turned half a turn, because the cat's
                            flat body is shown turned 180 degrees about the vertical
    CatSwing/Gem, Hook      the gem and the hook's ring
    DogJump/Background      the jump game's background tile (32 x 18 units), tileable
                            left to right

The pictures are the same on every run (a fixed random seed), so regenerating changes
nothing unless this file changes. Run from the repository root:

    python3 tools/gen_minigame_art.py
"""
import math
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "resources")


def png(width, height, pixels):
    """PNG bytes of RGBA pixels given row by row from the top."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixels[y * width + x])
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


class Canvas:
    """RGBA pixels (floats 0..255) with alpha blending; y grows downwards."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.p = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, c, cover=1.0, wrap=False):
        if wrap:
            x %= self.w
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = (c[3] / 255.0) * cover
        if a <= 0:
            return
        d = self.p[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        for i in range(3):
            d[i] = (c[i] * a + d[i] * da * (1 - a)) / oa if oa > 0 else 0
        d[3] = oa * 255.0

    def shape(self, inside, box, c, wrap=False, samples=3):
        """Fills the pixels of box (x0, y0, x1, y1) where inside(x, y) holds, with
        samples x samples coverage for soft edges."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(int(x0) - 1, int(x1) + 2):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                if hits:
                    self.blend(x, y, c, hits / (samples * samples), wrap)

    def ellipse(self, cx, cy, rx, ry, c, wrap=False):
        self.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1,
                   (cx - rx, cy - ry, cx + rx, cy + ry), c, wrap)

    def polygon(self, pts, c, wrap=False):
        def inside(x, y):
            n, hit = len(pts), False
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return hit
        xs = [q[0] for q in pts]
        ys = [q[1] for q in pts]
        self.shape(inside, (min(xs), min(ys), max(xs), max(ys)), c, wrap)

    def segment(self, ax, ay, bx, by, r, c):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
            return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= r * r
        self.shape(inside, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.blend(x, y, c)

    def pixels(self):
        return [tuple(max(0, min(255, int(round(v)))) for v in px) for px in self.p]

    def paste(self, other, ox, oy, turn=False):
        """Copies other into this canvas at (ox, oy), turned half a turn when asked."""
        for y in range(other.h):
            for x in range(other.w):
                sx, sy = (other.w - 1 - x, other.h - 1 - y) if turn else (x, y)
                self.p[(oy + y) * self.w + ox + x] = list(other.p[sy * other.w + sx])


def mixc(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# ------------------------------------------------------------------ swing backgrounds
def sky_over_hills(top, bottom, far, near, seed, stars=False, sun=None):
    w, h = 512, 186  # one picture spans the play scene's 44 x 16 background
    c = Canvas(w, h)
    for y in range(h):
        col = mixc(top, bottom, y / (h - 1)) + (255,)
        for x in range(w):
            c.p[y * w + x] = list(col)
    rnd = random.Random(seed)
    if stars:
        for _ in range(140):
            x, y = rnd.randrange(w), rnd.randrange(int(h * 0.6))
            c.ellipse(x, y, 0.9, 0.9, (255, 255, 230, 220), wrap=True)
    if sun:
        sx, sy, sr, scol = sun
        c.ellipse(sx, sy, sr * 1.6, sr * 1.6, scol[:3] + (60,))
        c.ellipse(sx, sy, sr, sr, scol)
    if not stars:
        for _ in range(10):  # soft clouds
            x, y = rnd.randrange(w), rnd.randrange(15, 70)
            for k in range(4):
                c.ellipse(x + k * 9 - 14, y + rnd.uniform(-3, 3), 11, 7, (255, 255, 255, 150), wrap=True)
    # Hill lines made of sines whose periods divide the width, so the picture tiles.
    def hills(base, amp, periods, phase, col):
        for x in range(w):
            top_y = base - sum(a * math.sin(2 * math.pi * (x * p / w) + ph)
                               for a, p, ph in zip(amp, periods, phase))
            for y in range(max(0, int(top_y)), h):
                cover = 1.0 if y > top_y else 1.0 - (top_y - int(top_y))
                c.blend(x, y, col, cover)
    hills(h * 0.62, (10, 5), (4, 10), (0.3, 1.1), far + (255,))
    hills(h * 0.78, (8, 4), (6, 14), (2.0, 0.4), near + (255,))
    return c


def backgrounds():
    day = sky_over_hills((95, 165, 235), (190, 225, 250), (120, 180, 110), (80, 150, 75), 1,
                         sun=(330, 40, 12, (255, 240, 150, 255)))
    sunset = sky_over_hills((70, 60, 130), (250, 160, 90), (150, 95, 110), (95, 60, 85), 2,
                            sun=(300, 105, 18, (255, 200, 120, 255)))
    night = sky_over_hills((10, 15, 45), (40, 55, 105), (35, 50, 80), (22, 32, 58), 3, stars=True,
                           sun=(350, 35, 10, (235, 235, 210, 255)))
    return [("CatSwing/BackgroundDay", day), ("CatSwing/BackgroundSunset", sunset),
            ("CatSwing/BackgroundNight", night)]


# ------------------------------------------------------------------ platform textures
def planks():
    c = Canvas(64, 64)
    rnd = random.Random(4)
    for row in range(4):
        shade = rnd.uniform(-12, 12)
        base = (165 + shade, 112 + shade, 62 + shade)
        for y in range(row * 16, row * 16 + 16):
            for x in range(64):
                grain = 8 * math.sin((x * 0.35 + row * 3) + 2 * math.sin(y * 0.7 + row))
                col = tuple(v + grain * 0.6 for v in base) + (255,)
                c.p[y * 64 + x] = list(col)
        c.rect(0, row * 16 + 15, 64, row * 16 + 16, (90, 55, 30, 255))  # seam
        joint = (row * 23 + 11) % 64
        c.rect(joint, row * 16, joint + 1, row * 16 + 15, (100, 62, 35, 255))
        for nx in (joint - 4, joint + 4):
            c.ellipse(nx % 64 + 0.5, row * 16 + 7.5, 1.1, 1.1, (70, 60, 55, 255), wrap=True)
    return c


def bricks():
    c = Canvas(64, 64, (200, 195, 185, 255))  # mortar
    rnd = random.Random(5)
    for row in range(4):
        off = 0 if row % 2 == 0 else 16
        for k in range(3):
            x0 = off + k * 32
            shade = rnd.uniform(-18, 18)
            col = (175 + shade, 80 + shade * 0.6, 60 + shade * 0.5, 255)
            for y in range(row * 16 + 1, row * 16 + 15):
                for x in range(x0 + 1, x0 + 31):
                    c.p[y * 64 + x % 64] = list(col)
    return c


# ------------------------------------------------------------------ the cat
ORANGE = (240, 150, 60, 255)
DARK = (190, 100, 35, 255)
LIGHT = (255, 225, 185, 255)


def cat_frame(phase):
    """One walking frame (64 x 64), the cat upright and facing left; phase 0..7."""
    s = 2  # drawn at twice the size, then halved
    c = Canvas(64 * s, 64 * s)
    a = 2 * math.pi * phase / 8
    bob = 1.2 * abs(math.sin(a)) * s
    body_y = 34 * s - bob
    # Legs: pairs swinging opposite ways.
    for i, (hx, ph) in enumerate(((24, 0), (30, math.pi), (40, math.pi), (46, 0))):
        swing = 5 * math.sin(a + ph)
        col = DARK if i % 2 else ORANGE
        c.segment(hx * s, body_y + 4 * s, (hx + swing) * s, 50 * s, 2.6 * s, col)
        c.ellipse((hx + swing) * s, 50.5 * s, 3.2 * s, 2 * s, LIGHT)
    # Tail: a curve rising behind (to the right).
    wag = 2.5 * math.sin(a)
    pts = [(50, 33), (56, 28), (58 + wag * 0.3, 20), (56 + wag, 13)]
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        c.segment(ax * s, ay * s - bob, bx * s, by * s - bob, 2.4 * s, ORANGE)
    c.ellipse((56 + wag) * s, 13 * s - bob, 2.6 * s, 2.6 * s, DARK)
    # Body with stripes and a pale belly.
    c.ellipse(36 * s, body_y, 16 * s, 9 * s, ORANGE)
    c.ellipse(35 * s, body_y + 4 * s, 11 * s, 4.5 * s, LIGHT)
    for k in range(3):
        x = (32 + k * 6) * s
        c.polygon([(x, body_y - 9 * s), (x + 3 * s, body_y - 9 * s), (x + 1.5 * s, body_y - 3 * s)], DARK)
    # Head at the left, with ears, eye, nose and whiskers.
    hx, hy = 17 * s, 24 * s - bob
    c.polygon([(hx - 8 * s, hy - 5 * s), (hx - 6 * s, hy - 15 * s), (hx - 1 * s, hy - 7 * s)], ORANGE)
    c.polygon([(hx + 1 * s, hy - 7 * s), (hx + 6 * s, hy - 15 * s), (hx + 8 * s, hy - 5 * s)], ORANGE)
    c.polygon([(hx - 6.5 * s, hy - 7 * s), (hx - 5.5 * s, hy - 12 * s), (hx - 3 * s, hy - 7.5 * s)], (250, 170, 170, 255))
    c.ellipse(hx, hy, 10 * s, 9 * s, ORANGE)
    c.ellipse(hx - 3 * s, hy + 4 * s, 5 * s, 3.5 * s, LIGHT)
    c.ellipse(hx - 3 * s, hy - 2 * s, 2 * s, 2.4 * s, (40, 40, 40, 255))
    c.ellipse(hx - 3.6 * s, hy - 2.8 * s, 0.7 * s, 0.7 * s, (255, 255, 255, 255))
    c.ellipse(hx - 8.5 * s, hy + 2 * s, 1.4 * s, 1.1 * s, (230, 110, 120, 255))
    for dy in (-0.8, 0.8):
        c.segment(hx - 9 * s, hy + 4 * s, hx - 15 * s, hy + (4 + dy * 2.5) * s, 0.35 * s, (60, 40, 30, 200))
    half = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            acc = [0.0, 0.0, 0.0, 0.0]
            for dy in range(2):
                for dx in range(2):
                    px = c.p[(y * 2 + dy) * c.w + x * 2 + dx]
                    al = px[3]
                    for i in range(3):
                        acc[i] += px[i] * al
                    acc[3] += al
            half.p[y * 64 + x] = [acc[i] / acc[3] if acc[3] else 0 for i in range(3)] + [acc[3] / 4]
    return half


def cat_sheet():
    sheet = Canvas(256, 128)
    for i in range(8):
        sheet.paste(cat_frame(i), (i % 4) * 64, (i // 4) * 64, turn=True)
    return sheet


def gem():
    c = Canvas(64, 64)
    c.polygon([(32, 4), (58, 24), (32, 60), (6, 24)], (40, 200, 230, 255))
    c.polygon([(32, 4), (58, 24), (32, 24)], (140, 240, 255, 255))
    c.polygon([(6, 24), (32, 24), (32, 60)], (20, 150, 190, 255))
    c.polygon([(20, 12), (26, 10), (22, 20)], (255, 255, 255, 200))
    return c


def hook():
    c = Canvas(64, 64)
    c.shape(lambda x, y: 20 <= math.hypot(x - 32, y - 32) <= 29, (0, 0, 64, 64), (120, 120, 130, 255))
    c.shape(lambda x, y: 22 <= math.hypot(x - 30, y - 30) <= 25, (0, 0, 64, 64), (200, 200, 210, 255))
    return c


# ------------------------------------------------------------------ jump background
def jump_background():
    w, h = 512, 288
    c = Canvas(w, h)
    for y in range(h):
        col = mixc((120, 190, 245), (220, 240, 250), y / (h - 1)) + (255,)
        for x in range(w):
            c.p[y * w + x] = list(col)
    rnd = random.Random(7)
    for _ in range(9):
        x, y = rnd.randrange(w), rnd.randrange(20, 130)
        for k in range(5):
            c.ellipse(x + k * 14 - 28, y + rnd.uniform(-4, 4), 18, 11, (255, 255, 255, 170), wrap=True)
    for x in range(w):
        far = h * 0.70 - 14 * math.sin(2 * math.pi * x * 3 / w + 0.5) - 7 * math.sin(2 * math.pi * x * 7 / w)
        near = h * 0.84 - 8 * math.sin(2 * math.pi * x * 5 / w + 2.0) - 4 * math.sin(2 * math.pi * x * 11 / w)
        for y in range(int(far), h):
            c.blend(x, y, (130, 195, 130, 255))
        for y in range(int(near), h):
            c.blend(x, y, (90, 165, 90, 255))
    for _ in range(14):  # little trees on the near hills
        x = rnd.randrange(w)
        base = h * 0.84 - 8 * math.sin(2 * math.pi * x * 5 / w + 2.0) - 4 * math.sin(2 * math.pi * x * 11 / w)
        c.rect(x - 1, base - 10, x + 2, base + 2, (110, 80, 50, 255))
        c.ellipse(x + 0.5, base - 14, 7, 8, (60, 135, 70, 255), wrap=True)
    return c


def main(argv):
    images = backgrounds() + [
        ("CatSwing/Planks", planks()),
        ("CatSwing/Bricks", bricks()),
        ("CatSwing/Cat", cat_sheet()),
        ("CatSwing/Gem", gem()),
        ("CatSwing/Hook", hook()),
        ("DogJump/Background", jump_background()),
    ]
    for name, canvas in images:
        path = os.path.join(OUT, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = png(canvas.w, canvas.h, canvas.pixels())
        with open(path, "wb") as f:
            f.write(data)
        print("%s.png  %d x %d, %d bytes" % (name, canvas.w, canvas.h, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
