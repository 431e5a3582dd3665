// PetAnimationDriver on the rig: joystick moves and releases by joystick name, the
// jump animation cycle, action triggers and facing, the jumps behind the switch-on and
// jump-at actions, death, and a pet without an animator.
#include "rig_fixture.h"

namespace tw::game::test {
namespace {

// Feeds the pet's animation driver scripted joystick input, controller jumps and direct action
// calls, then reads back animator parameters, the body's velocity and the pet's heading. BuildPet
// makes the rig and Frames advances it in 0.02 s steps; tests that reset the world for each table
// row have to rebuild floor and pet before anything else. Where leftover triggers could mislead,
// they are cleared before the action under test, so one read afterwards comes from that action.
// Jump speeds set by the driver are read without a frame in between, as gravity would change them.
class PetDriver : public PetRigTest {
protected:
    // Resets triggers only; the Jumping and Dead flags and MoveSpeed keep their values.
    void ClearTriggers() {
        for (const char* t : {PetAnim::TriggerIdle, PetAnim::TriggerScratch, PetAnim::TriggerEat, PetAnim::TriggerSleep,
                              PetAnim::TriggerPunch})
            animator->ResetTrigger(t);
    }
};

TEST_F(PetDriver, JoystickMovesSetMoveSpeedAndOnlyTheMoveJoystickIdlesOnRelease) {
    struct Case {
        const char* what;
        const char* joystick;
        bool driverEnabled;
        float expectedWhileMoving;
        bool idleOnRelease;
    };
    const Case cases[] = {
        {"the movement joystick", kMoveJoystickName, true, 0.8f, true},
        {"another joystick still sets the speed", "CameraStick", true, 0.8f, false},
        {"a disabled driver hears nothing", kMoveJoystickName, false, 0.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        BuildFloor();
        BuildPet(1.0f);
        OnScreenJoystick* stick = MakeJoystick(c.joystick);
        SettleOnFloor();
        // A value the scripted stick does not send, so an untouched MoveSpeed can be recognised.
        animator->SetFloat(PetAnim::MoveSpeed, 0.25f);
        ClearTriggers();
        driver->SetEnabled(c.driverEnabled);
        glm::vec3 before = pet->GetTransform().Position();

        stick->SetScriptedAxis(glm::vec2(0.0f, 0.8f));
        Frames(5);
        EXPECT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), c.expectedWhileMoving);
        EXPECT_GT(pet->GetTransform().Position().z, before.z + 0.05f) << "the joystick itself walks the pet";

        stick->ReleaseScripted();
        Frames(2);
        EXPECT_EQ(animator->GetBool(PetAnim::TriggerIdle), c.idleOnRelease);
        // Release by another joystick leaves the last 0.8 standing, and the disabled driver still
        // shows 0.25.
        EXPECT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), c.idleOnRelease ? 0.0f : c.expectedWhileMoving);
    }
}

TEST_F(PetDriver, ReEnabledDriverListensAgainAndADestroyedOneIsDropped) {
    BuildPet(1.0f);
    OnScreenJoystick* stick = MakeJoystick(kMoveJoystickName);
    Frames();
    // Counted after a frame and compared by difference, so other listeners to the event do not
    // matter.
    size_t subscribers = OnScreenJoystick::OnMove().Count();
    driver->SetEnabled(false);
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), subscribers - 1);
    driver->SetEnabled(true);
    driver->SetEnabled(true);
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), subscribers) << "enabled twice, subscribed once";
    stick->SetScriptedAxis(glm::vec2(0.0f, -0.5f));
    Frames();
    EXPECT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), -0.5f);
    Destroy(driver);
    // Lets the removal finish before the counts are read.
    Frames();
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), subscribers - 1);
    // The baseline was taken from OnMove, so this needs both events to have had the same number of
    // listeners.
    EXPECT_EQ(OnScreenJoystick::OnMoveEnd().Count(), subscribers - 1);
}

