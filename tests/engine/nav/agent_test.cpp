// Agents walking a 20 m floor: around a wall, past each other, to places they cannot
// reach, and while stopped, warped, switched off or moved by code.
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "nav_fixture.h"

namespace tw::test {
namespace {

// Each test sets up the floor and surface, adds its agents and runs one frame before the first
// SetDestination. After that it watches only positions and the agent's reported state.
class NavAgentTest : public NavTest {
protected:
    // The wall stands at x = 0 from z = -4 to 4; walkable ground keeps 0.5 m from it.
    void Room(bool wall = true) {
        // The surface is created last, so the floor and the wall are already there whenever it
        // bakes.
        Floor({20, 20});
        if (wall) Block({0, 0, 0}, {1, 1, 8}, false, "Wall");
        Surface();
    }
    // Both halves are needed: right after SetDestination the path is still pending, and testing
    // HasPath alone could count that moment as an arrival. It says nothing about where the agent
    // stands, so callers also check the position.
    static bool Arrived(const NavMeshAgent* a) { return !a->PathPending() && !a->HasPath(); }
    static glm::vec3 Pos(const NavMeshAgent* a) { return a->GetTransform().Position(); }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    // With braking the agent must rest at its stopping distance, so the 1.5 m case ends 1.4 to
    // 1.55 m from the goal. Without braking it overshoots by up to v^2 / 2a, which is 3.5^2 / 16,
    // or about 0.77 m, at 3.5 m/s and 8 m/s^2.
    const Case cases[] = {{0.0f, true}, {1.5f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stoppingDistance " + std::to_string(c.stoppingDistance) +
                     (c.autoBraking ? ", braking" : ", no braking"));
        World::Reset();
        Room();
        NavMeshAgent* a = Agent("Walker", {-6, 0, 0});
        a->SetStoppingDistance(c.stoppingDistance);
        a->SetAutoBraking(c.autoBraking);
        const glm::vec3 goal{6, 0, 0};
        Frames(1);
        ASSERT_TRUE(a->SetDestination(goal));
        EXPECT_TRUE(a->PathPending());
        float widest = 0.0f;
        float closestToWall = 1e9f;
        // The way round the wall's end is roughly 15.5 m, about 4.5 s or 225 frames at 3.5 m/s, so
        // 500 frames leave room for speeding up and turning.
        const int frames = RunUntil([&] { return Arrived(a); }, 500,
                                    [&] {
                                        const glm::vec3 p = Pos(a);
                                        // The path may take either end of the wall, hence the
                                        // absolute value.
                                        widest = std::max(widest, std::abs(p.z));
                                        // Distance from the wall's footprint (x -0.5..0.5, z -4..4).
                                        const float dx = std::max(0.0f, std::abs(p.x) - 0.5f),
                                                    dz = std::max(0.0f, std::abs(p.z) - 4.0f);
                                        // Each axis counts only what lies outside the footprint:
                                        // at (1, 4.5) both parts are 0.5 and the distance is 0.71.
                                        // Inside the wall both are 0, which fails the check below.
                                        closestToWall = std::min(closestToWall, std::hypot(dx, dz));
                                    });
        ASSERT_GT(frames, 0) << "arrived";
        Frames(50);  // an agent without braking overruns a little, then rests
        EXPECT_GT(widest, 4.0f) << "the path bends round the wall's end";
        EXPECT_GT(closestToWall, 0.45f) << "never inside the wall or its 0.5 m margin";
        const float left = Flat(Pos(a), goal);
        if (c.autoBraking) {
            EXPECT_LE(left, c.stoppingDistance + 0.05f);
            // This lower bound matters only in the 1.5 m case; with a stopping distance of 0 it is
            // negative and holds for every position.
            EXPECT_GE(left, c.stoppingDistance - 0.1f) << "stops at the stopping distance, not at the goal";
        } else {
            EXPECT_LE(left, 1.0f) << "overruns by less than v^2 / 2a";
        }
        EXPECT_LT(glm::length(a->Velocity()), 0.01f);
        EXPECT_NEAR(Pos(a).y, 0.0f, 0.15f) << "feet on the floor";
        EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    }
}

TEST_F(NavAgentTest, FacesWhereItWalksTurningAtAngularSpeed) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {0, 0, -6});
    a->SetAngularSpeed(90.0f);
    a->GetTransform().SetEulerAngles({0, 180, 0});  // faces away from the goal
    Frames(1);
    ASSERT_TRUE(a->SetDestination({0, 0, 6}));
    float previous = 180.0f;
    float largestStep = 0.0f;
    // A half turn at 90 degrees/s takes 2 s, or 100 frames, so 125 frames leave 25 to spare. The
    // agent is still walking then, so its heading is that of the path.
    Frames(125, [&] {
        const float yaw = a->GetTransform().EulerAngles().y;
        // DeltaAngle takes the short way round, so a step from 359 to 1 degree counts as 2 and not
        // 358. The limit checked below is 1.8 degrees a frame plus rounding.
        largestStep = std::max(largestStep, std::abs(Mathf::DeltaAngle(previous, yaw)));
        previous = yaw;
    });
    EXPECT_LE(largestStep, 90.0f * 0.02f + 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(a->GetTransform().EulerAngles().y, 0.0f), 0.0f, 1.0f)
        << "after 2.5 s at 90 degrees/s the half turn is done";
}

