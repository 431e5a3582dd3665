// The stage camera keeps the horizontal view it was framed with on narrower screens and
// the vertical one on wider screens.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menu/stage_camera_fit.h"

namespace tw::game {
namespace {

// Recomputes the horizontal angle from a vertical one, both in degrees, to check FittedFov by what
// it must preserve. For 40 degrees at 16:9, tan 20 is 0.364, times 1.778 is 0.647, which gives
// about 65.8 degrees across.
float HorizontalFov(float verticalFov, float aspect) {
    constexpr float kDeg = 3.14159265f / 180.0f;
    return 2.0f * std::atan(std::tan(verticalFov * 0.5f * kDeg) * aspect) / kDeg;
}

TEST(StageCameraFit, NarrowScreensKeepTheFramedWidthWideOnesTheFramedHeight) {
    const float design = 16.0f / 9.0f;
    struct Case {
        const char* what;
        float aspect;
    } cases[] = {{"the design shape", design},
                 {"a phone held upright", 800.0f / 1280.0f},
                 {"a 4:3 tablet", 1024.0f / 768.0f},
                 {"a long phone held sideways", 2400.0f / 1080.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float fov = StageCameraFit::FittedFov(40.0f, design, c.aspect);
        if (c.aspect >= design) {
            EXPECT_FLOAT_EQ(fov, 40.0f);
        } else {
            // The upright phone has aspect 0.625, so keeping 65.8 degrees across takes about 92
            // degrees of height.
            EXPECT_GT(fov, 40.0f);
            EXPECT_NEAR(HorizontalFov(fov, c.aspect), HorizontalFov(40.0f, design), 0.01f);
        }
    }
    // An aspect of zero would leave nothing to divide by, so the framed angle comes back
    // unchanged.
    EXPECT_FLOAT_EQ(StageCameraFit::FittedFov(40.0f, design, 0.0f), 40.0f) << "no screen yet: as framed";
}

}  // namespace
}  // namespace tw::game
