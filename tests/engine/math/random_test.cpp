// The game's random generator: a fixed sequence per seed (the same on every
// machine), resumable state, integer ranges without their upper end, float ranges
// with both ends, and the geometric draws.
#include <algorithm>
#include <climits>
#include <set>

#include "math_test_util.h"

namespace tw {
namespace {

using test::RandomFixture;
using RandomTest = RandomFixture;

// Outputs of xoshiro128** seeded through SplitMix64 as the header describes,
// worked out independently of this code; a change here changes every saved game's
// "random" layout, so it must be deliberate.
TEST_F(RandomTest, SequenceOfASeedIsFixed) {
    const uint32_t expected[] = {2314518269u, 2498321016u, 2055377852u, 4042509560u};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);
    Random::Seed(0);
    EXPECT_EQ(Random::NextUInt(), 3737715805u);
    Random::Reset();
    EXPECT_EQ(Random::NextUInt(), expected[0]);
}

TEST_F(RandomTest, StateResumesTheSequenceAndAZeroStateIsReplaced) {
    for (int i = 0; i < 5; ++i) Random::NextUInt();
    const RandomState saved = Random::State();
    const uint32_t a = Random::NextUInt(), b = Random::NextUInt();
    Random::Seed(99);
    Random::SetState(saved);
    EXPECT_EQ(Random::NextUInt(), a);
    EXPECT_EQ(Random::NextUInt(), b);

    Random::SetState(RandomState{{0, 0, 0, 0}});
    const RandomState fromZero = Random::State();
    Random::Seed(0);
    EXPECT_EQ(fromZero, Random::State());
    EXPECT_NE(Random::NextUInt(), 0u);
}

TEST_F(RandomTest, IntegerRangesExcludeTheUpperEndAndReachEveryOtherValue) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 3}, {-3, -1}, {-2, 2}, {7, 8}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min));
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
    }
    EXPECT_EQ(Random::Below(0), 0u);
    EXPECT_EQ(Random::Below(1), 0u);
}

TEST_F(RandomTest, FloatRangesIncludeBothEnds) {
    EXPECT_EQ(Random::StepToFloat(-2.5f, 7.0f, 0), -2.5f);
    EXPECT_EQ(Random::StepToFloat(-2.5f, 7.0f, Random::kFloatSteps), 7.0f);
    EXPECT_EQ(Random::StepToFloat(-2.5f, 7.0f, Random::kFloatSteps + 100), 7.0f);
    EXPECT_FLOAT_EQ(Random::StepToFloat(0.0f, 10.0f, Random::kFloatSteps / 2), 5.0f);
    EXPECT_EQ(Random::Range(3.25f, 3.25f), 3.25f);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float r = Random::Range(4.0f, 2.0f);  // reversed ends still stay between them
        ASSERT_TRUE(r >= 2.0f && r <= 4.0f) << r;
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST_F(RandomTest, GeometricDrawsStayOnOrInsideTheUnitShapes) {
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LE(Vec::Magnitude(Random::InsideUnitCircle()), 1.0f);
        ASSERT_LE(Vec::Magnitude(Random::InsideUnitSphere()), 1.0f);
        ASSERT_NEAR(Vec::Magnitude(Random::OnUnitSphere()), 1.0f, 1e-5f);
        const Quat q = Random::RotationUniform();
        ASSERT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace tw
