// Scripted input: every action lands in the next frame's Input phase through the
// same queue and control calls as real input, and spreads over frames as asked.
#include "engine/input/scripted.h"
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "input_fixture.h"

namespace tw::test {
namespace {

// Schedules actions through ScriptedInput and checks that frames turn them into the same key,
// pointer, joystick and button state that polling reads for real input. A call only queues work:
// Frame() carries it out, and Busy() tells whether scheduled work is left. Presses and timed
// actions spread over frames, while separate down and up calls land together. A second fixture
// adds an on-screen joystick that turns a target, so a push can be measured in move events and in
// degrees.
class Scripted : public InputTest {};

TEST_F(Scripted, KeyPressIsDownOneFrameAndUpTheNext) {
    ASSERT_TRUE(ScriptedInput::KeyPress("Space"));
    EXPECT_TRUE(ScriptedInput::Busy());
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    // KeyPress holds its release back for this second frame, so the key reads as held for one
    // whole frame first.
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(ScriptedInput::Busy());
}

TEST_F(Scripted, DownAndUpQueuedTogetherLandInOneFrame) {
    ScriptedInput::KeyDown("A");
    ScriptedInput::KeyUp("A");
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
}

TEST_F(Scripted, ScriptedPressReachesFixedSteps) {
    auto* probe = GameObject::Create("probe")->AddComponent<InputProbe>();
    ScriptedInput::KeyPress("Space");
    // Too short for a fixed step, so the press has to be carried into the step that the 0.02 s
    // frame runs.
    Frame(0.01);
    Frame(0.02);
    EXPECT_EQ(probe->fixedKeyDown, (std::vector<std::vector<bool>>{{}, {true}}));
}

TEST_F(Scripted, UnknownNamesAreRefusedWithALogLine) {
    EXPECT_FALSE(ScriptedInput::KeyPress("Hyper"));
    EXPECT_FALSE(ScriptedInput::KeyDown(""));
    EXPECT_FALSE(ScriptedInput::JoystickAxis("Nowhere", {1, 0}, 1));
    EXPECT_FALSE(ScriptedInput::JoystickRelease("Nowhere"));
    EXPECT_FALSE(ScriptedInput::Button("Nothing", "press"));
    // A refused call must leave nothing scheduled, not just return false.
    EXPECT_FALSE(ScriptedInput::Busy());
    EXPECT_TRUE(log_.Contains("unknown key 'Hyper'"));
    EXPECT_TRUE(log_.Contains("no on-screen joystick named 'Nowhere'"));
    EXPECT_TRUE(log_.Contains("no on-screen button named 'Nothing'"));
}

TEST_F(Scripted, DragMovesAlongTheLineOverTheGivenTime) {
    struct Step {
        glm::vec2 position;
        bool held, down, up;
    };
    // 0.1 s at 0.025 s per frame: down, four moves, up with the last one.
    const Step expected[] = {
        {{100, 100}, true, true, false},  {{125, 110}, true, false, false}, {{150, 120}, true, false, false},
        {{175, 130}, true, false, false}, {{200, 140}, false, false, true},
    };
    ScriptedInput::Drag({100, 100}, {200, 140}, 0.1f);
    int n = 0;
    for (const auto& s : expected) {
        SCOPED_TRACE("frame " + std::to_string(++n));
        Frame(0.025);
        EXPECT_NEAR(Input::MousePosition().x, s.position.x, 1e-3f);
        EXPECT_NEAR(Input::MousePosition().y, s.position.y, 1e-3f);
        EXPECT_EQ(Input::GetMouseButton(0), s.held);
        EXPECT_EQ(Input::GetMouseButtonDown(0), s.down);
        EXPECT_EQ(Input::GetMouseButtonUp(0), s.up);
    }
    EXPECT_FALSE(ScriptedInput::Busy());
}

TEST_F(Scripted, DragKeepsRealTimeWhilePaused) {
    Time::SetTimeScale(0);
    ScriptedInput::Drag({0, 0}, {10, 0}, 0.05f);
    // With game time stopped the drag still advances: one frame for the press, then 0.05 / 0.025 =
    // 2 moves, the last of which also releases.
    Frames(3, 0.025);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 10.0f);
}

TEST_F(Scripted, PointerDownMoveUp) {
    ScriptedInput::PointerDown({40, 50});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(40, 50));
    ScriptedInput::PointerMove({60, 50});
    Frame();
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(20, 0));
    // The release carries its own position, so the pointer moves and lets go in the same frame.
    ScriptedInput::PointerUp({70, 50});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(70, 50));
}

