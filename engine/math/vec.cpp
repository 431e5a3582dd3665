/*
 * Implements the vector helpers that need more than a line: stepping, length limits, angles and
 * projections. The Vec2 and Vec3 overloads of the first two share templates, and SignedAngle adds
 * a sign to Angle.
 */
#include "engine/math/vec.h"

namespace tw::Vec {

namespace {
// From (0, 0) towards (3, 4) with maxDelta 1, dist is 5 and the step is (0.6, 0.8). The zero test
// prevents 0 / 0 when maxDelta is negative.
template <class V>
V MoveTowardsImpl(const V& current, const V& target, float maxDelta) {
    const V delta = target - current;
    const float dist = std::sqrt(glm::dot(delta, delta));
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + delta / dist * maxDelta;
}

// Comparing squares saves a root for short vectors: (3, 4) limited to 2 is scaled by 2 / 5.
template <class V>
V ClampMagnitudeImpl(const V& v, float maxLength) {
    const float sq = glm::dot(v, v);
    if (sq <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sq));
}
}  // namespace

Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDelta) {
    return MoveTowardsImpl(current, target, maxDelta);
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    return MoveTowardsImpl(current, target, maxDelta);
}

Vec2 ClampMagnitude(const Vec2& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }
Vec3 ClampMagnitude(const Vec3& v, float maxLength) { return ClampMagnitudeImpl(v, maxLength); }

// atan2 of |a x b| and a . b keeps full precision for nearly parallel vectors,
// where acos of the normalised dot product loses it.
float Angle(const Vec2& a, const Vec2& b) {
    if (SqrMagnitude(a) == 0.0f || SqrMagnitude(b) == 0.0f) return 0.0f;
    const float cross = a.x * b.y - a.y * b.x;
    return std::atan2(std::fabs(cross), Dot(a, b)) * Mathf::Rad2Deg;
}
float Angle(const Vec3& a, const Vec3& b) {
    if (SqrMagnitude(a) == 0.0f || SqrMagnitude(b) == 0.0f) return 0.0f;
    return std::atan2(Magnitude(Cross(a, b)), Dot(a, b)) * Mathf::Rad2Deg;
}

// Forward to Right about Up gives +90; a zero dot product keeps the angle positive.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

// Dividing by the squared length lets onNormal have any length.
Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    const float sq = SqrMagnitude(onNormal);
    if (sq < 1e-15f) return Zero();
    return onNormal * (Dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    const float sq = SqrMagnitude(planeNormal);
    // A near-zero normal defines no plane, so v returns unchanged.
    if (sq < 1e-15f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sq);
}

}  // namespace tw::Vec
