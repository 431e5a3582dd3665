// Shared pieces of the input tests: a world reset per test, frame helpers, and a
// behaviour that records what fixed steps and updates read.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace tw::test {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        World::Reset();
    }
    void TearDown() override {
        World::Reset();
        Log::SetConsole(true);
    }
    static void Frame(double seconds = 1.0 / 60) { World::Get().RunFrame(seconds); }
    static void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) Frame(seconds);
    }
    LogCapture log_;
};

// What fixed steps and updates saw of the Space key and mouse button 0, frame by frame.
class InputProbe : public Behaviour {
    TW_TYPE(InputProbe, Behaviour)
public:
    std::vector<std::vector<bool>> fixedKeyDown;  // one list per frame, one entry per fixed step
    std::vector<bool> updateKeyDown;
    std::vector<bool> fixedMouseDown;  // flattened over all steps
    void FixedUpdate() override;
    void Update() override;

private:
    int64_t lastFixedFrame_ = -1;
};

}  // namespace tw::test
