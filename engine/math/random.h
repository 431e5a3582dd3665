// The game's one random generator (tw::Random): seedable, with a state that can
// be saved and restored, and sequences that are the same on every machine and
// library version (no std:: distributions, no std::random_device).
//
// Generator: xoshiro128** 1.1 (Blackman and Vigna, public domain), 128 bits of
// state as four 32-bit words. Seed(s) fills the words from two outputs of
// SplitMix64 started at s: words 0..1 from the first (low half first), words 2..3
// from the second. Integer ranges exclude the upper end; float ranges include both.
#pragma once
#include <cstdint>

#include "engine/math/quat.h"

namespace tw {

// The whole generator state; copy it out with Random::State() and back with SetState().
struct RandomState {
    uint32_t s[4];
    friend bool operator==(const RandomState& a, const RandomState& b) {
        return a.s[0] == b.s[0] && a.s[1] == b.s[1] && a.s[2] == b.s[2] && a.s[3] == b.s[3];
    }
};

namespace Random {

// The seed in force at program start and after Reset().
inline constexpr uint32_t kDefaultSeed = 12345;
// Float draws pick one of kFloatSteps + 1 evenly spaced values between min and max, both included.
inline constexpr uint32_t kFloatSteps = 1u << 24;

// Restarts the sequence from seed.
void Seed(uint32_t seed);
// Seed(kDefaultSeed): for tests and game restarts.
void Reset();
RandomState State();
// Continues from a state taken with State(); an all-zero state (which would
// yield only zeros) is replaced by the state of Seed(0).
void SetState(const RandomState& state);

// The next raw 32-bit output of the generator.
uint32_t NextUInt();
// Uniform integer in [0, n) without modulo bias; 0 when n == 0.
uint32_t Below(uint32_t n);

// Uniform integer in [min, max): max itself is never returned. max <= min gives min.
int Range(int min, int max);
// Uniform float in [min, max], both ends reachable: draws k in [0, kFloatSteps]
// and returns StepToFloat(min, max, k). Range(v, v) is v; min > max gives values between them.
float Range(float min, float max);
float Range(double min, double max) = delete;  // write 0.5f: the game's maths is float
// Uniform float in [0, 1], both ends included (Range(0.0f, 1.0f)).
float Value();
// The mapping used by the float draws: step 0 is exactly min, kFloatSteps exactly
// max, between them min + (max - min) * step / kFloatSteps. step is clamped to kFloatSteps.
float StepToFloat(float min, float max, uint32_t step);

// Uniform point inside or on the unit circle / sphere (rejection sampling).
Vec2 InsideUnitCircle();
Vec3 InsideUnitSphere();
// Uniform unit-length direction.
Vec3 OnUnitSphere();
// Uniformly distributed rotation (normalised).
Quat RotationUniform();

}  // namespace Random
}  // namespace tw
