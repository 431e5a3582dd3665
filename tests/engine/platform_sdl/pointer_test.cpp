// Mouse, wheel and touch events from SDL into the input module: bottom-left origin,
// high-DPI scaling, touch as the primary pointer, fingers kept apart, and the events
// SDL makes up from the other device dropped so each contact arrives once.
#include "sdl_fixture.h"

namespace tw::test {
namespace {

class Pointer : public SdlTest {};

TEST_F(Pointer, MousePositionsFlipToBottomLeftAndScaleToDrawablePixels) {
    struct Case {
        glm::ivec2 window, drawable;
        glm::ivec2 at;     // SDL window coordinates, from the top-left
        glm::vec2 pixels;  // what the input module reads
    };
    const Case cases[] = {
        {{640, 360}, {640, 360}, {0, 0}, {0, 359}},  // top-left corner: the top pixel row
        {{640, 360}, {640, 360}, {0, 359}, {0, 0}},  // bottom row
        {{640, 360}, {640, 360}, {100, 60}, {100, 299}},
        {{640, 360}, {1280, 720}, {100, 60}, {200, 599}},  // high-DPI: two pixels a point
        {{640, 360}, {1280, 720}, {639, 359}, {1278, 1}},
    };
    for (const auto& c : cases) {
        World::Reset();
        desktop_.Events().SetSizes(c.window, c.drawable);
        PushMouseMove(c.at.x, c.at.y);
        PumpAndFrame();
        std::string where = std::to_string(c.at.x) + "," + std::to_string(c.at.y) + " in " +
                            std::to_string(c.drawable.x) + "x" + std::to_string(c.drawable.y);
        EXPECT_EQ(Input::MousePosition(), c.pixels) << where;
        EXPECT_EQ(Input::ScreenWidth(), c.drawable.x) << "the screen is the drawable";
        EXPECT_EQ(Input::ScreenHeight(), c.drawable.y);
    }
}

TEST_F(Pointer, ButtonsPressWhereTheyHappenAndSideButtonsAreIgnored) {
    PushMouseButton(SDL_BUTTON_LEFT, true, 10, 20);
    PushMouseButton(SDL_BUTTON_RIGHT, true, 10, 20);
    PushMouseButton(SDL_BUTTON_X1, true, 10, 20);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(2));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 699)) << "a press moves the pointer there first";
    EXPECT_FALSE(log_.Contains("refused")) << "side buttons never reach the input module";

    PushMouseButton(SDL_BUTTON_LEFT, false, 30, 40);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 679));
}

TEST_F(Pointer, WheelScrollsAwayFromTheUserAsPositiveAndHonoursFlippedDevices) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.preciseY = 2.0f;
    e.wheel.preciseX = -0.5f;
    Push(e);
    PumpAndFrame();
    EXPECT_EQ(Input::ScrollDelta(), glm::vec2(-0.5f, 2.0f));

    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(e);
    PumpAndFrame();
    EXPECT_EQ(Input::ScrollDelta(), glm::vec2(0.5f, -2.0f));
    PumpAndFrame();
    EXPECT_EQ(Input::ScrollDelta(), glm::vec2(0.0f));
}

TEST_F(Pointer, TouchIsThePrimaryPointerAndEachFingerStaysApart) {
    // SDL's own mirroring is off: the input module mirrors the first touch itself.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
    // SDL's finger ids are large and arbitrary; the input module gets small ones.
    const SDL_FingerID first = 0x7000000000001, second = 0x7000000000002, third = 0x42;
    PushFinger(SDL_FINGERDOWN, first, 0.25f, 0.25f);
    PushFinger(SDL_FINGERDOWN, second, 0.75f, 0.5f);
    PumpAndFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(320, 540)) << "a quarter from the top-left";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(960, 360));
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first touch is the primary pointer";
    EXPECT_EQ(Input::MousePosition(), glm::vec2(320, 540));

    PushFinger(SDL_FINGERMOTION, second, 0.5f, 0.5f);
    PumpAndFrame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(640, 360));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(320, 540)) << "the other finger stays put";
    EXPECT_EQ(Input::MousePosition(), glm::vec2(320, 540)) << "only the primary touch moves the pointer";

    PushFinger(SDL_FINGERUP, first, 0.25f, 0.25f);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    PushFinger(SDL_FINGERDOWN, third, 0.1f, 0.9f);
    PumpAndFrame();
    bool reused = false;
    for (const Touch& t : Input::Touches())
        if (t.phase == TouchPhase::Began) reused = t.fingerId == 0;
    EXPECT_TRUE(reused) << "a lifted finger's id is free again";
}

TEST_F(Pointer, ContactsSdlMadeUpFromTheOtherDeviceArriveOnce) {
    // A touch screen's mouse twin and a mouse's touch twin, as SDL would send them
    // were its mirroring on.
    PushMouseButton(SDL_BUTTON_LEFT, true, 50, 50, SDL_TOUCH_MOUSEID);
    PushMouseMove(60, 60, SDL_TOUCH_MOUSEID);
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    PumpAndFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.0f));

    PushFinger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);  // a finger that never went down here
    PushFinger(SDL_FINGERUP, 99, 0.5f, 0.5f);
    PumpAndFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
}  // namespace tw::test