TEST_F(NavAgentTest, AgentsCrossingPathsKeepApart) {
    struct Case {
        const char* name;
        glm::vec3 fromA, toA, fromB, toB;
    };
    // In the head-on case B's line is shifted by 0.1 m, so the two do not meet exactly centre to
    // centre. In the last case B's destination is the spot it stands on, so A has to find the way
    // round.
    const Case cases[] = {
        {"head on", {-6, 0, 0}, {6, 0, 0}, {6, 0, 0.1f}, {-6, 0, 0.1f}},
        {"at right angles", {-6, 0, 0}, {6, 0, 0}, {0, 0, -6}, {0, 0, 6}},
        {"one standing in the way", {-6, 0, 0}, {6, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Room(false);
        NavMeshAgent* a = Agent("A", c.fromA);
        NavMeshAgent* b = Agent("B", c.fromB);
        Frames(1);
        ASSERT_TRUE(a->SetDestination(c.toA));
        ASSERT_TRUE(b->SetDestination(c.toB));
        float closest = 1e9f;
        // Both must count as arrived in the same frame. The closest approach is sampled every
        // frame, because the final positions would not show a collision on the way.
        const int frames = RunUntil([&] { return Arrived(a) && Arrived(b); }, 800,
                                    [&] { closest = std::min(closest, Flat(Pos(a), Pos(b))); });
        ASSERT_GT(frames, 0) << "both arrive";
        // With the default radius of 0.5 m this asks for more than 0.9 m between centres, a 0.1 m
        // overlap being tolerated.
        EXPECT_GT(closest, a->Radius() + b->Radius() - 0.1f);
        EXPECT_LT(Flat(Pos(a), c.toA), 1.0f);
    }
}

TEST_F(NavAgentTest, UnreachableDestinationsLeadToTheNearestReachablePoint) {
    struct Case {
        const char* name;
        glm::vec3 goal;
        NavPathStatus status;
        glm::vec3 ends;  // where the agent ends up (x, z)
        float within;
    };
    // The status tells whether the ground nearest the goal can be reached, not whether the goal
    // itself can. Ground inside the pen is walkable but cut off, hence Partial; the other goals
    // snap to connected ground, hence Complete. The south wall's outer face is at z = 3.8, and the
    // 0.5 m margin puts the end at 3.3.
    const Case cases[] = {
        // The pen's walls stand 2 m from its centre; the agent waits outside the south wall.
        {"inside a closed pen", {6, 0, 6}, NavPathStatus::Partial, {6, 0, 3.3f}, 0.5f},
        {"inside an obstacle", {-0.2f, 0.5f, 0}, NavPathStatus::Complete, {-1.0f, 0, 0}, 0.4f},
        {"far beyond the floor", {60, 0, -2}, NavPathStatus::Complete, {9.3f, 0, -2}, 0.4f},
        {"high above the floor", {-3, 30, 0}, NavPathStatus::Complete, {-3, 0, 0}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // The room is built here and not with Room(), because the pen has to stand before the
        // surface is created.
        Floor({20, 20});
        Block({0, 0, 0}, {1, 1, 8}, false, "Wall");
        Block({6, 0, 4}, {4, 1, 0.4f}, false, "PenSouth");
        Block({6, 0, 8}, {4, 1, 0.4f}, false, "PenNorth");
        Block({4, 0, 6}, {0.4f, 1, 4}, false, "PenWest");
        Block({8, 0, 6}, {0.4f, 1, 4}, false, "PenEast");
        Surface();
        NavMeshAgent* a = Agent("Walker", {-6, 0, 0});
        // The agent's own radius does not change the baked margin: the expected end points still
        // keep the surface's 0.5 m from the walls.
        a->SetRadius(0.3f);
        Frames(1);
        ASSERT_TRUE(a->SetDestination(c.goal));
        ASSERT_GT(RunUntil([&] { return Arrived(a); }, 800), 0);
        EXPECT_EQ(a->PathStatus(), c.status);
        EXPECT_LT(Flat(Pos(a), c.ends), c.within);
        EXPECT_NEAR(Pos(a).y, 0.0f, 0.15f);
    }
}

TEST_F(NavAgentTest, StoppedAgentRestsOnItsPathAndResumes) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    // 0.6 s is enough to reach full speed, which takes 3.5 / 8 = 0.44 s, so Stop has a moving
    // agent to brake.
    Frames(30);
    a->Stop();
    Frames(40);  // 3.5 m/s stops within half a second at 8 m/s^2
    const glm::vec3 rest = Pos(a);
    Frames(20);
    EXPECT_LT(Flat(Pos(a), rest), 1e-3f);
    EXPECT_LT(glm::length(a->Velocity()), 1e-3f);
    EXPECT_TRUE(a->IsStopped());
    EXPECT_TRUE(a->HasPath()) << "stopping keeps the path";
    // The agent has covered only about 2 m of its 16 m by now, so a distance near zero would mean
    // the path was lost.
    EXPECT_GT(a->RemainingDistance(), 5.0f);
    // No new SetDestination follows: the kept path must be enough to finish the walk.
    a->Resume();
    ASSERT_GT(RunUntil([&] { return Arrived(a); }, 400), 0);
    EXPECT_LT(Flat(Pos(a), {8, 0, 0}), 0.1f);
}

TEST_F(NavAgentTest, WarpPutsTheAgentOnTheSurfaceAndItGoesOn) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Frames(10);
    // The point is 0.6 m above the floor, and the position is checked before any frame runs, so
    // Warp itself must move the transform.
    ASSERT_TRUE(a->Warp({2, 0.6f, 5}));
    EXPECT_LT(glm::length(Pos(a) - glm::vec3(2, 0, 5)), 0.15f) << "on the ground below the point";
    Frames(1);
    // The agent may already be walking again, but one frame at 3.5 m/s covers only 0.07 m, well
    // inside the tolerance.
    EXPECT_LT(Flat(Pos(a), {2, 0, 5}), 0.2f) << "no jump back to where it was";

    const glm::vec3 before = Pos(a);
    // The point lies 30 m past the floor's edge. A refused warp must change nothing, so the
    // positions are compared exactly, with no frame in between.
    EXPECT_FALSE(a->Warp({40, 0, 0}));
    EXPECT_TRUE(log_.Contains("NavMeshAgent.Warp on 'Walker': no navigation surface at (40, 0, 0)"));
    EXPECT_EQ(Pos(a), before);

    ASSERT_GT(RunUntil([&] { return Arrived(a); }, 400), 0);
    EXPECT_LT(Flat(Pos(a), {8, 0, 0}), 0.1f) << "goes on to the destination it had";
}

TEST_F(NavAgentTest, TransformMovedByCodeMovesTheAgent) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Frames(10);
    // Here the transform is written directly, without Warp. The next frame has to take the new
    // position over instead of putting the agent back where its own movement had it.
    a->GetTransform().SetPosition({0, 0, -6});
    Frames(1);
    EXPECT_LT(Flat(Pos(a), {0, 0, -6}), 0.2f);
    ASSERT_GT(RunUntil([&] { return Arrived(a); }, 400), 0);
    EXPECT_LT(Flat(Pos(a), {8, 0, 0}), 0.1f);
}