class ScriptedControls : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        target_ = GameObject::Create("target");
        stick_ = GameObject::Create("Move")->AddComponent<OnScreenJoystick>();
        stick_->SetTurnTransform(&target_->GetTransform());
        // A full push along x turns the target 90 degrees per second, or 1.5 degrees per frame at
        // 60 frames per second.
        stick_->SetSpeed({90, 0});
        OnScreenJoystick::OnMove().Subscribe(nullptr, [this](const JoystickEvent&) { ++moves_; });
        // Runs without a push, so moves_ is still 0 when a test begins and exact counts hold.
        Frame();
    }
    float Yaw() const { return target_->GetTransform().EulerAngles().y; }
    GameObject* target_ = nullptr;
    OnScreenJoystick* stick_ = nullptr;
    int moves_ = 0;
};

TEST_F(ScriptedControls, JoystickHeldForADurationMovesThatLong) {
    ASSERT_TRUE(ScriptedInput::JoystickAxis("Move", {1, 0}, 0.5f));
    // Ten frames longer than the push needs, so one that ran on would show in the count. 30 moves
    // of 1.5 degrees make 45.
    Frames(40);
    EXPECT_EQ(moves_, 30) << "0.5 s at 60 frames per second";
    EXPECT_NEAR(Yaw(), 45.0f, 1e-2f);
    EXPECT_FALSE(stick_->IsMoving());
    EXPECT_FALSE(ScriptedInput::Busy());
}

TEST_F(ScriptedControls, JoystickWithoutDurationHoldsUntilReleased) {
    ScriptedInput::JoystickAxis("Move", {1, 0}, 0);
    Frames(10);
    // A push without a duration has nothing left to schedule once applied, so Busy() is false
    // although the stick is still held.
    EXPECT_FALSE(ScriptedInput::Busy());
    EXPECT_TRUE(stick_->IsMoving());
    ScriptedInput::JoystickRelease("Move");
    Frames(5);
    EXPECT_EQ(moves_, 10);
    EXPECT_FALSE(stick_->IsMoving());
}

TEST_F(ScriptedControls, ANewPushReplacesTheRunningOne) {
    ScriptedInput::JoystickAxis("Move", {1, 0}, 1.0f);
    Frames(6);
    // Replaces a push with about 54 frames left. Six frames right give 9 degrees and 0.1 s left
    // takes them back; a surviving old push would leave the yaw off zero.
    ScriptedInput::JoystickAxis("Move", {-1, 0}, 0.1f);
    Frames(20);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-2f) << "six frames right, six frames left, then nothing";
    EXPECT_FALSE(ScriptedInput::Busy());
}

TEST_F(ScriptedControls, ButtonWordsDriveTheButton) {
    auto* b = GameObject::Create("Jump")->AddComponent<OnScreenButton>();
    std::vector<std::string> seen;
    OnScreenButton::OnDown().Subscribe(nullptr, [&](const ButtonEvent&) { seen.push_back("down"); });
    OnScreenButton::OnPress().Subscribe(nullptr, [&](const ButtonEvent&) { seen.push_back("press"); });
    OnScreenButton::OnUp().Subscribe(nullptr, [&](const ButtonEvent&) { seen.push_back("up"); });
    Frame();
    ASSERT_TRUE(ScriptedInput::Button("Jump", "press"));
    EXPECT_FALSE(b->IsDown()) << "nothing happens before the next frame";
    Frame();
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "press", "up"}));
    seen.clear();
    ASSERT_TRUE(ScriptedInput::Button("Jump", "down"));
    Frames(2);
    ASSERT_TRUE(ScriptedInput::Button("Jump", ScriptedInput::ButtonAction::Up));
    Frame();
    // Press is raised in every frame the button is held: two held frames give two, while the
    // "press" word above gave one.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "press", "press", "up"}));
    // The button exists, so this is refused for its action word alone.
    EXPECT_FALSE(ScriptedInput::Button("Jump", "hold"));
    EXPECT_TRUE(log_.Contains("unknown action 'hold'"));
}

TEST_F(ScriptedControls, ResetDropsPendingActions) {
    ScriptedInput::Drag({0, 0}, {100, 0}, 1.0f);
    ScriptedInput::KeyPress("Space");
    EXPECT_TRUE(ScriptedInput::Busy());
    World::Reset();
    EXPECT_FALSE(ScriptedInput::Busy());
    // A frame has to run here, because leftover actions would only show up once applied.
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(Key::Space));
}

}  // namespace
}  // namespace tw::test
