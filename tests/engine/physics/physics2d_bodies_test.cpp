// Rigidbody2D: forces and impulses, gravity and its scale, body types, transform sync
// both ways, child colliders and scale.
#include <cmath>

#include "engine/math/quat.h"
#include "physics2d_fixture.h"

namespace tw::test {
namespace {

using Type = RigidbodyType2D;

// Height after n steps of semi-implicit Euler from rest under gravity g.
float Fallen(float g, int n) { return g * 0.02f * 0.02f * float(n * (n + 1)) / 2.0f; }

// Expected values are worked out by hand for a step of 0.02 s, so 50 steps make one second;
// another step length would shift nearly every number below. Tests that loop over cases call
// World::Reset first, which also discards the previous case's objects, so pointers have to be
// fetched again inside the loop.
class Bodies2D : public Physics2DTest {};

// Velocity is read three times per case: straight after the call, after one step, and after two
// more. The first read separates the modes, since an impulse is already in the velocity while a
// force still waits for the step. The last shows that the force was used up and not applied again.
TEST_F(Bodies2D, ForceActsForOneStepAndImpulseAtOnce) {
    struct Case {
        ForceMode2D mode;
        glm::vec2 amount;
        float mass;
        glm::vec2 deltaVBeforeStep;  // right after the call
        // For a force this is amount * 0.02 / mass: 10 * 0.02 / 2 = 0.1 and -40 * 0.02 / 0.5 =
        // -1.6. An impulse has no time factor, so 10 / 2 = 5 both before and after the step.
        glm::vec2 deltaVAfterStep;
    };
    const Case cases[] = {
        {ForceMode2D::Force, {10, 0}, 2, {0, 0}, {0.1f, 0}},  // F dt / m
        {ForceMode2D::Force, {0, -40}, 0.5f, {0, 0}, {0, -1.6f}},
        {ForceMode2D::Impulse, {10, 0}, 2, {5, 0}, {5, 0}},  // J / m
        {ForceMode2D::Impulse, {-3, 6}, 3, {-1, 2}, {-1, 2}},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* g = Box("Crate", {0, 0}, {1, 1}, Type::Dynamic);
        auto* rb = g->GetComponent<Rigidbody2D>();
        // Gravity would add about -0.196 to the y velocity in each step and hide the change under
        // test.
        rb->SetGravityScale(0);
        rb->SetMass(c.mass);
        rb->AddForce(c.amount, c.mode);
        EXPECT_NEAR(rb->Velocity().x, c.deltaVBeforeStep.x, 1e-4f);
        EXPECT_NEAR(rb->Velocity().y, c.deltaVBeforeStep.y, 1e-4f);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.deltaVAfterStep.x, 1e-4f) << int(c.mode) << " mass " << c.mass;
        EXPECT_NEAR(rb->Velocity().y, c.deltaVAfterStep.y, 1e-4f) << int(c.mode) << " mass " << c.mass;
        Steps(2);
        EXPECT_NEAR(rb->Velocity().x, c.deltaVAfterStep.x, 1e-4f) << "a force lasts one step only";
        EXPECT_NEAR(rb->Velocity().y, c.deltaVAfterStep.y, 1e-4f);
    }
}

TEST_F(Bodies2D, GravityScaleAndWorldGravity) {
    struct Case {
        float gravityScale;
        glm::vec2 gravity;
        // Fallen sums the per-step moves: 0.0004 * g * (1 + 2 + ... + 50) = 0.51 * g, so 9.81
        // gives 5.003. The textbook g * t * t / 2 gives 4.905 for the same second, far outside the
        // 1e-3 tolerance, so the check also pins down the integration scheme. A negative drop
        // means the body rose.
        float expectedDrop;  // after 50 steps
    };
    const Case cases[] = {
        {0.0f, {0, -9.81f}, 0.0f},  // floats
        {1.0f, {0, -9.81f}, Fallen(9.81f, 50)},
        {2.0f, {0, -9.81f}, Fallen(19.62f, 50)},
        {-1.0f, {0, -9.81f}, -Fallen(9.81f, 50)},
        {1.0f, {0, 0}, 0.0f},
        {1.0f, {0, -1.62f}, Fallen(1.62f, 50)},
    };
    for (const Case& c : cases) {
        World::Reset();
        // Gravity has to be set after the reset, because the reset puts the default back, as the
        // last check of this test shows.
        Physics2D::SetGravity(c.gravity);
        GameObject* g = Box("Crate", {0, 10}, {1, 1}, Type::Dynamic);
        g->GetComponent<Rigidbody2D>()->SetGravityScale(c.gravityScale);
        Steps(50);
        EXPECT_NEAR(10.0f - g->GetTransform().Position().y, c.expectedDrop, 1e-3f)
            << "scale " << c.gravityScale << " gravity " << c.gravity.y;
        EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 0.0f);
    }
    World::Reset();
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f)) << "a reset restores the default";
}

