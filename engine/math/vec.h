// Vector types and helpers (tw::Vec) for the game's frame: y up, z forward,
// x right, left-handed, lengths in metres, angles in degrees. The types are glm's;
// the helpers give them the names and edge cases (zero vectors, clamped t) the game uses.
#pragma once
#include <glm/glm.hpp>

#include "engine/math/mathf.h"

namespace tw {

// glm types. Note: glm leaves a default-constructed vector, quaternion or
// matrix uninitialised; write Vec3{0.0f} or Vec::Zero(), Rot::Identity(), Mat4{1.0f}.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;

namespace Vec {

// Below this length a vector counts as zero (Normalized, ClampMagnitude).
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline Vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
inline Vec3 Down() { return {0.0f, -1.0f, 0.0f}; }
inline Vec3 Left() { return {-1.0f, 0.0f, 0.0f}; }
inline Vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
inline Vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
inline Vec3 Back() { return {0.0f, 0.0f, -1.0f}; }
inline Vec3 One() { return {1.0f, 1.0f, 1.0f}; }
inline Vec3 Zero() { return {0.0f, 0.0f, 0.0f}; }

// ---- Vec2 and Vec3 alike -----------------------------------------------------

inline float Dot(const Vec2& a, const Vec2& b) { return glm::dot(a, b); }
inline float Dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
inline float SqrMagnitude(const Vec2& v) { return glm::dot(v, v); }
inline float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vec2& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Magnitude(const Vec3& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vec2& a, const Vec2& b) { return Magnitude(b - a); }
inline float Distance(const Vec3& a, const Vec3& b) { return Magnitude(b - a); }

// Unit vector along v; a vector shorter than kNormalizeEpsilon gives zero (never NaN).
inline Vec2 Normalized(const Vec2& v) {
    const float m = Magnitude(v);
    return m > kNormalizeEpsilon ? v / m : Vec2{0.0f};
}
inline Vec3 Normalized(const Vec3& v) {
    const float m = Magnitude(v);
    return m > kNormalizeEpsilon ? v / m : Vec3{0.0f};
}

// a + (b - a) * t, t clamped to 0..1.
inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vec2 LerpUnclamped(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Component-wise product.
inline Vec2 Scale(const Vec2& a, const Vec2& b) { return a * b; }
inline Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }

// Moves current in a straight line towards target by at most maxDelta metres; lands exactly on target.
Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// v shortened to at most maxLength (direction kept).
Vec2 ClampMagnitude(const Vec2& v, float maxLength);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);

// Unsigned angle between the directions of a and b, degrees in [0, 180]; 0 if either is zero.
float Angle(const Vec2& a, const Vec2& b);
float Angle(const Vec3& a, const Vec3& b);

// ---- Vec3 only -----------------------------------------------------------------

inline Vec3 Cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }

// Angle from a to b in degrees (-180..180), positive when the turn is
// clockwise seen from the tip of axis (left-handed: Up turns Forward to Right).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
// The part of v along onNormal (need not be unit); zero when onNormal is zero.
Vec3 Project(const Vec3& v, const Vec3& onNormal);
// v with its component along planeNormal (need not be unit) removed; v itself when the normal is zero.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// v mirrored off the plane with unit normal n.
inline Vec3 Reflect(const Vec3& v, const Vec3& n) { return v - 2.0f * Dot(v, n) * n; }

}  // namespace Vec
}  // namespace tw
