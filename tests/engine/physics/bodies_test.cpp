// Rigid bodies: force modes, gravity, teleports, kinematic following, sleeping, freezes.
#include "physics_fixture.h"

namespace tw::test {
namespace {

// Puts rigid bodies into the fixture's world, acts on them through their own calls, their
// transform or their parent, advances time with Step and compares velocity, position or sleep
// state with values worked out by hand. One step is 0.02 s, so 50 steps make a second, and the
// expected numbers rest on that. Forces and moves given between steps are picked up by the next
// one. Tests that loop over a table reset the world before each case, so no earlier body is left
// to collide with.
class PhysicsBodies : public PhysicsTest {};

TEST_F(PhysicsBodies, ForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // for 10 units along x on a 2 kg body, 0.02 s step
    };
    // Force and Impulse divide by the 2 kg mass, the other two ignore it; Force and Acceleration
    // are scaled by the step. That gives 0.1, 5, 10 and 0.2 m/s in this order.
    const Case cases[] = {
        {ForceMode::Force, 10.0f * 0.02f / 2.0f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* g = Box("Crate", {0, 0, 0}, {1, 1, 1});
        Rigidbody* rb = Body(g, false, false);
        rb->SetMass(2.0f);
        Step();
        rb->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-4f) << int(c.mode);
        // The step updates the velocity first and then moves by the new value: the impulse case
        // gains 5 m/s and has already gone 0.1 m.
        EXPECT_NEAR(g->GetTransform().Position().x, c.expectedDv * 0.02f, 1e-5f) << int(c.mode);
        // If the force stayed on, the Force case would show 0.4 m/s after these steps instead of
        // 0.1.
        Step(3);
        EXPECT_NEAR(rb->Velocity().x, c.expectedDv, 1e-4f) << "a force lasts one step only, mode " << int(c.mode);
    }
}

TEST_F(PhysicsBodies, TorqueModesAndRelativeForcesUseTheBodyFrame) {
    GameObject* g = Make("Ball", {0, 0, 0});
    g->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Rigidbody* rb = Body(g, false, false);
    rb->SetMass(2.0f);
    // Drag would eat into the spin and spoil the exact comparison below.
    rb->SetAngularDrag(0.0f);
    g->GetTransform().SetEulerAngles({0, 90, 0});
    Step();
    // 0.4 * m * r^2 = 0.2, so an angular impulse of 1 gives 5 rad/s.
    const float inertia = 0.4f * 2.0f * 0.25f;  // solid sphere
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    rb->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);  // local forward is world right here
    Step();
    EXPECT_NEAR(rb->AngularVelocity().y, 1.0f / inertia, 1e-3f);
    EXPECT_NEAR(rb->Velocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-4f);
    // Read before the step, because the relative torque acts along the axis the body has now. The
    // earlier spin is about y, at right angles to this axis, so the dot product below picks out
    // just the added 2 rad/s.
    glm::vec3 forward = g->GetTransform().Forward();  // the spin has turned it a little since
    rb->AddRelativeTorque({0, 0, 2}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(glm::dot(rb->AngularVelocity(), forward), 2.0f, 1e-3f);
}

TEST_F(PhysicsBodies, GravityIsGlobalAndPerBody) {
    GameObject* falling = Box("Falling", {0, 10, 0}, {1, 1, 1});
    Rigidbody* a = Body(falling);
    GameObject* floating = Box("Floating", {5, 10, 0}, {1, 1, 1});
    Body(floating, false, false);
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -9.81f, 0));
    // One second of fall, so the speed reached equals the gravity constant.
    Step(50);
    EXPECT_NEAR(a->Velocity().y, -9.81f, 1e-2f);
    EXPECT_FLOAT_EQ(floating->GetTransform().Position().y, 10.0f);
    Physics::SetGravity({0, 0, 0});
    Step(10);
    EXPECT_NEAR(a->Velocity().y, -9.81f, 1e-2f) << "no gravity: the velocity stays";
    World::Reset();
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -9.81f, 0)) << "reset restores gravity";
}

