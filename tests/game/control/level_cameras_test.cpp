// The place camera's switch between the follow camera and the drag orbit, the sound
// settings on the rig's listener, and the orbit drivers' steps (pitch clamp, wall test,
// swing decay, which pointers drive them).
#include <gtest/gtest.h>

#include "engine/anim/follow_camera.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate.h"
#include "engine/ui/rect_transform.h"
#include "game/control/camera_extras.h"
#include "game/control/ic_camera_controller.h"
#include "game/control/orbit_cameras.h"

namespace tw::game::test {
namespace {

// Holds the rig that the camera tests share. The screen is set to 1000 by 600 so that a fraction
// of its width is easily turned into pixels, and the settings are wiped because the controller
// reads the sound values when it starts.
class LevelCameras : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
        Input::SetScreenSize(1000, 600);
    }
    // Screen size and settings live outside the world, so World::Reset does not cover them and
    // they are put back by hand.
    void TearDown() override {
        World::Reset();
        Prefs::DeleteAll();
        Input::SetScreenSize(1280, 720);
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }

    // The place kit's rig: follow camera and drag orbit on "Multipurpose Camera Rig", the
    // listener on its "Main Camera", the controller beside them; the pet at the origin.
    void BuildRig(bool withOrbit = true, bool withFollow = true) {
        // When a flag is false the matching member is not assigned, so a test must not read it
        // after such a build.
        pet = GameObject::Create("CharController");
        rig = GameObject::Create("Multipurpose Camera Rig");
        rig->GetTransform().SetPosition({0.0f, 2.0f, -4.0f});
        if (withFollow) {
            follow = rig->AddComponent<FollowCamera>();
            follow->SetTarget(&pet->GetTransform());
        }
        if (withOrbit) {
            orbit = rig->AddComponent<DragMouseOrbit>();
            orbit->target = &pet->GetTransform();
        }
        // The controller joins after the drivers, but nothing starts before the frame at the end
        // of the build. By then the listener and the joystick exist too.
        controller = rig->AddComponent<ICCameraController>();
        GameObject* cam = GameObject::Create("Main Camera", &rig->GetTransform());
        listener = cam->AddComponent<AudioListener>();
        GameObject* stickObject = GameObject::Create("Joystick");
        stick = stickObject->AddComponent<OnScreenJoystick>();
        Frames();
    }

    // The factor 1000 is the screen width from SetUp and 300 is half the height, so both must
    // change with it. The pointer moves first, so that the press already lands at the new place.
    void Press(float xFraction) {
        Input::MouseMove({xFraction * 1000.0f, 300.0f});
        Input::MouseButtonEvent(0, true);
        Frames();
    }
    void Release() {
        Input::MouseButtonEvent(0, false);
        Frames();
    }

    // The world owns these objects. After World::Reset the pointers are stale until the next build
    // fills them again.
    GameObject* pet = nullptr;
    GameObject* rig = nullptr;
    FollowCamera* follow = nullptr;
    DragMouseOrbit* orbit = nullptr;
    ICCameraController* controller = nullptr;
    AudioListener* listener = nullptr;
    OnScreenJoystick* stick = nullptr;
};

TEST_F(LevelCameras, StartComputesTheMiddleBandAndLeavesTheFollowCameraOn) {
    BuildRig();
    // The middle band runs from 0.3 to 0.7 of the screen width, which is 300 to 700 on 1000
    // pixels.
    EXPECT_FLOAT_EQ(controller->minX, 300.0f);
    EXPECT_FLOAT_EQ(controller->maxX, 700.0f);
    EXPECT_TRUE(follow->Enabled());
    EXPECT_FALSE(orbit->Enabled());
    // A running controller on the rig does not make itself the shared instance.
    EXPECT_EQ(ICCameraController::Instance(), nullptr);
}

