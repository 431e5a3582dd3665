// Ready-made parts: character controller, shatter service, wheel; mesh colliders.
#include "physics_fixture.h"

namespace tw::test {
namespace {

// Checks the parts built on top of plain bodies and colliders: character movement, shattering,
// wheels and mesh shapes. Move and Shatter do their work inside the call, so their results are
// read at once, while trigger events, fragment lifetimes, wheel speeds and falling bodies need
// Step. The fragment decorator and the mesh source are set on the class and not on one object.
// Expected positions follow from the sizes given in each test.
class PhysicsControllers : public PhysicsTest {};

TEST_F(PhysicsControllers, CharacterSlidesAlongAWallAndKnowsTheGround) {
    Floor();
    Box("Wall", {2, 2, 0}, {1, 4, 10});  // face at x = 1.5
    GameObject* pet = Make("Pet", {0, 1.05f, 0});
    auto* cc = pet->AddComponent<CharacterController>();
    Step();
    // Asks for 3 m towards a wall that leaves about 1 m; the blocked part is dropped and the z
    // part is kept. The result is a set of bits, so it is tested with & and not compared.
    int flags = cc->Move({3, 0, 1});
    glm::vec3 p = pet->GetTransform().Position();
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_NEAR(p.x, 1.0f, 0.05f) << "stopped at the wall, skin kept";
    EXPECT_GT(p.z, 0.5f) << "slid along it";
    // The ground is found by moving down into it: of the 1 m asked for, only about 0.05 is free.
    cc->Move({0, -1, 0});
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(pet->GetTransform().Position().y, 1.0f, 0.05f) << "stands on the floor";
    cc->Move({-0.5f, 0, 0});
    EXPECT_TRUE(cc->IsGrounded()) << "walking on flat ground stays grounded";
    // No Step follows, so Move itself must notice the written position; starting from the old one
    // it would still find the floor.
    pet->GetTransform().SetPosition({-5, 6, 0});
    cc->Move({0, -0.1f, 0});
    EXPECT_FALSE(cc->IsGrounded()) << "teleported into the air";
    cc->SetEnabled(false);
    glm::vec3 before = pet->GetTransform().Position();
    cc->Move({1, 0, 0});
    EXPECT_EQ(pet->GetTransform().Position(), before);
    EXPECT_TRUE(log_.Contains("the controller is disabled"));
}

TEST_F(PhysicsControllers, CharacterWalksThroughTriggers) {
    Floor();
    GameObject* gate = Box("Gate", {2, 1, 0}, {1, 2, 2}, true);
    ContactLog* glog = Log(gate, "gate");
    GameObject* pet = Make("Pet", {0, 1.05f, 0});
    auto* cc = pet->AddComponent<CharacterController>();
    Step();
    // The gate spans x = 1.5 to 2.5 and the pet covers 4 m, so it passes right through. Stepping
    // after each move lets the trigger see it enter and leave, and the small downward part keeps
    // it on the floor.
    for (int i = 0; i < 40; ++i) {
        cc->Move({0.1f, -0.01f, 0});
        Step();
    }
    EXPECT_GT(pet->GetTransform().Position().x, 3.9f) << "a trigger does not block";
    EXPECT_EQ(glog->triggerEnter, 1);
    EXPECT_EQ(glog->triggerExit, 1);
}

TEST_F(PhysicsControllers, ShatterSpawnsFragmentsThatFlyApartAndVanish) {
    Floor();
    GameObject* vase = Box("Vase", {0, 2, 0}, {1, 1, 1});
    GameObject* service = Make("Breaker", {0, 0, 0});
    auto* shatter = service->AddComponent<ShatterService>();
    shatter->SetFragmentCount(8);
    shatter->SetLifetime(0.5f);
    int decorated = 0;
    // Runs inside Shatter, once for each fragment and after its body was added, which is why the
    // count is complete before any step.
    ShatterService::SetFragmentDecorator([&](GameObject& f, const GameObject& from) {
        ++decorated;
        EXPECT_EQ(from.Name(), "Vase");
        EXPECT_NE(f.GetComponent<Rigidbody>(), nullptr);
    });
    EXPECT_EQ(shatter->Shatter(*vase), 8);
    EXPECT_FALSE(vase->ActiveSelf());
    EXPECT_EQ(decorated, 8);
    Step(5);
    // Neither the vase nor the floor has a Rigidbody, so the search returns fragments alone.
    auto bodies = World::Get().FindAll<Rigidbody>();
    ASSERT_EQ(bodies.size(), 8u);
    for (Rigidbody* rb : bodies) {
        glm::vec3 out = rb->GetTransform().Position() - glm::vec3(0, 2, 0);
        // Height is left out of the distance so that falling does not count as flying apart.
        EXPECT_GT(glm::length(glm::vec2(out.x, out.z)), 0.26f) << "pushed outwards";
    }
    // Together with the 5 steps above this makes 0.7 s, past the 0.5 s lifetime.
    Step(30);
    EXPECT_TRUE(World::Get().FindAll<Rigidbody>().empty()) << "gone after their lifetime";
    EXPECT_EQ(shatter->Shatter(*vase), 0) << "an inactive object does not shatter";
    shatter->SetFragmentCount(100000);
    // The first Shatter switched the vase off, and an inactive object yields 0, so it must be
    // active again for the cap to be reached.
    vase->SetActive(true);
    EXPECT_EQ(shatter->Shatter(*vase), 512);
    EXPECT_TRUE(log_.Contains("capped at 512"));
}

TEST_F(PhysicsControllers, ShatterSpreadsFragmentsOverTheSolidPartsNotTheActionVolume) {
    // A computer: a trigger volume reaching into the floor, the solid monitor on a child.
    GameObject* computer = Make("Computer", {0, 1, 0});
    auto* volume = computer->AddComponent<BoxCollider>();
    volume->SetSize({2, 3, 2});
    volume->SetTrigger(true);
    // The position is in world space although a parent is given: the monitor is centred at y =
    // 1.3, not 2.3. Half its 0.5 height either way gives the 1.05 to 1.55 checked below.
    GameObject* monitor = Make("Monitor", {0, 1.3f, 0}, &computer->GetTransform());
    monitor->GetTransform().SetLocalScale({0.8f, 0.5f, 0.1f});
    monitor->AddComponent<BoxCollider>();
    auto* shatter = Make("Breaker", {5, 0, 0})->AddComponent<ShatterService>();
    shatter->SetFragmentCount(27);
    // With no impulse and no step, the fragments are read exactly where they were spawned.
    shatter->SetImpulse(0.0f);
    ASSERT_EQ(shatter->Shatter(*computer), 27);
    for (Rigidbody* rb : World::Get().FindAll<Rigidbody>()) {
        glm::vec3 p = rb->GetTransform().Position();
        EXPECT_LE(std::abs(p.x), 0.4f + 1e-4f);
        EXPECT_GE(p.y, 1.05f - 1e-4f) << "within the monitor, none below it";
        EXPECT_LE(p.y, 1.55f + 1e-4f);
        EXPECT_LE(std::abs(p.z), 0.05f + 1e-4f);
    }
}

TEST_F(PhysicsControllers, WheelRpmFromItsOwnSpinOrFromGroundSpeed) {
    // A wheel with a body of its own: rpm from the spin about its axle (local x).
    GameObject* ball = Make("Ball", {0, 5, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Rigidbody* brb = Body(ball, false, false);
    brb->SetAngularDrag(0);
    // The wheel shares the object with the body, so its rpm comes from that body's spin: 2 pi
    // rad/s is one turn per second, or 60 rpm.
    auto* own = ball->AddComponent<PhysicsWheel>();
    brb->SetAngularVelocity({2.0f * Mathf::PI, 0, 0});  // one turn per second
    Step(2);
    EXPECT_NEAR(own->Rpm(), 60.0f, 0.5f);

    // A cart on four suspension wheels rolling forward at 2 m/s.
    Floor();
    GameObject* cart = Box("Cart", {10, 0.6f, 0}, {1, 0.2f, 2});
    Rigidbody* crb = Body(cart);
    crb->SetMass(40.0f);
    std::vector<PhysicsWheel*> wheels;
    for (glm::vec3 at : {glm::vec3(-0.5f, -0.1f, 0.8f), glm::vec3(0.5f, -0.1f, 0.8f), glm::vec3(-0.5f, -0.1f, -0.8f),
                         glm::vec3(0.5f, -0.1f, -0.8f)}) {
        // These wheels have no body of their own and hang below the cart's, so their rpm has to
        // come from the speed over the ground.
        GameObject* w = Make("Wheel", cart->GetTransform().Position() + at, &cart->GetTransform());
        wheels.push_back(w->AddComponent<PhysicsWheel>());
    }
    // One second to settle on the springs; the wheels must touch the ground before the speed is
    // set.
    Step(50);
    for (PhysicsWheel* w : wheels) EXPECT_TRUE(w->IsGrounded());
    EXPECT_GT(cart->GetTransform().Position().y, 0.3f) << "held up by the springs";
    crb->SetVelocity({0, 0, 2});
    Step(2);
    // Speed over circumference, for a wheel of radius 0.3: 2 / 1.885 is 1.06 turns per second,
    // about 63.7 rpm.
    float expected = 2.0f / (2.0f * Mathf::PI * 0.3f) * 60.0f;
    for (PhysicsWheel* w : wheels) EXPECT_NEAR(w->Rpm(), expected, expected * 0.1f);
}

TEST_F(PhysicsControllers, MeshCollidersFromCodeAndFromTheMeshSource) {
    GameObject* ground = Make("Ground", {0, 0, 0});
    auto* mesh = ground->AddComponent<MeshCollider>();
    // Two triangles share the diagonal from corner 0 to corner 2, both wound so that they face up.
    mesh->SetTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    GameObject* rock = Make("Rock", {0, 2, 0});
    auto* hull = rock->AddComponent<MeshCollider>();
    // This shape is carried by a moving body, so it is used as a convex hull. Its base lies at
    // local y = 0, which is why the object comes to rest near height 0.
    hull->SetConvex(true);
    hull->SetTriangles({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.8f, 0}},
                       {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3});
    Body(rock);
    Step(100);
    EXPECT_NEAR(rock->GetTransform().Position().y, 0.0f, 0.1f) << "the hull rests on the mesh";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, mesh);

    // The source fills both lists for a path it knows and returns false for others; that false
    // becomes the "cannot read mesh" line.
    MeshCollider::SetMeshSource([](const std::string& path, std::vector<glm::vec3>& v, std::vector<uint32_t>& i) {
        if (path != "Meshes/Ramp") return false;
        v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        i = {0, 1, 2};
        return true;
    });
    GameObject* ramp = Make("Ramp", {20, 0, 0});
    auto* rc = ramp->AddComponent<MeshCollider>();
    rc->SetMesh("Meshes/Ramp");
    GameObject* broken = Make("Broken", {30, 0, 0});
    broken->AddComponent<MeshCollider>()->SetMesh("Meshes/Missing");
    // One call with two mistakes: indices 1 and 2 have no vertex, and four indices do not divide
    // by three. Both must be logged.
    broken->AddComponent<MeshCollider>()->SetTriangles({{0, 0, 0}}, {0, 1, 2, 0});
    Step();
    EXPECT_EQ(rc->Vertices().size(), 3u);
    EXPECT_TRUE(log_.Contains("cannot read mesh 'Meshes/Missing'"));
    EXPECT_TRUE(log_.Contains("indices point past the vertices"));
    EXPECT_TRUE(log_.Contains("not a whole number of triangles"));
    // The source belongs to the class, so it would outlive this test if it were not taken out.
    MeshCollider::SetMeshSource(nullptr);
}

}  // namespace
}  // namespace tw::test