TEST_F(PhysicsBodies, WritingTheTransformTeleportsAndKeepsVelocity) {
    GameObject* g = Box("Runner", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(g, false, false);
    rb->SetVelocity({1, 0, 0});
    Step(5);
    // 5 steps * 0.02 s * 1 m/s.
    EXPECT_NEAR(g->GetTransform().Position().x, 0.1f, 1e-4f);
    g->GetTransform().SetPosition({10, 0, 0});
    Step();
    // The written position is taken over first and the step then moves on from it: 10 + 0.02.
    EXPECT_NEAR(g->GetTransform().Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsBodies, KinematicChildFollowsItsParentEveryStep) {
    GameObject* carrier = Make("Carrier", {0, 0, 0});
    GameObject* tray = Box("Tray", {0, 1, 0}, {1, 0.2f, 1});
    tray->GetTransform().SetParent(&carrier->GetTransform());
    Rigidbody* rb = Body(tray, true);
    Step();
    for (int i = 1; i <= 10; ++i) {
        // Only the parent is written; the tray's body has to pick up the change through the
        // hierarchy. 0.1 m in 0.02 s is the 5 m/s expected below.
        carrier->GetTransform().SetPosition({0.1f * float(i), 0, 0});
        Step();
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.0f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, tray->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, rb);
    // The tray is 0.2 thick around y = 1, so its top is at 1.1. The ray tests the physics shape,
    // which could lag behind even when the transform is right.
    EXPECT_NEAR(hit.distance, 5.0f - 1.1f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({-0.6f, 5, 0}, {0, -1, 0}, hit)) << "the tray left its first place";
    EXPECT_NEAR(rb->Velocity().x, 5.0f, 1e-2f) << "kinematic velocity follows the motion";
    EXPECT_NEAR(tray->GetTransform().Position().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsBodies, KinematicPushesDynamicAndMovePositionSweeps) {
    Floor();
    GameObject* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    Rigidbody* kin = Body(pusher, true);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(crate);
    Step();
    for (int i = 1; i <= 60; ++i) {
        // 0.05 m per step is 2.5 m/s. The faces start 1 m apart, so contact comes after about 20
        // steps and the other 40 push.
        kin->MovePosition({-2.0f + 0.05f * float(i), 0.5f, 0});
        Step();
    }
    EXPECT_NEAR(pusher->GetTransform().Position().x, 1.0f, 1e-4f) << "MovePosition writes the transform";
    // The pusher's front face ends at x = 1.5, so a crate centre behind that would mean the two
    // boxes overlap deeply.
    EXPECT_GT(crate->GetTransform().Position().x, 1.5f) << "the crate was pushed ahead";
}

TEST_F(PhysicsBodies, RestingBodySleepsAndSettingVelocityWakesIt) {
    Floor();
    GameObject* g = Box("Crate", {0, 0.6f, 0}, {1, 1, 1});
    Rigidbody* rb = Body(g);
    // Four seconds cover the 0.1 m drop, the settling and the second of rest needed before sleep.
    Step(200);
    ASSERT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(g->GetTransform().Position().y, 0.5f, 0.02f);
    rb->SetVelocity({0, 3, 0});
    Step();
    EXPECT_FALSE(rb->IsSleeping());
    // 0.52 is the upper limit of the resting height accepted above. One step at nearly 3 m/s lifts
    // the crate by about 0.056 m, clear of it.
    EXPECT_GT(g->GetTransform().Position().y, 0.52f);

    GameObject* restless = Box("Restless", {5, 0.6f, 0}, {1, 1, 1});
    Rigidbody* r2 = Body(restless);
    // Same drop and same time as the crate that slept, so the flag is the one difference that
    // matters.
    r2->SetNeverSleep(true);
    Step(200);
    EXPECT_FALSE(r2->IsSleeping());
}

// A body falls asleep once it has moved slower than 0.15 m/s (and turned slower than
// 0.15 rad/s) for 1 s; one that keeps moving faster does not.
TEST_F(PhysicsBodies, BodiesSleepAfterASecondBelowTheSleepingSpeed) {
    struct Case {
        const char* name;
        glm::vec3 velocity;  // no gravity, nothing touches it
        int steps;
        bool asleep;
    };
    // 40 and 60 steps lie on either side of the 50 that make a second, and 0.1 and 0.5 m/s on
    // either side of the speed limit. The drifting case shows that a body need not be quite still
    // to fall asleep.
    const Case cases[] = {
        {"still, 0.8 s", {0, 0, 0}, 40, false},
        {"still, 1.2 s", {0, 0, 0}, 60, true},
        {"drifting at 0.1 m/s, 1.2 s", {0.1f, 0, 0}, 60, true},
        {"sliding at 0.5 m/s, 4 s", {0.5f, 0, 0}, 200, false},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* g = Box("Puck", {0, 5, 0}, {1, 1, 1});
        Rigidbody* rb = Body(g, false, false);
        rb->SetVelocity(c.velocity);
        Step(c.steps);
        EXPECT_EQ(rb->IsSleeping(), c.asleep) << c.name;
    }
}

// A still kinematic body does not keep what rests on it awake, has no velocity and is not
// reported asleep; when it moves again (by its transform or by MovePosition) the crate on
// it wakes and rides along.
TEST_F(PhysicsBodies, CrateOnAStillKinematicPlatformSleepsAndWakesWhenItMoves) {
    struct Case {
        const char* name;
        bool byMovePosition;
    };
    for (const Case& c :
         {Case{"platform moved by its transform", false}, Case{"platform moved by MovePosition", true}}) {
        World::Reset();
        // The top is at y = 0.25, so the 1 m crate rests with its centre at 0.75, a drop of 0.05
        // from where it starts.
        GameObject* platform = Box("Platform", {0, 0, 0}, {6, 0.5f, 6});
        Rigidbody* kin = Body(platform, true);
        GameObject* crate = Box("Crate", {0, 0.8f, 0}, {1, 1, 1});
        Rigidbody* rb = Body(crate);
        Step(200);
        ASSERT_TRUE(rb->IsSleeping()) << c.name;
        EXPECT_FALSE(kin->IsSleeping()) << c.name;
        EXPECT_EQ(kin->Velocity(), glm::vec3(0.0f)) << c.name;
        for (int i = 1; i <= 20; ++i) {
            glm::vec3 to{0, 0.02f * float(i), 0};  // lifts 0.4 m at 1 m/s
            // Both ways of moving must wake the sleeping crate and give the platform the same
            // velocity.
            if (c.byMovePosition)
                kin->MovePosition(to);
            else
                platform->GetTransform().SetPosition(to);
            Step();
        }
        EXPECT_FALSE(rb->IsSleeping()) << c.name;
        EXPECT_NEAR(kin->Velocity().y, 1.0f, 1e-2f) << c.name;
        EXPECT_NEAR(crate->GetTransform().Position().y, 0.75f + 0.4f, 0.05f) << c.name << ": lifted with the platform";
        Step(5);
        // The velocity comes from the motion in a step, so without a new target it returns to
        // exactly zero and does not keep the last 1 m/s.
        EXPECT_EQ(kin->Velocity(), glm::vec3(0.0f)) << c.name << ": still again";
    }
}

TEST_F(PhysicsBodies, FrozenAxesDoNotMove) {
    GameObject* g = Box("Slider", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(g, false, false);
    rb->FreezePosition(0, true);
    rb->FreezeRotation(2, true);
    rb->SetAngularDrag(0);
    // The push is equal along x and y: y is left free as a check that the force arrived, and 1 m/s
    // over 10 steps gives the 0.2 m below.
    rb->AddForce({1, 1, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    Step(10);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 0.0f);
    EXPECT_NEAR(g->GetTransform().Position().y, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(rb->AngularVelocity().z, 0.0f);
    // Axes are numbered 0 to 2 for x, y and z; another index is reported in the log.
    rb->FreezePosition(5, true);
    EXPECT_TRUE(log_.Contains("axis must be 0, 1 or 2"));
}

TEST_F(PhysicsBodies, BadValuesAreRefusedWithALogLine) {
    GameObject* g = Box("Crate", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(g, false, false);
    // A NaN or infinity let into the simulation would spread to the position, so these calls must
    // be dropped when made, not at the step.
    rb->SetVelocity({std::nanf(""), 0, 0});
    rb->AddForce({INFINITY, 0, 0});
    rb->SetMass(0.0f);
    Step(2);
    EXPECT_TRUE(log_.Contains("SetVelocity on Crate: not a finite vector"));
    EXPECT_TRUE(log_.Contains("AddForce on Crate: not a finite vector"));
    EXPECT_TRUE(log_.Contains("mass must be positive"));
    glm::vec3 p = g->GetTransform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Exact equality works because gravity is off and the body starts at the origin: any accepted
    // value would have shown as movement.
    EXPECT_EQ(p, glm::vec3(0.0f));
}

TEST_F(PhysicsBodies, InactiveBodiesLeaveTheWorldAndComeBack) {
    GameObject* g = Box("Crate", {0, 10, 0}, {1, 1, 1});
    Body(g);
    Step(10);
    EXPECT_EQ(Physics::BodyCount(), 1);
    // Kept to show that the body stands still while inactive and falls on from the same height
    // afterwards.
    float y = g->GetTransform().Position().y;
    g->SetActive(false);
    Step(10);
    EXPECT_EQ(Physics::BodyCount(), 0);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().y, y);
    g->SetActive(true);
    Step(1);
    EXPECT_EQ(Physics::BodyCount(), 1);
    EXPECT_LT(g->GetTransform().Position().y, y);
    World::Get().Destroy(g);
    // The counts are read after stepping, once the destroyed object's body and collider have left
    // the world.
    Step(2);
    EXPECT_EQ(Physics::BodyCount(), 0);
    EXPECT_EQ(Physics::ColliderCount(), 0);
}

}  // namespace
}  // namespace tw::test
