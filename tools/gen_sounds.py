#!/usr/bin/env python3
"""Synthesises the game's interface sounds that nobody has recorded yet.

Each clip is built from sine tones and noise bursts with simple envelopes and written
as a 16-bit mono WAV (11025 Hz) below assets/resources/Sounds/, where sources load them
by path ("Sounds/Button"); the mini-games' clips sit in Sounds/CatSwing/ and
Sounds/DogJump/. The output is the same on every run, so regenerating changes
nothing unless this file changes.

Regenerate from the repository root:

    python3 tools/gen_sounds.py            # writes every clip
    python3 tools/gen_sounds.py --list     # names the clips and their lengths

Only the standard library is used (wave, math, os, sys).
"""
import math
import os
import sys
import wave

RATE = 11025
PEAK = 0.6  # of full scale, leaves head-room for sounds that overlap

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "resources", "Sounds")


def note(name):
    """Frequency of a note name such as 'C5' or 'F#4' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, attack=0.005, decay=6.0, harmonic=0.25):
    """A sine with a little second harmonic, a linear attack and an exponential decay
    (decay = how many e-folds over the tone); the last 5 ms fade to zero so nothing clicks."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-decay * t / seconds)
        env *= min(1.0, (n - i) / (0.005 * RATE))
        w = 2 * math.pi * freq * t
        out.append(env * (math.sin(w) + harmonic * math.sin(2 * w)) / (1 + harmonic))
    return out


def glide(f0, f1, seconds, attack=0.01, decay=3.0):
    """A sine whose pitch moves exponentially from f0 to f1."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (t / seconds)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t / seconds)
        env *= min(1.0, (n - i) / (0.005 * RATE))
        out.append(env * math.sin(phase))
    return out


def mix(*tracks):
    """Sums tracks sample by sample (the longest sets the length)."""
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def normalised(samples):
    top = max(abs(s) for s in samples) or 1.0
    return [s * PEAK / top for s in samples]


def button():
    """A short click: a bright tick over a quick low knock."""
    return mix(tone(2400, 0.035, attack=0.0005, decay=9, harmonic=0),
               tone(700, 0.045, attack=0.001, decay=7, harmonic=0.1))


def win():
    """A rising major arpeggio, the last note held."""
    notes = ["C5", "E5", "G5"]
    return then(*[tone(note(n), 0.09, decay=3) for n in notes], tone(note("C6"), 0.22, decay=4))


def lost():
    """A falling tone, an octave down, fading."""
    return glide(note("A4"), note("A3"), 0.42, attack=0.01, decay=2.5)


def fd_button():
    """A soft pop: a quick downward sweep with a round envelope."""
    return glide(620, 240, 0.07, attack=0.006, decay=4)


def jingle():
    """A short tune: four notes over a held fifth."""
    melody = then(tone(note("G5"), 0.12, decay=3), tone(note("E5"), 0.12, decay=3),
                  tone(note("G5"), 0.12, decay=3), tone(note("C6"), 0.2, decay=4))
    under = [0.35 * s for s in mix(tone(note("C4"), 0.56, attack=0.02, decay=2),
                                    tone(note("G4"), 0.56, attack=0.02, decay=2))]
    return mix(melody, under)


def noise_burst(seconds, decay=8.0, seed=1, low=0.0):
    """A deterministic noise burst with an exponential decay; `low` mixes in a one-pole
    low-pass (0 = white, near 1 = dull thud)."""
    n = int(seconds * RATE)
    state = seed
    out, smooth = [], 0.0
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        white = state / 0x3FFFFFFF - 1.0
        smooth = low * smooth + (1 - low) * white
        env = math.exp(-decay * i / n) * min(1.0, (n - i) / (0.005 * RATE))
        out.append(env * smooth)
    return out


# The swing game's cat.
def swing_fall():
    """A long falling whistle."""
    return glide(900, 160, 0.7, attack=0.01, decay=2.0)


def swing_walk():
    """Two soft paw steps."""
    step = [0.6 * s for s in noise_burst(0.05, decay=10, seed=3, low=0.85)]
    return then(step, silence(0.09), step, silence(0.06))


def swing_hit():
    """A dull knock with a short rattle."""
    return mix(tone(110, 0.18, attack=0.001, decay=7, harmonic=0.4), noise_burst(0.12, decay=9, seed=5, low=0.6))


def swing_land():
    """A soft landing thump, then a small bright tick."""
    return then(mix(tone(180, 0.1, attack=0.002, decay=6, harmonic=0.3), noise_burst(0.08, decay=10, seed=7, low=0.8)),
                tone(note("E6"), 0.06, attack=0.001, decay=6, harmonic=0))


def swing_jump():
    """A quick rising swish."""
    return mix(glide(300, 900, 0.18, attack=0.01, decay=2.5), [0.3 * s for s in noise_burst(0.18, decay=4, seed=9, low=0.3)])


def swing_collect():
    """Two bright chimes a fifth apart."""
    return then(tone(note("E6"), 0.08, decay=4), tone(note("B6"), 0.18, decay=4))


def swing_tap():
    """A light wooden tap."""
    return tone(1200, 0.05, attack=0.0005, decay=9, harmonic=0.2)


# The jump game's dog.
def jump_hit():
    """A hard bump."""
    return mix(tone(90, 0.16, attack=0.001, decay=6, harmonic=0.5), noise_burst(0.1, decay=8, seed=11, low=0.5))


def jump_jump():
    """A springy boing upwards."""
    return glide(260, 620, 0.14, attack=0.005, decay=2.0)


def jump_death():
    """A sad falling two-note tail."""
    return then(glide(note("G4"), note("E4"), 0.2, decay=1.5), glide(note("E4"), note("C4"), 0.35, decay=2.5))


def jump_good():
    """A short rising pair: a point."""
    return then(tone(note("C6"), 0.07, decay=4), tone(note("G6"), 0.12, decay=4))


def grumble():
    """A person's short grumble: two low falling hums."""
    return then(glide(note("D3"), note("A2"), 0.22, attack=0.02, decay=1.5), silence(0.05),
                glide(note("C3"), note("G2"), 0.3, attack=0.02, decay=2.0))


