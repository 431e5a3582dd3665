/*
 * Checks the vector helpers in Vec: named directions, lengths, products, angles, projections,
 * stepping and interpolation. Exact comparison is used for constants, component products and
 * landing on a target, and the tolerance helpers cover the rest. Degenerate input gets its own
 * rows, since zero vectors must yield a defined result rather than NaN. Several helpers are also
 * called with Vec2, to exercise both overloads.
 */
#include "math_test_util.h"

namespace tw {
namespace {

using test::Vec2Near;
using test::VecNear;

TEST(Vec, NamedDirectionsFollowTheGameFrame) {
    EXPECT_EQ(Vec::Up(), Vec3(0, 1, 0));
    EXPECT_EQ(Vec::Down(), Vec3(0, -1, 0));
    EXPECT_EQ(Vec::Right(), Vec3(1, 0, 0));
    EXPECT_EQ(Vec::Left(), Vec3(-1, 0, 0));
    EXPECT_EQ(Vec::Forward(), Vec3(0, 0, 1));
    EXPECT_EQ(Vec::Back(), Vec3(0, 0, -1));
    EXPECT_EQ(Vec::One(), Vec3(1, 1, 1));
    EXPECT_EQ(Vec::Zero(), Vec3(0, 0, 0));
}

TEST(Vec, LengthsAndDistances) {
    EXPECT_FLOAT_EQ(Vec::Magnitude(Vec3(3, 4, 0)), 5.0f);
    EXPECT_FLOAT_EQ(Vec::SqrMagnitude(Vec3(3, 4, 0)), 25.0f);
    EXPECT_FLOAT_EQ(Vec::Distance(Vec3(1, 1, 1), Vec3(1, 4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(Vec::Distance(Vec2(0, 0), Vec2(-3, 4)), 5.0f);
    EXPECT_FLOAT_EQ(Vec::Dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
}

// Cross is glm's formula; in the left-handed frame Up x Forward is Right.
TEST(Vec, CrossOfFrameAxes) {
    // The three products follow the cycle right, up, forward; swapping the operands of one would
    // flip its sign.
    EXPECT_TRUE(VecNear(Vec::Cross(Vec::Up(), Vec::Forward()), Vec::Right()));
    EXPECT_TRUE(VecNear(Vec::Cross(Vec::Forward(), Vec::Right()), Vec::Up()));
    EXPECT_TRUE(VecNear(Vec::Cross(Vec::Right(), Vec::Up()), Vec::Forward()));
}

TEST(Vec, NormalizedKeepsZeroAndTinyVectorsAtZero) {
    struct Case {
        Vec3 in, out;
    };
    // A vector of length 1e-7 counts as zero and stays zero instead of being scaled up to (1, 0,
    // 0).
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-7f, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 n = Vec::Normalized(c.in);
        EXPECT_TRUE(VecNear(n, c.out)) << testing::PrintToString(c.in);
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
    }
    EXPECT_TRUE(Vec2Near(Vec::Normalized(Vec2(0, 0)), Vec2(0, 0)));
    EXPECT_TRUE(Vec2Near(Vec::Normalized(Vec2(0, 5)), Vec2(0, 1)));
}

TEST(Vec, AngleInDegrees) {
    struct Case {
        Vec3 a, b;
        float degrees;
    };
    // A zero vector gives an angle of 0. The last row is about 0.0057 degrees: its cosine rounds
    // to 1 in float, so an acos of the dot product would return 0 and fail the 1e-4 tolerance.
    const Case cases[] = {
        {Vec::Forward(), Vec::Right(), 90.0f},         {Vec::Forward(), Vec::Back(), 180.0f},
        {Vec::Forward(), Vec::Forward() * 5.0f, 0.0f}, {Vec3(1, 0, 1), Vec::Forward(), 45.0f},
        {Vec::Zero(), Vec::Forward(), 0.0f},           {Vec3(1, 1e-4f, 0), Vec::Right(), 1e-4f * Mathf::Rad2Deg},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vec::Angle(c.a, c.b), c.degrees, 1e-4f)
            << testing::PrintToString(c.a) << " to " << testing::PrintToString(c.b);
    }
    EXPECT_NEAR(Vec::Angle(Vec2(1, 0), Vec2(0, -3)), 90.0f, 1e-4f);
}

TEST(Vec, SignedAngleIsPositiveForTheTurnThatYawDoes) {
    EXPECT_NEAR(Vec::SignedAngle(Vec::Forward(), Vec::Right(), Vec::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec::SignedAngle(Vec::Forward(), Vec::Left(), Vec::Up()), -90.0f, 1e-4f);
    // The axis decides the sign, so the same quarter turn seen about Down is negative.
    EXPECT_NEAR(Vec::SignedAngle(Vec::Forward(), Vec::Right(), Vec::Down()), -90.0f, 1e-4f);
}

TEST(Vec, ProjectAndProjectOnPlane) {
    EXPECT_TRUE(VecNear(Vec::ProjectOnPlane(Vec3(3, 5, -2), Vec::Up()), Vec3(3, 0, -2)));
    // The normal need not have unit length: 50 / 100 * 10 removes the same y of 5 as the unit
    // normal does.
    EXPECT_TRUE(VecNear(Vec::ProjectOnPlane(Vec3(3, 5, -2), Vec3(0, 10, 0)), Vec3(3, 0, -2)));
    EXPECT_TRUE(VecNear(Vec::ProjectOnPlane(Vec3(1, 1, 0), Vec3(1, 1, 0)), Vec3(0, 0, 0)));
    // A zero normal defines no plane, so the vector is returned unchanged; Project onto a zero
    // vector gives zero instead.
    EXPECT_TRUE(VecNear(Vec::ProjectOnPlane(Vec3(3, 5, -2), Vec::Zero()), Vec3(3, 5, -2)));
    EXPECT_TRUE(VecNear(Vec::Project(Vec3(3, 5, -2), Vec3(0, 2, 0)), Vec3(0, 5, 0)));
    EXPECT_TRUE(VecNear(Vec::Project(Vec3(3, 5, -2), Vec::Zero()), Vec3(0, 0, 0)));
}

TEST(Vec, MoveTowardsStepsInAStraightLineAndLands) {
    EXPECT_TRUE(VecNear(Vec::MoveTowards(Vec3(0, 0, 0), Vec3(10, 0, 0), 3.0f), Vec3(3, 0, 0)));
    // The distance is 5, so a step of 2.5 covers half of each component.
    EXPECT_TRUE(VecNear(Vec::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0)));
    // A step equal to the distance must return the target exactly. With no distance left, as in
    // the next line, there is no direction to divide out.
    EXPECT_EQ(Vec::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 5.0f), Vec3(3, 4, 0));
    EXPECT_EQ(Vec::MoveTowards(Vec3(1, 2, 3), Vec3(1, 2, 3), 1.0f), Vec3(1, 2, 3));
    EXPECT_TRUE(Vec2Near(Vec::MoveTowards(Vec2(0, 0), Vec2(0, 10), 4.0f), Vec2(0, 4)));
}

TEST(Vec, LerpClampsTAndLerpUnclampedDoesNot) {
    const Vec3 a(0, 0, 0), b(10, -10, 2);
    EXPECT_TRUE(VecNear(Vec::Lerp(a, b, 0.5f), Vec3(5, -5, 1)));
    EXPECT_TRUE(VecNear(Vec::Lerp(a, b, 2.0f), b));
    EXPECT_TRUE(VecNear(Vec::Lerp(a, b, -1.0f), a));
    // At t 2 the result goes as far beyond b as b is from a, while Lerp above stops at b.
    EXPECT_TRUE(VecNear(Vec::LerpUnclamped(a, b, 2.0f), Vec3(20, -20, 4)));
    EXPECT_TRUE(Vec2Near(Vec::Lerp(Vec2(0, 0), Vec2(2, 4), 0.25f), Vec2(0.5f, 1)));
}

TEST(Vec, ScaleIsComponentWise) {
    EXPECT_EQ(Vec::Scale(Vec3(1, 2, 3), Vec3(2, -1, 0.5f)), Vec3(2, -2, 1.5f));
    EXPECT_EQ(Vec::Scale(Vec2(1, 2), Vec2(3, 4)), Vec2(3, 8));
}

TEST(Vec, ClampMagnitudeAndReflect) {
    // Length 10 is cut to 5 by halving each component; the next line shows that a shorter vector
    // is not stretched to the limit.
    EXPECT_TRUE(VecNear(Vec::ClampMagnitude(Vec3(0, 6, 8), 5.0f), Vec3(0, 3, 4)));
    EXPECT_TRUE(VecNear(Vec::ClampMagnitude(Vec3(0, 1, 0), 5.0f), Vec3(0, 1, 0)));
    // Reflection subtracts twice the part along the normal: that part is -1, so y goes from -1 to
    // 1 and x stays.
    EXPECT_TRUE(VecNear(Vec::Reflect(Vec3(1, -1, 0), Vec::Up()), Vec3(1, 1, 0)));
}

}  // namespace
}  // namespace tw
