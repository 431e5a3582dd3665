// Virtual axes and the screen size.
#include "input_fixture.h"

namespace tw::test {
namespace {

class Axes : public InputTest {};

TEST_F(Axes, RawAxesFollowTheHeldKeys) {
    struct Case {
        std::vector<Key> held;
        float horizontal, vertical;
    };
    // Two keys for the same direction do not add up, and opposite keys cancel even when they come
    // from different sets, such as Up with S.
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::D}, 1, 0},
        {{Key::Right}, 1, 0},
        {{Key::A}, -1, 0},
        {{Key::Left, Key::A}, -1, 0},
        {{Key::A, Key::D}, 0, 0},
        {{Key::W}, 0, 1},
        {{Key::Up, Key::S}, 0, 0},
        {{Key::Down, Key::Right}, 1, -1},
    };
    for (const auto& c : cases) {
        // No key-up events are sent between cases, so the reset is what releases the keys of the
        // case before.
        World::Reset();
        for (Key k : c.held) Input::KeyEvent(k, true);
        Frame();
        std::string keys;
        for (Key k : c.held) keys += std::string(KeyName(k)) + " ";
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << keys;
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical) << keys;
    }
}

TEST_F(Axes, SmoothedAxisEasesInOutAndSnapsOnReversal) {
    Input::KeyEvent(Key::D, true);
    // The axis moves by 3 per second, so a frame of 0.1 s adds 0.3.
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    // Three more steps would reach 1.2, which is past the limit.
    Frames(3, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "capped at 1";
    Input::KeyEvent(Key::D, false);
    // Release eases back at the same rate, from 1.0 to 0.7.
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-5f);
    Input::KeyEvent(Key::A, true);
    // The axis drops from 0.7 to 0 and then takes one step to -0.3. Without the snap it would read
    // 0.4.
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f) << "reversal starts from 0";
    Input::KeyEvent(Key::A, false);
    // The first frame brings -0.3 back to 0 and the second shows that it stays there without
    // overshooting.
    Frames(2, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(Axes, SmoothingRunsOnRealTimeEvenWhenPaused) {
    Time::SetTimeScale(0);
    Input::KeyEvent(Key::W, true);
    Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5f);
}

TEST_F(Axes, MouseAxesArePointerMovementScaled) {
    // Gives the pointer a known start, and the frame after it uses up that first movement.
    Input::MouseMove({100, 100});
    Frame();
    // The pointer moves by (30, -20), and the scale of 0.1 turns that into 3 and -2.
    Input::MouseMove({130, 80});
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f);
    // Movement belongs to one frame, so a frame without a move reads 0.
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(Axes, UnknownAxisReadsZeroAndLogsOncePerName) {
    Input::KeyEvent(Key::D, true);
    Frame();
    // Six reads through both functions share one log line, because the record of reported names is
    // common to GetAxis and GetAxisRaw.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::GetAxis("Sideways"), 0.0f);
        EXPECT_EQ(Input::GetAxisRaw("Sideways"), 0.0f);
    }
    EXPECT_EQ(Input::GetAxis("horizontal"), 0.0f) << "axis names are exact";
    EXPECT_EQ(log_.Count("unknown axis 'Sideways'"), 1);
    EXPECT_EQ(log_.Count("unknown axis 'horizontal'"), 1);
}

TEST_F(Axes, ScreenSizeParsesWxHAndRefusesNonsense) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // The whole text must be two positive numbers around one x or X. Spaces, signs, trailing text
    // and a side as large as 99999 are refused.
    const Case cases[] = {
        {"1280x720", true, 1280, 720}, {"640X480", true, 640, 480},
        {"1x1", true, 1, 1},           {"", false, 0, 0},
        {"1280", false, 0, 0},         {"x720", false, 0, 0},
        {"1280x", false, 0, 0},        {"0x720", false, 0, 0},
        {"-5x720", false, 0, 0},       {"12a0x720", false, 0, 0},
        {"1280x720x3", false, 0, 0},   {"99999x720", false, 0, 0},
        {" 1280x720", false, 0, 0},
    };
    for (const auto& c : cases) {
        // No valid size is negative, so -7 still being there proves that a refused text wrote
        // nothing.
        int w = -7, h = -7;
        // Keeps a message from an earlier case from satisfying this one's check.
        log_.Clear();
        EXPECT_EQ(Input::ParseScreenSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            EXPECT_EQ(w, -7) << "left untouched: " << c.text;
            EXPECT_TRUE(log_.Contains("--size")) << c.text;
        }
    }
}

TEST_F(Axes, ScreenSizeDefaultsRefusesZeroAndSurvivesReset) {
    EXPECT_EQ(Input::ScreenWidth(), 1280);
    EXPECT_EQ(Input::ScreenHeight(), 720);
    Input::SetScreenSize(800, 600);
    // One bad side refuses the whole call, so the width does not change to 0 and 800x600 stays.
    Input::SetScreenSize(0, 600);
    EXPECT_TRUE(log_.Contains("refused 0x600"));
    World::Reset();
    EXPECT_EQ(Input::ScreenWidth(), 800);
    EXPECT_EQ(Input::ScreenHeight(), 600);
    // The size survives World::Reset, so the fixture's teardown does not restore it. Without this
    // line, later tests in the same process would start at 800x600.
    Input::SetScreenSize(1280, 720);
}

}  // namespace
}  // namespace tw::test
