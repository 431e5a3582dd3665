// The motion effects on objects built in code: fly-ins and fly-ups, pops and bounces,
// spins, shakes, pans, turns, facing and respawning.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/physics/controllers.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/scene/motion_effects.h"

namespace tw::game::test {
namespace {

// Puts effects on fresh objects, triggers them and compares the pose with values worked out from
// their fields. Time passes only through Step() and Seconds(), in frames of 0.02 s, so a value
// read right after a trigger is the pose before any movement. Triggers are a direct call, the
// first frame, or switching the object off and on, and fields have to be set before the trigger
// that uses them. World::Reset() around each test, and inside the fly-in loop, clears objects left
// by earlier cases.
class MotionEffects : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    // Adding 0.5 rounds to the nearest whole frame, as the cast alone would drop a frame whenever
    // the division lands just under a whole number. Seconds(0.22f) gives 11 frames.
    static void Seconds(float s) { Step(int(s / 0.02f + 0.5f)); }
    // A screen element anchored at `home`.
    static RectTransform* Element(glm::vec2 home) {
        GameObject* g = GameObject::Create("Panel");
        auto* r = g->AddComponent<RectTransform>();
        r->SetAnchoredPosition(home);
        return r;
    }
    static float Yaw(const GameObject* g) { return g->GetTransform().LocalEulerAngles().y; }
    // A member, so it is already capturing when the test body starts, and its counts begin at zero
    // because each test gets its own fixture object.
    LogCapture log;
};

TEST_F(MotionEffects, BounceScalesUpAndBackToOne) {
    GameObject* star = GameObject::Create("ScoreStar");
    star->GetTransform().SetLocalScale(glm::vec3(0.5f));
    auto* bounce = star->AddComponent<Bounce>();
    bounce->Scale = 1.5f;
    bounce->Time = 0.2f;
    bounce->BounceOnStart = false;
    Step(3);
    EXPECT_FLOAT_EQ(star->GetTransform().LocalScale().x, 0.5f) << "no bounce at start when off";
    bounce->DoBounce();
    // 0.22 s is just past Time = 0.2, when the scale is near its peak of 1.5. The way back to one
    // is over within the next 0.3 s.
    Seconds(0.22f);
    EXPECT_NEAR(star->GetTransform().LocalScale().x, 1.5f, 0.05f);
    Seconds(0.3f);
    EXPECT_NEAR(star->GetTransform().LocalScale().y, 1.0f, 1e-4f) << "back to one, not to the old scale";
    // BounceOnEnabled: Delay seconds after each switch-on.
    bounce->BounceOnEnabled = true;
    bounce->Delay = 0.5f;
    // The object is already active, so it has to go off first for SetActive(true) to count as a
    // switch-on. At 0.4 s the 0.5 s delay still holds the scale at one; at 0.7 s the bounce has
    // been running for 0.2 s.
    star->SetActive(false);
    star->SetActive(true);
    Seconds(0.4f);
    EXPECT_NEAR(star->GetTransform().LocalScale().x, 1.0f, 1e-4f);
    Seconds(0.3f);
    EXPECT_GT(star->GetTransform().LocalScale().x, 1.1f);
}

TEST_F(MotionEffects, FlyInComesFromTwoThousandUnitsOffItsSideAndLandsHome) {
    struct Case {
        FlyInUIDirection from;
        glm::vec2 start;  // where the element is right after the trigger
    };
    const glm::vec2 home{100, 50};
    // Each start is home moved by 2000 along one axis while the other axis keeps its value: Left
    // gives 100 - 2000 = -1900, Top gives 50 + 2000 = 2050.
    const Case cases[] = {
        {FlyInUIDirection::Left, {-1900, 50}},
        {FlyInUIDirection::Right, {2100, 50}},
        {FlyInUIDirection::Top, {100, 2050}},
        {FlyInUIDirection::Bottom, {100, -1950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from));
        World::Reset();
        RectTransform* panel = Element(home);
        auto* fly = panel->GetGameObject().AddComponent<FlyIn>();
        fly->FlyInDirection = c.from;
        fly->Time = 0.5f;
        fly->TweenType = Ease::OutQuad;
        Step();
        fly->StartFlyIn();
        EXPECT_EQ(panel->AnchoredPosition(), c.start);
        Seconds(0.6f);
        EXPECT_NEAR(glm::distance(panel->AnchoredPosition(), home), 0.0f, 1e-3f);
    }
}

TEST_F(MotionEffects, ABottomFlyInTriggeredAgainOrMidFlightStillLandsHome) {
    RectTransform* panel = Element({0, 120});
    auto* fly = panel->GetGameObject().AddComponent<FlyIn>();
    fly->FlyInDirection = FlyInUIDirection::Bottom;
    fly->Time = 1.0f;
    fly->Delay = 0.2f;
    Step();
    // The second run catches an offset that keeps its sign from the first. Bottom negates the
    // 2000, so negating it again without a reset would start the panel at 120 + 2000, above the
    // screen.
    for (int run = 0; run < 2; ++run) {
        fly->StartFlyIn();
        EXPECT_FLOAT_EQ(panel->AnchoredPosition().y, 120.0f - 2000.0f) << "the offset is reset before its sign";
        Seconds(0.15f);
        EXPECT_FLOAT_EQ(panel->AnchoredPosition().y, 120.0f - 2000.0f) << "waits its delay off screen";
        // Together with the 0.15 s before, 1.35 s have passed, beyond the 0.2 s delay plus 1.0 s
        // of flight.
        Seconds(1.2f);
        EXPECT_NEAR(panel->AnchoredPosition().y, 120.0f, 1e-3f);
    }
    fly->StartFlyIn();
    Seconds(0.7f);
    EXPECT_LT(panel->AnchoredPosition().y, 0.0f);
    // If the trigger took the current position as home, the panel would start from a lower point
    // and land there. Starting at -1880 again shows that the first home is kept.
    fly->StartFlyIn();  // mid-flight: home is not the mid-flight spot
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().y, 120.0f - 2000.0f);
    Seconds(1.3f);
    EXPECT_NEAR(panel->AnchoredPosition().y, 120.0f, 1e-3f);
    EXPECT_FALSE(fly->Flying());

