/*
 * Checks the scalar helpers in Mathf against hand-worked results for interpolation, clamping,
 * stepping, wrapping, angles and conversion to int. The table-driven tests loop over rows under
 * SCOPED_TRACE, so a failure names the inputs of its row. Two tests form a pair around one numeric
 * rule: a product must stay in float until it is floored, and the second shows what double does to
 * the same inputs. The concepts near the end back that rule at compile time by showing that the
 * int helpers do not take a double. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/math/mathf.h"

namespace tw {
namespace {

struct LerpCase {
    float a, b, t, lerp, smooth;
};

// Lerp = a + (b - a)u and SmoothStep = a + (b - a)(3u^2 - 2u^3), u = clamp(t, 0, 1).
TEST(Mathf, LerpAndSmoothStepClampT) {
    // At t 0.25 the smooth weight is 3 * 0.0625 - 2 * 0.015625 = 0.15625, which gives 1.5625 over
    // 0..10. The row from 4 to -4 checks a falling range: 4 - 8 * 0.15625 = 2.75. The rows with t
    // -3 and 7 must stop at the ends.
    const LerpCase cases[] = {
        {0.0f, 10.0f, 0.0f, 0.0f, 0.0f},     {0.0f, 10.0f, 1.0f, 10.0f, 10.0f},   {0.0f, 10.0f, 0.5f, 5.0f, 5.0f},
        {0.0f, 10.0f, 0.25f, 2.5f, 1.5625f}, {0.0f, 10.0f, 0.75f, 7.5f, 8.4375f}, {0.0f, 10.0f, -3.0f, 0.0f, 0.0f},
        {0.0f, 10.0f, 7.0f, 10.0f, 10.0f},   {4.0f, -4.0f, 0.25f, 2.0f, 2.75f},   {2.0f, 2.0f, 0.3f, 2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " t " << c.t);
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::SmoothStep(c.a, c.b, c.t), c.smooth);
    }
}

TEST(Mathf, LerpUnclampedExtrapolates) {
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, -0.5f), -5.0f);
}

TEST(Mathf, InverseLerpClampsAndHandlesEqualEnds) {
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 0.0f), 0.0f);
    // The ends may be given in falling order: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    // Equal ends make the fraction 0 / 0, so the result is fixed at 0 instead of NaN.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(Mathf, Clamp) {
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(1.5f, 0.0f, 3.0f), 1.5f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 1, 5), 1);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.2f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.2f), 0.0f);
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step of 30 is larger than the gap of 10, so the result is the target itself.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10.0f, 0.0f, 4.0f), 6.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5.0f, 5.0f, 1.0f), 5.0f);
}

TEST(Mathf, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat wraps towards minus infinity, so -1 with length 3 gives 2, where fmod would give -1.
    // PingPong has a period of twice the length: 4 is one past the turn at 3 and reads 2. A length
    // of 0 must give 0 from both, not the NaN of a division by zero.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},  {1.0f, 3.0f, 1.0f, 1.0f}, {4.0f, 3.0f, 1.0f, 2.0f}, {5.0f, 3.0f, 2.0f, 1.0f},
        {-1.0f, 3.0f, 2.0f, 1.0f}, {6.0f, 3.0f, 0.0f, 0.0f}, {7.5f, 3.0f, 1.5f, 1.5f}, {2.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " length " << c.length);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }
}

TEST(Mathf, DeltaAngleIsShortestSignedTurnInMinus180To180) {
    struct Case {
        float a, b, delta;
    };
    // The range is open at -180 and closed at 180, so every half turn reads as +180, even 0 to
    // -180. One degree further, 0 to 181, flips to -179. Inputs several turns apart, such as 1080
    // and -1080, reduce to 0.
    const Case cases[] = {
        {0.0f, 90.0f, 90.0f},      {90.0f, 0.0f, -90.0f},  {350.0f, 10.0f, 20.0f},  {10.0f, 350.0f, -20.0f},
        {0.0f, 180.0f, 180.0f},    {180.0f, 0.0f, 180.0f}, {0.0f, -180.0f, 180.0f}, {0.0f, 540.0f, 180.0f},
        {720.0f, 30.0f, 30.0f},    {-45.0f, 45.0f, 90.0f}, {0.0f, 181.0f, -179.0f}, {0.0f, 0.0f, 0.0f},
        {1080.0f, -1080.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.a << " to " << c.b);
        const float d = Mathf::DeltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.delta, 1e-4f);
        // The tolerance above would accept a value just past either limit, so the bounds are
        // checked exactly.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Mathf, MoveTowardsAngleTakesTheShortWayAndLandsExactly) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step covers the whole 20 degree gap, so the target comes back as given: 10, not the
    // equivalent 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(Mathf, LerpAngleTakesTheShortWay) {
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0.0f, 270.0f, 0.5f), -45.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f);
}

TEST(Mathf, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    // The tolerance grows with the size of the values: a gap of 0.5 passes at a million, while
    // 0.001 fails at 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, SignOfZeroIsOne) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive; a test of the sign bit would
    // give -1 here.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.5f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
}

TEST(Mathf, AngleUnitConstants) {
    EXPECT_FLOAT_EQ(180.0f * Mathf::Deg2Rad, Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::PI * Mathf::Rad2Deg, 180.0f);
    EXPECT_FLOAT_EQ(Mathf::PI, 3.14159265f);
}

struct RoundCase {
    float v;
    int floor, ceil, round;
};

TEST(Mathf, FloorCeilRoundToInt) {
    // Halves round to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2, -2.5 to -2. Floor goes
    // down for negatives, so -2.7 gives -3 where a cast would give -2. Values outside the int
    // range saturate, because casting such a float to int is undefined behaviour.
    const RoundCase cases[] = {
        {0.0f, 0, 0, 0},
        {0.4f, 0, 1, 0},
        {0.5f, 0, 1, 0},
        {0.6f, 0, 1, 1},
        {1.5f, 1, 2, 2},
        {2.5f, 2, 3, 2},
        {3.5f, 3, 4, 4},
        {-0.5f, -1, 0, 0},
        {-1.5f, -2, -1, -2},
        {-2.5f, -3, -2, -2},
        {-2.7f, -3, -2, -3},
        {7.0f, 7, 7, 7},
        {-7.0f, -7, -7, -7},
        {1e10f, INT_MAX, INT_MAX, INT_MAX},
        {-1e10f, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.v);
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil);
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.round);
        // In the saturated rows the round column holds an int limit rather than the rounded value,
        // so it cannot be compared with Round.
        if (std::fabs(c.v) < 1e9f) {
            EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.round));
        }
    }
}

// The float rule: products are formed in float and then floored. In float,
// 0.9f * 100 is exactly 90; the same product formed in double is 89.99999761...
struct TruncationCase {
    float fraction;
    int percent;
};

TEST(Mathf, FloorToIntOfFloatProductKeepsTheFloatResult) {
    const TruncationCase cases[] = {{0.9f, 90}, {0.29f, 29}, {0.57f, 57}, {0.1f, 10}, {0.7f, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fraction " << c.fraction);
        volatile float fraction = c.fraction;  // computed at run time, not folded
        volatile float hundred = 100.0f;
        const float product = fraction * hundred;
        EXPECT_EQ(Mathf::FloorToInt(product), c.percent);
    }
    // Here the compiler may fold the product, and the result must match the one computed at run
    // time.
    EXPECT_EQ(Mathf::FloorToInt(0.9f * 100.0f), 90);
    EXPECT_EQ(Mathf::FloorToInt(0.29f * 100.0f), 29);
    EXPECT_EQ(Mathf::FloorToInt(0.57f * 100.0f), 57);
}

TEST(Mathf, TheSameProductInDoubleTruncatesLower) {
    // Why the rule exists: promoting the float to double before multiplying loses a whole unit.
    volatile float fraction = 0.9f;
    const double inDouble = static_cast<double>(fraction) * 100.0;
    EXPECT_EQ(static_cast<int>(inDouble), 89);
    // 0.29f lies slightly below 0.29, so double keeps a product of about 28.999999 and the floor
    // drops to 28.
    EXPECT_EQ(static_cast<int>(std::floor(static_cast<double>(0.29f) * 100.0)), 28);
    EXPECT_EQ(static_cast<int>(std::floor(static_cast<double>(0.57f) * 100.0)), 56);
}

// True when the call compiles for T. A function that merely took a float would also accept a
// double through implicit conversion, so a false result means the helper rejects the type on
// purpose.
template <class T>
concept FloorAccepts = requires(T v) {
    Mathf::FloorToInt(v);
};
template <class T>
concept RoundAccepts = requires(T v) {
    Mathf::RoundToInt(v);
};
template <class T>
concept CeilAccepts = requires(T v) {
    Mathf::CeilToInt(v);
};

TEST(Mathf, RoundingHelpersRefuseDoubles) {
    static_assert(FloorAccepts<float> && RoundAccepts<float> && CeilAccepts<float>);
    static_assert(!FloorAccepts<double> && !RoundAccepts<double> && !CeilAccepts<double>);
    static_assert(!FloorAccepts<long double> && !FloorAccepts<int>);
    // The assertions above are settled at compile time, so nothing is left to check when the test
    // runs.
    SUCCEED();
}

}  // namespace
}  // namespace tw
