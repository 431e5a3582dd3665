// Physics2D queries: rays (first hit, triggers, layers, length, starting inside), point
// and circle overlaps in scene order, edits seen without a step, bad input.
#include <cmath>

#include "physics2d_fixture.h"

namespace tw::test {
namespace {

using Type = RigidbodyType2D;

// A bit index, not a mask: the cases below shift it, giving 1u << 2 = 4.
constexpr uint32_t kWallLayer = 2;

// One small scene shared by the query tests: a solid floor, a wall on its own layer, a trigger, an
// inactive box and a dynamic crate. The expected distances in the tables follow from the positions
// and sizes set here.
class Queries2D : public Physics2DTest {
protected:
    void SetUp() override {
        // The base resets the world, so it must run before any object is created.
        Physics2DTest::SetUp();
        Ground();                             // top at y = 0
        wall_ = Box("Wall", {5, 2}, {1, 4});  // x 4.5..5.5, y 0..4
        wall_->SetLayer(kWallLayer);
        coin_ = Circle("Coin", {0, 3}, 0.5f);
        coin_->GetComponent<Collider2D>()->SetIsTrigger(true);
        // This box would span x -5.5..-4.5 and y 1.5..2.5, right across the leftward ray at y = 2,
        // so that ray misses only because the object is inactive.
        Box("Hidden", {-5, 2}, {1, 1})->SetActive(false);
        crate_ = Box("Crate", {2, 0.5f}, {1, 1}, Type::Dynamic);
        // 0.6 s of simulation lets the crate settle on the ground with its top near y = 1.
        Steps(30);
    }
    GameObject* wall_ = nullptr;
    GameObject* coin_ = nullptr;
    GameObject* crate_ = nullptr;
};

// A null collider becomes "", the same text the tables use for a miss.
std::string NameOf(const Collider2D* c) { return c ? c->Name() : ""; }

// Runs each row through one Raycast call and compares collider, distance, normal and point. Misses
// and refused input look the same in the result, so the log is checked at the end to tell them
// apart.
TEST_F(Queries2D, RaycastFindsTheFirstHit) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        glm::vec2 origin, direction;
        float distance;
        uint32_t mask;
        bool triggers;
        const char* hit;  // "" for none
        float hitDistance;
        glm::vec2 normal;
    };
    const uint32_t all = Physics2D::kAllLayers;
    // Expected distances come from the near surface: the coin's top is 3 + 0.5 = 3.5, so a ray
    // from y = 5 travels 1.5; the wall's left face is at 4.5, so a length of 4 falls short; the
    // crate's top is near 1, so a ray from y = 3 travels 2.
    const Case cases[] = {
        {"down past a trigger", {0, 5}, {0, -1}, 100, all, false, "Ground", 5.0f, {0, 1}},
        {"down into the trigger", {0, 5}, {0, -1}, 100, all, true, "Coin", 1.5f, {0, 1}},
        {"direction need not be unit", {0, 5}, {0, -10}, 100, all, false, "Ground", 5.0f, {0, 1}},
        {"sideways into the wall", {0, 2}, {1, 0}, 100, all, false, "Wall", 4.5f, {-1, 0}},
        {"the wall's layer masked out", {0, 2}, {1, 0}, 100, all & ~(1u << kWallLayer), false, "", 0, {}},
        {"only the wall's layer", {0, 5}, {0, -1}, 100, 1u << kWallLayer, false, "", 0, {}},
        {"too short to reach", {0, 2}, {1, 0}, 4.0f, all, false, "", 0, {}},
        {"the default length is unbounded", {0, 2}, {1, 0}, 1e30f, all, false, "Wall", 4.5f, {-1, 0}},
        {"inactive objects are not there", {0, 2}, {-1, 0}, 100, all, false, "", 0, {}},
        {"from inside the ground", {0, -0.5f}, {0, -1}, 100, all, false, "", 0, {}},
        {"onto the resting crate", {2, 3}, {0, -1}, 100, all, false, "Crate", 2.0f, {0, 1}},
        {"zero direction", {0, 5}, {0, 0}, 100, all, false, "", 0, {}},
        {"not a number", {nan, 5}, {0, -1}, 100, all, false, "", 0, {}},
        {"negative length", {0, 5}, {0, -1}, -1, all, false, "", 0, {}},
    };
    for (const Case& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask, c.triggers);
        EXPECT_EQ(NameOf(hit.collider), c.hit) << c.what;
        // `*c.hit` is the first character of the name, which is zero for "", so an empty name
        // expects a hit that converts to false.
        EXPECT_EQ(bool(hit), *c.hit != 0) << c.what;
        if (!hit) continue;
        EXPECT_NEAR(hit.distance, c.hitDistance, 0.02f) << c.what;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.what;
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.what;
        // The direction is normalized because distance is in world units: with {0, -10} and a
        // distance of 5 the raw product would lie 50 units down.
        glm::vec2 expectedPoint = c.origin + glm::normalize(c.direction) * hit.distance;
        EXPECT_NEAR(hit.point.x, expectedPoint.x, 1e-3f) << c.what;
        EXPECT_NEAR(hit.point.y, expectedPoint.y, 1e-3f) << c.what;
    }
    EXPECT_EQ(Physics2D::Raycast({2, 3}, {0, -1}).rigidbody, crate_->GetComponent<Rigidbody2D>());
    EXPECT_EQ(Physics2D::Raycast({0, 5}, {0, -1}).rigidbody, nullptr) << "the ground is static";
    // Each kind of bad input has exactly one row in the table, so each message must appear exactly
    // once.
    EXPECT_EQ(log_.Count("Physics2D.Raycast: direction is zero"), 1);
    EXPECT_EQ(log_.Count("Physics2D.Raycast: origin or direction is not finite"), 1);
    EXPECT_EQ(log_.Count("Physics2D.Raycast: distance is negative"), 1);
}