    // On a plain transform, the local position; on switch-on when FlyInOnEanbled.
    GameObject* sign = GameObject::Create("Sign");
    sign->GetTransform().SetLocalPosition({3, 4, 5});
    auto* f2 = sign->AddComponent<FlyIn>();
    f2->FlyInOnEanbled = true;
    f2->Time = 0.2f;
    sign->SetActive(false);
    sign->SetActive(true);
    // No direction was set on this one, so the default applies, which comes in from the negative x
    // side: 3 - 2000 = -1997.
    EXPECT_FLOAT_EQ(sign->GetTransform().LocalPosition().x, 3.0f - 2000.0f);
    Seconds(0.3f);
    EXPECT_NEAR(sign->GetTransform().LocalPosition().x, 3.0f, 1e-3f);
}

TEST_F(MotionEffects, FlyUpRisesFromItsStartThenSwitchesItselfOff) {
    GameObject* label = GameObject::Create("Points");
    label->GetTransform().SetLocalPosition({0, 1, 0});
    auto* up = label->AddComponent<FlyUp>();
    EXPECT_FLOAT_EQ(up->Delay, 2000.0f) << "the odd defaults are kept";
    // Has to be replaced before the switch-on, or the rise would wait out the default delay of
    // 2000 and the test would never see it.
    up->Delay = 0.2f;
    up->Time = 0.5f;
    up->MoveUpBy = 3.0f;
    up->FlyInOnEanbled = true;
    // The start height is the 1 the label had when FlyUp was added. The switch-on must go back to
    // it and ignore this 7, so the rise ends at 1 + 3 = 4.
    label->GetTransform().SetLocalPosition({0, 7, 0});  // moved since creation
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_TRUE(log.Contains("StartFlyUp"));
    EXPECT_FLOAT_EQ(label->GetTransform().LocalPosition().y, 1.0f) << "back at its start";
    Seconds(0.45f);
    EXPECT_GT(label->GetTransform().LocalPosition().y, 1.5f);
    // Brings the total to 0.8 s, past delay plus rise (0.2 + 0.5), so the label has reached the
    // top and switched itself off.
    Seconds(0.35f);
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_NEAR(label->GetTransform().LocalPosition().y, 4.0f, 1e-3f);
}