TEST_F(LevelCameras, APressMidScreenOrbitsUnlessTheJoystickMoves) {
    struct Case {
        float x;
        bool joystickMoving;
        bool orbits;
    };
    const Case cases[] = {
        {0.2f, false, false}, {0.5f, false, true},  {0.8f, false, false},
        {0.5f, true, false},  {0.3f, false, false},  // the band's edge is outside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << (c.joystickMoving ? ", joystick moving" : ""));
        World::Reset();
        BuildRig();
        if (c.joystickMoving) {
            // The scripted axis stands for a thumb on the stick. A frame has to pass before the
            // controller hears of the movement and counts as dragging, so this comes before the
            // press.
            stick->SetScriptedAxis({0.0f, 1.0f});
            Frames();
            ASSERT_TRUE(controller->Dragging());
        }
        Press(c.x);
        EXPECT_EQ(orbit->Enabled(), c.orbits);
        // One driver is on and the other off in every case; two active ones would both write the
        // rig's transform.
        EXPECT_EQ(follow->Enabled(), !c.orbits);
    }
}

TEST_F(LevelCameras, APressOnAWidgetMidScreenDoesNotOrbit) {
    BuildRig();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    GameObject* button = GameObject::Create("DialogButton", &canvasObject->GetTransform());
    auto* rect = button->AddComponent<RectTransform>();
    // Anchored to the centre with a size of 200 by 100, the widget covers x 400 to 600 and y 250
    // to 350 of the screen, so a press at (500, 300) hits it.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({200.0f, 100.0f});
    button->AddComponent<Image>();
    // One frame lets the canvas and the event system start before the pointer is tested against
    // them.
    Frames();
    Press(0.5f);  // on the widget at the screen's centre
    EXPECT_FALSE(orbit->Enabled());
    // The button has to come up first, since the second try needs a fresh press and not a held
    // one.
    Release();
    // Press is of no use here because it fixes y at 300. The x of 500 is still inside the band, so
    // the widget is the one thing that differs from the press before.
    Input::MouseMove({500.0f, 100.0f});  // mid-screen, below the widget
    Input::MouseButtonEvent(0, true);
    Frames();
    EXPECT_TRUE(orbit->Enabled());
}

TEST_F(LevelCameras, TheJoystickHandsTheCameraBack) {
    BuildRig();
    Press(0.5f);
    ASSERT_TRUE(orbit->Enabled());
    // The pointer is up before the joystick moves, and the orbit stays on after the release. It is
    // the joystick alone that brings the follow camera back.
    Release();
    stick->SetScriptedAxis({1.0f, 0.0f});
    Frames();
    EXPECT_TRUE(follow->Enabled());
    EXPECT_FALSE(orbit->Enabled());
    EXPECT_TRUE(controller->Dragging());
    stick->ReleaseScripted();
    // The end of the movement needs up to two frames to travel from the joystick to the
    // controller.
    Frames(2);
    EXPECT_FALSE(controller->Dragging()) << "move-end clears dragging";
    Press(0.5f);
    EXPECT_TRUE(orbit->Enabled()) << "an idle joystick lets a press orbit again";
}

// The listener is on when either value is 1 or when nothing was written. Both at 0.5 leave it off,
// so half a volume does not count as on.
TEST_F(LevelCameras, SoundSettingsSwitchTheListeners) {
    struct Case {
        const char* name;
        bool written;
        float sound, music;
        bool on;
    };
    const Case cases[] = {
        {"both off", true, 0.0f, 0.0f, false},    {"music on", true, 0.0f, 1.0f, true},
        {"sound on", true, 1.0f, 0.0f, true},     {"never written", false, 0.0f, 0.0f, true},
        {"half volume", true, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // The "never written" case needs the keys to be absent, not zero, and a reset of the world
        // does not remove what earlier cases stored.
        Prefs::DeleteAll();
        if (c.written) {
            Prefs::SetFloat("GameSoundValue", c.sound);
            Prefs::SetFloat("GameMusicValue", c.music);
        }
        BuildRig();
        EXPECT_EQ(listener->Enabled(), c.on);
    }
    // Refresh reads the settings again.
    Prefs::SetFloat("GameSoundValue", 1.0f);
    // The rig of the last case is still in place with its listener off at 0.5. A changed setting
    // takes effect through this call, without a new rig or a frame.
    controller->Refresh();
    EXPECT_TRUE(listener->Enabled());
}

// The controller needs both drivers to switch between them. With one missing it must leave the
// other as it is, even on a press in the middle band.
TEST_F(LevelCameras, ARigWithoutOneDriverSwitchesNothing) {
    BuildRig(/*withOrbit=*/false);
    Press(0.5f);
    EXPECT_TRUE(follow->Enabled());
    World::Reset();
    BuildRig(/*withOrbit=*/true, /*withFollow=*/false);
    Press(0.5f);
    EXPECT_TRUE(orbit->Enabled()) << "left as the scene had it: the controller neither switches nor disables it";
}

// An angle beyond a full turn is first brought back by 360 and then clamped: 370 becomes 10, where
// clamping alone would give 80. -400 becomes -40 and then ends at the lower limit of -20.
TEST(OrbitAngles, PitchClampTable) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{-400.0f, -20.0f}, {-30.0f, -20.0f}, {85.0f, 80.0f},
                          {370.0f, 10.0f},   {800.0f, 80.0f},  {45.0f, 45.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampOrbitAngle(c.in, -20.0f, 80.0f), c.out) << c.in;
}

