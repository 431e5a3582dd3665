/*
 * Starts and stops the desktop around each test and turns plain arguments into SDL events. Each
 * helper fills a zeroed event and hands it to Push, so nothing reaches the input module until the
 * test pumps the queue. SetUp and TearDown both leave an empty world and a 1280x720 screen, which
 * keeps one test's state out of the next.
 */
#include "sdl_fixture.h"

namespace tw::test {

void SdlTest::SetUp() {
    Log::SetConsole(false);
    World::Reset();
    Input::SetScreenSize(1280, 720);
    ASSERT_TRUE(desktop_.Init(Driver())) << SDL_GetError();
    // Must follow Init, which queues these notices; left in place, they would reach the test's
    // first pump.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // device and window notices from start-up
    // Equal sizes make one window point one pixel.
    desktop_.Events().SetSizes({1280, 720}, {1280, 720});
}

void SdlTest::TearDown() {
    desktop_.Shutdown();
    World::Reset();
    Input::SetScreenSize(1280, 720);
    Log::SetConsole(true);
}

// SDL returns 0 for a filtered event and a negative value on error, so only 1 means queued.
void SdlTest::Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void SdlTest::PushKey(SDL_Keycode key, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
}

void SdlTest::PushMouseButton(Uint8 button, bool down, int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void SdlTest::PushMouseMove(int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
}

void SdlTest::PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    Push(e);
}

void SdlTest::PushWindowEvent(Uint8 event, Uint32 windowId) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = windowId;
    Push(e);
}

void SdlTest::PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
}

}  // namespace tw::test