// A negative radius in a row selects OverlapPoint; the other rows go through both OverlapCircleAll
// and OverlapCircle.
TEST_F(Queries2D, OverlapsReportCollidersInSceneOrder) {
    struct Case {
        const char* what;
        glm::vec2 at;
        float radius;  // < 0: a point
        uint32_t mask;
        bool triggers;
        std::vector<std::string> found;
    };
    const uint32_t all = Physics2D::kAllLayers;
    // Near the coin the two radii add up to 0.6 + 0.5 = 1.1: centres 1 apart overlap, centres 1.2
    // apart do not. The mask 1u admits layer 0 only, which leaves out the wall on layer 2. Where
    // two colliders are found, the one created first is listed first.
    const Case cases[] = {
        {"inside the ground", {0, -0.5f}, -1, all, true, {"Ground"}},
        {"inside the trigger", {0, 3}, -1, all, true, {"Coin"}},
        {"triggers left out", {0, 3}, -1, all, false, {}},
        {"in the air", {0, 6}, -1, all, true, {}},
        {"inactive objects are not there", {-5, 2}, -1, all, true, {}},
        {"a layer mask", {5, 2}, -1, 1u, true, {}},
        {"circle on the wall's foot", {4.5f, 0}, 0.6f, all, true, {"Ground", "Wall"}},
        {"circle on the wall's foot, wall layer", {4.5f, 0}, 0.6f, 1u << kWallLayer, true, {"Wall"}},
        {"circle around the crate and the ground", {2, 0.5f}, 0.7f, all, true, {"Ground", "Crate"}},
        {"circle near the coin", {0, 4}, 0.6f, all, true, {"Coin"}},
        {"circle just short of the coin", {0, 4.2f}, 0.6f, all, true, {}},
        {"zero radius is a point", {0, 3}, 0, all, true, {"Coin"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        if (c.radius < 0) {
            if (Collider2D* hit = Physics2D::OverlapPoint(c.at, c.mask, c.triggers)) names.push_back(hit->Name());
        } else {
            for (Collider2D* hit : Physics2D::OverlapCircleAll(c.at, c.radius, c.mask, c.triggers))
                names.push_back(hit->Name());
            // The single result must be the first of the full list, or null when that list is
            // empty.
            std::string first = NameOf(Physics2D::OverlapCircle(c.at, c.radius, c.mask, c.triggers));
            EXPECT_EQ(first, names.empty() ? "" : names.front()) << c.what;
        }
        EXPECT_EQ(names, c.found) << c.what;
    }
    // Called directly because the table reads a negative radius as a point query.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, -1), nullptr);
    EXPECT_TRUE(log_.Contains("Physics2D.OverlapCircle: radius is negative"));
}

// No Steps call appears in this test, so every query has to pick up the edit by itself.
TEST_F(Queries2D, EditsSinceTheLastStepAreSeen) {
    wall_->GetTransform().SetPosition({8, 2, 0});
    // The wall is 1 wide, so with its centre at x = 8 the near face is at 7.5.
    EXPECT_NEAR(Physics2D::Raycast({0, 2}, {1, 0}).distance, 7.5f, 0.02f) << "moved by code, no step yet";
    auto* coin = coin_->GetComponent<CircleCollider2D>();
    // The point is 0.9 above the coin's centre: outside a radius of 0.5, inside a radius of 1.
    EXPECT_FALSE(coin->OverlapPoint({0, 3.9f}));
    coin->SetRadius(1);
    EXPECT_TRUE(coin->OverlapPoint({0, 3.9f}));
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 3.9f})), "Coin");
    GameObject* late = Box("Late", {0, 8}, {1, 1});
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 8})), "Late") << "added since the step";
    late->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 8}), nullptr);
}

TEST_F(Queries2D, NoWorldNoHits) {
    // Drops everything SetUp built, the ground included, so the queries below run with no 2D world
    // present.
    World::Reset();
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 10).empty());
    EXPECT_FALSE(Physics2D::WorldExists()) << "a query does not make a world for nothing";
}

}  // namespace
}  // namespace tw::test