// Reuses the screen and settings of LevelCameras but not its rig: with no controller around,
// nothing switches the orbit driver off.
class OrbitDriver : public LevelCameras {
protected:
    // A lone orbit driver at pitch 0, yaw 0, distance 5: the camera stands at (0, 0, -5).
    void BuildOrbit() {
        pet = GameObject::Create("CharController");
        GameObject* cam = GameObject::Create("Camera");
        orbit = cam->AddComponent<DragMouseOrbit>();
        orbit->target = &pet->GetTransform();
        Frames();
    }
    glm::vec3 CameraPosition() const { return orbit->GetTransform().Position(); }
};

TEST_F(OrbitDriver, PlacesTheCameraBehindTheTarget) {
    BuildOrbit();
    EXPECT_NEAR(CameraPosition().z, -5.0f, 1e-4f);
    // A quarter turn about the target carries the offset (0, 0, -5) to (-5, 0, 0), at the same
    // distance.
    orbit->rotationYAxis = 90.0f;
    Frames();
    EXPECT_NEAR(CameraPosition().x, -5.0f, 1e-3f);
    EXPECT_NEAR(CameraPosition().z, 0.0f, 1e-3f);
}

TEST_F(OrbitDriver, AWallPullsTheCameraInAndItStaysIn) {
    GameObject* wall = GameObject::Create("Wall");
    // The wall is 0.2 thick and centred at -3.1, so its near face is at z = -3, between the target
    // and the camera's place at -5.
    wall->GetTransform().SetPosition({0.0f, 0.0f, -3.1f});
    wall->AddComponent<BoxCollider>()->SetSize({10.0f, 10.0f, 0.2f});
    BuildOrbit();
    // The distance is reduced by the length to the hit, 5 - 3 = 2, and not set to it. At 2 m the
    // camera is short of the wall, and the extra frames show that it is neither pulled in again
    // nor let out.
    Frames(3);
    EXPECT_NEAR(orbit->distance, 2.0f, 0.01f) << "5 less the 3 m to the wall's face";
    EXPECT_NEAR(CameraPosition().z, -2.0f, 0.01f);
}

TEST_F(OrbitDriver, TheTargetsOwnCollidersAndTriggersDoNotCount) {
    BuildOrbit();
    GameObject* head = GameObject::Create("Head", &pet->GetTransform());
    // Head and zone both lie on the line from the target to the camera. The first is skipped as a
    // child of the target, the second as a trigger, so the distance stays at exactly 5.
    head->GetTransform().SetLocalPosition({0.0f, 0.0f, -1.5f});
    head->AddComponent<BoxCollider>();
    GameObject* zone = GameObject::Create("Zone");
    zone->GetTransform().SetPosition({0.0f, 0.0f, -3.0f});
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetTrigger(true);
    Frames(3);
    EXPECT_FLOAT_EQ(orbit->distance, 5.0f);
}

