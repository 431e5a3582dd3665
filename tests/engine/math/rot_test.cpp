/*
 * Checks that rotations built from Euler degrees, axes, directions and other rotations turn
 * vectors as the game's frame demands, and that they read back as Euler triples in [0, 360).
 * Turned vectors are compared with VecNear, triples with EulerNear modulo 360, and quaternions
 * with SameRotation, which takes q and -q as equal. Plain EXPECT_EQ marks the results that must
 * match exactly, such as identity fallbacks and Slerp end points. The one test with random input
 * uses the game's shared generator and resets it around its draws.
 */
#include "math_test_util.h"

namespace tw {
namespace {

using test::EulerNear;
using test::SameRotation;
using test::VecNear;

// Euler angles are in degrees, with pitch in x, yaw in y and roll in z. The rotation they build is
// applied to input.
struct AxisCase {
    Vec3 euler, input, expected;
};

// The game's frame: yaw 90 turns forward to right, pitch 90 turns forward down,
// roll 90 turns right up.
TEST(Rot, EulerAxisCases) {
    const AxisCase cases[] = {
        {{0, 90, 0}, Vec::Forward(), Vec::Right()}, {{90, 0, 0}, Vec::Forward(), Vec::Down()},
        {{0, 0, 90}, Vec::Right(), Vec::Up()},      {{0, -90, 0}, Vec::Forward(), Vec::Left()},
        {{0, 180, 0}, Vec::Forward(), Vec::Back()}, {{-90, 0, 0}, Vec::Forward(), Vec::Up()},
        {{0, 0, 90}, Vec::Up(), Vec::Left()},       {{0, 90, 0}, Vec::Right(), Vec::Back()},
        {{0, 0, 0}, Vec3(1, 2, 3), Vec3(1, 2, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VecNear(Rot::Euler(c.euler) * c.input, c.expected))
            << "Euler " << testing::PrintToString(c.euler) << " on " << testing::PrintToString(c.input);
    }
}

// Roll about z first, then pitch about x, then yaw about y: each case gives a
// different answer under another order (noted beside it).
TEST(Rot, EulerOrderIsZThenXThenY) {
    // In the first row pitch takes Forward to Down, which yaw then leaves alone. The last expected
    // value omits the 45 degree roll, because Forward is the roll axis and does not move under it.
    const AxisCase cases[] = {
        {{90, 90, 0}, Vec::Forward(), Vec::Down()},   // yaw first would give Right
        {{0, 90, 90}, Vec::Right(), Vec::Up()},       // roll last would give Back
        {{90, 0, 90}, Vec::Right(), Vec::Forward()},  // roll last would give Up
        {{30, 60, 45},
         Vec::Forward(),
         Rot::AngleAxis(60, Vec::Up()) * (Rot::AngleAxis(30, Vec::Right()) * Vec::Forward())},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(VecNear(Rot::Euler(c.euler) * c.input, c.expected))
            << "Euler " << testing::PrintToString(c.euler) << " on " << testing::PrintToString(c.input);
    }
    // Three different non-zero angles make the order matter. A quaternion product applies its
    // rightmost factor first, so this one rolls, pitches and then yaws.
    const Vec3 e(30, 60, 45);
    const Quat composed = glm::angleAxis(glm::radians(e.y), Vec::Up()) *
                          glm::angleAxis(glm::radians(e.x), Vec::Right()) *
                          glm::angleAxis(glm::radians(e.z), Vec::Forward());
    EXPECT_TRUE(SameRotation(Rot::Euler(e), composed, 1e-4f));
    // Swapping pitch and yaw must land more than 1 degree away, which proves that the comparison
    // above can tell the orders apart.
    const Quat xyz = glm::angleAxis(glm::radians(e.x), Vec::Right()) * glm::angleAxis(glm::radians(e.y), Vec::Up()) *
                     glm::angleAxis(glm::radians(e.z), Vec::Forward());
    EXPECT_FALSE(SameRotation(Rot::Euler(e), xyz, 1.0f));
    // A tolerance of 0 requires both overloads to agree without measurable difference.
    EXPECT_TRUE(SameRotation(Rot::Euler(e.x, e.y, e.z), Rot::Euler(e), 0.0f));
}

struct RoundTripCase {
    Vec3 in, readBack;
};

TEST(Rot, EulerReadsBackNormalisedTo0To360) {
    // Each angle comes back wrapped: yaw 370 as 10, roll -45 as 315. A pitch of 100 is read as 180
    // - 100 = 80 with yaw and roll each turned by 180.
    const RoundTripCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -1}, {0, 0, 359}},
        {{45, 370, -45}, {45, 10, 315}},
        {{80, 200, 100}, {80, 200, 100}},
        {{300, 359, 1}, {300, 359, 1}},
        {{89, 45, 10}, {89, 45, 10}},
        {{271, 123, 250}, {271, 123, 250}},
        {{0, 720, 0}, {0, 0, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past 90 reads back as the equivalent triple
        {{180, 0, 0}, {0, 180, 180}},
    };
    for (const auto& c : cases) {
        const Vec3 back = Rot::ToEuler(Rot::Euler(c.in));
        EXPECT_TRUE(EulerNear(back, c.readBack)) << "from " << testing::PrintToString(c.in);
        // EulerNear works modulo 360 and would accept -10 for 350 or 360 for 0, so the range needs
        // its own check.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(Rot, IdentityReadsBackAsExactZeros) {
    // Exact comparison, so a tiny residue or a value just below 360 fails here although EulerNear
    // would let it pass.
    EXPECT_EQ(Rot::ToEuler(Rot::Identity()), Vec3(0, 0, 0));
    EXPECT_EQ(Rot::ToEuler(Rot::Euler(0, 0, 0)), Vec3(0, 0, 0));
    EXPECT_NEAR(Rot::ToEuler(Rot::Euler(-10, 0, 0)).x, 350.0f, 1e-3f);
}

// At pitch +-90 yaw and roll turn about the same axis: roll reads as 0 and the
// yaw carries the difference (pitch 90) or the sum (pitch -90). Within about
// 0.01 degrees of the lock a float quaternion no longer tells roll from yaw, so
// such a pitch reads back locked too; a little further away all three come back.
TEST(Rot, EulerAtGimbalLockReadsBackTheSameRotation) {
    // At pitch 90 yaw 30 and roll 20 read back as 30 - 20 = 10, and yaw 10 with roll 30 as -20,
    // wrapped to 340. At pitch -90 they add up to 50. The 89.999 rows lie 0.001 degrees from the
    // lock and collapse the same way, while the 89.9 rows keep all three angles.
    const RoundTripCase cases[] = {
        {{90, 30, 0}, {90, 30, 0}},
        {{270, 30, 0}, {270, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{90, 0, 0}, {90, 0, 0}},
        {{90, 10, 30}, {90, 340, 0}},
        {{89.999f, 30, 20}, {89.999f, 10, 0}},
        {{-89.999f, 30, 20}, {270.001f, 50, 0}},
        {{89.9f, 30, 20}, {89.9f, 30, 20}},
        {{270.1f, 30, 20}, {270.1f, 30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << testing::PrintToString(c.in));
        const Quat q = Rot::Euler(c.in);
        const Vec3 back = Rot::ToEuler(q);
        // Many triples describe one rotation at the lock, so the rotation is compared first and
        // the chosen triple second.
        EXPECT_TRUE(SameRotation(Rot::Euler(back), q, 0.05f));
        EXPECT_TRUE(EulerNear(back, c.readBack, 0.05f));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Pitch reads back only within 90 degrees of level, which after wrapping means 0 to 90 or
        // 270 to 360.
        EXPECT_TRUE(back.x <= 90.0f || back.x >= 270.0f) << back.x;
    }
}

TEST(Rot, AnyRotationSurvivesAnEulerRoundTrip) {
    // Starting from the default seed makes the 2000 rotations the same on each run, so a failure
    // can be repeated.
    Random::Reset();
    for (int i = 0; i < 2000; ++i) {
        const Quat q = Random::RotationUniform();
        const Vec3 e = Rot::ToEuler(q);
        ASSERT_TRUE(SameRotation(Rot::Euler(e), q, 0.02f)) << "Euler " << testing::PrintToString(e);
        ASSERT_TRUE(e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360);
    }
    Random::Reset();
}

TEST(Rot, AngleAxisNormalisesTheAxisAndIgnoresAZeroAxis) {
    // Axes of length 5 and 0.1 must give the same turn as a unit axis; used unscaled, they would
    // not produce a unit quaternion.
    EXPECT_TRUE(SameRotation(Rot::AngleAxis(90, Vec3(0, 5, 0)), Rot::Euler(0, 90, 0), 1e-4f));
    EXPECT_TRUE(VecNear(Rot::AngleAxis(90, Vec3(0, 0.1f, 0)) * Vec::Forward(), Vec::Right()));
    // A zero axis has no direction to normalise, so the angle is ignored and the result is exactly
    // the identity.
    EXPECT_EQ(Rot::AngleAxis(45, Vec::Zero()), Rot::Identity());
}

struct LookCase {
    Vec3 forward, up, euler;
};

TEST(Rot, LookRotationPointsForwardWithUpAsCloseAsPossible) {
    // Looking along (0, 3, 3) tilts up by 45 degrees, a pitch of -45 that reads 315. With Right as
    // up, the roll is 270, because a roll of 90 would carry Up to Left. For the up vector (0, 1,
    // 1) only the part perpendicular to Forward counts, which leaves plain Up and no roll.
    const LookCase cases[] = {
        {Vec::Forward(), Vec::Up(), {0, 0, 0}},     {Vec::Right(), Vec::Up(), {0, 90, 0}},
        {Vec::Back(), Vec::Up(), {0, 180, 0}},      {Vec::Left(), Vec::Up(), {0, 270, 0}},
        {Vec3(1, 0, 1), Vec::Up(), {0, 45, 0}},     {Vec3(0, -1, 1), Vec::Up(), {45, 0, 0}},
        {Vec3(0, 3, 3), Vec::Up(), {315, 0, 0}},    {Vec::Forward(), Vec::Right(), {0, 0, 270}},
        {Vec3(4, 0, 0), Vec3(0, 9, 0), {0, 90, 0}}, {Vec::Forward(), Vec3(0, 1, 1), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << testing::PrintToString(c.forward) << " up "
                                        << testing::PrintToString(c.up));
        const Quat q = Rot::LookRotation(c.forward, c.up);
        EXPECT_TRUE(VecNear(q * Vec::Forward(), Vec::Normalized(c.forward)));
        EXPECT_TRUE(EulerNear(Rot::ToEuler(q), c.euler, 1e-2f)) << testing::PrintToString(Rot::ToEuler(q));
    }
}

TEST(Rot, LookRotationEdgeCases) {
    EXPECT_EQ(Rot::LookRotation(Vec::Zero()), Rot::Identity());
    // Straight up or down along the up vector: a pure pitch, yaw 0.
    EXPECT_TRUE(EulerNear(Rot::ToEuler(Rot::LookRotation(Vec::Up())), {270, 0, 0}));
    EXPECT_TRUE(EulerNear(Rot::ToEuler(Rot::LookRotation(Vec::Down())), {90, 0, 0}));
    EXPECT_TRUE(VecNear(Rot::LookRotation(Vec3(0, 2, 0)) * Vec::Forward(), Vec::Up()));
    // When up is parallel to forward, or zero as in the next line, it cannot fix the roll, so only
    // the forward direction is checked.
    EXPECT_TRUE(VecNear(Rot::LookRotation(Vec::Right(), Vec::Right()) * Vec::Forward(), Vec::Right()));
    EXPECT_TRUE(VecNear(Rot::LookRotation(Vec::Forward(), Vec::Zero()) * Vec::Forward(), Vec::Forward()));
    const Quat q = Rot::LookRotation(Vec::Up());
    // EulerNear fails only when a difference exceeds the tolerance, and a comparison with NaN is
    // false, so NaN is tested for directly.
    EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
}

TEST(Rot, FromToRotation) {
    struct Case {
        Vec3 from, to;
    };
    // Opposite vectors have a zero cross product and so give no axis; a perpendicular one must be
    // picked. Lengths do not matter, as the pair Right and Right * 3 shows.
    const Case cases[] = {
        {Vec::Forward(), Vec::Right()},     {Vec::Forward(), Vec::Back()},     {Vec::Up(), Vec::Down()},
        {Vec3(1, 2, 3), Vec3(-3, 0.5f, 2)}, {Vec3(1, 1, 1), Vec3(-1, -1, -1)}, {Vec::Right(), Vec::Right() * 3.0f},
    };
    for (const auto& c : cases) {
        const Quat q = Rot::FromToRotation(c.from, c.to);
        EXPECT_TRUE(VecNear(q * Vec::Normalized(c.from), Vec::Normalized(c.to)))
            << testing::PrintToString(c.from) << " to " << testing::PrintToString(c.to);
    }
    // Many half turns take Forward to Back, a pitch of 180 among them. This pins the choice to the
    // yaw.
    EXPECT_TRUE(SameRotation(Rot::FromToRotation(Vec::Forward(), Vec::Back()), Rot::Euler(0, 180, 0)));
    EXPECT_EQ(Rot::FromToRotation(Vec::Zero(), Vec::Up()), Rot::Identity());
}

TEST(Rot, SlerpEndpointsAreExactAndTIsClamped) {
    const Quat a = Rot::Euler(10, 20, 30), b = Rot::Euler(-40, 170, 5);
    // EXPECT_EQ compares components, so the end points must come back with their sign unchanged;
    // -b would fail although it is the same rotation.
    EXPECT_EQ(Rot::Slerp(a, b, 0.0f), a);
    EXPECT_EQ(Rot::Slerp(a, b, 1.0f), b);
    EXPECT_EQ(Rot::Slerp(a, b, -2.0f), a);
    EXPECT_EQ(Rot::Slerp(a, b, 3.0f), b);
    EXPECT_TRUE(SameRotation(Rot::SlerpUnclamped(a, b, 0.0f), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Rot::SlerpUnclamped(a, b, 1.0f), b, 1e-3f));
}

TEST(Rot, SlerpTurnsAtConstantSpeedTheShortWay) {
    const Quat a = Rot::Identity(), b = Rot::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Rot::Slerp(a, b, 0.5f), Rot::Euler(0, 45, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Rot::Slerp(a, b, 0.25f), Rot::Euler(0, 22.5f, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Rot::Slerp(a, -b, 0.5f), Rot::Euler(0, 45, 0), 1e-3f));  // -b is b
    // From yaw 350 to 10 the short way is 20 degrees through 0, so the midpoint is the identity;
    // the long way would pass through 180.
    EXPECT_TRUE(SameRotation(Rot::Slerp(Rot::Euler(0, 350, 0), Rot::Euler(0, 10, 0), 0.5f), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Rot::SlerpUnclamped(a, b, 2.0f), Rot::Euler(0, 180, 0), 1e-2f));
    // Equal inputs leave no angle between them, where the usual slerp formula divides by a sine of
    // zero.
    EXPECT_TRUE(SameRotation(Rot::Slerp(a, a, 0.5f), a, 1e-4f));
}

TEST(Rot, RotateTowardsStepsByAtMostMaxDegrees) {
    const Quat a = Rot::Identity(), b = Rot::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Rot::RotateTowards(a, b, 30.0f), Rot::Euler(0, 30, 0), 1e-3f));
    // The 120 degree step exceeds the 90 degree gap, so b itself is returned, without rounding
    // error.
    EXPECT_EQ(Rot::RotateTowards(a, b, 120.0f), b);
    EXPECT_EQ(Rot::RotateTowards(b, b, 5.0f), b);
    // A negative step turns away from the target. It stops at the rotation opposite b, so -500
    // ends 180 degrees from it instead of going round.
    EXPECT_TRUE(SameRotation(Rot::RotateTowards(a, b, -30.0f), Rot::Euler(0, -30, 0), 1e-3f));
    EXPECT_NEAR(Rot::Angle(Rot::RotateTowards(a, b, -500.0f), b), 180.0f, 1e-2f);
}

TEST(Rot, AngleInverseAndRotate) {
    EXPECT_NEAR(Rot::Angle(Rot::Identity(), Rot::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(Rot::Angle(Rot::Euler(0, 10, 0), Rot::Euler(0, 350, 0)), 20.0f, 1e-3f);
    EXPECT_NEAR(Rot::Angle(Rot::Identity(), Rot::Euler(180, 0, 0)), 180.0f, 1e-3f);
    // The cosine of half this angle differs from 1 by about 4e-9, which float rounds away. An acos
    // of the quaternion dot product would return 0 and miss the tolerance.
    EXPECT_NEAR(Rot::Angle(Rot::Identity(), Rot::Euler(0.01f, 0, 0)), 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(Rot::Angle(Rot::Euler(0, 90, 0), -Rot::Euler(0, 90, 0)), 0.0f);
    const Quat q = Rot::Euler(25, -70, 130);
    EXPECT_TRUE(SameRotation(q * Rot::Inverse(q), Rot::Identity(), 1e-3f));
    EXPECT_TRUE(VecNear(Rot::Rotate(Rot::Inverse(q), Rot::Rotate(q, Vec3(1, 2, 3))), Vec3(1, 2, 3), 1e-4f));
    EXPECT_TRUE(VecNear(Rot::Rotate(Rot::Euler(0, 90, 0), Vec::Forward()), Vec::Right()));
}

}  // namespace
}  // namespace tw