TEST_F(NavAgentTest, SwitchedOffAgentStandsStillAndGoesOnWhenBackOn) {
    struct Case {
        const char* name;
        std::function<void(NavMeshAgent*, bool)> setOn;
    };
    // Switching off the component and switching off its object must have the same effect, so both
    // run through the same checks.
    const Case cases[] = {
        {"disabled", [](NavMeshAgent* a, bool on) { a->SetEnabled(on); }},
        {"object inactive", [](NavMeshAgent* a, bool on) { a->GetGameObject().SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Room(false);
        NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
        Frames(1);
        ASSERT_TRUE(a->SetDestination({8, 0, 0}));
        Frames(20);
        c.setOn(a, false);
        // Taken right after switching off, with no frame between, so even one more step of
        // movement would fail the exact comparison below.
        const glm::vec3 off = Pos(a);
        Frames(50);
        EXPECT_EQ(Pos(a), off);
        EXPECT_FALSE(a->IsOnNavMesh());
        EXPECT_EQ(a->Velocity(), glm::vec3(0.0f));
        // The destination is not set again: it has to survive the time spent switched off.
        c.setOn(a, true);
        ASSERT_GT(RunUntil([&] { return Arrived(a); }, 400), 0);
        EXPECT_LT(Flat(Pos(a), {8, 0, 0}), 0.1f);
    }
}

TEST_F(NavAgentTest, NothingMovesAtTimeScaleZero) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    // The agent is already moving when time stops; one still at rest would pass the next check
    // without proving anything.
    Frames(10);
    Time::SetTimeScale(0.0f);
    const glm::vec3 paused = Pos(a);
    Frames(20);
    EXPECT_EQ(Pos(a), paused);
    // Five frames at normal scale show that the walk goes on without a new destination.
    Time::SetTimeScale(1.0f);
    Frames(5);
    EXPECT_GT(Pos(a).x, paused.x);
}

TEST_F(NavAgentTest, RefusedDestinationsAreLogged) {
    struct Case {
        const char* name;
        bool surface;
        bool enabled;
        glm::vec3 goal;
        const char* logged;
    };
    const Case cases[] = {
        {"not a point", true, true, {NAN, 0, 0}, "NavMeshAgent.SetDestination on 'Walker': (nan, 0, 0) is not a point"},
        {"agent off", true, false, {1, 0, 1}, "NavMeshAgent.SetDestination on 'Walker': the agent is off"},
        {"no surface", false, true, {1, 0, 1}, "NavMeshAgent on 'Walker': no navigation surface within reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // log_ lasts for the whole test, so without clearing it a message from an earlier case
        // could satisfy this one.
        log_.Clear();
        Floor({20, 20});
        if (c.surface) Surface();
        NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
        // Set before the first frame, so in the "agent off" case the agent has never been on the
        // surface.
        a->SetEnabled(c.enabled);
        Frames(1);
        EXPECT_FALSE(a->SetDestination(c.goal));
        EXPECT_TRUE(log_.Contains(c.logged));
        EXPECT_FALSE(a->HasPath());
        Frames(20);
        // Flat leaves out height, so this asks only that x and z are exactly where the agent was
        // placed.
        EXPECT_EQ(Flat(Pos(a), {-8, 0, 0}), 0.0f);
    }
}

TEST_F(NavAgentTest, BadSettingsAreLoggedOnceAndDefaultsUsed) {
    Room(false);
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    a->SetSpeed(-2.0f);
    a->SetRadius(NAN);
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    ASSERT_GT(RunUntil([&] { return Arrived(a); }, 400), 0) << "walks at the default speed";
    // The count is taken after the whole walk, so a message repeated every frame would fail. Both
    // bad settings share one line.
    EXPECT_EQ(
        log_.Count("NavMeshAgent on 'Walker': settings out of range: speed -2 (using 3.5), radius nan (using 0.5)"), 1);
}

TEST_F(NavAgentTest, CrowdGrowsPastItsFirstSizeAndSurvivesARebake) {
    Room(false);
    std::vector<NavMeshAgent*> agents;
    // Rows of eight, 1.5 m apart, fill x from -8 to 2.5 and z from -8 to -2. Every goal is shifted
    // by the same (6, 9), so goals stay on the floor and 1.5 m apart, more than two default radii.
    for (int i = 0; i < 40; ++i)
        agents.push_back(Agent("A" + std::to_string(i), {-8.0f + 1.5f * float(i % 8), 0, -8.0f + 1.5f * float(i / 8)}));
    Frames(1);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(Pos(a) + glm::vec3(6, 0, 9)));
    Frames(10);
    // The rebake replaces the surface while all 40 agents are under way. They get no new
    // destination afterwards, so each must carry its goal over to the new bake.
    ASSERT_TRUE(GameObject::Find("Surface")->GetComponent<NavMeshSurface>()->Bake());
    auto allArrived = [&] {
        for (NavMeshAgent* a : agents)
            if (!Arrived(a)) return false;
        return true;
    };
    ASSERT_GT(RunUntil(allArrived, 1500), 0);
    // The tolerance is one agent's width, since neighbours may push each other a little off their
    // goals.
    for (NavMeshAgent* a : agents) EXPECT_LT(Flat(Pos(a), a->Destination()), 2 * a->Radius()) << a->Name();
}

}  // namespace
}  // namespace tw::test
