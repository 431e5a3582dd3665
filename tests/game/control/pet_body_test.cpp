// PetBodyController on a rig built in code: its own gravity, landing and grounding from
// persisting contacts, jump heights, the jump rules in the air, the punch capsule and paw,
// the safety net under the place, and walls that stop the joystick's steps.
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/reflect/registry.h"
#include "rig_fixture.h"

namespace tw::game::test {
namespace {

// Counts the first contacts of the object it sits on.
class ContactProbe : public Behaviour {
    TW_TYPE(ContactProbe, Behaviour)
public:
    // Goes up when a contact begins and not while it lasts, so 1 means one unbroken touch.
    int enters = 0;
    void OnCollisionEnter(Collision&) override { ++enters; }
};
// Nothing is listed because OnCollisionEnter is a virtual override that the engine calls directly;
// it needs no registered name.
TW_REGISTER(ContactProbe) {}

class PetBody : public PetRigTest {};

TEST_F(PetBody, OwnGravityPullsTheBodyWithEngineGravityOffAndRotationFrozen) {
    // From this height the pet cannot reach the floor in the 0.2 s of the test, so gravity is all
    // that acts on it.
    BuildPet(20.0f);
    EXPECT_FALSE(body->UseGravity());
    for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(body->RotationFrozen(axis)) << "axis " << axis;
    body->SetMass(3.0f);
    controller->gravity = 4.0f;
    Frames(10);
    // 0.2 s at 4 m/s^2 whatever the mass: the force is scaled by it.
    EXPECT_NEAR(body->Velocity().y, -0.8f, 0.02f);
    EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-4f);
    EXPECT_FALSE(controller->grounded);
}

TEST_F(PetBody, LandingSetsGroundedOneStepAfterTheFirstContactAndFreesTheJump) {
    BuildPet(2.0f);
    auto* probe = pet->AddComponent<ContactProbe>();
    // Clearing the flag by hand lets the test see the landing itself set it again.
    controller->canJump = false;  // as after a jump
    int frames = 0;
    // Stops at the first contact, with a limit of 4 s. In all the frames up to it the pet must not
    // count as grounded.
    while (probe->enters == 0 && frames < 200) {
        Frames();
        ++frames;
        EXPECT_FALSE(controller->grounded) << "grounded before any contact, frame " << frames;
    }
    ASSERT_EQ(probe->enters, 1) << "the pet never reached the floor";
    EXPECT_FALSE(controller->grounded) << "a first contact is not yet a persisting one";
    EXPECT_FALSE(controller->canJump);
    // The landing takes three steps: the first contact, then grounded once the contact has
    // persisted, then canJump once a step has read grounded. A change in the order of these steps
    // shows up here.
    Frames();
    EXPECT_TRUE(controller->grounded) << "the contact persisted during the next step";
    EXPECT_FALSE(controller->canJump) << "the jump is freed by the step that reads grounded";
    Frames();
    EXPECT_TRUE(controller->canJump);
    Frames(50);
    EXPECT_TRUE(controller->grounded) << "resting on the floor stays grounded";
    EXPECT_NEAR(Feet(), 0.0f, 0.05f);
}

TEST_F(PetBody, JumpReachesItsHeightFromSqrtTwoHG) {
    struct Case {
        const char* what;
        float height, gravity;
        bool warns;
    };
    const Case cases[] = {
        {"defaults", 2.0f, 10.0f, false},
        {"low jump", 0.5f, 10.0f, false},
        {"strong gravity", 1.5f, 25.0f, false},
        {"negative height from scene data", -1.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        // The reset has also removed the floor that the fixture made, so every case builds a new
        // one.
        BuildFloor();
        BuildPet(1.0f);
        controller->jumpHeight = c.height;
        controller->gravity = c.gravity;
        SettleOnFloor();
        float start = Feet();
        LogCapture log;
        controller->Jump();
        // For a height of 2 and gravity of 10 this is sqrt(40), about 6.32 m/s. The negative
        // height would put a negative number under the root, so a speed of 0 and a warning are
        // wanted instead.
        float expectedSpeed = c.warns ? 0.0f : std::sqrt(2.0f * c.height * c.gravity);
        EXPECT_NEAR(body->Velocity().y, expectedSpeed, 1e-4f);
        EXPECT_FALSE(std::isnan(body->Velocity().y));
        // The jump is used up even when the bad height gave it no speed.
        EXPECT_FALSE(controller->canJump);
        EXPECT_EQ(log.Contains("PetBodyController Jump"), c.warns);
        if (c.warns) continue;
        float peak = start;
        // Follows the pet upwards until it begins to fall, so the last frames include the highest
        // point.
        for (int i = 0; i < 200 && body->Velocity().y >= -0.01f; ++i) {
            Frames();
            peak = std::max(peak, Feet());
        }
        // The simulation moves in steps and misses the exact height a little, so the allowance
        // grows with the jump: 0.15 for 2 m.
        EXPECT_NEAR(peak - start, c.height, 0.05f + 0.05f * c.height);
    }
}

TEST_F(PetBody, InTheAirFurtherJumpsOnlyAnimateUntilTheNextLanding) {
    BuildPet(1.0f);
    SettleOnFloor();
    controller->Jump();
    Frames();
    EXPECT_FALSE(controller->canJump) << "the floor reported during take-off does not count";
    // Together with the frame above this is 0.2 s. The pet is then about 1 m up and still rises at
    // more than 4 m/s.
    Frames(9);  // well clear of the floor, still rising
    ASSERT_GT(Feet(), 0.3f);
    ASSERT_FALSE(controller->grounded);
    // Cleared so that the next check can tell whether the second jump sets it again.
    animator->SetBool(PetAnim::Jumping, false);
    float vy = body->Velocity().y;

    controller->Jump();
    EXPECT_FLOAT_EQ(body->Velocity().y, vy) << "a second press in the air";
    EXPECT_TRUE(animator->GetBool(PetAnim::Jumping)) << "still plays the jump animation call";
    controller->JumpWithSpeed(20.0f);
    EXPECT_FLOAT_EQ(body->Velocity().y, vy) << "speed jumps need canJump too";

    // The way down passes through the same grounded steps as the first landing, so the loop waits
    // for canJump and not for the floor.
    for (int i = 0; i < 200 && !controller->canJump; ++i) Frames();
    ASSERT_TRUE(controller->canJump) << "landing frees the jump";
    LogCapture log;
    controller->JumpWithSpeed(7.0f);
    EXPECT_FLOAT_EQ(body->Velocity().y, 7.0f);
    EXPECT_TRUE(controller->canJump) << "a speed jump leaves canJump as it was";
    EXPECT_TRUE(log.Contains("JumpWithSpeed 7"));
}

TEST_F(PetBody, SpaceKeyJumpsOnlyWhileGrounded) {
    BuildPet(1.0f);
    SettleOnFloor();
    // The key goes down before the frame and up after it, so exactly one frame sees it pressed.
    Input::KeyEvent(Key::Space, true);
    Frames();
    Input::KeyEvent(Key::Space, false);
    EXPECT_GT(body->Velocity().y, 5.0f) << "sqrt(40) minus one step of gravity";
    EXPECT_FALSE(controller->canJump);
    Frames(10);
    float vy = body->Velocity().y;
    Input::KeyEvent(Key::Space, true);
    Frames();
    // One step of gravity, 10 * 0.02 = 0.2 m/s, is the whole change; a jump would have put the
    // speed back near 6.
    EXPECT_NEAR(body->Velocity().y, vy - 10.0f * 0.02f, 1e-3f) << "in the air the key does nothing";
}

TEST_F(PetBody, PunchStretchesTheCapsuleBackwardsForAQuarterSecond) {
    struct Case {
        const char* what;
        bool driver;
        bool deactivateMidway;
    };
    const Case cases[] = {
        {"with the animation driver", true, false},
        {"without a driver", false, false},
        {"object switched off mid-punch", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        BuildFloor();
        BuildPet(1.0f, c.driver);
        // The height is changed before the first frame, because the controller takes its rest
        // height when it starts.
        capsule->SetHeight(1.8f);
        SettleOnFloor();
        EXPECT_FLOAT_EQ(controller->bodyBolliderHeight, 1.8f);

        controller->Punch();
        EXPECT_FLOAT_EQ(capsule->Height(), 1.8f + 0.25f);
        EXPECT_NEAR(capsule->Center().z, 0.1f, 1e-6f) << "0.1 behind the rest centre z 0.2";
        EXPECT_FLOAT_EQ(capsule->Center().y, 0.0f);
        // The controller does not set this itself: without a driver the capsule still stretches,
        // but the animator hears nothing.
        EXPECT_EQ(animator->GetBool(PetAnim::TriggerPunch), c.driver);
        if (c.deactivateMidway) {
            Frames(5);
            // Switching the object off ends its routines, so the restoring has to happen right in
            // this call. The checks run no frame before they look.
            pet->SetActive(false);
            EXPECT_FLOAT_EQ(capsule->Height(), 1.8f) << "no routine is left to restore it";
            EXPECT_NEAR(capsule->Center().z, 0.2f, 1e-6f);
            pet->SetActive(true);
            // 0.4 s is longer than a punch, so a leftover from the broken one would show by now.
            Frames(20);
            EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
            continue;
        }
        Frames(10);  // 0.2 s
        EXPECT_FLOAT_EQ(capsule->Height(), 2.05f) << "still punching";
        // Starts at 0.2 s and so lasts until 0.45 s. The stretch is taken from the rest height, or
        // it would now be 2.05 + 0.25 = 2.3.
        controller->Punch();  // a second punch before the first ends
        // At 0.3 s the first punch's 0.25 s have passed, and its end must not shorten the capsule
        // under the second.
        Frames(5);            // the first one's time is up
        EXPECT_FLOAT_EQ(capsule->Height(), 2.05f) << "the later punch keeps it long";
        Frames(10);
        EXPECT_FLOAT_EQ(capsule->Height(), 1.8f);
        EXPECT_NEAR(capsule->Center().z, 0.2f, 1e-6f);
        EXPECT_FALSE(controller->IsPunching());
    }
}

}  // namespace
}  // namespace tw::game::test

namespace tw::game::test {
namespace {

// The net hangs 20 m below the lowest floor and not at a fixed height. With the floor's top at 0
// it catches the pet near -20; with the top at -29.5 the long fall ends on the floor first.
TEST_F(PetBody, APetFallingOutOfThePlaceIsPutBackAtItsStart) {
    struct Case {
        const char* what;
        float floorY;  // the floor's centre (its top is 0.5 higher); tagged "Floor"
        float startX;  // 0 above the floor, 100 beside it
        bool caught;
    } cases[] = {
        {"beside the floor: falls past the lowest floor by 20 m", -0.5f, 100.0f, true},
        {"a floor far below the start: the fall ends on it", -30.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        World::Reset();
        BuildFloor();
        floor->SetTag("Floor");
        floor->GetTransform().SetPosition(glm::vec3(0.0f, c.floorY, 0.0f));
        BuildPet(1.0f);
        // Placed before any frame has run, so this is the position the controller remembers as its
        // start.
        pet->GetTransform().SetPosition(glm::vec3(c.startX, 1.0f, 0.0f));
        LogCapture log;
        float lowest = 1.0f;
        bool backAtStart = false;
        for (int i = 0; i < 400 && !backAtStart; ++i) {
            Frames();
            const glm::vec3 p = pet->GetTransform().Position();
            lowest = std::min(lowest, p.y);
            // The pet also stands at its start in the first frames, so it must have been below -15
            // before being there counts as a return.
            backAtStart = lowest < -15.0f && std::abs(p.y - 1.0f) < 0.1f && std::abs(p.x - c.startX) < 0.1f;
        }
        EXPECT_EQ(backAtStart, c.caught) << c.what << " (lowest " << lowest << ")";
        EXPECT_EQ(log.Contains("fell out of the place; back at its start"), c.caught) << c.what;
        if (c.caught) {
            // The speed of the fall has to be taken away along with the position, or the pet would
            // shoot down again from its start.
            EXPECT_NEAR(body->Velocity().y, 0.0f, 0.5f) << "at rest again";
        }
    }
}

// The joystick moves the transform; walls stop the step, moving bodies do not.
TEST_F(PetBody, TheJoystickWalksThePetUpToAWallAndAlongItNeverIntoIt) {
    // A wall across +z whose face is at z = 3 (0.4 thick, 4 high, 20 wide), turned by `wallYaw`.
    struct Case {
        const char* what;
        float wallYaw;  // the wall turned about its centre, degrees
        bool moving;    // the wall has a dynamic body of its own
        bool stopped;   // the pet's front stays short of z = 3
        bool slides;    // it keeps going sideways along the wall
    };
    const Case cases[] = {
        {"a static wall head on", 0.0f, false, true, false},
        {"a static wall at 30 degrees: the pet slides along it", 30.0f, false, true, true},
        {"a box with a moving body: the physics pushes it", 0.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        BuildFloor();
        GameObject* wall = GameObject::Create("Wall");
        // The wall's centre is at 3.2 and it is 0.4 thick, which puts the unturned face at z = 3.
        wall->GetTransform().SetPositionAndRotation(glm::vec3(0.0f, 2.0f, 3.2f), Rot::Euler(0.0f, c.wallYaw, 0.0f));
        wall->AddComponent<BoxCollider>()->SetSize(glm::vec3(c.moving ? 2.0f : 20.0f, 4.0f, 0.4f));
        if (c.moving) wall->AddComponent<Rigidbody>()->SetMass(1.0f);
        BuildPet(1.0f);
        SettleOnFloor();
        OnScreenJoystick* stick = MakeJoystick("Move_Turn_Joystick");
        stick->SetSpeed(glm::vec2(90.0f, 4.0f));
        // The stick is held fully forward for the whole 2 s, long enough to press against the wall
        // for a good while.
        stick->SetScriptedAxis(glm::vec2(0.0f, 1.0f));
        float deepest = -1.0f;  // how far the capsule's front got past the wall's face, along the wall's normal
        const glm::vec3 normal = Rot::Euler(0.0f, c.wallYaw, 0.0f) * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 face = glm::vec3(0.0f, 0.0f, 3.0f);
        for (int f = 0; f < 100; ++f) {
            Frames();
            const glm::vec3 centre = pet->GetTransform().TransformPoint(capsule->Center());
            // The distance past the face along the normal plus the radius gives the depth of the
            // capsule's front. For the unturned wall, a centre at z = 2.5 with a radius of 0.5
            // gives 0, which is just touching.
            deepest = std::max(deepest, -glm::dot(centre - face, normal) + capsule->Radius());
        }
        if (c.stopped) {
            EXPECT_LT(deepest, PetBodyController::kWallSkin) << "the capsule stays out of the wall";
        } else {
            EXPECT_GT(wall->GetTransform().Position().z, 4.0f) << "the box was pushed away";
        }
        // Either side is fine for the slide, so the sign is dropped. Head on there should be next
        // to no sideways drift.
        const float sideways = std::fabs(pet->GetTransform().Position().x);
        if (c.slides) {
            EXPECT_GT(sideways, 1.0f) << "it slid along the wall";
        } else {
            EXPECT_LT(sideways, 0.1f);
        }
    }
}

TEST_F(PetBody, ATeleportOrARideIsNotStoppedByWalls) {
    GameObject* wall = GameObject::Create("Wall");
    wall->GetTransform().SetPosition(glm::vec3(0.0f, 2.0f, 3.2f));
    wall->AddComponent<BoxCollider>()->SetSize(glm::vec3(20.0f, 4.0f, 0.4f));
    BuildPet(1.0f);
    SettleOnFloor();
    // Lands beyond the wall, which fills z 3.0 to 3.4. A check of the way between the old and the
    // new place would have held the pet in front of it.
    pet->GetTransform().SetPosition(glm::vec3(0.0f, 1.0f, 6.0f));  // a teleport through the wall
    Frames();
    EXPECT_NEAR(pet->GetTransform().Position().z, 6.0f, 0.05f);
    // Carried by a ride under another parent, it goes where the ride goes.
    GameObject* ride = GameObject::Create("Ride");
    pet->GetTransform().SetParent(&ride->GetTransform());
    // A kinematic body follows its parent and is not pulled by forces, as a passenger should be.
    body->SetKinematic(true);
    for (int f = 0; f < 10; ++f) {
        // Ten moves of -0.5 take the pet from z = 6 to 1, back through the same wall.
        ride->GetTransform().Translate(glm::vec3(0.0f, 0.0f, -0.5f), Space::World);
        Frames();
    }
    EXPECT_NEAR(pet->GetTransform().Position().z, 1.0f, 0.05f);
}

TEST_F(PetBody, APunchReachesOutWithThePawAndTouchesWhatIsInFront) {
    BuildPet(1.0f);
    GameObject* paw = GameObject::Create("Paw", &pet->GetTransform());
    // The paw reaches to z = 0.9 + 0.3 = 1.2. The box's near face is at 1.3 - 0.4 = 0.9, so the
    // paw overlaps it while the capsule's front at 0.7 stays clear.
    paw->GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.9f));
    auto* pawShape = paw->AddComponent<SphereCollider>();
    pawShape->SetRadius(0.3f);
    std::string err;
    // The field is set by its registered name from a JSON reference, the same way scene data would
    // set it.
    ASSERT_TRUE(PetBodyController::StaticType()
                    .FindField("pawCollider")
                    ->fromJson(controller, ObjectToJson(pawShape), nullptr, err))
        << err;
    // A box just out of the capsule's reach in front of the pet: the front is at z = 0.7.
    GameObject* box = GameObject::Create("Box");
    box->GetTransform().SetPosition(glm::vec3(0.0f, 1.0f, 1.3f));
    box->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.8f, 0.8f, 0.8f));
    box->AddComponent<Rigidbody>()->SetMass(1.0f);
    // The probe sits on the box, so it counts what touches the box. The box was placed level with
    // the pet and does not meet it while at rest.
    auto* probe = box->AddComponent<ContactProbe>();
    SettleOnFloor();
    EXPECT_FALSE(pawShape->Enabled()) << "the paw is in at rest";
    EXPECT_EQ(probe->enters, 0) << "standing next to it touches nothing";
    controller->Punch();
    EXPECT_TRUE(pawShape->Enabled());
    // 0.1 s is well inside the punch, and the paw needs a physics step to meet the box after it is
    // enabled.
    Frames(5);
    EXPECT_EQ(probe->enters, 1) << "the paw touched the box";
    // With these frames 0.4 s have passed since the punch began, past its 0.25 s.
    Frames(15);
    EXPECT_FALSE(pawShape->Enabled()) << "in again when the punch ends";
}

}  // namespace
}  // namespace tw::game::test
