// Helpers shared by the maths tests: printing glm values in failure messages,
// and comparisons of vectors, angles and rotations with a tolerance.
#pragma once
#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/math.h"

namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const vec4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
}
}  // namespace glm

namespace tw::test {

inline ::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected, float tol = 1e-5f) {
    const float d = Vec::Distance(actual, expected);
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << d << " from "
                                         << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult Vec2Near(const Vec2& actual, const Vec2& expected, float tol = 1e-5f) {
    const float d = Vec::Distance(actual, expected);
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << d << " from "
                                         << ::testing::PrintToString(expected);
}

// Angles equal modulo 360 within tol degrees.
inline ::testing::AssertionResult AngleNear(float actual, float expected, float tol = 1e-3f) {
    const float d = std::fabs(Mathf::DeltaAngle(actual, expected));
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is " << d << " degrees from " << expected;
}

// Euler triples equal component-wise modulo 360.
inline ::testing::AssertionResult EulerNear(const Vec3& actual, const Vec3& expected, float tol = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) > tol)
            return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " differs from "
                                                 << ::testing::PrintToString(expected) << " in component " << i;
    }
    return ::testing::AssertionSuccess();
}

// Same rotation (q and -q are the same rotation) within tol degrees.
inline ::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected, float tolDegrees = 1e-2f) {
    const float angle = Rot::Angle(actual, expected);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << angle << " degrees from "
                                         << ::testing::PrintToString(expected);
}

// Fixture for anything that draws from the game's generator: starts from the default seed.
class RandomFixture : public ::testing::Test {
protected:
    void SetUp() override { Random::Reset(); }
    void TearDown() override { Random::Reset(); }
};

}  // namespace tw::test