TEST_F(MotionEffects, PopsAndBobsReachTheirSizesAndHeights) {
    GameObject* badge = GameObject::Create("Badge");
    badge->GetTransform().SetLocalScale({2, 2, 2});
    auto* pop = badge->AddComponent<TransformPop>();
    // InitialSize is only where the pop begins. Its target is the scale found at start, here 2,
    // which is why the scale is set before the first frame.
    pop->InitialSize = glm::vec3(0.1f);
    pop->Time = 0.4f;
    pop->Delay = 0.3f;
    Step();
    EXPECT_FLOAT_EQ(badge->GetTransform().LocalScale().x, 0.1f);
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(badge->GetTransform().LocalScale().x, 0.1f) << "waits its delay";
    Seconds(0.5f);
    EXPECT_NEAR(badge->GetTransform().LocalScale().x, 2.0f, 1e-3f) << "its own scale at start";

    GameObject* coin = GameObject::Create("Coin");
    coin->GetTransform().SetLocalPosition({0, 1, 0});
    auto* bob = coin->AddComponent<BounceUpDown>();
    bob->Duration = 0.5f;
    bob->BounceDistance = 0.25f;
    Step();
    Seconds(0.5f);
    // The coin moves BounceDistance to either side of its start height: 1 + 0.25 after the first
    // Duration, then down to 1 - 0.25 after the second.
    EXPECT_NEAR(coin->GetTransform().LocalPosition().y, 1.25f, 0.01f);
    Seconds(0.5f);
    EXPECT_NEAR(coin->GetTransform().LocalPosition().y, 0.75f, 0.01f);
    Seconds(5.0f);
    float low = 10.0f, high = -10.0f;
    // 60 frames are 1.2 s, more than one full up and down of 2 * 0.5 s, so both extremes are met
    // wherever in the cycle the sampling begins.
    for (int i = 0; i < 60; ++i) {
        Step();
        low = std::min(low, coin->GetTransform().LocalPosition().y);
        high = std::max(high, coin->GetTransform().LocalPosition().y);
    }
    EXPECT_NEAR(low, 0.75f, 0.02f) << "for ever, between its two heights";
    EXPECT_NEAR(high, 1.25f, 0.02f);
}

TEST_F(MotionEffects, RepeatSpinKeepsSpinningCycleAfterCycle) {
    GameObject* fan = GameObject::Create("Pinwheel");
    auto* spin = fan->AddComponent<RepeatSpin>();
    spin->SpinTime = 0.5f;
    Step();
    Seconds(0.25f);
    float mid = fan->GetTransform().LocalEulerAngles().z;
    EXPECT_GT(std::abs(mid - 0.0f), 1.0f) << "turning";
    Seconds(5.0f);  // ten more cycles
    // Compares two moments a few frames apart, because after whole turns the fan is back at the
    // same angle and a comparison with its starting pose could not tell spinning from stopped.
    glm::quat a = fan->GetTransform().LocalRotation();
    Step(3);
    EXPECT_GT(Rot::Angle(a, fan->GetTransform().LocalRotation()), 10.0f) << "still spinning after many cycles";
}

