// Queries over a baked surface: straight ground traces, nearest walkable points and
// paths, on a 20 m floor with a wall across the middle when the case asks for one.
#include "nav_fixture.h"

namespace tw::test {
namespace {

// The bake works in 0.15 m cells: erosion rounds up to whole cells and a floor's
// edge loses one more, so walkable ground ends up to this much short of the ideal.
constexpr float kBakeSlack = 0.35f;

class NavQueryTest : public NavTest {
protected:
    // 20 m x 20 m floor; the wall stands at x = 0 from z = -4 to 4, 1 m thick.
    void Build(bool wall) {
        Floor({20, 20});
        if (wall) Block({0, 0, 0}, {1, 1, 8});
        Surface();
    }
};

TEST_F(NavQueryTest, RaycastStopsAtTheWallAndOnlyWhereThereIsOne) {
    struct Case {
        const char* name;
        bool wall;
        glm::vec3 from, to;
        bool blocked;
        float stopX;  // where the trace ends (x), when blocked
    };
    // Walkable ground keeps 0.5 m (agentRadius) from the wall and the floor's edge.
    const Case cases[] = {
        {"across the wall", true, {-6, 0, 0}, {6, 0, 0}, true, -1.0f},
        {"same line, no wall", false, {-6, 0, 0}, {6, 0, 0}, false, 6.0f},
        {"beside the wall", true, {-6, 0, 6}, {6, 0, 6}, false, 6.0f},
        {"out over the edge", false, {0, 0, 0}, {15, 0, 0}, true, 9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Build(c.wall);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::Raycast(c.from, c.to, hit), c.blocked);
        EXPECT_EQ(hit.hit, c.blocked);
        EXPECT_NEAR(hit.position.x, c.stopX, kBakeSlack);
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f) << "the stop point lies on the ground";
        EXPECT_NEAR(hit.distance, std::abs(c.stopX - c.from.x), kBakeSlack);
        if (c.blocked) {
            EXPECT_LT(hit.normal.x, -0.9f) << "the normal faces back along the trace";
        }
    }
}

TEST_F(NavQueryTest, RaycastFromOffTheSurfaceIsBlockedWhereItStarts) {
    Build(false);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::Raycast({40, 0, 0}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.position, glm::vec3(40, 0, 0));
    EXPECT_EQ(hit.distance, 0.0f);
}

TEST_F(NavQueryTest, SamplePositionFindsTheNearestWalkablePointWithinReach) {
    Build(true);
    struct Case {
        const char* name;
        glm::vec3 point;
        float maxDistance;
        bool found;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"just above the floor", {3, 0.5f, 3}, 1.0f, true, {3, 0, 3}},
        {"inside the wall snaps beside it", {0.2f, 0.5f, 0}, 2.0f, true, {1.0f, 0, 0}},
        {"beyond the edge", {12, 0, 0}, 3.0f, true, {9.5f, 0, 0}},
        {"beyond the edge, too far", {12, 0, 0}, 2.0f, false, {}},
        {"high above", {3, 8, 3}, 2.0f, false, {}},
        {"negative distance", {3, 0, 3}, -1.0f, false, {}},
        {"not a number", {NAN, 0, 0}, 5.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.point, c.maxDistance, hit), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) continue;
        EXPECT_NEAR(Flat(hit.position, c.expected), 0.0f, kBakeSlack);
        EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
        EXPECT_NEAR(hit.distance, glm::length(hit.position - c.point), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
}

TEST_F(NavQueryTest, PathsBendAroundTheWallAndEndNearestUnreachableGoals) {
    Build(true);
    // A closed pen of walls around (6, 6): its floor is walkable but cannot be reached.
    Block({6, 0, 4}, {4, 1, 0.4f}, false, "PenSouth");
    Block({6, 0, 8}, {4, 1, 0.4f}, false, "PenNorth");
    Block({4, 0, 6}, {0.4f, 1, 4}, false, "PenWest");
    Block({8, 0, 6}, {0.4f, 1, 4}, false, "PenEast");
    ASSERT_TRUE(Surface("Surface2")->Bake());  // the pen was added after the first surface baked
    GameObject::Find("Surface")->SetActive(false);

    std::vector<glm::vec3> corners;
    ASSERT_EQ(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, corners), NavPathStatus::Complete);
    ASSERT_GE(corners.size(), 3u) << "the straight line is blocked, so the path turns";
    EXPECT_NEAR(Flat(corners.front(), {-6, 0, 0}), 0.0f, 0.01f);
    EXPECT_NEAR(Flat(corners.back(), {6, 0, 0}), 0.0f, 0.01f);
    EXPECT_GT(NavMesh::PathLength(corners), 12.0f + 2.0f);
    for (glm::vec3 c : corners) {
        if (std::abs(c.x) < 1.2f) {
            EXPECT_GT(std::abs(c.z), 4.4f) << "corners by the wall pass its ends";
        }
    }

    EXPECT_EQ(NavMesh::CalculatePath({-6, 0, -6}, {6, 0, 6}, corners), NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    const float left = Flat(corners.back(), {6, 0, 6});
    EXPECT_GT(left, 2.0f) << "the path ends outside the pen";
    EXPECT_LT(left, 3.5f) << "right by the pen's wall";

    EXPECT_EQ(NavMesh::CalculatePath({40, 0, 0}, {0, 0, 0}, corners), NavPathStatus::Invalid);
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavQueryTest, QueriesSeeOnlySurfacesThatAreOn) {
    Build(false);
    NavMeshHit hit;
    // Nothing ran yet: the surface bakes on the first query that needs it.
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 1.0f, hit));
    NavMeshSurface* s = GameObject::Find("Surface")->GetComponent<NavMeshSurface>();
    s->SetEnabled(false);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 1.0f, hit));
    s->SetEnabled(true);
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 1.0f, hit));
    World::Reset();
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 1.0f, hit));
}

}  // namespace
}  // namespace tw::test