TEST_F(OrbitDriver, TheSwingDiesOut) {
    BuildOrbit();
    orbit->velocityX = 10.0f;
    float yaw = orbit->rotationYAxis;
    Frames();
    EXPECT_NEAR(orbit->rotationYAxis, yaw + 10.0f, 1e-3f);
    // The yaw takes the whole velocity in a frame, 10 degrees, and the velocity then fades by 2
    // per second: 10 * (1 - 0.04) = 9.6.
    EXPECT_NEAR(orbit->velocityX, 10.0f * (1.0f - 0.02f * 2.0f), 1e-4f);
    // At a factor of 0.96 a frame, 400 frames leave less than a millionth of the swing.
    Frames(400);
    EXPECT_NEAR(orbit->velocityX, 0.0f, 1e-3f);
}

// Each drag runs a frame at the first position before it moves 40 pixels, so that the driver has a
// place to measure from. The move itself is read by the frame after the drag.
TEST_F(OrbitDriver, OneTouchOrTheHeldMouseDrivesItTwoTouchesDoNot) {
    struct Case {
        const char* name;
        std::function<void()> drag;
        bool drives;
    };
    const Case cases[] = {
        {"one touch",
         [] {
             Input::TouchEvent(1, TouchPhase::Began, {500, 300});
             World::Get().RunFrame(0.02);
             Input::TouchEvent(1, TouchPhase::Moved, {540, 300});
         },
         true},
        {"held mouse",
         [] {
             Input::MouseMove({500, 300});
             Input::MouseButtonEvent(0, true);
             World::Get().RunFrame(0.02);
             Input::MouseMove({540, 300});
         },
         true},
        {"mouse moved, not held",
         [] {
             Input::MouseMove({500, 300});
             World::Get().RunFrame(0.02);
             Input::MouseMove({540, 300});
         },
         false},
        {"two touches",
         [] {
             Input::TouchEvent(1, TouchPhase::Began, {500, 300});
             Input::TouchEvent(2, TouchPhase::Began, {200, 300});
             World::Get().RunFrame(0.02);
             Input::TouchEvent(1, TouchPhase::Moved, {540, 300});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drags never lift their finger or button, so the later cases count on this reset to
        // begin with nothing held.
        World::Reset();
        BuildOrbit();
        c.drag();
        Frames();
        if (c.drives)
            EXPECT_GT(orbit->velocityX, 0.0f);
        else
            EXPECT_FLOAT_EQ(orbit->velocityX, 0.0f);
    }
}

TEST_F(OrbitDriver, WithoutTargetNothingMoves) {
    GameObject* cam = GameObject::Create("Camera");
    cam->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    orbit = cam->AddComponent<DragMouseOrbit>();
    Frames(2);
    // An exact comparison is right here, because without a target the position must not be written
    // at all.
    EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(OrbitDriver, TheViewerVariantTurnsTheOtherWayAndTheWarehouseOnlyWhileHeld) {
    pet = GameObject::Create("Stage");
    GameObject* viewer = GameObject::Create("Viewer");
    auto* x = viewer->AddComponent<DragMouseOrbitX>();
    x->target = &pet->GetTransform();
    GameObject* store = GameObject::Create("Warehouse");
    auto* w = store->AddComponent<WarehouseCamera>();
    w->target = &pet->GetTransform();
    Frames();
    EXPECT_FLOAT_EQ(w->distance, 2.0f);
    // The same positive velocity that raises the yaw of DragMouseOrbit lowers it here, from yaw to
    // yaw - 4 in one frame.
    x->velocityX = 4.0f;
    float yaw = x->rotationYAxis;
    Frames();
    EXPECT_NEAR(x->rotationYAxis, yaw - 4.0f, 1e-3f);
    float warehouseYaw = w->x;
    // The first move gives a starting point, and the second then shifts the pointer by 100 pixels
    // with no button down.
    Input::MouseMove({600, 300});
    Frames();
    Input::MouseMove({700, 300});
    Frames();
    EXPECT_FLOAT_EQ(w->x, warehouseYaw) << "no button: no rotation mode";
    // The press gets a frame of its own, so the rotation mode is on before the pointer moves
    // again.
    Input::MouseButtonEvent(0, true);
    Frames();
    EXPECT_TRUE(w->IsInRotationMode);
    Input::MouseMove({800, 300});
    Frames();
    EXPECT_GT(w->x, warehouseYaw);
    Input::MouseButtonEvent(0, false);
    Frames();
    EXPECT_FALSE(w->IsInRotationMode);
}

TEST_F(LevelCameras, PreviewCameraButtonCyclesTheModesAndTurnsByThem) {
    GameObject* cam = GameObject::Create("Preview");
    cam->GetTransform().SetPosition({0.0f, 1.0f, -10.0f});
    auto* preview = cam->AddComponent<PreviewCamera>();
    Frames();
    struct Step {
        const char* label;
        float degreesPerSecond;
    };
    // The labels are compared letter by letter, so their spelling has to match the component's,
    // and the last step proves that the modes come round again.
    const Step steps[] = {{"Camera Slow", 6.0f}, {"Camera Fast", 20.0f}, {"Camera Satic", 0.0f}, {"Camera Slow", 6.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        Frames();  // drawn with the current mode
        ASSERT_FALSE(Gui::Items().empty());
        EXPECT_EQ(Gui::Items().back().label, s.label);
        EXPECT_EQ(std::string(preview->ModeLabel()), s.label);
        // The button spans x 850 to 985 on the 1000 pixel screen, so the click at x = 900 below
        // falls inside it.
        EXPECT_FLOAT_EQ(Gui::Items().back().rect.x, 1000.0f - 150.0f);
        EXPECT_FLOAT_EQ(Gui::Items().back().rect.width, 135.0f);
        EXPECT_FLOAT_EQ(preview->TurnSpeed(), s.degreesPerSecond);
        // One press and release inside the button (60 px from the top).
        Input::MouseMove({900.0f, 600.0f - 75.0f});
        // Press and release need a frame each, as the button has to see both to count one click.
        Input::MouseButtonEvent(0, true);
        Frames();
        Input::MouseButtonEvent(0, false);
        Frames();
    }
    EXPECT_EQ(preview->mode, 1) << "four presses: slow, fast, still, slow, fast";
    preview->mode = 1;
    glm::vec3 before = cam->GetTransform().Position();
    Frames(50);  // one second of physics steps at 20 degrees per second
    glm::vec3 after = cam->GetTransform().Position();
    // The turn is measured as the change of the camera's bearing about the origin in the ground
    // plane. The absolute value is taken below, so the direction is left open.
    float turned = glm::degrees(std::atan2(after.x, after.z) - std::atan2(before.x, before.z));
    EXPECT_NEAR(std::fabs(turned), 20.0f, 0.5f);
}

TEST_F(LevelCameras, AlignedObjectsSitInTheViewCorners) {
    GameObject* camObject = GameObject::Create("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->SetFieldOfView(90.0f);
    struct Case {
        Align corner;
        float sign;
    };
    const Case cases[] = {{Align::BottomLeft, -1.0f}, {Align::TopRight, 1.0f}};
    for (const Case& c : cases) {
        GameObject* deco = GameObject::Create("Decoration", &camObject->GetTransform());
        // The object starts straight ahead at a depth of 2. Aligning moves it sideways and up or
        // down to the corner and must keep that depth.
        deco->GetTransform().SetLocalPosition({0.0f, 0.0f, 2.0f});
        auto* align = deco->AddComponent<AlignObjectToCameraPoint>();
        align->camera = cam;
        align->AlignPoint = c.corner;
        // The camera and the corner are set before the first frame, and the capture is open by
        // then, because the component aligns and logs when it starts.
        LogCapture log;
        Frames();
        // h = 2 * 2 * tan(45) = 4, w = h * aspect.
        const float h = 4.0f, w = h * cam->Aspect();
        glm::vec3 p = deco->GetTransform().LocalPosition();
        // The corner is half the view's size from the middle in both directions, so with h = 4 the
        // y is -2 at the bottom left and 2 at the top right.
        EXPECT_NEAR(p.x, c.sign * w / 2.0f, 1e-3f);
        EXPECT_NEAR(p.y, c.sign * h / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p.z, 2.0f);
        EXPECT_TRUE(log.Contains("w/h : "));
        EXPECT_TRUE(log.Contains("Decoration")) << "its name at start";
    }
}

}  // namespace
}  // namespace tw::game::test