TEST_F(MotionEffects, RandomShakeShakesTenTimesFiveSecondsApartAndEndsAtRest) {
    GameObject* bell = GameObject::Create("Bell");
    auto* shake = bell->AddComponent<RandomShake>();
    // Counted before the first frame, which starts the first shake, so the same number at the end
    // means that all the shake's tweens are gone.
    const int tweensBefore = Tween::RunningCount();
    Step();
    EXPECT_EQ(shake->shakesDone, 1) << "the first at once";
    EXPECT_TRUE(shake->Shaking());
    Seconds(4.9f);
    EXPECT_EQ(shake->shakesDone, 1);
    Seconds(0.2f);
    EXPECT_EQ(shake->shakesDone, 2);
    float peak = 0.0f;
    // Samples 16 frames of the second shake and keeps the largest angle from rest, since a single
    // sample could fall on a swing through zero. The bound is a fifth of the shake's amplitude.
    for (int i = 0; i < 16; ++i) {
        Step();
        peak = std::max(peak, Rot::Angle(bell->GetTransform().LocalRotation(), Rot::Identity()));
    }
    EXPECT_GT(peak, 0.2f * DyingShake::Amplitude(RandomShake::kFactor));
    // Shake ten begins about 45 s after the first, and this wait ends at about 51.4 s. That is
    // long enough for the tenth to die away and for an eleventh, due at 50 s, to show up in the
    // count.
    Seconds(46.0f);
    EXPECT_EQ(shake->shakesDone, 10) << "ten, no more";
    EXPECT_FALSE(shake->Shaking());
    EXPECT_LT(Rot::Angle(bell->GetTransform().LocalRotation(), Rot::Identity()), 1e-3f);
    EXPECT_EQ(Tween::RunningCount(), tweensBefore) << "no tween left behind";
}

TEST_F(MotionEffects, PanLeftRightPansOncePerSwitchOn) {
    GameObject* cam = GameObject::Create("SecurityCam");
    cam->GetTransform().SetLocalEulerAngles({10, 90, 0});
    // The pan is added while the camera is off, so Angle and PanTime are in place before the
    // switch-on that starts it.
    cam->SetActive(false);
    auto* pan = cam->AddComponent<PanLeftRight>();
    pan->Angle = 30.0f;
    pan->PanTime = 2.0f;
    cam->SetActive(true);
    EXPECT_TRUE(log.Contains("PanLeftRight 60"));
    // A quarter of PanTime = 2 is 0.5 s and takes the yaw from 90 to 90 - 30 = 60. The next half,
    // 1 s, swings it to 90 + 30 = 120.
    Seconds(0.5f);
    EXPECT_NEAR(Yaw(cam), 60.0f, 1.3f) << "left by Angle over a quarter";
    Seconds(1.0f);
    EXPECT_NEAR(Yaw(cam), 120.0f, 0.5f) << "right by Angle over half";
    EXPECT_NEAR(cam->GetTransform().LocalEulerAngles().x, 10.0f, 0.01f);
    Seconds(2.0f);
    EXPECT_NEAR(Yaw(cam), 120.0f, 0.5f) << "one pan per switch-on";
    cam->SetActive(false);
    cam->SetActive(true);
    Seconds(0.5f);
    // The second pan is still measured from the original 90. Taking the current 120 as its centre
    // would give 120 - 30 = 90 here.
    EXPECT_NEAR(Yaw(cam), 60.0f, 1.3f);
}

TEST_F(MotionEffects, rRotateTurnsOncePerSwitchOnNeverTwiceAtFirst) {
    // Draws the two angles the component is going to draw, then seeds again so it receives the
    // same sequence. Any other draw from Random in between would shift the numbers and fail the
    // test.
    Random::Seed(99);
    float first = Random::Range(0.0f, 360.0f);
    float second = Random::Range(0.0f, 360.0f);
    Random::Seed(99);
    GameObject* rock = GameObject::Create("Rock");
    auto* turn = rock->AddComponent<rRotate>();
    Step(3);
    // Three frames have run, yet only the first angle is applied. Turning both on switch-on and on
    // start would already show first + second. Comparing rotations and not yaw values also copes
    // with a sum above 360.
    EXPECT_NEAR(Rot::Angle(rock->GetTransform().LocalRotation(), Rot::Euler(0, first, 0)), 0.0f, 0.01f);
    EXPECT_FALSE(turn->Enabled()) << "it switches itself off";
    turn->SetEnabled(true);
    Step();
    EXPECT_NEAR(Rot::Angle(rock->GetTransform().LocalRotation(), Rot::Euler(0, first + second, 0)), 0.0f, 0.01f);
}

