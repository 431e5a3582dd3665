#include "engine/math/quat.h"

#include <cmath>

namespace tw::Rot {

namespace {

// Below this cos(pitch) the rotation counts as gimbal-locked: the roll can no
// longer be told apart from the yaw, and the float noise of the quaternion
// would make the general formulas wander.
constexpr double kGimbalCos = 2e-4;

float Wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f - 1e-4f) f = 0.0f;
    return f;
}

}  // namespace

Quat Euler(const Vec3& degrees) {
    const Quat qx = glm::angleAxis(degrees.x * Mathf::Deg2Rad, Vec::Right());
    const Quat qy = glm::angleAxis(degrees.y * Mathf::Deg2Rad, Vec::Up());
    const Quat qz = glm::angleAxis(degrees.z * Mathf::Deg2Rad, Vec::Forward());
    return qy * qx * qz;
}

// R = Ry(yaw) * Rx(pitch) * Rz(roll) has, in row/column terms:
//   R12 = -sin(pitch), R02 = sin(yaw)cos(pitch), R22 = cos(yaw)cos(pitch),
//   R10 = cos(pitch)sin(roll), R11 = cos(pitch)cos(roll).
// At cos(pitch) = 0 with roll set to 0: R00 = cos(yaw), R20 = -sin(yaw).
// Worked in double so the read-back is as good as the float quaternion allows.
Vec3 ToEuler(const Quat& q) {
    double w = q.w, x = q.x, y = q.y, z = q.z;
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (!(n > 0.0)) return Vec3{0.0f};
    w /= n, x /= n, y /= n, z /= n;

    const double r00 = 1.0 - 2.0 * (y * y + z * z);
    const double r02 = 2.0 * (x * z + w * y);
    const double r10 = 2.0 * (x * y + w * z);
    const double r11 = 1.0 - 2.0 * (x * x + z * z);
    const double r12 = 2.0 * (y * z - w * x);
    const double r20 = 2.0 * (x * z - w * y);
    const double r22 = 1.0 - 2.0 * (x * x + y * y);

    const double cosPitch = std::hypot(r10, r11);
    const double pitch = std::atan2(-r12, cosPitch);
    double yaw, roll;
    if (cosPitch > kGimbalCos) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        yaw = std::atan2(-r20, r00);
        roll = 0.0;
    }
    constexpr double kRad2Deg = 57.295779513082320876798154814105;
    return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = Vec::Normalized(axis);
    if (n == Vec::Zero()) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = Vec::Normalized(forward);
    if (f == Vec::Zero()) return Identity();
    const Vec3 side = glm::cross(Vec::Normalized(up), f);
    if (Vec::SqrMagnitude(side) < 1e-12f) return FromToRotation(Vec::Forward(), f);
    const Vec3 right = glm::normalize(side);
    const Vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Vec::Normalized(from);
    const Vec3 b = Vec::Normalized(to);
    if (a == Vec::Zero() || b == Vec::Zero()) return Identity();
    const float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-7f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = Vec::ProjectOnPlane(Vec::Up(), a);
        if (Vec::SqrMagnitude(axis) < 1e-6f) axis = Vec::ProjectOnPlane(Vec::Right(), a);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    const Vec3 c = glm::cross(a, b);
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return SlerpUnclamped(a, b, t);
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    float cosTheta = glm::dot(a, b);
    Quat target = b;
    if (cosTheta < 0.0f) {  // the other sign of b is the same rotation, closer to a
        target = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - 1e-6f) return glm::normalize(a * (1.0f - t) + target * t);
    const float theta = std::acos(cosTheta);
    const float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + target * (std::sin(t * theta) / s));
}

float Angle(const Quat& a, const Quat& b) {
    const Quat r = glm::inverse(a) * b;
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(v, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    float t = maxDegrees / angle;
    if (t >= 1.0f) return to;
    t = std::fmax(t, (angle - 180.0f) / angle);  // turning away stops at the opposite
    return SlerpUnclamped(from, to, t);
}

}  // namespace tw::Rot
