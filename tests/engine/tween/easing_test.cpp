// Easing curves: endpoints, a few known interior values, the shapes of the
// punch / shake / spring curves, and the names scene data uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "engine/reflect/registry.h"
#include "engine/tween/tween.h"

namespace tw::test {
namespace {

// Runs the curves of Ease through Easing::Evaluate and compares the results with exact endpoints,
// known interior values or the extremes of a fine sampling. The tests use no world, clock or
// shared state, so they can run in any order. Sample reduces a curve to its lowest and highest
// value, which the overshoot and decay checks then read. The type registry names the curves in
// failure traces and is itself checked by turning names into numbers and back. Loops cast integers
// to Ease, so this count is right only while the enumerators run from zero without gaps and Spring
// stays last.
constexpr int kEaseCount = int(Ease::Spring) + 1;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExceptPunchAndShake) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(TypeRegistry::FindEnum("Ease")->NameOf(i));
        const bool returns = e == Ease::Punch || e == Ease::Shake;
        EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f);
        // Exact equality, not nearness: a tween that finishes on this value must land on its end
        // and not a rounding error short of it.
        EXPECT_EQ(Easing::Evaluate(e, 1.0f), returns ? 0.0f : 1.0f);
        // Out-of-range progress clamps to the endpoints.
        EXPECT_EQ(Easing::Evaluate(e, -3.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(e, 7.0f), Easing::Evaluate(e, 1.0f));
        // NaN compares false with both 0 and 1, so a clamp made only of those comparisons would
        // let it through.
        EXPECT_EQ(Easing::Evaluate(e, std::nanf("")), 0.0f) << "NaN progress reads as the start";
        // No jump next to the endpoints: the clamp only removes float noise.
        EXPECT_NEAR(Easing::Evaluate(e, 1e-6f), 0.0f, 0.01f);
        // The tolerance leaves room for curves that are steep at an end: 1 - sqrt(1 - t * t) is
        // still about 0.0014 short of 1 at this progress.
        EXPECT_NEAR(Easing::Evaluate(e, 1.0f - 1e-6f), returns ? 0.0f : 1.0f, 0.01f);
    }
}

TEST(Easing, InteriorValuesMatchTheCurveFamilies) {
    struct Case {
        Ease e;
        float t, want;
    };
    // The power curves follow from 0.5: in-quart is 0.5^4 = 0.0625, out-cubic is 1 - 0.5^3 =
    // 0.875. Out-bounce first touches the end at 1 / 2.75, where 7.5625 * t * t is 1. A straight
    // line would also pass the midpoint rows, so the last row checks in-out-quad off centre: 2 *
    // 0.25^2 = 0.125.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        // Symmetric in-out curves pass through the middle.
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeRegistry::FindEnum("Ease")->NameOf(int(c.e)));
        EXPECT_NEAR(Easing::Evaluate(c.e, c.t), c.want, 1e-4f);
    }
}

// Extremes of a curve over [0, 1], sampled finely.
struct Range {
    // Starts inverted, so the first sample replaces both bounds.
    float lo = 1e9f, hi = -1e9f;
};
Range Sample(const std::function<float(float)>& f) {
    Range r;
    // Inclusive bound: 1001 samples, with progress exactly 0 and exactly 1 among them.
    for (int i = 0; i <= 1000; ++i) {
        float v = f(float(i) / 1000.0f);
        r.lo = std::min(r.lo, v);
        r.hi = std::max(r.hi, v);
    }
    return r;
}

TEST(Easing, OvershootingCurvesLeaveTheUnitRangeOnTheDocumentedSide) {
    Range back = Sample([](float t) { return Easing::Evaluate(Ease::InBack, t); });
    EXPECT_LT(back.lo, -0.05f) << "in-back pulls back below the start first";
    Range outBack = Sample([](float t) { return Easing::Evaluate(Ease::OutBack, t); });
    EXPECT_GT(outBack.hi, 1.05f);
    Range spring = Sample([](float t) { return Easing::Evaluate(Ease::Spring, t); });
    EXPECT_GT(spring.hi, 1.1f) << "spring overshoots the end";
    // Zero is allowed because the sampling includes the start itself.
    EXPECT_GE(spring.lo, 0.0f);
    Range bounce = Sample([](float t) { return Easing::Evaluate(Ease::OutBounce, t); });
    EXPECT_GE(bounce.lo, 0.0f);
    // The slack covers rounding where the bounce touches the end.
    EXPECT_LE(bounce.hi, 1.0f + 1e-5f) << "a bounce never passes the end";
}

TEST(Easing, PunchAndShakeSwingBothWaysAroundTheStartAndDecay) {
    for (Ease e : {Ease::Punch, Ease::Shake}) {
        SCOPED_TRACE(int(e));
        Range all = Sample([e](float t) { return Easing::Evaluate(e, t); });
        EXPECT_GT(all.hi, 0.5f);
        EXPECT_LT(all.lo, -0.2f);
        // The last fifth swings much less than the whole curve.
        Range tail = Sample([e](float t) { return Easing::Evaluate(e, 0.8f + 0.2f * t); });
        // Compares the largest distance from zero on either side. A whole curve peaking at 0.8
        // allows less than 0.2 in the tail.
        EXPECT_LT(std::max(tail.hi, -tail.lo), 0.25f * std::max(all.hi, -all.lo));
    }
    // Punch's first swing heads for the end value.
    EXPECT_GT(Easing::Evaluate(Ease::Punch, 0.1f), 0.8f);
    // Shake channels differ (a shaken position does not move along a line) and all return to 0.
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(Easing::Shake(0.0f, ch), 0.0f);
        EXPECT_EQ(Easing::Shake(1.0f, ch), 0.0f);
    }
    // One moment is enough to show that the channel number changes the curve; the margin keeps
    // rounding from passing as a difference.
    EXPECT_GT(std::fabs(Easing::Shake(0.13f, 0) - Easing::Shake(0.13f, 1)), 0.05f);
}

TEST(Easing, EnumNamesRoundTripForSceneData) {
    const EnumInfo* info = TypeRegistry::FindEnum("Ease");
    // Stops the test here, since the pointer is dereferenced below.
    ASSERT_NE(info, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < kEaseCount; ++i) {
        std::string n = info->NameOf(i);
        EXPECT_TRUE(names.insert(n).second) << "duplicate name " << n;
        // Parse gives an optional, and an empty one is unequal to any number, so an unknown name
        // fails here too.
        EXPECT_EQ(info->Parse(n), i) << n;
    }
    struct Case {
        const char* name;
        Ease e;
    };
    // Literal names catch what the round trip cannot: a renamed curve, or two names swapped, would
    // still parse back to its own number.
    for (const Case& c : {Case{"Linear", Ease::Linear}, Case{"InQuad", Ease::InQuad}, Case{"OutQuad", Ease::OutQuad},
                          Case{"InOutQuad", Ease::InOutQuad}, Case{"InOutElastic", Ease::InOutElastic},
                          Case{"OutBounce", Ease::OutBounce}, Case{"Punch", Ease::Punch}, Case{"Shake", Ease::Shake},
                          Case{"Spring", Ease::Spring}})
        EXPECT_EQ(info->Parse(c.name), int(c.e)) << c.name;
    EXPECT_FALSE(info->Parse("Wobbly").has_value());
    const EnumInfo* loops = TypeRegistry::FindEnum("LoopType");
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(loops->Parse("PingPong"), int(LoopType::PingPong));
}

}  // namespace
}  // namespace tw::test
