// Gamepads: a virtual game controller attached to SDL drives the same on-screen
// controls as the keys (left stick and d-pad push the joystick, buttons hold buttons
// or act as keys) and lets go of everything when it is unplugged.
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "sdl_fixture.h"

namespace tw::test {
namespace {

using sdl::PadButton;

// The table pins individual mappings, including two that must give None: MISC1, which has no place
// in this layout, and SDL's own INVALID.
TEST(PadButtons, SdlButtonsMapToTheStandardLayoutAndNamesRoundTrip) {
    struct Case {
        int sdl;
        PadButton want;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DPadRight},
        {SDL_CONTROLLER_BUTTON_MISC1, PadButton::None},
        {SDL_CONTROLLER_BUTTON_INVALID, PadButton::None},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::PadButtonFromSdl(c.sdl), c.want) << c.sdl;
    // Covers each value from 0 up to Count, so a button added before Count without a name that
    // reads back to itself fails here. The index is printed because the name may be the broken
    // part.
    for (int i = 0; i < int(PadButton::Count); ++i)
        EXPECT_EQ(sdl::PadButtonFromName(sdl::PadButtonName(PadButton(i))), PadButton(i)) << i;
    // Lower case still finds DPadLeft, and an unknown name gives None instead of an error.
    EXPECT_EQ(sdl::PadButtonFromName("dpadleft"), PadButton::DPadLeft);
    EXPECT_EQ(sdl::PadButtonFromName("Turbo"), PadButton::None);
}

class Gamepad : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        sdl::ControlBindings b;
        b.joystick = "Stick";
        b.moves = sdl::ControlBindings::DefaultMoves();
        // Each entry ties an on-screen button, by its GameObject name, to keys and pad buttons.
        // The names must match the objects created below.
        b.buttons = {{"Hit", {Key::F}, {PadButton::X}}, {"Use", {Key::E}, {PadButton::A}}};
        b.padKeys = {{PadButton::B, Key::Escape}};
        // A push of 3000 on both axes is about 0.09 each, 0.13 in length, so it reads as zero.
        // Half a push still reads 0.5: the value is not stretched over the range left outside the
        // zone, which would give 0.375.
        b.stickDeadZone = 0.2f;
        desktop_.SetControls(b);
        stick_ = GameObject::Create("Stick")->AddComponent<OnScreenJoystick>();
        hit_ = GameObject::Create("Hit")->AddComponent<OnScreenButton>();
        use_ = GameObject::Create("Use")->AddComponent<OnScreenButton>();
        World::Get().RunFrame(0.02);

        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Full axis and button counts let Axis and Button pass SDL's controller enums straight
        // through as joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ < 0) GTEST_SKIP() << "no virtual joysticks in this SDL: " << SDL_GetError();
        Pump();
        ASSERT_EQ(desktop_.Events().PadCount(), 1) << "the pump opens a controller when it is plugged in";
        // Finds a joystick only once it is open, so the Pump above must come first: it handles the
        // plug-in event and opens the pad.
        joy_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
        ASSERT_NE(joy_, nullptr);
    }
    void TearDown() override {
        // The unplug test has already detached the device and a skipped SetUp never had one; both
        // must pass by here. Detaching comes before the base class shuts the desktop down.
        if (device_ >= 0 && desktop_.Events().PadCount() > 0) SDL_JoystickDetachVirtual(device_);
        SdlTest::TearDown();
    }
    // SDL applies virtual axis and button values at its next joystick update, so a test sees
    // nothing until it pumps.
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joy_, a, v); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joy_, b, down ? 1 : 0); }

    int device_ = -1;
    // Borrowed from the pump, which opened it; not to be used after the pad is detached.
    SDL_Joystick* joy_ = nullptr;
    OnScreenJoystick* stick_ = nullptr;
    OnScreenButton* hit_ = nullptr;
    OnScreenButton* use_ = nullptr;
};

TEST_F(Gamepad, LeftStickAndDPadPushTheJoystick) {
    struct Case {
        Sint16 x, y;  // SDL stick values, y down
        glm::vec2 axis;
    };
    const Case cases[] = {
        {32767, 0, {1, 0}},      {0, -32768, {0, 1}},    // pushed away: forward
        {-16384, 0, {-0.5f, 0}}, {3000, -3000, {0, 0}},  // inside the dead zone
        {0, 0, {0, 0}},
    };
    // The cases share one pad and run in order. The last one centres the stick, so the d-pad
    // checks below start from rest.
    for (const auto& c : cases) {
        Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        PumpAndFrame();
        EXPECT_NEAR(stick_->Axis().x, c.axis.x, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(stick_->Axis().y, c.axis.y, 1e-3f) << c.x << "," << c.y;
    }
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    PumpAndFrame();
    EXPECT_EQ(stick_->Axis(), glm::vec2(0, 1));
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    PumpAndFrame();
    EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
}

TEST_F(Gamepad, ButtonsDoWhatTheirKeysDoAndUnpluggingLetsGo) {
    Button(SDL_CONTROLLER_BUTTON_X, true);
    PumpAndFrame();
    EXPECT_TRUE(hit_->IsDown());
    Button(SDL_CONTROLLER_BUTTON_X, false);
    Button(SDL_CONTROLLER_BUTTON_B, true);
    PumpAndFrame();
    EXPECT_FALSE(hit_->IsDown());
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape)) << "B is the back key";
    Button(SDL_CONTROLLER_BUTTON_B, false);
    PumpAndFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));

    // Hold a button and the stick together, and assert that both registered; otherwise the checks
    // after the unplugging could pass with nothing to let go of.
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    PumpAndFrame();
    ASSERT_TRUE(use_->IsDown());
    ASSERT_NE(stick_->Axis(), glm::vec2(0.0f));
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0);
    PumpAndFrame();
    EXPECT_EQ(desktop_.Events().PadCount(), 0);
    EXPECT_FALSE(use_->IsDown()) << "an unplugged pad holds nothing";
    EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
}

}  // namespace
}  // namespace tw::test
