// Colours (hex texts, byte conversion, blending), matrices (TRS, camera view and
// the left-handed projections) and Perlin noise.
#include <cmath>
#include <limits>

#include "math_test_util.h"

namespace tw {
namespace {

using test::VecNear;

// Checks the colour, matrix and noise helpers against hand-worked values and identities, without
// frames or state shared between tests. Colours are taken through hex text, bytes and floats to
// pin down parsing, rounding and clamping. Matrices are judged by where they send points, not by
// their elements, so the checks do not depend on how elements are stored. Noise is compared with
// known values first and then sampled over a grid for range, repetition and smoothness.
TEST(Color, HexTextsParseOrAreRefused) {
    struct Case {
        const char* text;
        std::optional<Color32> expected;
    };
    // Short forms double each digit: F80 becomes FF 88 00, so 8 gives 136, and the alpha in F808
    // is 136 where 80 gives 128. Alpha is 255 when left out. Anything else, even a trailing space,
    // is refused.
    const Case cases[] = {
        {"#FF8800", Color32{255, 136, 0, 255}},
        {"#ff8800", Color32{255, 136, 0, 255}},
        {"#F80", Color32{255, 136, 0, 255}},
        {"#FF880080", Color32{255, 136, 0, 128}},
        {"#F808", Color32{255, 136, 0, 136}},
        {"FF8800", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#12345", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"#FF8800 ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Color> parsed = Color::FromHex(c.text);
        // Stops the test on a mismatch, so the expected value is never dereferenced while empty.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->ToColor32(), *c.expected);
        }
    }
    // ToHex writes upper case without the leading '#', which FromHex insists on, so its result
    // needs a '#' before it can be parsed again.
    EXPECT_EQ(Color::FromHex("#12AbEf7F")->ToHex(), "12ABEF7F");
}

TEST(Color, BytesAreClampedAndRounded) {
    EXPECT_EQ((Color{1.5f, -0.2f, 0.5f, 1.0f}.ToColor32()), (Color32{255, 0, 128, 255}));
    EXPECT_EQ((Color{0.2f, 0.4f, 0.6f, 0.8f}.ToColor32()), (Color32{51, 102, 153, 204}));
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        ASSERT_EQ((Color32{b, b, b, b}.ToColor().ToColor32()), (Color32{b, b, b, b}));
    }
}

TEST(Color, LerpClampsTAndOperatorsWorkPerChannel) {
    const Color a{0, 0, 0, 0}, b{1, 0.5f, 0.25f, 1};
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    EXPECT_EQ(Color::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
    // Without the clamp, t = 2 goes as far past b again, so channels may exceed 1.
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2.0f), (Color{2, 1, 0.5f, 2}));
    // Halves round to even: 127.5 gives 128, 0.5 gives 0.
    EXPECT_EQ(Color32::Lerp(Color32{0, 0, 0, 0}, Color32{255, 100, 1, 255}, 0.5f), (Color32{128, 50, 0, 128}));
    EXPECT_EQ((Color::White * Color{0.5f, 0.25f, 1, 1}), (Color{0.5f, 0.25f, 1, 1}));
    // Sums are not clamped and include alpha, so two opaque colours give alpha 2.
    EXPECT_EQ(Color::Red + Color::Green, (Color{1, 1, 0, 2}));
    EXPECT_EQ(Color::White / 2.0f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Color::Red.WithAlpha(0.0f), (Color{1, 0, 0, 0}));
    // Equality has a tolerance: a difference of 1e-7 still counts as equal, while the 1e-4 on the
    // next line does not.
    EXPECT_EQ((Color{0.1f, 0.2f, 0.3f, 1}), (Color{0.1f + 1e-7f, 0.2f, 0.3f, 1}));
    EXPECT_NE((Color{0.1f, 0.2f, 0.3f, 1}), (Color{0.1001f, 0.2f, 0.3f, 1}));
}

TEST(Matrix, TrsScalesThenRotatesThenMovesAndInverts) {
    const Vec3 pos{1, 2, 3}, scale{2, 3, 4};
    const Quat rot = Rot::Euler(30, 45, 60);
    const Mat4 m = Matrix::TRS(pos, rot, scale);
    const Vec3 p{0.5f, -1, 2};
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint3x4(m, p), pos + rot * (scale * p), 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(m, p), pos + rot * (scale * p), 1e-5f));
    // A vector is a direction, so it is scaled and rotated but pos is left out.
    EXPECT_TRUE(VecNear(Matrix::MultiplyVector(m, p), rot * (scale * p), 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(Matrix::Inverse(m), Matrix::MultiplyPoint(m, p)), p, 1e-5f));
}

