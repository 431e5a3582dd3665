// Queries (rays, lines, sphere casts, overlaps) and pointer callbacks on colliders.
#include "engine/input/input.h"
#include "physics_fixture.h"

namespace tw::test {
namespace {

// Checks what physics queries hit, miss and report, and how pointer presses reach colliders. The
// query tests place boxes, mostly through Lane, and call the static Physics functions directly,
// usually with no Step in between. The pointer tests feed Input events, then Step, and read the
// callback counts from a ContactLog. trigger_ and wall_ stay null until a test calls Lane.
class PhysicsQueries : public PhysicsTest {
protected:
    // A trigger at z = 2 and a solid box at z = 5 on the z axis (both 1 m cubes).
    void Lane() {
        trigger_ = Box("Sensor", {0, 0, 2}, {1, 1, 1}, true);
        wall_ = Box("Wall", {0, 0, 5}, {1, 1, 1});
    }
    GameObject* trigger_ = nullptr;
    GameObject* wall_ = nullptr;
};

TEST_F(PhysicsQueries, RaycastIgnoresTriggersUnlessAsked) {
    Lane();
    struct Case {
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    // Both boxes are 1 m deep, so the near face lies half a metre before the centre: 5 - 0.5 = 4.5
    // for the wall, 2 - 0.5 = 1.5 for the sensor. The ray starts at z = 0, so distance and hit z
    // are the same number.
    for (const Case& c : {Case{QueryTriggers::Ignore, "Wall", 4.5f}, Case{QueryTriggers::Collide, "Sensor", 1.5f}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::kAllLayers, c.triggers));
        EXPECT_EQ(hit.collider->GetGameObject().Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
    // The direction need not be unit length: 2 along z works too. Hits are expected nearest first.
    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 2}, 100, Physics::kAllLayers, QueryTriggers::Collide);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->GetGameObject().Name(), "Sensor");
    EXPECT_EQ(all[1].collider->GetGameObject().Name(), "Wall");
}

TEST_F(PhysicsQueries, RangeMaskAndStartingInside) {
    Lane();
    wall_->SetLayer(4);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f)) << "short of the wall";
    // Masks hold one bit per layer, so layer 4 is bit value 16. The sensor stays in the mask here
    // but still gives no hit, because without a triggers argument the ray ignores it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 4))) << "wall's layer masked out";
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 4));
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit)) << "a ray from inside does not hit that collider";
    Box("Beyond", {0, 0, 8}, {1, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Beyond") << "new colliders are seen before any step";
    // A linecast takes an end point, not a direction: the segment to z = 6 crosses the wall's face
    // at 4.5, the one to z = 4 ends before it.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 6}, hit));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, hit));
}

TEST_F(PhysicsQueries, BadQueryInputHitsNothing) {
    Lane();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({std::nanf(""), 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.0f, {0, 0, 1}, hit));
    // The centre is the wall's own centre, so only the negative radius can explain an empty
    // result.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
}

TEST_F(PhysicsQueries, SphereCastStopsWhereTheSphereTouches) {
    Lane();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Wall");
    // The distance is how far the sphere's centre travels: its front touches the face at 4.5 when
    // the centre is at 4.5 - 0.5 = 4.0. The hit point lies on the face, not at the centre.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
    EXPECT_FALSE(Physics::SphereCast({0, 2, 0}, 0.5f, {0, 0, 1}, hit, 100)) << "passes above";
}

TEST_F(PhysicsQueries, OverlapSphereListsCollidersInSceneOrder) {
    GameObject* b = Box("B", {0, 0, 0}, {1, 1, 1});
    GameObject* a = Box("A", {0.5f, 0, 0}, {1, 1, 1}, true);
    // B1 is created after A but is a child of B, so scene order puts it between B and A.
    GameObject* child = Make("B1", {0, 0.5f, 0}, &b->GetTransform());
    child->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Box("Far", {10, 0, 0}, {1, 1, 1});
    Body(b);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->GetGameObject().Name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"B", "B1", "A"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, Physics::kAllLayers, false)),
              (std::vector<std::string>{"B", "B1"}));
    Step();
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"B", "B1", "A"}))
        << "the same once the body's compound is built";
    // No Step follows, so the query itself has to notice that the collider is gone.
    a->SetActive(false);
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"B", "B1"}));
}

class PointerOnColliders : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Orthographic camera looking along +z: 100 pixels per metre.
        Physics::SetPointerRayProvider([](glm::vec2 p, glm::vec3& origin, glm::vec3& dir) {
            // Pixel (100, 100) becomes x = 1, y = 1, the centre of the ball, which covers pixels
            // 50 to 150 on both axes.
            origin = {p.x / 100.0f, p.y / 100.0f, -10.0f};
            dir = {0, 0, 1};
            return true;
        });
        target_ = Box("Ball", {1, 1, 0}, {1, 1, 1}, true);
        ballLog_ = Log(target_, "ball");
    }
    void Press(glm::vec2 at) {
        // The move comes first so that the press happens at the new position; the Step then
        // delivers the callbacks the tests count.
        Input::MouseMove(at);
        Input::MouseButtonEvent(0, true);
        Step();
    }
    void Release() {
        Input::MouseButtonEvent(0, false);
        Step();
    }
    GameObject* target_ = nullptr;
    ContactLog* ballLog_ = nullptr;
};

TEST_F(PointerOnColliders, DownDragUpReachTheColliderUnderThePointer) {
    Press({100, 100});
    EXPECT_EQ(ballLog_->mouseDown, 1);
    // This is (3, 3) in metres, well off the ball. Two steps give two drags, so the step that
    // delivered the press added none.
    Input::MouseMove({300, 300});
    Step(2);
    EXPECT_EQ(ballLog_->mouseDrag, 2) << "drags go to the pressed object wherever the pointer is";
    Release();
    EXPECT_EQ(ballLog_->mouseUp, 1);
    Press({500, 500});
    Release();
    EXPECT_EQ(ballLog_->mouseDown, 1) << "a press on empty space reaches nobody";
    EXPECT_EQ(ballLog_->mouseUp, 1);
}

TEST_F(PointerOnColliders, PressOverUiOrWithoutCameraDoesNotReachColliders) {
    Physics::SetPointerOverUi([] { return true; });
    Press({100, 100});
    Release();
    EXPECT_EQ(ballLog_->mouseDown, 0);
    // Clearing the UI check first leaves the missing ray provider as the only reason for the
    // second press to reach nobody.
    Physics::SetPointerOverUi(nullptr);
    Physics::SetPointerRayProvider(nullptr);
    Press({100, 100});
    Release();
    EXPECT_EQ(ballLog_->mouseDown, 0);
}

}  // namespace
}  // namespace tw::test