TEST_F(PetDriver, JumpCycleHoldsMoveSpeedInTheAirAndIdlesOnLanding) {
    BuildPet(1.0f);
    // Not the move joystick, so releasing it does not idle the pet; the idle and zero speed
    // checked at the end must come from the landing.
    OnScreenJoystick* stick = MakeJoystick("CameraStick", false);
    SettleOnFloor();
    stick->SetScriptedAxis(glm::vec2(0.0f, 0.6f));
    Frames();
    ASSERT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), 0.6f);
    ClearTriggers();

    controller->Jump();
    EXPECT_TRUE(animator->GetBool(PetAnim::Jumping));
    EXPECT_FALSE(driver->IsJumping()) << "IsJumping waits 0.1 s";
    // Three frames are 0.06 s, still under the 0.1 s; six are 0.12 s.
    Frames(3);
    EXPECT_FALSE(driver->IsJumping());
    Frames(3);
    EXPECT_TRUE(driver->IsJumping());
    stick->SetScriptedAxis(glm::vec2(0.0f, 0.2f));
    Frames(3);
    EXPECT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), 0.6f) << "moves do not overwrite it in the air";
    EXPECT_TRUE(animator->GetBool(PetAnim::Jumping));

    stick->ReleaseScripted();
    // Up to 4 s for the landing; the loop ends early once IsJumping drops.
    for (int i = 0; i < 200 && driver->IsJumping(); ++i) Frames();
    EXPECT_FALSE(driver->IsJumping()) << "landed";
    EXPECT_TRUE(controller->canJump);
    EXPECT_FALSE(animator->GetBool(PetAnim::Jumping));
    EXPECT_FLOAT_EQ(animator->GetFloat(PetAnim::MoveSpeed), 0.0f);
    EXPECT_TRUE(animator->GetBool(PetAnim::TriggerIdle));
}

