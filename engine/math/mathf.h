// Scalar helpers for game code (tw::Mathf): interpolation, clamping, angles in
// degrees and float-to-int rounding. Everything here works in 32-bit float on
// purpose; see "The float rule" below.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace tw::Mathf {

// The float rule. Game values are 32-bit floats and must be computed as floats
// before they are rounded: 0.9f * 100.0f is exactly 90.0f in float, so
// FloorToInt(0.9f * 100.0f) == 90, whereas the same product in double
// (0.899999976158... * 100.0) is 89.99999761... and floors to 89. The
// rounding helpers therefore accept float only: passing a double (or an int)
// is a compile error instead of a silent change of result. Write 0.5f, not 0.5.

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

// ---- clamping and interpolation -------------------------------------------

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// a + (b - a) * u with u = t clamped to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// a + (b - a) * (3u^2 - 2u^3) with u = t clamped to 0..1 (ease in and out).
inline float SmoothStep(float a, float b, float t) {
    const float u = Clamp01(t);
    return a + (b - a) * (u * u * (3.0f - 2.0f * u));
}

// 1 for v >= 0 (zero included), else -1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Steps current towards target by at most maxDelta; never overshoots.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// t wrapped into [0, length]; length <= 0 gives 0.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// t bounced between 0 and length (0 -> length -> 0 ...).
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest signed difference from angle a to angle b, degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// MoveTowards for angles: takes the short way round and lands exactly on target.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}
// Lerp for angles: interpolates the short way round (t clamped); not normalised.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// True when a and b are equal up to a relative 1e-6 (and tiny absolute) error.
inline bool Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 1.1754944e-37f);
}

// ---- float -> int (float only; out-of-range values saturate, NaN gives 0) --

namespace detail {
inline int SaturateToInt(float whole) {
    if (whole != whole) return 0;
    if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}
}  // namespace detail

inline int FloorToInt(float v) { return detail::SaturateToInt(std::floor(v)); }
inline int CeilToInt(float v) { return detail::SaturateToInt(std::ceil(v)); }
// Nearest integer, halves to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0),
// whatever the current floating-point rounding mode.
inline int RoundToInt(float v) {
    const float fl = std::floor(v);
    const float frac = v - fl;  // exact for every finite float
    float r = fl;
    if (frac > 0.5f || (frac == 0.5f && std::fmod(fl, 2.0f) != 0.0f)) r = fl + 1.0f;
    return detail::SaturateToInt(r);
}
// Same rounding as RoundToInt, kept as a float.
inline float Round(float v) {
    const float fl = std::floor(v);
    const float frac = v - fl;
    if (frac > 0.5f || (frac == 0.5f && std::fmod(fl, 2.0f) != 0.0f)) return fl + 1.0f;
    return fl;
}
// Any argument that is not a float is refused (the float rule above).
template <class T>
int FloorToInt(T) = delete;
template <class T>
int CeilToInt(T) = delete;
template <class T>
int RoundToInt(T) = delete;

}  // namespace tw::Mathf
