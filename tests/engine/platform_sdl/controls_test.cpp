// Keys into the input module and through the control bindings: key codes to engine
// keys, move keys pushing the on-screen joystick, bound keys holding on-screen
// buttons only while those are active, the back key, and typing into a focused field.
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/widgets.h"
#include "sdl_fixture.h"

namespace tw::test {
namespace {

using sdl::ControlBindings;

// Drives SDL key and text events through the desktop pump and checks what they do to engine keys,
// on-screen controls and a focused text field. These bindings refer to controls by object name, so
// the fixture creates a Stick, Hit and Use object to match. Tests queue events first, then Pump to
// deliver them, or PumpAndFrame where the result also needs a game frame, as for walking. Engine
// keys, held buttons and the joystick axis are then read back.
ControlBindings TestBindings() {
    ControlBindings b;
    b.joystick = "Stick";
    b.moves = ControlBindings::DefaultMoves();
    b.buttons = {{"Hit", {Key::F, Key::J}, {sdl::PadButton::X}}, {"Use", {Key::E, Key::Return}, {sdl::PadButton::A}}};
    b.padKeys = {{sdl::PadButton::B, Key::Escape}};
    return b;
}

class Controls : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        desktop_.SetControls(TestBindings());
        walker_ = GameObject::Create("walker");
        stick_ = GameObject::Create("Stick")->AddComponent<OnScreenJoystick>();
        stick_->SetMoveTransform(&walker_->GetTransform());
        // With W held the axis is (0, 1), so this speed moves the walker one metre a second along
        // z.
        stick_->SetSpeed({0.0f, 1.0f});
        hit_ = GameObject::Create("Hit")->AddComponent<OnScreenButton>();
        use_ = GameObject::Create("Use")->AddComponent<OnScreenButton>();
        World::Get().RunFrame(0.02);
    }
    // Both events are queued before any pump, so afterwards the button is up again; a tap shows in
    // the OnDown events, not in IsDown.
    void Tap(SDL_Keycode k) {
        PushKey(k, true);
        PushKey(k, false);
    }
    GameObject* walker_ = nullptr;
    OnScreenJoystick* stick_ = nullptr;
    OnScreenButton* hit_ = nullptr;
    OnScreenButton* use_ = nullptr;
};

// The key code decides when it names an engine key, and the scancode is the fallback. Ampersand
// has no engine key of its own, so the place of the 1 key gives Alpha1; volume up matches neither
// way and gives None.
TEST_F(Controls, SdlKeysBecomeEngineKeysByCodeThenByPlace) {
    struct Case {
        SDL_Keycode code;
        SDL_Scancode place;
        Key want;
    };
    const Case cases[] = {
        {SDLK_w, SDL_SCANCODE_W, Key::W},
        {SDLK_z, SDL_SCANCODE_W, Key::Z},  // a layout with Z where W sits: the letter wins
        {SDLK_0, SDL_SCANCODE_0, Key::Alpha0},
        {SDLK_9, SDL_SCANCODE_9, Key::Alpha9},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, Key::Alpha1},  // the digit row of a layout that shifts digits
        {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDLK_F11, SDL_SCANCODE_F11, Key::F11},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::KeyFromSdl(c.code, c.place), c.want) << SDL_GetKeyName(c.code);
}

TEST_F(Controls, KeysReachTheInputModuleOnceAndEscapeIsJustAKey) {
    PushKey(SDLK_ESCAPE, true);
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_SPACE, true, /*repeat=*/true);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    // Hit is bound to F and J, Use to E and Return. Escape appears in the bindings only as the key
    // that pad button B stands for.
    EXPECT_FALSE(hit_->IsDown() || use_->IsDown()) << "Space and Escape hold no on-screen button";
    PushKey(SDLK_ESCAPE, false);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Space));
}

TEST_F(Controls, MoveKeysPushTheJoystickWhileHeld) {
    struct Case {
        std::vector<SDL_Keycode> held;
        glm::vec2 axis;
    };
    // About 0.7071 on each axis, so the length is 1; adding the two directions unscaled would give
    // about 1.414.
    const float d = std::sqrt(0.5f);
    // Two keys for the same direction, W and Up, still give 1 and not 2, while opposite keys
    // cancel to zero.
    const Case cases[] = {
        {{SDLK_w}, {0, 1}},          {{SDLK_UP}, {0, 1}},        {{SDLK_s}, {0, -1}},    {{SDLK_a}, {-1, 0}},
        {{SDLK_RIGHT}, {1, 0}},      {{SDLK_w, SDLK_d}, {d, d}},  // diagonals stay within the unit circle
        {{SDLK_w, SDLK_UP}, {0, 1}}, {{SDLK_a, SDLK_d}, {0, 0}}, {{SDLK_SPACE}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::string keys;
        for (SDL_Keycode k : c.held) {
            PushKey(k, true);
            keys += SDL_GetKeyName(k) + std::string(" ");
        }
        PumpAndFrame();
        EXPECT_NEAR(stick_->Axis().x, c.axis.x, 1e-5f) << keys;
        EXPECT_NEAR(stick_->Axis().y, c.axis.y, 1e-5f) << keys;
        // Releasing the keys also clears the way for the next case, which shares the same
        // joystick.
        for (SDL_Keycode k : c.held) PushKey(k, false);
        PumpAndFrame();
        EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f)) << "released after " << keys;
        EXPECT_FALSE(stick_->IsMoving()) << keys;
    }
}

