// Shared set-up for the tween tests: a fresh world per test and frames of a step
// that is exact in binary (0.25 s), so tween times land on exact sample points.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace tw::test {

inline constexpr double kStep = 0.25;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Time::SetTimeScale(1);
    }
    void TearDown() override {
        World::Reset();
        Time::SetTimeScale(1);
    }
    static void Frames(int n, double seconds = kStep) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(seconds);
    }
    LogCapture log_;
};

inline bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

}  // namespace tw::test
