// What the pump tells its observer: every piece of input it feeds, in order, as the
// records a recording is written from; a held move key told once per push (not per
// frame), a bound key as its on-screen button's press and release, a focus loss as
// let go of everything.
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "sdl_fixture.h"

namespace tw::test {
namespace {

using K = FedInput::Kind;

class Fed : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        sdl::ControlBindings b;
        b.joystick = "Stick";
        b.moves = sdl::ControlBindings::DefaultMoves();
        b.buttons = {{"Hit", {Key::F}, {}}};
        desktop_.SetControls(b);
        desktop_.Events().SetSizes({640, 360}, {640, 360});
        GameObject::Create("Stick")->AddComponent<OnScreenJoystick>();
        GameObject::Create("Hit")->AddComponent<OnScreenButton>();
        World::Get().RunFrame(0.02);
        desktop_.Events().SetObserver([this](const FedInput& f) { told_.push_back(f); });
    }
    std::vector<K> Kinds() const {
        std::vector<K> out;
        for (const FedInput& f : told_) out.push_back(f.kind);
        return out;
    }
    std::vector<FedInput> told_;
};

TEST_F(Fed, EveryPieceOfInputIsToldInTheOrderItWasFed) {
    PushMouseMove(100, 60);
    PushMouseButton(SDL_BUTTON_LEFT, true, 100, 60);
    PushKey(SDLK_ESCAPE, true);
    PushText("hé");
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    PumpAndFrame();
    ASSERT_EQ(Kinds(),
              (std::vector<K>{K::MouseMove, K::MouseMove, K::MouseButton, K::Key, K::Text, K::Touch, K::Touch}));
    EXPECT_EQ(told_[0].at, glm::vec2(100, 299)) << "in input pixels, as fed";
    EXPECT_TRUE(told_[2].down);
    EXPECT_EQ(told_[3].key, Key::Escape);
    EXPECT_EQ(told_[4].text, "hé");
    EXPECT_EQ(told_[5].phase, TouchPhase::Began);
    EXPECT_EQ(told_[6].phase, TouchPhase::Ended);
    EXPECT_EQ(told_[5].finger, told_[6].finger);
}

TEST_F(Fed, AHeldMoveKeyIsOnePushAndABoundKeyItsButton) {
    PushKey(SDLK_w, true);
    for (int i = 0; i < 5; ++i) PumpAndFrame();
    PushKey(SDLK_f, true);
    PumpAndFrame();
    PushKey(SDLK_f, false);
    PushKey(SDLK_w, false);
    PumpAndFrame();
    ASSERT_EQ(Kinds(),
              (std::vector<K>{K::Key, K::Joystick, K::Key, K::Button, K::Key, K::Button, K::Key, K::JoystickRelease}));
    EXPECT_EQ(told_[1].at, glm::vec2(0, 1));
    EXPECT_EQ(told_[1].text, "Stick");
    EXPECT_EQ(told_[3].text, "Hit");
    EXPECT_TRUE(told_[3].down);
    EXPECT_FALSE(told_[5].down);
}

TEST_F(Fed, LosingTheFocusLetsGoOfEverything) {
    PushKey(SDLK_f, true);
    PumpAndFrame();
    told_.clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAndFrame();
    ASSERT_EQ(Kinds(), (std::vector<K>{K::LetGo, K::Button}));
    EXPECT_FALSE(told_[1].down) << "the held button comes up";
}

}  // namespace
}  // namespace tw::test