// The crate starts exactly at rest on the ground, so 100 steps are enough for it to fall asleep.
// Were it left asleep when gravity flips, it would hang at 0.5. Awake, it rises 9.81 * 0.0004 * 55
// = 0.216 in ten steps, to about 0.716, which clears the 0.6 limit.
TEST_F(Bodies2D, ChangingGravityWakesSleepingBodies) {
    Ground();
    GameObject* crate = Box("Crate", {0, 0.5f}, {1, 1}, Type::Dynamic);
    Steps(100);
    auto* rb = crate->GetComponent<Rigidbody2D>();
    ASSERT_FALSE(rb->IsAwake()) << "a resting body sleeps";
    Physics2D::SetGravity({0, 9.81f});
    EXPECT_TRUE(rb->IsAwake());
    Steps(10);
    EXPECT_GT(crate->GetTransform().Position().y, 0.6f);
}

// Each case runs gravity, force and velocity in turn on the same body. Position and velocity are
// put back between the phases so that movement from one can't pass for movement from the next. The
// checks compare a measured yes or no with the table, so a type that moves when it should stay put
// fails as well.
TEST_F(Bodies2D, BodyTypesUnderGravityForceAndVelocity) {
    struct Case {
        Type type;
        bool fallsUnderGravity;
        bool movesByForce;
        bool movesByVelocity;
    };
    const Case cases[] = {
        {Type::Dynamic, true, true, true},
        {Type::Kinematic, false, false, true},
        {Type::Static, false, false, false},
    };
    for (const Case& c : cases) {
        World::Reset();
        GameObject* g = Box("Body", {0, 0}, {1, 1}, c.type);
        auto* rb = g->GetComponent<Rigidbody2D>();
        Steps(5);
        // Five steps of free fall cover 9.81 * 0.0004 * 15 = 0.059, well past the 0.01 threshold.
        EXPECT_EQ(g->GetTransform().Position().y < -0.01f, c.fallsUnderGravity) << int(c.type);
        rb->SetGravityScale(0);
        g->GetTransform().SetPosition({0, 0, 0});
        rb->SetVelocity({0, 0});
        rb->AddForce({100, 0});
        Steps(1);
        EXPECT_EQ(g->GetTransform().Position().x > 0.01f, c.movesByForce) << int(c.type);
        g->GetTransform().SetPosition({0, 0, 0});
        rb->SetVelocity({2, 0});
        Steps(10);
        // Ten steps at 2 m/s cover 2 * 10 * 0.02 = 0.4. A body that ignores its velocity stays at
        // 0, misses that by 0.4 and so gives false.
        EXPECT_EQ(std::abs(g->GetTransform().Position().x - 0.4f) < 1e-3f, c.movesByVelocity) << int(c.type);
        // Turning static stops the body, and the velocity field says so.
        rb->SetBodyType(Type::Static);
        // The velocity is read after a step, once the change of type has had a chance to reach the
        // simulation.
        Steps(1);
        EXPECT_EQ(rb->Velocity(), glm::vec2(0.0f)) << int(c.type);
        EXPECT_EQ(Rigidbody2D::StaticType().FindField("velocity")->toJson(rb), Json::parse("[0.0, 0.0]"));
    }
}