TEST(Matrix, ViewMovesTheCameraToTheOriginLookingAlongPlusZ) {
    const Vec3 eye{3, 4, -5};
    const Quat rot = Rot::Euler(20, 70, 0);
    const Mat4 view = Matrix::LookAtView(eye, rot);
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(view, eye), Vec::Zero(), 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(view, eye + rot * Vec::Forward() * 2.0f), Vec3{0, 0, 2}, 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(view, eye + rot * Vec::Right()), Vec::Right(), 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(view, eye + rot * Vec::Up()), Vec::Up(), 1e-5f));
}

// The only frame conversion of the engine: view space (left-handed, +z ahead)
// to clip space with depth -1 at near and +1 at far, right staying right, up up.
TEST(Matrix, ProjectionsMapTheViewBoxToClipSpace) {
    // At 90 degrees the half height equals the distance, as tan(45) is 1. At z = 10 the view's
    // edges are y = 10 and, with aspect 2, x = 20.
    const Mat4 persp = Matrix::Perspective(90, 2.0f, 0.5f, 100);
    struct Case {
        Vec3 view, ndc;
    };
    const Case perspective[] = {
        {{0, 0, 0.5f}, {0, 0, -1}},
        {{0, 0, 100}, {0, 0, 1}},
        {{20, 0, 10}, {1, 0, std::numeric_limits<float>::quiet_NaN()}},  // tan(45) * aspect 2 at z 10
        {{0, 10, 10}, {0, 1, std::numeric_limits<float>::quiet_NaN()}},
    };
    for (const Case& c : perspective) {
        SCOPED_TRACE(testing::PrintToString(c.view));
        const Vec3 ndc = Matrix::MultiplyPoint(persp, c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-5f);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-5f);
        // NaN in the table marks a depth that is not checked; comparing against it would fail for
        // any result.
        if (!std::isnan(c.ndc.z)) {
            EXPECT_NEAR(ndc.z, c.ndc.z, 1e-5f);
        }
        // w has to carry the view depth, since dividing by it is what makes distant points shrink.
        EXPECT_NEAR((persp * Vec4{c.view, 1}).w, c.view.z, 1e-5f);
    }
    // Half height 5 and aspect 2 give half width 10. Depth is linear here, so z = 6, midway
    // between 1 and 11, maps to 0.
    const Mat4 ortho = Matrix::OrthoSize(5, 2.0f, 1, 11);
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(ortho, {10, 5, 1}), {1, 1, -1}, 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(ortho, {-10, -5, 11}), {-1, -1, 1}, 1e-5f));
    EXPECT_TRUE(VecNear(Matrix::MultiplyPoint(ortho, {0, 0, 6}), {0, 0, 0}, 1e-5f));
}

// Reference values worked out with the published improved-noise algorithm at z = 0.
TEST(Noise, PerlinMatchesTheReferenceStaysInRangeAndRepeats) {
    EXPECT_FLOAT_EQ(Noise::Perlin(0.5f, 0.5f), 0.375f);
    EXPECT_NEAR(Noise::Perlin(3.7f, 12.2f), 0.5115771f, 1e-6f);
    // Gradient noise is zero at whole-number points, and zero lands on 0.5 once shifted into the 0
    // to 1 range.
    const float lattice[][2] = {{0, 0}, {3, 7}, {-12, 5}, {255, 256}};
    for (const auto& p : lattice) EXPECT_EQ(Noise::Perlin(p[0], p[1]), 0.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(Noise::Perlin(bad, 1.5f), 0.5f);
        EXPECT_EQ(Noise::Perlin(1.5f, -bad), 0.5f);
    }
    // Each starts at the opposite end of the range, so the samples can only pull them apart.
    float lo = 1, hi = 0;
    // Fractional steps matter: whole ones would hit lattice points alone and read 0.5 everywhere.
    for (float x = -20.0f; x < 20.0f; x += 0.37f) {
        for (float y = -20.0f; y < 20.0f; y += 0.41f) {
            const float n = Noise::Perlin(x, y);
            ASSERT_TRUE(n >= 0.0f && n <= 1.0f) << x << ", " << y;
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            // The pattern repeats every 256 units; the tolerance absorbs the float precision lost
            // by adding 256 to x.
            EXPECT_NEAR(Noise::Perlin(x + 256.0f, y), n, 1e-3f);
            EXPECT_NEAR(Noise::Perlin(x + 0.001f, y), n, 0.01f) << "smooth";
        }
    }
    // A constant 0.5 would pass the range, repeat and smoothness checks, so the spread is tested
    // too.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
}

}  // namespace
}  // namespace tw
