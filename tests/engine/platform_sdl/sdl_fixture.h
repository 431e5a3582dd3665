// Shared pieces of the SDL front-end tests: SDL on its dummy video driver (no display
// needed), a world reset per test, and helpers that push real SDL events and run the
// pump and a frame as the desktop loop does.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/sdl/desktop.h"

namespace tw::test {

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes onto SDL's queue; fails the test when SDL refuses.
    static void Push(SDL_Event e);
    static void PushKey(SDL_Keycode key, bool down, bool repeat = false);
    static void PushMouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0);
    static void PushMouseMove(int x, int y, Uint32 which = 0);
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1);
    static void PushWindowEvent(Uint8 event, Uint32 windowId = 0);
    static void PushText(const char* utf8);

    // The pump's turn, then one frame, as one step of the desktop loop.
    void Pump() { desktop_.Events().Poll(); }
    void PumpAndFrame(double seconds = 0.02) {
        Pump();
        World::Get().RunFrame(seconds);
    }

    // SDL video driver of the fixture; the GL window tests use "offscreen".
    virtual const char* Driver() const { return "dummy"; }

    sdl::Desktop desktop_;
    LogCapture log_;
};

}  // namespace tw::test