TEST_F(MotionEffects, SteadyTurnsUprightObjectsArrowsWheelsAndRespawns) {
    GameObject* fan = GameObject::Create("CeilingFan");
    fan->AddComponent<RotateObject>()->axisSpeed = {0, 240, 0};
    GameObject* parent = GameObject::Create("Boat");
    parent->GetTransform().SetEulerAngles({20, 30, 10});
    GameObject* flag = GameObject::Create("Flag", &parent->GetTransform());
    flag->AddComponent<Lookup>();
    GameObject* arrow = GameObject::Create("Arrow");
    auto* way = arrow->AddComponent<WaypointArrow>();
    way->Waypoint = GameObject::Create("Goal");
    way->Waypoint->GetTransform().SetPosition({-5, 0, 0});
    Step();
    float yaw0 = Yaw(fan);
    Step(25);
    // 25 frames are 0.5 s, and 240 * 0.5 = 120 degrees.
    EXPECT_NEAR(Yaw(fan) - yaw0, 120.0f, 0.5f) << "240 degrees a second";
    // The parent is tilted by (20, 30, 10), so an upright world rotation means that the flag's
    // local rotation cancels the parent's.
    EXPECT_LT(Rot::Angle(flag->GetTransform().Rotation(), Rot::Identity()), 0.01f);
    EXPECT_NEAR(arrow->GetTransform().Forward().x, -1.0f, 1e-3f);
    // Called on the component, but it is the arrow's own object that goes inactive.
    way->SetActive(false);
    EXPECT_FALSE(arrow->ActiveSelf());

    // A wheel at 60 rpm turns its visual a full turn a second about its local x.
    GameObject* wheel = GameObject::Create("Wheel");
    auto* rb = wheel->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    auto* physics = wheel->AddComponent<PhysicsWheel>();
    GameObject* visual = GameObject::Create("WheelVisual");
    visual->AddComponent<Wheel_rotation>()->wcComp = physics;
    // 2 pi radians a second is one turn a second, or 60 rpm. Gravity and angular drag are off so
    // the rate holds while it is measured.
    rb->SetAngularVelocity({2.0f * 3.14159265f, 0, 0});
    Step(3);
    EXPECT_NEAR(physics->Rpm(), 60.0f, 1.0f);
    glm::quat before = visual->GetTransform().LocalRotation();
    Step(10);
    EXPECT_NEAR(Rot::Angle(before, visual->GetTransform().LocalRotation()), 72.0f, 2.0f)
        << "0.2 s at 360 degrees a second";
    // Without its wheel the component has nothing to read. Three frames must yield one message in
    // the log, not one per frame.
    visual->GetComponent<Wheel_rotation>()->wcComp.Reset();
    Step(3);
    EXPECT_EQ(log.Count("has no wcComp"), 1);

    // A spawner puts its object back only when it is strictly below underY.
    GameObject* ball = GameObject::Create("Ball");
    auto* spawn = ball->AddComponent<Spawner>();
    spawn->startPosition = {1, 5, 1};
    spawn->underY = -2.0f;
    // The first frame already moves the ball to startPosition, before it has ever been below
    // underY.
    Step();
    EXPECT_EQ(ball->GetTransform().Position(), glm::vec3(1, 5, 1));
    ball->GetTransform().SetPosition({3, -2.0f, 3});
    Step();
    EXPECT_EQ(ball->GetTransform().Position(), glm::vec3(3, -2.0f, 3)) << "exactly at underY stays";
    ball->GetTransform().SetPosition({3, -2.01f, 3});
    Step();
    EXPECT_EQ(ball->GetTransform().Position(), glm::vec3(1, 5, 1));
}

}  // namespace
}  // namespace tw::game::test