def unlock():
    """A head collected: a quick rising sparkle of three notes."""
    return then(*[tone(note(n), 0.07, decay=3, harmonic=0.1) for n in ["E6", "G6", "C7"]])


def noise(seconds, seed, decay=6.0, attack=0.002):
    """Deterministic white noise (a linear congruential generator) with an envelope."""
    n = int(seconds * RATE)
    state = seed
    out = []
    for i in range(n):
        state = (1103515245 * state + 12345) % (1 << 31)
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t / seconds)
        env *= min(1.0, (n - i) / (0.005 * RATE))
        out.append(env * (state / float(1 << 30) - 1.0))
    return out


def lowpass(samples, amount):
    """A one-pole smoothing: amount 0..1, higher is duller."""
    out = []
    y = 0.0
    for x in samples:
        y = amount * y + (1.0 - amount) * x
        out.append(y)
    return out


def squeak():
    """A mouse: two quick high chirps rising."""
    return then(glide(2200, 3400, 0.07, attack=0.004, decay=2), silence(0.04),
                glide(2400, 3800, 0.09, attack=0.004, decay=2))


def splash():
    """Water: a burst of dull noise with a falling bubble."""
    return mix(lowpass(noise(0.45, 7, decay=5), 0.6), [0.3 * s for s in glide(900, 300, 0.25, decay=4)])


def radio_tune():
    """A short tune whose end meets its start, so it loops without a click: every note
    lasts whole cycles of the bar and the bar ends on silence at a zero crossing."""
    bar = ["C5", "E5", "G5", "E5", "F5", "A5", "G5", "E5"]
    notes = [tone(note(n), 0.2, attack=0.01, decay=3) for n in bar]
    under = [0.3 * s for s in mix(tone(note("C4"), 0.8, attack=0.02, decay=1.5),
                                   then(silence(0.8), tone(note("F3"), 0.8, attack=0.02, decay=1.5)))]
    return mix(then(*notes), under)


def slurp():
    """A sip: rising filtered noise."""
    n = noise(0.35, 11, decay=1.5, attack=0.05)
    return mix(lowpass(n, 0.85), [0.4 * s for s in glide(300, 700, 0.35, attack=0.05, decay=2)])


def crash():
    """Something breaking: a bright noise burst over a low thump."""
    return mix(noise(0.6, 3, decay=7), [0.6 * s for s in glide(160, 60, 0.3, attack=0.002, decay=5)])


def click():
    """A switch: one short dry tick."""
    return mix(tone(3200, 0.02, attack=0.0005, decay=10, harmonic=0),
               [0.5 * s for s in noise(0.015, 5, decay=8)])


def door_creak():
    """A door: a slow wavering low glide with rough overtones."""
    n = int(0.9 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 180 + 60 * t + 25 * math.sin(2 * math.pi * 7 * t)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.05) * min(1.0, (n - i) / (0.1 * RATE))
        out.append(env * (math.sin(phase) + 0.5 * math.sin(3 * phase) + 0.25 * math.sin(5 * phase)))
    return out


def heartbeat():
    """A heartbeat loop of one second: two low thumps, lub then dub, then quiet."""
    lub = glide(70, 45, 0.14, attack=0.004, decay=9)
    dub = [0.7 * x for x in glide(64, 40, 0.12, attack=0.004, decay=10)]
    out = then(lub, silence(0.12), dub)
    return out + [0.0] * (RATE - len(out))


def hit():
    """A clank: a short metallic ring over a knock of noise."""
    ring = mix(tone(1250, 0.3, attack=0.001, decay=12, harmonic=0.4), [0.6 * x for x in tone(1870, 0.3, attack=0.001, decay=16)])
    return mix(ring, [0.8 * x for x in noise(0.08, 13, decay=12)])


CLIPS = [
    ("Button", button),
    ("Win", win),
    ("Lost", lost),
    ("FDBtn", fd_button),
    ("7月25日(1)", jingle),
    ("CatSwing/Fall", swing_fall),
    ("CatSwing/Walk", swing_walk),
    ("CatSwing/Hit", swing_hit),
    ("CatSwing/Land", swing_land),
    ("CatSwing/Jump", swing_jump),
    ("CatSwing/Collect", swing_collect),
    ("CatSwing/Tap", swing_tap),
    ("DogJump/Hit", jump_hit),
    ("DogJump/Jump", jump_jump),
    ("DogJump/Death", jump_death),
    ("DogJump/Good", jump_good),
    ("Grumble", grumble),
    ("Unlock", unlock),
    ("Squeak", squeak),
    ("Splash", splash),
    ("RadioTune", radio_tune),
    ("Slurp", slurp),
    ("Crash", crash),
    ("Click", click),
    ("DoorCreak", door_creak),
    ("Heartbeat", heartbeat),
    ("Hit", hit),
]


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for s in normalised(samples):
        v = max(-32768, min(32767, int(round(s * 32767))))
        frames += v.to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return path


def main(argv):
    if "--list" in argv:
        for name, make in CLIPS:
            print("Sounds/%s  %.3f s" % (name, len(make()) / RATE))
        return 0
    os.makedirs(OUT, exist_ok=True)
    for name, make in CLIPS:
        samples = make()
        write(name, samples)
        print("Sounds/%s.wav  %d frames, %.3f s" % (name, len(samples), len(samples) / RATE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
