// Shared fixture of the animation tests: a scratch asset folder per test, a small
// part model (Dog / Body / Tail), clips built in code, and a behaviour that records
// the messages clip events send.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::test {

// Receives clip events: "Mark" with a text argument, "Ping" without one.
class EventProbe : public Behaviour {
    TW_TYPE(EventProbe, Behaviour)

public:
    std::vector<std::string> marks;
    int pings = 0;
    void Mark(const std::string& what) { marks.push_back(what); }
    void Ping() { ++pings; }
};

class AnimTest : public ::testing::Test {
public:
    // Writes a file below the scratch asset folder.
    void Write(const std::string& rel, const std::string& text) const;
    // Runs n frames of `dt` seconds.
    static void Frames(int n, double dt = 0.02);

    // Dog (root) with Body and Body/Tail, all at rest at the origin.
    GameObject* MakeModel(const std::string& name = "Dog");
    static Transform& Tail(GameObject& model) { return *model.GetTransform().Find("Body/Tail"); }

    // A clip moving `path` along localPosition.x from 0 to `to` over `length` seconds
    // (two linear keys), with the given wrap mode.
    static AnimationClip Slide(const std::string& name, const std::string& path, float to, float length,
                               WrapMode wrap = WrapMode::Once);
    // Adds a "Mark" event with `arg` at `time` to a clip.
    static void AddMark(AnimationClip& clip, float time, const std::string& arg);

protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path root_;
};

}  // namespace tw::test