TEST_F(PetDriver, ActionsFireTheirTriggersAndScratchAndEatFaceTheObjectLevel) {
    struct Case {
        const char* what;
        std::function<void(PetAnimationDriver&, Ref<GameObject>)> call;
        const char* trigger;
        bool faces;
    };
    const Case cases[] = {
        {"Scratch", [](PetAnimationDriver& d, Ref<GameObject> o) { d.Scratch(o); }, PetAnim::TriggerScratch, true},
        {"EatDrink", [](PetAnimationDriver& d, Ref<GameObject> o) { d.EatDrink(o); }, PetAnim::TriggerEat, true},
        {"Sleep", [](PetAnimationDriver& d, Ref<GameObject> o) { d.Sleep(o); }, PetAnim::TriggerSleep, false},
        {"HitWithPaw", [](PetAnimationDriver& d, Ref<GameObject> o) { d.HitWithPaw(o); }, PetAnim::TriggerPunch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        BuildFloor();
        BuildPet(1.0f);
        GameObject* post = GameObject::Create("ScratchPost");
        post->GetTransform().SetPosition(glm::vec3(4.0f, 6.0f, 0.0f));  // to the right and high up
        Frames();
        ClearTriggers();
        c.call(*driver, post);
        EXPECT_TRUE(animator->GetBool(c.trigger));
        glm::vec3 forward = pet->GetTransform().Forward();
        if (c.faces) {
            // The post is at (4, 6, 0); keeping its height would tilt the heading up, while yaw
            // alone gives +x.
            EXPECT_NEAR(forward.x, 1.0f, 1e-4f) << "turned to +x";
            EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << "yaw only";
        } else {
            EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << "not turned";
        }
        // Standing on the object's own spot, or given no object, the pet keeps its heading.
        c.call(*driver, Ref<GameObject>());
        post->GetTransform().SetPosition(pet->GetTransform().Position() + glm::vec3(0.0f, 2.0f, 0.0f));
        c.call(*driver, post);
        // For Scratch and EatDrink this heading is the +x from the first call, so it also shows
        // the pet does not swing back.
        EXPECT_NEAR(glm::length(pet->GetTransform().Forward() - forward), 0.0f, 1e-4f);
    }
}

TEST_F(PetDriver, SwitchOnAndJumpAtJumpThroughTheBodyOnlyWhenItMayJump) {
    BuildPet(1.0f);
    GameObject* lamp = GameObject::Create("Lamp");
    SettleOnFloor();
    EXPECT_FLOAT_EQ(driver->SwitchOnObject(lamp), 1.0f);
    // Read before a frame runs: the speed is set on the body at once, with no gravity taken off
    // yet.
    EXPECT_FLOAT_EQ(body->Velocity().y, 20.0f);
    EXPECT_TRUE(controller->canJump) << "speed jumps keep canJump";
    EXPECT_FLOAT_EQ(driver->JumpAt(lamp, 9.0f), 2.0f);
    // The speed is replaced, not added: 9, not 29.
    EXPECT_FLOAT_EQ(body->Velocity().y, 9.0f) << "still allowed until the next landing";
    controller->canJump = false;
    // The returned 2 does not tell whether the pet jumped: with canJump false the value is the
    // same and the speed stays 9.
    EXPECT_FLOAT_EQ(driver->JumpAt(lamp, 30.0f), 2.0f);
    EXPECT_FLOAT_EQ(body->Velocity().y, 9.0f);
}

TEST_F(PetDriver, AnimateDeadHoldsTheDeathPoseByFreezingTheAnimatorASecondLater) {
    BuildPet(1.0f);
    OnScreenJoystick* stick = MakeJoystick(kMoveJoystickName);
    Frames();
    driver->AnimateDead();
    EXPECT_TRUE(animator->GetBool(PetAnim::Dead));
    Frames(45);
    EXPECT_TRUE(animator->Enabled()) << "0.9 s";
    // 51 frames in all, 1.02 s.
    Frames(6);
    EXPECT_FALSE(animator->Enabled()) << "after 1 s";
    // Joystick movement afterwards does not bring the frozen model back.
    stick->SetScriptedAxis(glm::vec2(0.0f, 1.0f));
    Frames(10);
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(animator->GetBool(PetAnim::Dead));
}

TEST_F(PetDriver, PetAnimatorIsTheFirstShownModelEvenWhenTheModelChangesAfterStart) {
    BuildPet(1.0f, true, false);
    // First in child order but inactive, so taking the first child without looking at its state
    // would pick the wrong animator.
    GameObject* cat = GameObject::Create("Cat", &pet->GetTransform());
    Animator* catAnimator = cat->AddComponent<Animator>();
    catAnimator->SetController(PetController());
    cat->SetActive(false);
    model = GameObject::Create("Dog", &pet->GetTransform());
    animator = model->AddComponent<Animator>();
    animator->SetController(PetController());
    Frames();
    EXPECT_EQ(driver->PetAnimator.Get(), animator) << "the hidden cat is skipped";

    // The rig is dressed after the driver started: the dog hidden, the cat shown.
    model->SetActive(false);
    cat->SetActive(true);
    // No frame has run since the swap, so the driver has to look for the shown model within the
    // call itself.
    driver->Sleep(Ref<GameObject>());
    EXPECT_TRUE(catAnimator->GetBool(PetAnim::TriggerSleep));
    EXPECT_EQ(driver->PetAnimator.Get(), catAnimator);
}

TEST_F(PetDriver, WithoutAnAnimatorEveryCallIsIgnoredAndTheBodyStillJumps) {
    // These arguments leave out the model, so the rig has no animator.
    BuildPet(1.0f, true, false);
    OnScreenJoystick* stick = MakeJoystick(kMoveJoystickName);
    GameObject* bowl = GameObject::Create("FishBowl");
    bowl->GetTransform().SetPosition(glm::vec3(3.0f, 0.0f, 0.0f));
    SettleOnFloor();
    EXPECT_EQ(driver->PetAnimator.Get(), nullptr);
    // Started here so that it holds only what is logged from now on.
    LogCapture log;
    stick->SetScriptedAxis(glm::vec2(0.0f, 1.0f));
    Frames(3);
    stick->ReleaseScripted();
    Frames();
    driver->AnimIdle();
    driver->HandleJump();
    driver->StopJump();
    driver->Scratch(bowl);
    driver->EatDrink(bowl);
    driver->Sleep(bowl);
    driver->HitWithPaw(bowl);
    // The bowl lies to the +x side; with an animator Scratch and EatDrink would have turned the
    // pet there.
    EXPECT_NEAR(pet->GetTransform().Forward().z, 1.0f, 1e-4f) << "no animation, no facing";
    driver->AnimateDead();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "PetAnimationDriver AnimateDead"));
    controller->Jump();
    EXPECT_GT(body->Velocity().y, 6.0f);
    controller->Punch();
    EXPECT_FLOAT_EQ(capsule->Height(), 2.25f);
    Frames(100);
    EXPECT_FALSE(driver->IsJumping());
}

}  // namespace
}  // namespace tw::game::test
