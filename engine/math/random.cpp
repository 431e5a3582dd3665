#include "engine/math/random.h"

#include <cmath>

// The float mappings below are written one operation per statement and with
// contraction off, so no compiler fuses a multiply-add and every machine gets
// the same bits.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace tw::Random {

namespace {

constexpr uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr RandomState StateFromSeed(uint32_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    return {{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
             static_cast<uint32_t>(b >> 32)}};
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// The game's one generator; constant-initialised, so it holds the default seed's
// state before any code (even another file's static initialiser) can draw.
constinit RandomState gState = StateFromSeed(kDefaultSeed);

float Signed() { return Range(-1.0f, 1.0f); }

}  // namespace

void Seed(uint32_t seed) { gState = StateFromSeed(seed); }
void Reset() { Seed(kDefaultSeed); }
RandomState State() { return gState; }

void SetState(const RandomState& state) {
    const bool zero = (state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0;
    gState = zero ? StateFromSeed(0) : state;
}

// xoshiro128** 1.1.
uint32_t NextUInt() {
    uint32_t* s = gState.s;
    const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

// Rejects the low (2^32 mod n) outputs so that every residue is equally likely.
uint32_t Below(uint32_t n) {
    if (n == 0) return 0;
    const uint32_t threshold = (0u - n) % n;
    uint32_t r;
    do {
        r = NextUInt();
    } while (r < threshold);
    return r % n;
}

int Range(int min, int max) {
    if (max <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Below(span));
}

float StepToFloat(float min, float max, uint32_t step) {
    if (step == 0) return min;
    if (step >= kFloatSteps) return max;
    const float t = static_cast<float>(step) * (1.0f / static_cast<float>(kFloatSteps));  // exact
    const float span = max - min;
    const float offset = span * t;
    return min + offset;
}

float Range(float min, float max) { return StepToFloat(min, max, Below(kFloatSteps + 1)); }

float Value() { return Range(0.0f, 1.0f); }

Vec2 InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Signed(), Signed()};
        if (Vec::SqrMagnitude(p) <= 1.0f) return p;
    }
}

Vec3 InsideUnitSphere() {
    for (;;) {
        const Vec3 p{Signed(), Signed(), Signed()};
        if (Vec::SqrMagnitude(p) <= 1.0f) return p;
    }
}

// A point of the ball, pushed out to the surface; points near the centre are
// redrawn because their direction would carry little precision.
Vec3 OnUnitSphere() {
    for (;;) {
        const Vec3 p{Signed(), Signed(), Signed()};
        const float sq = Vec::SqrMagnitude(p);
        if (sq > 1e-4f && sq <= 1.0f) return p / std::sqrt(sq);
    }
}

// A direction uniform on the 4D unit sphere is a uniform rotation; drawn like
// OnUnitSphere so it needs only + * / and sqrt (exact on every machine).
Quat RotationUniform() {
    for (;;) {
        const float x = Signed(), y = Signed(), z = Signed(), w = Signed();
        const float sq = x * x + y * y + z * z + w * w;
        if (sq > 1e-4f && sq <= 1.0f) {
            const float inv = 1.0f / std::sqrt(sq);
            return Quat(w * inv, x * inv, y * inv, z * inv);
        }
    }
}

}  // namespace tw::Random