TEST_F(Controls, AJoystickThatAppearsUnderAHeldKeyMovesAtOnce) {
    stick_->GetGameObject().SetActive(false);
    PushKey(SDLK_w, true);
    PumpAndFrame();
    EXPECT_EQ(walker_->GetTransform().Position(), glm::vec3(0.0f)) << "an inactive joystick is not pushed";
    stick_->GetGameObject().SetActive(true);
    // No new key event is sent: the joystick has to pick up the key that is already down. Five
    // frames of 0.1 s at speed 1 give 0.5.
    for (int i = 0; i < 5; ++i) PumpAndFrame(0.1);
    EXPECT_NEAR(walker_->GetTransform().Position().z, 0.5f, 1e-4f) << "half a second at one metre a second";
    PushKey(SDLK_w, false);
    PumpAndFrame();
    // The position is taken after the frame that handled the release, so only movement in a later
    // frame would fail the check.
    float z = walker_->GetTransform().Position().z;
    PumpAndFrame();
    EXPECT_EQ(walker_->GetTransform().Position().z, z) << "stops with the key";
}

TEST_F(Controls, BoundKeysHoldTheirButtonOnlyWhileItIsActive) {
    std::vector<std::string> downs;
    OnScreenButton::OnDown().Subscribe({}, [&](const ButtonEvent& e) { downs.push_back(e.buttonName); });

    PushKey(SDLK_f, true);
    Pump();
    EXPECT_TRUE(hit_->IsDown());
    PushKey(SDLK_j, true);
    // J goes down before F comes up, so at least one bound key is held throughout. The swap
    // therefore counts as one press, and downs lists Hit once.
    PushKey(SDLK_f, false);
    Pump();
    EXPECT_TRUE(hit_->IsDown()) << "J still holds it";
    PushKey(SDLK_j, false);
    Pump();
    EXPECT_FALSE(hit_->IsDown());

    Tap(SDLK_e);
    // Return is a second key for Use. E has already come up, so this is a separate press and Use
    // is listed twice.
    Tap(SDLK_RETURN);
    Pump();
    EXPECT_EQ(downs, (std::vector<std::string>{"Hit", "Use", "Use"}));

    use_->GetGameObject().SetActive(false);
    PushKey(SDLK_e, true);
    Pump();
    EXPECT_FALSE(use_->IsDown()) << "an inactive button is not pressed";
    use_->GetGameObject().SetActive(true);
    // Unlike the joystick, which follows a key already held, a button needs a fresh press while it
    // is active.
    Pump();
    EXPECT_FALSE(use_->IsDown()) << "a key held before the button appeared does not press it";
    PushKey(SDLK_e, false);
    PushKey(SDLK_e, true);
    Pump();
    EXPECT_TRUE(use_->IsDown()) << "a new press does";
    PushKey(SDLK_e, false);
    Pump();

    OnScreenControls::SetEnabled(false);
    // Cleared after the controls are switched off, so that only messages caused by the tap itself
    // can fail the check.
    log_.Clear();
    Tap(SDLK_f);
    Pump();
    EXPECT_FALSE(hit_->IsDown());
    EXPECT_TRUE(log_.Entries().empty()) << "held keys never spam the log while the controls are off";
    // The switch is static and not part of the fixture's objects, so it is turned back on before
    // the test ends.
    OnScreenControls::SetEnabled(true);
}

TEST_F(Controls, TypingGoesToTheFocusedFieldAndPressesNothing) {
    InputField* field = GameObject::Create("Name")->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->OnEndEdit().AddListener([&](std::string s) { ended.push_back(s); });
    World::Get().RunFrame(0.02);
    PushText("ignored");
    Pump();
    EXPECT_EQ(field->GetText(), "") << "no field has the focus";

    field->ActivateInputField();
    ASSERT_TRUE(field->IsFocused());
    // A keystroke arrives as a key event and a separate text event. The field takes its characters
    // from the text, while the key event is the one that could press Use.
    PushKey(SDLK_e, true);
    PushText("e");
    PushKey(SDLK_e, false);
    PushText("\xE5\xB0\x8F\xE7\x8B\x97");  // two Chinese characters in one event
    PushKey(SDLK_w, true);
    PushText("w");
    PumpAndFrame();
    EXPECT_EQ(field->GetText(), "e\xE5\xB0\x8F\xE7\x8B\x97w");
    EXPECT_FALSE(use_->IsDown()) << "typing E does not act";
    EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f)) << "typing W does not walk";

    PushKey(SDLK_BACKSPACE, true);
    // Deletion works on whole characters, not bytes. The text has 1 + 3 + 3 + 1 = 8 bytes; the
    // first backspace removes the w, the repeat removes the three bytes of the last Chinese
    // character, and 4 bytes remain.
    PushKey(SDLK_BACKSPACE, true, /*repeat=*/true);  // a held backspace keeps deleting
    PushKey(SDLK_BACKSPACE, false);
    Pump();
    EXPECT_EQ(field->GetText(), "e\xE5\xB0\x8F");

    // Return is also bound to Use, so this one key event could both submit the text and press the
    // button; the field has to consume it.
    PushKey(SDLK_RETURN, true);
    Pump();
    EXPECT_FALSE(field->IsFocused()) << "Enter ends the edit";
    EXPECT_EQ(ended, std::vector<std::string>{"e\xE5\xB0\x8F"});
    EXPECT_FALSE(use_->IsDown()) << "the Enter that submitted does not also act";
    PushKey(SDLK_RETURN, false);
    // W went down while the field had the focus and comes up after it was lost. The release must
    // still reach Input, or W would stay held.
    PushKey(SDLK_w, false);
    PumpAndFrame();
    EXPECT_FALSE(Input::GetKey(Key::W)) << "keys pressed while typing still come up";
}

}  // namespace
}  // namespace tw::test