// Data goes both ways here. Position and angle written to the transform must reach the body before
// it moves, and the simulated x, y and z angle must come back without touching the depth. After 50
// steps, x is 1 + 1 * 1 s = 2 and the angle is 30 + 90 * 1 s = 120 degrees.
TEST_F(Bodies2D, TransformWritesMoveTheBodyAndStepsWriteBackXYAndZAngle) {
    GameObject* g = Box("Disc", {0, 0}, {1, 1}, Type::Dynamic);
    auto* rb = g->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    // Angular drag would slow the spin, and the angle would fall short of 120 degrees.
    rb->SetAngularDrag(0);
    g->GetTransform().SetPosition({1, 2, 7});
    g->GetTransform().SetEulerAngles({0, 0, 30});
    rb->SetVelocity({1, 0});
    rb->SetAngularVelocity(90);
    Steps(1);
    EXPECT_NEAR(rb->Position().x, 1.02f, 1e-4f) << "the write moved the body before the step";
    EXPECT_NEAR(rb->Position().y, 2.0f, 1e-4f);
    Steps(49);
    glm::vec3 p = g->GetTransform().Position();
    EXPECT_NEAR(p.x, 2.0f, 1e-3f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 7.0f) << "the depth is the object's own";
    EXPECT_NEAR(g->GetTransform().EulerAngles().z, 120.0f, 0.05f);
    EXPECT_NEAR(rb->Rotation(), 120.0f, 0.05f);

    // A teleport keeps the velocity.
    g->GetTransform().SetPosition({-5, 0, 7});
    Steps(1);
    // One step at the kept velocity of 1 m/s moves it from -5 to -5 + 0.02 = -4.98.
    EXPECT_NEAR(g->GetTransform().Position().x, -4.98f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-4f);
}

// The unfrozen pass is the control: it proves that the same impulse really turns the box, so the
// zero angle in the frozen pass comes from the setting.
TEST_F(Bodies2D, FreezeRotationKeepsTheAngleUnderTorque) {
    for (bool frozen : {false, true}) {
        World::Reset();
        GameObject* g = Box("Wheel", {0, 0}, {1, 1}, Type::Dynamic);
        auto* rb = g->GetComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetFreezeRotation(frozen);
        rb->AddTorque(5, ForceMode2D::Impulse);
        Steps(10);
        float turned = g->GetTransform().EulerAngles().z;
        if (frozen)
            EXPECT_FLOAT_EQ(turned, 0.0f);
        else
            EXPECT_GT(turned, 10.0f);
    }
}

TEST_F(Bodies2D, SettingsFromTheComponentFieldsReachTheBody) {
    // Play scripts and scene data write fields without the setters.
    GameObject* g = Box("Crate", {0, 5}, {1, 1}, Type::Dynamic);
    auto* rb = g->GetComponent<Rigidbody2D>();
    // This step lets the body run with its first settings, so the field writes below have to be
    // noticed later on. It also leaves a small downward velocity, which the write of [3, 0] must
    // replace for y to end at 0.
    Steps(1);
    const TypeInfo& t = Rigidbody2D::StaticType();
    std::string err;
    ASSERT_TRUE(t.FindField("gravityScale")->fromJson(rb, Json(0), nullptr, err)) << err;
    ASSERT_TRUE(t.FindField("velocity")->fromJson(rb, Json::parse("[3, 0]"), nullptr, err)) << err;
    Steps(10);
    EXPECT_NEAR(rb->Velocity().x, 3.0f, 1e-4f);
    // With gravity still on, ten steps would have brought y to about -1.96.
    EXPECT_FLOAT_EQ(rb->Velocity().y, 0.0f) << "no gravity since the field write";
    EXPECT_EQ(t.FindField("velocity")->toJson(rb), Json::parse("[3.0, 0.0]")) << "the field mirrors the body";
}

TEST_F(Bodies2D, ChildCollidersMoveWithTheNearestAncestorBody) {
    Ground();
    GameObject* cart = Box("Cart", {0, 3}, {2, 0.5f}, Type::Dynamic);
    // A wheel below the cart, one level down with an unbodied object between.
    GameObject* axle = GameObject::Create("Axle", &cart->GetTransform());
    axle->GetTransform().SetLocalPosition({0, -0.5f, 0});
    GameObject* wheel = Circle("Wheel", {0, 0}, 0.25f);
    // Passing false keeps the local position, so the wheel sits at the axle, 0.5 below the cart's
    // centre. The final heights confirm it: 0.75 - 0.5 = 0.25.
    wheel->GetTransform().SetParent(&axle->GetTransform(), false);
    EXPECT_EQ(wheel->GetComponent<Collider2D>()->AttachedRigidbody(), cart->GetComponent<Rigidbody2D>());
    Steps(150);
    EXPECT_EQ(Physics2D::BodyCount(), 2) << "the cart's body and the ground's own";
    // The wheel's bottom rests on the ground: cart centre at 0.5 + 0.25 above it.
    EXPECT_NEAR(cart->GetTransform().Position().y, 0.75f, 0.03f);
    EXPECT_NEAR(wheel->GetTransform().Position().y, 0.25f, 0.03f);
}

