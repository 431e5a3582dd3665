// Rotations (tw::Rot): quaternions with Euler angles in degrees in the game's
// frame (y up, z forward, left-handed). Euler order: roll about z first, then
// pitch about x, then yaw about y, i.e. Euler(x, y, z) = Qy * Qx * Qz.
//
// With this order Euler(0, 90, 0) turns Forward (0,0,1) to Right (1,0,0),
// Euler(90, 0, 0) turns Forward to Down (0,-1,0), Euler(0, 0, 90) turns Right
// to Up. The quaternion arithmetic on coordinates is glm's unchanged; the
// handedness matters only in the projection matrices (engine/math/matrix.h).
#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/math/vec.h"

namespace tw {

using Quat = glm::quat;  // components x, y, z, w; constructor order is Quat(w, x, y, z)

namespace Rot {

inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees (pitch x, yaw y, roll z), applied z, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// Euler angles of q in degrees, each in [0, 360): x in [0, 90] or [270, 360).
// At gimbal lock (pitch within about 0.01 degrees of +-90, closer than a float
// quaternion can separate roll from yaw) the roll reads as 0 and the yaw carries the whole turn.
// Values within 1e-4 degrees below 360 read as 0, so float noise never shows as 359.9999.
Vec3 ToEuler(const Quat& q);

// Rotation of `degrees` about axis (normalised here); a zero axis gives Identity.
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
// Zero forward gives Identity; forward parallel to up gives FromToRotation(Forward, forward)
// (so looking straight up or down keeps the yaw at 0).
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec::Up());
// Smallest rotation turning direction `from` into direction `to`; Identity if either is zero.
// Opposite directions turn 180 degrees about the axis nearest Up that is perpendicular to
// them (so Forward to Back turns about Up; Up to Down turns about Right).
Quat FromToRotation(const Vec3& from, const Vec3& to);

// Shortest-path spherical interpolation; t clamped to 0..1, t <= 0 gives a and t >= 1 gives b exactly.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Turns from towards to by at most maxDegrees and lands exactly on to;
// a negative maxDegrees turns away, stopping at the opposite rotation.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Angle in degrees (0..180) of the rotation between a and b.
float Angle(const Quat& a, const Quat& b);

inline Quat Inverse(const Quat& q) { return glm::inverse(q); }
inline Quat Normalize(const Quat& q) { return glm::normalize(q); }
// v rotated by q.
inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
inline float Dot(const Quat& a, const Quat& b) { return glm::dot(a, b); }

}  // namespace Rot
}  // namespace tw
