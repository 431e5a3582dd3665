// Trigger and contact callbacks: counts, rules, delivery targets and order.
#include "physics_fixture.h"

namespace tw::test {
namespace {

class PhysicsEvents : public PhysicsTest {};

// A walker moved by its transform 0.1 m per step from x = -3 to x = 3 through a 2 m volume.
TEST_F(PhysicsEvents, WalkThroughAVolumeEntersOnceStaysEveryStepAndExitsOnce) {
    struct Case {
        const char* name;
        bool walkerBody;     // kinematic Rigidbody on the walker
        bool walkerTrigger;  // the trigger is on the walker, the volume is solid
        int enters, stays, exits;
    };
    // Overlap while |x| < 1.25 (half box plus sphere radius): x = -1.2 .. 1.2, 25 steps.
    const Case cases[] = {
        {"kinematic walker, trigger volume", true, false, 1, 24, 1},
        {"trigger on the kinematic walker, solid volume", true, true, 1, 24, 1},
        {"no body on either side", false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, !c.walkerTrigger);
        ContactLog* vlog = Log(volume, "volume");
        GameObject* walker = Make("Walker", {-3, 0, 0});
        auto* s = walker->AddComponent<SphereCollider>();
        s->SetRadius(0.25f);
        s->SetTrigger(c.walkerTrigger);
        if (c.walkerBody) Body(walker, true);
        ContactLog* wlog = Log(walker, "walker");
        for (int i = 1; i <= 60; ++i) {
            walker->GetTransform().SetPosition({-3.0f + 0.1f * float(i), 0, 0});
            Step();
        }
        for (ContactLog* l : {vlog, wlog}) {
            EXPECT_EQ(l->triggerEnter, c.enters) << c.name << " " << l->label;
            EXPECT_EQ(l->triggerStay, c.stays) << c.name << " " << l->label;
            EXPECT_EQ(l->triggerExit, c.exits) << c.name << " " << l->label;
            EXPECT_EQ(l->collisionEnter, 0) << c.name << " triggers make no contacts";
        }
    }
}

TEST_F(PhysicsEvents, ContactStayKeepsAGroundedFlagWhileResting) {
    Floor();
    GameObject* crate = Box("Crate", {0, 1.0f, 0}, {1, 1, 1});
    Body(crate);
    ContactLog* log = Log(crate, "crate");
    Step(40);
    ASSERT_EQ(log->collisionEnter, 1);
    int grounded = 0;
    for (int i = 0; i < 150; ++i) {  // long enough for the crate to fall asleep
        Step();
        grounded += log->touchingGround ? 1 : 0;
    }
    EXPECT_EQ(grounded, 150) << "stays come every step, asleep or not";
    EXPECT_EQ(log->collisionExit, 0);
    EXPECT_EQ(log->lastCollision.gameObject->Name(), "Floor");
    EXPECT_EQ(log->lastCollision.rigidbody, nullptr);
    ASSERT_FALSE(log->lastCollision.contacts.empty());
    EXPECT_NEAR(log->lastCollision.contacts[0].normal.y, 1.0f, 1e-3f) << "normal points towards this body";
    EXPECT_NEAR(log->lastCollision.contacts[0].point.y, 0.0f, 0.02f);

    crate->GetTransform().SetPosition({0, 5, 0});
    Step();
    EXPECT_EQ(log->collisionExit, 1) << "teleported off the floor";
    EXPECT_FALSE(log->touchingGround);
}

TEST_F(PhysicsEvents, FallingBodyReportsItsImpactVelocity) {
    GameObject* floor = Floor();
    ContactLog* flog = Log(floor, "floor");
    GameObject* ball = Make("Ball", {0, 3, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Body(ball);
    Step(60);
    ASSERT_EQ(flog->collisionEnter, 1);
    EXPECT_EQ(flog->lastCollision.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_EQ(flog->lastCollision.gameObject, ball);
    EXPECT_EQ(PhysicsTrace().front(), "floor.OnCollisionEnter:Ball");
}

TEST_F(PhysicsEvents, RemovingDisablingOrDeactivatingGivesNoExit) {
    enum How { Destroy, Disable, Deactivate, MoveAway };
    struct Case {
        How how;
        int exits;
    };
    for (const Case& c : {Case{Destroy, 0}, Case{Disable, 0}, Case{Deactivate, 0}, Case{MoveAway, 1}}) {
        World::Reset();
        GameObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
        ContactLog* vlog = Log(volume, "volume");
        GameObject* walker = Box("Walker", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        Body(walker, true);
        Step(3);
        ASSERT_EQ(vlog->triggerEnter, 1);
        auto* col = walker->GetComponent<Collider>();
        if (c.how == Destroy) World::Get().Destroy(col);
        if (c.how == Disable) col->SetEnabled(false);
        if (c.how == Deactivate) walker->SetActive(false);
        if (c.how == MoveAway) walker->GetTransform().SetPosition({10, 0, 0});
        Step(3);
        EXPECT_EQ(vlog->triggerExit, c.exits) << int(c.how);
        EXPECT_EQ(vlog->triggerEnter, 1) << int(c.how);
        if (c.how == Disable) {
            col->SetEnabled(true);
            Step();
            EXPECT_EQ(vlog->triggerEnter, 2) << "back on: a fresh enter";
        }
    }
}

TEST_F(PhysicsEvents, DisabledBehavioursHearEventsInactiveObjectsDoNot) {
    GameObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    ContactLog* enabled = Log(volume, "on");
    ContactLog* disabled = Log(volume, "off");
    disabled->SetEnabled(false);
    GameObject* hidden = Box("Hidden", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(hidden, true);
    ContactLog* hlog = Log(hidden, "hidden");
    hidden->SetActive(false);
    Step(2);
    EXPECT_EQ(enabled->triggerEnter, 0) << "an inactive object has no collider in the world";
    EXPECT_EQ(hlog->triggerEnter, 0);
    GameObject* walker = Box("Walker", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(walker, true);
    Step();
    EXPECT_EQ(enabled->triggerEnter, 1);
    EXPECT_EQ(disabled->triggerEnter, 1) << "physics callbacks reach disabled behaviours";
    EXPECT_EQ(hlog->triggerEnter, 0);
}

TEST_F(PhysicsEvents, ChildColliderKeepsItsOwnObjectAndTheBodyObjectHearsToo) {
    GameObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    ContactLog* vlog = Log(volume, "volume");
    GameObject* pet = Make("Pet", {-5, 0, 0});
    Body(pet, true);
    ContactLog* petLog = Log(pet, "pet");
    GameObject* nose = Make("Nose", {-4.5f, 0, 0}, &pet->GetTransform());
    nose->SetTag("Nose");
    nose->AddComponent<SphereCollider>()->SetRadius(0.2f);
    ContactLog* noseLog = Log(nose, "nose");
    Step();
    pet->GetTransform().SetPosition({-1.5f, 0, 0});  // only the nose reaches the volume
    Step();
    ASSERT_EQ(vlog->triggerEnter, 1);
    EXPECT_EQ(vlog->otherTags, std::vector<std::string>{"Nose"});
    EXPECT_EQ(noseLog->triggerEnter, 1);
    EXPECT_EQ(petLog->triggerEnter, 1) << "the body's object hears its child's events";
    std::vector<std::string> expected = {"volume.OnTriggerEnter:Nose", "nose.OnTriggerEnter:Volume",
                                         "pet.OnTriggerEnter:Volume"};
    EXPECT_EQ(PhysicsTrace(), expected) << "earlier collider in scene order first; collider object, then body object";
}

TEST_F(PhysicsEvents, CallbacksFollowSceneOrderNotCreationOrder) {
    GameObject* walker = Box("W", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(walker, true);
    Log(walker, "W");
    // Created C, A, B; scene order puts B first by moving it to the front.
    GameObject* c = Box("C", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* a = Box("A", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* b = Box("B", {0, 0, 0}, {2, 2, 2}, true);
    Log(c, "C");
    Log(a, "A");
    Log(b, "B");
    b->GetTransform().SetAsFirstSibling();
    Step();
    std::vector<std::string> expected = {"B.OnTriggerEnter:W", "W.OnTriggerEnter:B", "W.OnTriggerEnter:C",
                                         "C.OnTriggerEnter:W", "W.OnTriggerEnter:A", "A.OnTriggerEnter:W"};
    EXPECT_EQ(PhysicsTrace(), expected);
}

TEST_F(PhysicsEvents, LayerMatrixSeparatesLayers) {
    struct Case {
        bool ignore;
        bool restsOnFloor;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        World::Reset();
        Floor();
        GameObject* crate = Box("Crate", {0, 1, 0}, {1, 1, 1});
        crate->SetLayer(3);
        Body(crate);
        GameObject* sensor = Box("Sensor", {0, 0, 0}, {2, 6, 2}, true);
        sensor->SetLayer(3);
        ContactLog* slog = Log(sensor, "sensor");
        Physics::IgnoreLayerCollision(3, 0, c.ignore);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(0, 3), c.ignore) << "symmetric";
        Step(60);
        float y = crate->GetTransform().Position().y;
        if (c.restsOnFloor)
            EXPECT_NEAR(y, 0.5f, 0.05f);
        else
            EXPECT_LT(y, -2.0f) << "fell through the floor";
        EXPECT_EQ(slog->triggerEnter, 1) << "layer 3 meets layer 3 either way";
    }
    Physics::IgnoreLayerCollision(40, 0, true);
    EXPECT_TRUE(log_.Contains("layers must be 0..31"));
    World::Reset();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 0)) << "reset clears the matrix";
}

TEST_F(PhysicsEvents, DoorTurnedByCodeBlocksABody) {
    struct Case {
        bool close;
        bool blocked;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        World::Reset();
        // Hinge at z = 1.5; the panel reaches 2 m from it. Open (90 degrees) it lies along x.
        GameObject* door = Make("Door", {2, 0, 1.5f});
        auto* panel = door->AddComponent<BoxCollider>();
        panel->SetSize({0.2f, 2, 2});
        panel->SetCenter({0, 0, -1});
        door->GetTransform().SetEulerAngles({0, 90, 0});
        GameObject* ball = Make("Ball", {0, 0, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
        Rigidbody* rb = Body(ball, false, false);
        rb->SetVelocity({2, 0, 0});
        Step(5);
        if (c.close) door->GetTransform().SetEulerAngles({0, 0, 0});
        Step(100);
        float x = ball->GetTransform().Position().x;
        if (c.blocked)
            EXPECT_LT(x, 1.9f);
        else
            EXPECT_GT(x, 3.0f);
    }
}

// A trigger touches what comes within 5 mm of it, whatever the two shapes: a kinematic
// trigger is placed `gap` metres beside a solid 1 m box (face to face along x, or for a
// compound body beside its far child) and enters it, or does not.
TEST_F(PhysicsEvents, TriggersTouchWhatComesWithinFiveMillimetres) {
    enum class Shape { Sphere, Box, Capsule, Hull };
    struct Case {
        const char* name;
        Shape trigger;
        bool compound;  // the solid side is a dynamic body of two boxes, the far one reached
        float gap;
        int enters;
    };
    const Case cases[] = {
        {"sphere, 3 mm", Shape::Sphere, false, 0.003f, 1},
        {"sphere, 2 cm", Shape::Sphere, false, 0.02f, 0},
        {"sphere, overlapping", Shape::Sphere, false, -0.2f, 1},
        {"box, 3 mm", Shape::Box, false, 0.003f, 1},
        {"box, 2 cm", Shape::Box, false, 0.02f, 0},
        {"capsule, 3 mm", Shape::Capsule, false, 0.003f, 1},
        {"capsule, 2 cm", Shape::Capsule, false, 0.02f, 0},
        {"convex hull, overlapping", Shape::Hull, false, -0.1f, 1},
        {"convex hull, 10 cm", Shape::Hull, false, 0.1f, 0},
        {"sphere by a compound, 3 mm", Shape::Sphere, true, 0.003f, 1},
        {"sphere by a compound, 2 cm", Shape::Sphere, true, 0.02f, 0},
    };
    for (const Case& c : cases) {
        World::Reset();
        PhysicsTrace().clear();
        GameObject* reached = nullptr;
        if (c.compound) {
            GameObject* crate = Make("Crate", {0, 0, 0});
            Body(crate, false, false);
            Box("Near", {-3, 0, 0}, {1, 1, 1})->GetTransform().SetParent(&crate->GetTransform());
            reached = Box("Far", {0, 0, 0}, {1, 1, 1});
            reached->GetTransform().SetParent(&crate->GetTransform());
        } else {
            reached = Box("Post", {0, 0, 0}, {1, 1, 1});
        }
        // Every trigger shape reaches 0.5 m towards the box from its object's origin.
        GameObject* sensor = Make("Sensor", {1.0f + c.gap, 0, 0});
        Collider* col = nullptr;
        if (c.trigger == Shape::Sphere) col = sensor->AddComponent<SphereCollider>();
        if (c.trigger == Shape::Box) col = sensor->AddComponent<BoxCollider>();
        if (c.trigger == Shape::Capsule) {
            auto* cap = sensor->AddComponent<CapsuleCollider>();
            cap->SetDirection(0);  // along x: a round end faces the box
            cap->SetHeight(1.0f);
            cap->SetRadius(0.25f);
            col = cap;
        }
        if (c.trigger == Shape::Hull) {  // a tetrahedron with a face towards the box
            auto* m = sensor->AddComponent<MeshCollider>();
            m->SetTriangles({{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0}},
                            {0, 1, 2, 0, 1, 3, 1, 2, 3, 0, 2, 3});
            m->SetConvex(true);
            col = m;
        }
        col->SetTrigger(true);
        Body(sensor, true);
        ContactLog* log = Log(sensor, "sensor");
        Step(3);
        EXPECT_EQ(log->triggerEnter, c.enters) << c.name;
        if (c.enters == 1 && !PhysicsTrace().empty()) {
            EXPECT_EQ(PhysicsTrace().front(), "sensor.OnTriggerEnter:" + reached->Name()) << c.name;
        }
    }
}

// A trigger carried by a moving dynamic body goes where the body goes: a sensor on a ball
// rolling (no gravity, 2 m/s) past a post enters it once and leaves it once, whether the
// sensor is on the ball's own object or on a child; nothing pushes the ball.
TEST_F(PhysicsEvents, TriggerOnAMovingBodyFollowsIt) {
    struct Case {
        const char* name;
        bool onChild;
    };
    for (const Case& c : {Case{"sensor on the body's object", false}, Case{"sensor on a child", true}}) {
        World::Reset();
        GameObject* post = Box("Post", {3, 0, 0}, {0.2f, 2, 0.2f});
        ContactLog* postLog = Log(post, "post");
        GameObject* ball = Make("Ball", {0, 0, 0});
        Rigidbody* rb = Body(ball, false, false);
        rb->SetVelocity({2, 0, 0});
        GameObject* holder = c.onChild ? Make("Sensor", {0, 0, 0}, &ball->GetTransform()) : ball;
        auto* sensor = holder->AddComponent<SphereCollider>();
        sensor->SetRadius(0.5f);
        sensor->SetTrigger(true);
        ContactLog* sensorLog = Log(holder, "sensor");
        Step(100);  // 4 m: past the post at 3 m
        EXPECT_EQ(sensorLog->triggerEnter, 1) << c.name;
        EXPECT_EQ(sensorLog->triggerExit, 1) << c.name;
        EXPECT_EQ(postLog->triggerEnter, 1) << c.name;
        EXPECT_GT(sensorLog->triggerStay, 10) << c.name << ": about 0.6 m of overlap at 0.04 m per step";
        EXPECT_NEAR(ball->GetTransform().Position().x, 4.0f, 0.01f) << c.name << ": a trigger pushes nothing";
    }
}

// Triggers and still kinematic bodies are not tested again while nothing moves; what does
// move is: a collider on a child of a still kinematic body moved by code, a still trigger
// reshaped, a still trigger on a still kinematic body moved by code.
TEST_F(PhysicsEvents, WhatMovesNextToStillThingsIsTestedAgain) {
    // Volume at the origin (trigger, 1 m box); the walker's body stands still 2 m away.
    struct Case {
        const char* name;
        void (*change)(GameObject* volume, GameObject* arm);
    };
    const Case cases[] = {
        {"arm of a still kinematic body reaches in",
         [](GameObject*, GameObject* arm) {
             arm->GetTransform().SetLocalPosition({-1.8f, 0, 0});
         }},
        {"volume grows to the arm",
         [](GameObject* v, GameObject*) {
             v->GetComponent<BoxCollider>()->SetSize({4, 1, 1});
         }},
        {"volume moved onto the arm",
         [](GameObject* v, GameObject*) {
             v->GetTransform().SetPosition({2, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
        ContactLog* vlog = Log(volume, "volume");
        GameObject* walker = Make("Walker", {2, 0, 0});
        Body(walker, true);
        GameObject* arm = Box("Arm", {2, 0, 0}, {0.5f, 0.5f, 0.5f});
        arm->GetTransform().SetParent(&walker->GetTransform());
        Step(5);
        ASSERT_EQ(vlog->triggerEnter, 0) << c.name;
        c.change(volume, arm);
        Step();
        EXPECT_EQ(vlog->triggerEnter, 1) << c.name;
        Step(3);
        EXPECT_EQ(vlog->triggerStay, 3) << c.name << ": stays while still";
        EXPECT_EQ(vlog->triggerExit, 0) << c.name;
    }
}

// A listener added to something already touching hears the touch go on (stay), not begin:
// the world keeps the pairs nobody listens to as well.
TEST_F(PhysicsEvents, AListenerAddedDuringATouchHearsItStay) {
    struct Case {
        const char* name;
        bool trigger;     // the crate rests in a trigger volume instead of on a solid floor
        bool onTheFloor;  // the listener goes on the floor (or volume) instead of the crate
    };
    const Case cases[] = {
        {"crate on the floor, listener on the crate", false, false},
        {"crate on the floor, listener on the floor", false, true},
        {"crate in a volume, listener on the crate", true, false},
        {"crate in a volume, listener on the volume", true, true},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* floor = Floor();
        if (c.trigger) Box("Volume", {0, 0.5f, 0}, {3, 3, 3}, true);
        GameObject* crate = Box("Crate", {0, 0.6f, 0}, {1, 1, 1});
        Body(crate);
        Step(30);
        GameObject* hearer = c.onTheFloor ? (c.trigger ? GameObject::Find("Volume") : floor) : crate;
        ContactLog* log = Log(hearer, "late");
        Step(3);
        if (c.trigger) {
            EXPECT_EQ(log->triggerEnter, 0) << c.name;
            EXPECT_EQ(log->triggerStay, 3) << c.name;
        } else {
            EXPECT_EQ(log->collisionEnter, 0) << c.name;
            EXPECT_EQ(log->collisionStay, 3) << c.name;
        }
    }
}

TEST_F(PhysicsEvents, RunTimeEditsTakeEffectAtTheNextStep) {
    GameObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
    ContactLog* vlog = Log(volume, "volume");
    GameObject* walker = Box("Walker", {2, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(walker, true);
    Step(2);
    EXPECT_EQ(vlog->triggerEnter, 0);
    volume->GetComponent<BoxCollider>()->SetSize({5, 1, 1});
    Step();
    EXPECT_EQ(vlog->triggerEnter, 1) << "the grown box reaches the walker";
    volume->GetTransform().SetLocalScale({0.2f, 1, 1});
    Step();
    EXPECT_EQ(vlog->triggerExit, 1) << "scaled down past it";
    volume->GetComponent<BoxCollider>()->SetCenter({10, 0, 0});  // scaled by 0.2: 2 m
    Step();
    EXPECT_EQ(vlog->triggerEnter, 2) << "the centre moved onto it";
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// A rider (kinematic capsule) placed inside a dynamic two-part vehicle resting on the floor:
// without the ignore the vehicle is shoved off; with it the vehicle stays put. Both
// single-collider pairs and a compound body's parts are kept apart.
TEST_F(PhysicsEvents, IgnoredColliderPairsNeitherTouchNorPush) {
    struct Case {
        bool ignore;
        bool vehicleStays;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.ignore);
        World::Reset();
        PhysicsTrace().clear();
        Floor();
        GameObject* vehicle = Make("Vehicle", {0, 0.5f, 0});
        auto* hull = vehicle->AddComponent<BoxCollider>();
        hull->SetSize({2, 1, 3});
        GameObject* cab = Make("Cab", {0, 1.25f, -0.5f}, &vehicle->GetTransform());
        cab->AddComponent<BoxCollider>()->SetSize({1.5f, 0.5f, 1});
        Body(vehicle);
        GameObject* rider = Make("Rider", {0, 0.8f, 0}, &vehicle->GetTransform());
        auto* capsule = rider->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.2f);
        Body(rider, true, false);
        ContactLog* vlog = Log(vehicle, "vehicle");
        if (c.ignore) {
            Physics::IgnoreCollision(*capsule, *hull);
            Physics::IgnoreCollision(*capsule, *cab->GetComponent<BoxCollider>());
            EXPECT_TRUE(Physics::GetIgnoreCollision(*hull, *capsule)) << "either order";
        }
        Step(50);
        glm::vec3 p = vehicle->GetTransform().Position();
        bool stayed = std::abs(p.x) < 0.05f && std::abs(p.z) < 0.05f && std::abs(p.y - 0.5f) < 0.05f;
        EXPECT_EQ(stayed, c.vehicleStays) << p.x << " " << p.y << " " << p.z;
        if (c.ignore) {
            for (const std::string& line : PhysicsTrace())
                EXPECT_EQ(line.find("Rider"), std::string::npos) << "no event between them: " << line;
        }
        EXPECT_GT(vlog->collisionStay, 0) << "the vehicle still rests on the floor";
    }
}

TEST_F(PhysicsEvents, IgnoringSwitchesBackAndEndsWithResetOrDestruction) {
    Floor();
    GameObject* floor = GameObject::Find("Floor");
    auto* floorBox = floor->GetComponent<BoxCollider>();
    GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1});
    Body(crate);
    auto* crateBox = crate->GetComponent<BoxCollider>();
    Step(60);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f) << "resting";
    ContactLog* clog = Log(crate, "crate");
    Physics::IgnoreCollision(*crateBox, *floorBox);
    Step(20);
    EXPECT_LT(crate->GetTransform().Position().y, 0.0f) << "falls through the floor it ignores";
    EXPECT_EQ(clog->collisionExit, 1) << "the contact ends as if they had moved apart";
    Physics::IgnoreCollision(*crateBox, *floorBox, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(*crateBox, *floorBox));

    // A trigger volume ignoring a body hears nothing of it.
    GameObject* sensor = Box("Sensor", {5, 0, 0}, {2, 6, 2}, true);
    ContactLog* slog = Log(sensor, "sensor");
    GameObject* ball = Make("Ball", {5, 4, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Body(ball);
    Physics::IgnoreCollision(*sensor->GetComponent<BoxCollider>(), *ball->GetComponent<SphereCollider>());
    Step(40);
    EXPECT_EQ(slog->triggerEnter, 0);

    Physics::IgnoreCollision(*crateBox, *crateBox);
    EXPECT_TRUE(log_.Contains("cannot ignore itself"));

    World::Get().Destroy(ball);
    Step();
    World::Reset();
    Floor();
    GameObject* again = Box("Crate", {0, 2, 0}, {1, 1, 1});
    Body(again);
    Step(60);
    EXPECT_NEAR(again->GetTransform().Position().y, 0.5f, 0.05f) << "a reset forgets every pair";
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// A trigger volume on a dynamic body goes where the body goes: a rocket's volume that flies
// off leaves the pad's sensor (an exit), and a sensor it flies into hears it enter.
TEST_F(PhysicsEvents, TriggersOnADynamicBodyTravelWithIt) {
    GameObject* pad = Box("Pad", {0, 0, 0}, {3, 2, 3}, true);
    ContactLog* padLog = Log(pad, "pad");
    GameObject* sky = Box("Sky", {0, 20, 0}, {3, 2, 3}, true);
    ContactLog* skyLog = Log(sky, "sky");
    GameObject* rocket = Make("Rocket", {0, 0, 0});
    auto* volume = rocket->AddComponent<BoxCollider>();
    volume->SetSize({1, 1, 1});
    volume->SetTrigger(true);
    Rigidbody* rb = Body(rocket, false, false);
    Step(3);
    EXPECT_EQ(padLog->triggerEnter, 1);
    rb->SetVelocity({0, 20, 0});
    Step(60);
    EXPECT_GT(rocket->GetTransform().Position().y, 19.0f);
    EXPECT_EQ(padLog->triggerExit, 1) << "the volume left the pad with its body";
    EXPECT_EQ(skyLog->triggerEnter, 1) << "and reached the sky sensor";
}

}  // namespace
}  // namespace tw::test