// The resting height equals half the scaled height, which makes it a measure of the shape in use.
// A box gives 0.5 * |scale.y|, so a scale of 3 rests at 1.5. A circle takes the larger axis:
// radius 0.5 * max(0.5, 2) = 1.0.
TEST_F(Bodies2D, CollidersFollowTheObjectScale) {
    struct Case {
        const char* shape;
        glm::vec3 scale;
        float restingCentreY;
    };
    const Case cases[] = {
        {"box", {1, 1, 1}, 0.5f},     {"box", {1, 3, 1}, 1.5f},
        {"box", {4, 0.5f, 1}, 0.25f}, {"box", {1, -2, 1}, 1.0f},       // mirrored: the size is the same
        {"circle", {1, 1, 1}, 0.5f},  {"circle", {0.5f, 2, 1}, 1.0f},  // the larger axis
    };
    for (const Case& c : cases) {
        World::Reset();
        Ground();
        GameObject* g = std::string(c.shape) == "box" ? Box("Thing", {0, 4}, {1, 1}, Type::Dynamic)
                                                      : Circle("Thing", {0, 4}, 0.5f, Type::Dynamic);
        g->GetTransform().SetLocalScale(c.scale);
        // The longest drop, from 4 to 0.25, takes under a second; the rest of the three seconds is
        // for settling.
        Steps(150);
        EXPECT_NEAR(g->GetTransform().Position().y, c.restingCentreY, 0.03f) << c.shape << " scale " << c.scale.y;
    }
}

TEST_F(Bodies2D, ScaleChangedAtRunTimeRebuildsTheShape) {
    Ground();
    GameObject* g = Box("Crate", {0, 0.5f}, {1, 1}, Type::Dynamic);
    Steps(30);
    // The taller box has a half height of 1 while its centre is still at 0.5, so it reaches 0.5
    // into the ground. The solver has to push it up to 1.0, which can't happen if the old shape
    // stays in use.
    g->GetTransform().SetLocalScale({1, 2, 1});
    Steps(100);
    EXPECT_NEAR(g->GetTransform().Position().y, 1.0f, 0.03f);
}

TEST_F(Bodies2D, MassSettingDecidesTheBodyMassWhateverTheSize) {
    // Same impulse, same mass, different sizes: the same speed.
    for (glm::vec2 size : {glm::vec2(1, 1), glm::vec2(4, 2), glm::vec2(0.2f, 0.2f)}) {
        World::Reset();
        GameObject* g = Box("Crate", {0, 0}, size, Type::Dynamic);
        auto* rb = g->GetComponent<Rigidbody2D>();
        rb->SetMass(4);
        rb->SetGravityScale(0);
        Steps(1);
        rb->AddForce({8, 0}, ForceMode2D::Impulse);
        // The speed is 8 / 4 = 2 for each size. A mass taken from the area would give the 4 by 2
        // box a different speed from the 1 by 1 box.
        EXPECT_NEAR(rb->Velocity().x, 2.0f, 1e-4f) << size.x;
    }
}

// The height is noted after the body is switched off and must be unchanged ten steps later. The
// point query at the crate's centre checks the collider apart from the motion, since a frozen body
// could still be found by queries.
TEST_F(Bodies2D, SimulatedOffFreezesTheBodyAndOnResumesIt) {
    GameObject* g = Box("Crate", {0, 10}, {1, 1}, Type::Dynamic);
    auto* rb = g->GetComponent<Rigidbody2D>();
    Steps(10);
    rb->SetSimulated(false);
    float y = g->GetTransform().Position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().y, y);
    EXPECT_EQ(Physics2D::OverlapPoint({0, y}), nullptr) << "its collider left the world";
    rb->SetSimulated(true);
    Steps(1);
    EXPECT_LT(g->GetTransform().Position().y, y);
}

}  // namespace
}  // namespace tw::test
