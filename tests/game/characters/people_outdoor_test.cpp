// The other people and AnimationRandomStart on small scenes built in code: the
// gardener back at his post, the skating girl standing up, the pupil on the floor, the
// dog walker losing his dog, the item put away, running off to a point (straight, on a
// walkable surface around a wall, destroyed at a "RunToPoint" volume, nowhere to go),
// the random clip start, and the people's settings read from scene file bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/scene_file.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"
#include "game/characters/people.h"
#include "game/characters/people_outdoor.h"
#include "game/interactions/interaction.h"
#include "people_stage.h"

namespace tw::game::test {

namespace {

// Adds nothing to PeopleStage; it only gives these tests their own suite name, while RunToPoint
// further down adds helpers of its own.
class OutdoorPeople : public PeopleStage {};

TEST_F(OutdoorPeople, GardenerIsBackAtHisPostTwentySecondsAfterEachReaction) {
    GameObject* g = Person("Gardener", {4, 0, 2});
    g->GetTransform().SetLocalEulerAngles({0, 45, 0});
    auto* gardener = g->AddComponent<GardenerBehavior>();
    // The post is captured by the time the first step ends, so the position and the 45 degree
    // heading have to be set before this call.
    Step();
    EXPECT_EQ(gardener->initialPosition, glm::vec3(4, 0, 2));
    // The second round shows that the delay is armed again by each reaction, and that the post is
    // still (4, 0, 2) rather than the (9, 0, 9) he was moved to in between.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gardener->HandleInteraction();
        g->GetTransform().SetLocalPosition({9, 0, 9});  // chased off by something
        g->GetTransform().SetLocalEulerAngles({0, 200, 0});
        // Clears the trigger before the wait, so that the check at 19.9 s sees only what this
        // round fired.
        AnimatorOf(g)->ResetTrigger("cutwood_trigger");
        // 19.9 s and then 0.2 s more put the checks 0.1 s on either side of the 20 s mark, which
        // leaves room for the frame length.
        Seconds(19.9);
        EXPECT_EQ(g->GetTransform().LocalPosition(), glm::vec3(9, 0, 9));
        EXPECT_FALSE(Fired(g, "cutwood_trigger"));
        Seconds(0.2);
        EXPECT_EQ(g->GetTransform().LocalPosition(), glm::vec3(4, 0, 2)) << "back 20 s later";
        EXPECT_NEAR(g->GetTransform().LocalEulerAngles().y, 45.0f, 1e-3);
        EXPECT_TRUE(Fired(g, "cutwood_trigger"));
    }
    EXPECT_EQ(log.Count("GardenerBehavior HandleInteraction"), 2);
}

TEST_F(OutdoorPeople, SkatingGirlStopsAndStandsThreeSecondsLater) {
    GameObject* g = Person("SkateGirl");
    // The behaviour is given no reference to this SplineAnimator, so it has to find it on its own
    // object for the check after the reaction to hold.
    auto* timer = g->AddComponent<SplineAnimator>();
    auto* girl = g->AddComponent<SkateGirlBehavior>();
    Step();
    girl->HandleInteraction();
    EXPECT_FALSE(timer->Enabled());
    Seconds(2.9);
    EXPECT_FALSE(Fired(g, "trigger_stand"));
    Seconds(0.2);
    EXPECT_TRUE(Fired(g, "trigger_stand"));
}

TEST_F(OutdoorPeople, ClassroomBoyDropsToTheFloorKeepingXAndZ) {
    GameObject* parent = Prop("Desk");
    // The desk is raised so that world and local height differ: the pupil at world height 1.3 has
    // a local height of 0.5. Setting the local y to 0 would leave him at 0.8, and the check for
    // world height 0 would fail.
    parent->GetTransform().SetPosition({0, 0.8f, 0});
    GameObject* g = Person("Pupil");
    g->GetTransform().SetParent(&parent->GetTransform());
    g->GetTransform().SetPosition({1.5f, 1.3f, -2});
    g->AddComponent<BoyClassroomBehavior>()->HandleInteraction();
    EXPECT_EQ(g->GetTransform().Position(), glm::vec3(1.5f, 0, -2)) << "world height 0";
    EXPECT_TRUE(log.Contains("BoyClassroomBehavior HandleInteraction"));
}

TEST_F(OutdoorPeople, DogWalkerLosesHisDogWhichRunsAwayAndIsUntagged) {
    PlaceProbe* place = Place();
    GameObject* walker = Person("DogWalker");
    // A tag other than "Untagged" at the start, so the later check shows that the reaction changed
    // it.
    walker->SetTag("JumpAtObject");
    auto* walk = walker->AddComponent<SplineAnimator>();
    GameObject* lead = Prop("DogLead", walker);
    GameObject* dog = Person("Dog");
    // The dog's run is the run-to-point interaction kind, when that kind is there.
    const TypeInfo* runKind = TypeRegistry::Find(DogWalkBehavior::kDogRunKind);
    // The kind is looked up by name at run time, so the test needs no header for it and covers
    // both outcomes, with a different log line expected for each.
    if (runKind) dog->AddComponent(*runKind);
    auto* b = walker->AddComponent<DogWalkBehavior>();
    b->DogLead = lead;
    b->WalkSpline = Ref<SplineAnimator>(walk);
    b->Dog = dog;
    Step();
    b->HandleInteraction();
    EXPECT_FALSE(walk->Enabled());
    EXPECT_FALSE(lead->ActiveSelf());
    EXPECT_TRUE(Fired(dog, "trigger_runaway"));
    EXPECT_EQ(walker->Tag(), "Untagged");
    EXPECT_EQ(place->behaviours.size(), 1u);
    // While no such kind is registered a line says so; once it is, the dog's one runs.
    if (!runKind) {
        EXPECT_TRUE(log.Contains("DogWalkBehavior: no MoveToPointInteraction kind is registered; Dog"));
    } else {
        EXPECT_TRUE(log.Contains("MoveToPointInteraction HandleInteraction"));
    }

    // Nothing set: each step says what is missing, the walker is still retired.
    GameObject* alone = Person("LoneWalker");
    alone->SetTag("JumpAtObject");
    auto* lone = alone->AddComponent<DogWalkBehavior>();
    // Each missing reference is logged and skipped, not treated as a reason to stop: all three
    // lines and the tag change have to come from this one call.
    lone->HandleInteraction();
    for (const char* s : {"no WalkSpline on LoneWalker", "no DogLead on LoneWalker", "no Dog on LoneWalker"})
        EXPECT_TRUE(log.Contains(s)) << s;
    EXPECT_EQ(alone->Tag(), "Untagged");
}

TEST_F(OutdoorPeople, RemoveItemLogsItsOwnLineAndHidesTheItem) {
    GameObject* g = Person("Cashier");
    GameObject* item = Prop("Basket");
    auto* b = g->AddComponent<RemoveItemBehavior>();
    b->ItemToRemove = item;
    b->HandleInteraction();
    // The line carries a name that differs from the class name. Anyone changing the logged text to
    // match the class breaks both of these checks.
    EXPECT_TRUE(log.Contains("RemoveItemInteraction HandleInteraction"));
    EXPECT_FALSE(log.Contains("RemoveItemBehavior HandleInteraction"));
    EXPECT_FALSE(item->ActiveSelf());
}

// ---------------------------------------------------------------- running to a point

class RunToPoint : public PeopleStage {
protected:
    // Builds a person that volumes can detect. The body is kinematic, so gravity and contacts do
    // not push it and its movement comes from the behaviour or the agent. Callers set the fields
    // on the returned behaviour before they call Step.
    MoveToPointBehavior* Runner(glm::vec3 at) {
        GameObject* g = Person("Runner", at);
        auto* rb = g->AddComponent<Rigidbody>();  // so volumes notice it arriving
        rb->SetKinematic(true);
        g->AddComponent<SphereCollider>()->SetRadius(0.3f);
        return g->AddComponent<MoveToPointBehavior>();
    }
    // Seconds until the runner stands within 0.05 m (x, z) of `p`, or -1.
    double TimeToReach(GameObject* runner, glm::vec3 p, double most, const std::function<void()>& each = {}) {
        // Counts simulated time, so 0.02 has to match the frame length of Step. The distance is
        // tested before stepping: a runner already at the point gives 0, and `each` is not called
        // for the starting position.
        for (double t = 0; t <= most; t += 0.02) {
            const glm::vec3 at = runner->GetTransform().Position();
            // Height is left out because the runner keeps its own y while the point may lie higher
            // or lower.
            if (std::hypot(at.x - p.x, at.z - p.z) < 0.05) return t;
            Step();
            if (each) each();
        }
        return -1;
    }
};

TEST_F(RunToPoint, StraightRunTakesBetweenSpeedAndOneAndAHalfSpeedAtItsOwnHeight) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // gtest runs SetUp once per test, so it is called again here to set the stage up for each
        // seed. Seeding comes after it, so that nothing drawn during the setup shifts the numbers
        // the run gets.
        SetUp();
        Random::Seed(seed);
        MoveToPointBehavior* r = Runner({0, 0.5f, 0});
        // Speed acts as a base duration in seconds, not as metres per second: the run lasts Speed
        // times 1 to 1.5, whatever the distance. Here that is 2 to 3 s for 10 m, and a larger
        // Speed means a slower run.
        r->Speed = 2.0f;
        GameObject* a = Prop("PointA");
        // The level offset (6, 8) has length 10, which gives the direction (0.6, 0.8) checked
        // below. The point's height of 3 is there to show that neither the turn nor the run
        // follows it.
        a->GetTransform().SetPosition({6, 3, 8});
        r->MoveToPoints = {Ref<GameObject>(a)};
        Step();
        r->HandleInteraction();
        // Read with no Step in between, so the turn has to happen inside HandleInteraction itself.
        const glm::vec3 f = r->GetTransform().Forward();
        EXPECT_NEAR(f.x, 0.6f, 1e-3) << "turned to the point, level";
        EXPECT_NEAR(f.z, 0.8f, 1e-3);
        const double t = TimeToReach(&r->GetGameObject(), {6, 0, 8}, 4.0);
        // A runner that never arrives gives -1, which passes the upper bound and is caught only by
        // this lower one.
        EXPECT_GE(t, 2.0 - 0.05);
        EXPECT_LE(t, 3.0 + 0.05);
        EXPECT_NEAR(r->GetTransform().Position().y, 0.5f, 1e-4) << "moves at its own height";
        // MoveToPoint was left unset; the reaction stores the entry it drew from MoveToPoints
        // there.
        EXPECT_EQ(r->MoveToPoint.Get(), a);
    }
}

TEST_F(RunToPoint, WithAnAgentOnABakedSurfaceItWalksAroundTheWallNeverIntoIt) {
    GameObject* floor = Prop("Floor");
    floor->SetStatic(true);
    // The box is 0.1 thick and centred at -0.05, so its top lies at y = 0, the height of the
    // runner and the goal.
    floor->GetTransform().SetPosition({0, -0.05f, 0});
    floor->AddComponent<NavMeshBox>()->SetSize({20, 0.1f, 20});
    GameObject* wall = Prop("Wall");
    wall->SetStatic(true);
    wall->GetTransform().SetPosition({0, 0.5f, 0});
    // Centred on the origin, the wall covers x from -0.5 to 0.5 and z from -4 to 4, the limits the
    // callback tests. The floor reaches z = 10 on both sides, so there is a way round either end.
    wall->AddComponent<NavMeshBox>()->SetSize({1, 1, 8});
    wall->GetComponent<NavMeshBox>()->SetWalkable(false);
    // The surface comes after both boxes, so they exist whenever it collects them.
    GameObject::Create("Surface")->AddComponent<NavMeshSurface>();
    MoveToPointBehavior* r = Runner({-6, 0, 0});
    r->GetGameObject().AddComponent<NavMeshAgent>();
    r->Speed = 4.0f;
    GameObject* goal = Prop("Goal");
    goal->GetTransform().SetPosition({6, 0, 0});
    r->MoveToPoint = goal;
    Step();
    r->HandleInteraction();
    bool intoWall = false;
    float widest = 0;
    // Used mainly to step the scene and sample the position after each frame. The agent may stop
    // further than 0.05 m from the goal, in which case this returns -1, so arrival is judged from
    // the end position instead.
    const double t = TimeToReach(&r->GetGameObject(), {6, 0, 0}, 20.0, [&] {
        const glm::vec3 p = r->GetTransform().Position();
        widest = std::max(widest, std::abs(p.z));
        if (std::abs(p.x) < 0.5f && std::abs(p.z) < 4.0f) intoWall = true;
    });
    // The agent stops within its arrival margin of the point.
    const glm::vec3 end = r->GetTransform().Position();
    EXPECT_LT(std::hypot(end.x - 6, end.z), 0.3f) << "arrives";
    EXPECT_FALSE(intoWall) << "never inside the wall's box";
    // The straight line from start to goal keeps z at 0; going beyond 4 shows that the runner
    // really passed an end of the wall.
    EXPECT_GT(widest, 4.0f) << "the path goes round the wall's end";
    // The pace of the straight run: 12 m over 4..6 s, the path a little longer.
    const float speed = r->GetComponent<NavMeshAgent>()->Speed();
    EXPECT_GE(speed, 12.0f / 6.0f - 1e-3f);
    EXPECT_LE(speed, 12.0f / 4.0f + 1e-3f);
    (void)t;
}

TEST_F(RunToPoint, RunToPointVolumeDestroysItOnlyWithDestroyOnArrival) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy);
        SetUp();
        MoveToPointBehavior* r = Runner({0, 0, 0});
        r->Speed = 0.5f;
        r->DestroyOnArrival = destroy;
        GameObject* gate = Volume("Gate", {3, 0, 0}, {1, 2, 2}, "RunToPoint");
        Volume("Bush", {1.5f, 0, 0}, {0.5f, 2, 2});  // any other volume does nothing
        GameObject* p = Prop("Point");
        p->GetTransform().SetPosition({3, 0, 0});
        r->MoveToPoint = p;
        // Held as a Ref because it reads as null once the object is destroyed, whereas `r` would
        // be left dangling.
        Ref<GameObject> runner(&r->GetGameObject());
        Step();
        r->HandleInteraction();
        Seconds(0.4);
        ASSERT_TRUE(runner.Get()) << "passing the bush";
        // One second has now passed in total. With Speed 0.5 the run lasts at most 0.75 s, so even
        // the slowest one has reached the gate.
        Seconds(0.6);
        EXPECT_EQ(runner.Get() == nullptr, destroy);
        (void)gate;
    }
}

TEST_F(RunToPoint, NowhereToGoLeavesThePersonWhereItIs) {
    MoveToPointBehavior* r = Runner({1, 0, 1});
    // The list is not empty, so a draw does take place but yields nothing. That is why two log
    // lines are expected: one for the empty entry and one for having nowhere to go.
    r->MoveToPoints = {Ref<GameObject>()};  // only an empty entry
    Step();
    r->HandleInteraction();
    Seconds(1.0);
    EXPECT_EQ(r->GetTransform().Position(), glm::vec3(1, 0, 1));
    EXPECT_TRUE(log.Contains("an empty entry of MoveToPoints on Runner was drawn"));
    EXPECT_TRUE(log.Contains("Runner has no MoveToPoint and no point in MoveToPoints; it stays"));

    // A negative Speed counts as 0: there at once.
    GameObject* p = Prop("Point");
    p->GetTransform().SetPosition({4, 0, 1});
    r->MoveToPoint = p;
    // Without this the empty entry could still be drawn in place of the point just set.
    r->MoveToPoints.clear();
    r->Speed = -3.0f;
    r->HandleInteraction();
    Seconds(0.06);
    EXPECT_NEAR(r->GetTransform().Position().x, 4.0f, 1e-4);
    EXPECT_TRUE(log.Contains("Speed -3"));
    // The second argument is the random share added on top: 10 * (1 + 0.5) = 15. A negative Speed
    // is raised to 0 first, so the next line gives 0 and not -1.5.
    EXPECT_FLOAT_EQ(MoveToPointBehavior::RunSeconds(10.0f, 0.5f), 15.0f);
    EXPECT_FLOAT_EQ(MoveToPointBehavior::RunSeconds(-1.0f, 0.5f), 0.0f);
}

// ---------------------------------------------------------------- AnimationRandomStart

TEST_F(OutdoorPeople, RandomStartFiresOneListedTriggerWithinTheDelay) {
    struct Case {
        bool delay;
        float most;
        double latest;  // seconds by which the trigger has fired
    };
    // Without a delay the 5 s maximum has to be ignored, and a maximum of -2 counts as 0. The 1.55
    // is the 1.5 s maximum plus a margin for the frame length.
    const Case cases[] = {{false, 5.0f, 0.02}, {true, 1.5f, 1.55}, {true, -2.0f, 0.05}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "delay " << c.delay << " max " << c.most << " seed " << seed);
            SetUp();
            Random::Seed(seed);
            GameObject* g = Person("Walker");
            // Kept inactive while the fields are filled in, so that the component starts with its
            // trigger names and delay and not with the defaults.
            g->SetActive(false);
            auto* s = g->AddComponent<AnimationRandomStart>();
            s->AnimTriggerNames = {"wave", "nod", "stretch"};
            s->RandomStartDelay = c.delay;
            s->MaxRandomStartDelay = c.most;
            g->SetActive(true);
            auto firedCount = [&] {
                int n = 0;
                for (const char* t : {"wave", "nod", "stretch"}) n += Fired(g, t) ? 1 : 0;
                return n;
            };
            double when = -1;
            // Runs past the latest time allowed in each case, so a late trigger is reported with
            // its time instead of as never fired. `t` is read before it is advanced, so firing in
            // the first step counts as 0.
            for (double t = 0; t <= 2.0 && when < 0; t += 0.02) {
                Step();
                if (firedCount() > 0) when = t;
            }
            EXPECT_GE(when, 0.0) << "fired";
            EXPECT_LE(when, c.latest);
            EXPECT_EQ(firedCount(), 1) << "exactly one trigger of the list";
            if (c.most < 0) {
                EXPECT_TRUE(log.Contains("MaxRandomStartDelay -2"));
            }
        }
    }
}

TEST_F(OutdoorPeople, RandomStartWithNoTriggerNamesFiresNothing) {
    GameObject* g = Person("Statue");
    g->AddComponent<AnimationRandomStart>();
    Seconds(0.1);
    EXPECT_TRUE(log.Contains("AnimationRandomStart: no trigger names on Statue"));
}

// ---------------------------------------------------------------- scene data

TEST_F(OutdoorPeople, PeoplesSettingsLoadFromASceneFileAndBadOnesAreNamedByPath) {
    // Boy refers to Tank and Chair, which are listed after him, so references have to be resolved
    // once all the objects are built. A child is named by its path, as in "Dad/GolfClub", and a
    // "type" picks a component of the object.
    const char* scene = R"({"objects": [
      {"name": "Hallway"},
      {"name": "Dad", "components": [
        {"type": "DadBehavior", "GolfBallPrefab": "Fixture/GolfBall", "RoomObject": {"ref": "Hallway"},
         "GolfClub": {"ref": "Dad/GolfClub"}, "BallStartPoint": {"ref": "Dad/BallStartPoint"}}],
       "children": [{"name": "GolfClub"}, {"name": "BallStartPoint"}]},
      {"name": "Boy", "components": [
        {"type": "BoyBehavior", "Tank": {"ref": "Tank"}, "Chair": {"ref": "Chair", "type": "Transform"},
         "ChairPosition": [1, 0, 2], "ChainAngles": [0, 90, 0]}]},
      {"name": "Tank"}, {"name": "Chair"},
      {"name": "Runner", "components": [
        {"type": "MoveToPointBehavior", "MoveToPoints": [{"ref": "Tank"}, null], "Speed": 3, "DestroyOnArrival": false},
        {"type": "AnimationRandomStart", "AnimTriggerNames": ["wave"], "RandomStartDelay": true,
         "MaxRandomStartDelay": 2}]},
      {"name": "Walker", "components": [
        {"type": "SplineAnimator"},
        {"type": "DogWalkBehavior", "DogLead": {"ref": "Tank"}, "WalkSpline": {"ref": "Walker", "type": "SplineAnimator"},
         "Dog": {"ref": "Chair"}}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/PeopleTest.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    // Ownership moves into the active scene. The vector keeps its length and is left with null
    // pointers, so it has to be cleared before it is used again below.
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    Step();
    auto* dad = World::Get().FindFirst<DadBehavior>();
    ASSERT_NE(dad, nullptr);
    EXPECT_EQ(dad->GolfBallPrefab.path, "Fixture/GolfBall");
    EXPECT_EQ(dad->RoomObject.Get(), GameObject::Find("Hallway"));
    EXPECT_EQ(dad->GolfClub.Get()->Name(), "GolfClub");
    // The scene text gives Hallway no children; the one found here was made by Dad during the
    // step, under his RoomObject.
    EXPECT_EQ(GameObject::Find("Hallway")->Children().size(), 1u) << "his first ball";
    auto* boy = World::Get().FindFirst<BoyBehavior>();
    EXPECT_EQ(boy->Chair.Get(), &GameObject::Find("Chair")->GetTransform());
    EXPECT_EQ(boy->ChainAngles, glm::vec3(0, 90, 0));
    auto* runner = World::Get().FindFirst<MoveToPointBehavior>();
    // The null in the list stays as an empty entry and is not dropped, which is the case the
    // "nowhere to go" test sets up by hand.
    EXPECT_EQ(runner->MoveToPoints.size(), 2u);
    EXPECT_FLOAT_EQ(runner->Speed, 3);
    EXPECT_FALSE(runner->DestroyOnArrival);
    auto* start = World::Get().FindFirst<AnimationRandomStart>();
    EXPECT_FLOAT_EQ(start->MaxRandomStartDelay, 2);
    auto* walker = World::Get().FindFirst<DogWalkBehavior>();
    EXPECT_EQ(walker->WalkSpline.Get(), GameObject::Find("Walker")->GetComponent<SplineAnimator>());
    // A play script or a binding may name the reaction on the base or the concrete class.
    const TypeInfo* base = TypeRegistry::Find("PeopleBehavior");
    ASSERT_NE(base, nullptr);
    // The base is registered so that its operation can be found by name, but it cannot be placed
    // in a scene: the table below expects an error at its "type".
    EXPECT_TRUE(base->isAbstract);
    EXPECT_NE(base->FindOp("HandleInteraction"), nullptr);
    EXPECT_NE(TypeRegistry::Find("GirlBehavior")->FindOp("HandleInteraction"), nullptr);
    for (const char* e : {"DadActivity", "MomActivity", "BoyActivity", "GirlActivitiy"})
        EXPECT_NE(TypeRegistry::FindEnum(e), nullptr) << e;
    // Names are parsed to their numeric value, so putting another entry in front of iPad would
    // break this.
    EXPECT_EQ(TypeRegistry::FindEnum("MomActivity")->Parse("iPad"), 1);

    // Each row pairs a component with the path its error has to name. The path ends at the field,
    // even when a single element is wrong, as with the "a" in ChairPosition.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"type": "DadBehavior", "currentActivity": "Golf"})", "/objects/0/components/0/currentActivity"},
        {R"({"type": "DadBehavior", "GolfBallPrefab": "House/NoSuchBall"})", "/objects/0/components/0/GolfBallPrefab"},
        {R"({"type": "DadBehavior", "GolfBallPrefab": 3})", "/objects/0/components/0/GolfBallPrefab"},
        {R"({"type": "MoveToPointBehavior", "Speed": "fast"})", "/objects/0/components/0/Speed"},
        {R"({"type": "MoveToPointBehavior", "MoveToPoints": {"ref": "X"}})", "/objects/0/components/0/MoveToPoints"},
        {R"({"type": "BoyBehavior", "ChairPosition": [1, "a", 2]})", "/objects/0/components/0/ChairPosition"},
        {R"({"type": "GirlBehavior", "Guitar": {"ref": "Nobody"}})", "/objects/0/components/0/Guitar"},
        {R"({"type": "AnimationRandomStart", "AnimTriggerNames": "wave"})", "/objects/0/components/0/AnimTriggerNames"},
        {R"({"type": "PeopleBehavior"})", "/objects/0/components/0/type"},
        {R"({"type": "GardenerBehavior", "Mood": 1})", "/objects/0/components/0/Mood"},
    };
    for (const auto& [component, path] : bad) {
        SCOPED_TRACE(component);
        // The component is always the first one on the first object, hence the common start
        // /objects/0/components/0 of the paths.
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}";
        roots.clear();
        // An error left over from an earlier row could otherwise satisfy the search below.
        errors.clear();
        EXPECT_FALSE(SceneFile::ReadScene(text, "scenes/Bad.json", roots, errors));
        // One bad component makes the whole read fail, and no half-built objects are handed back.
        EXPECT_TRUE(roots.empty());
        // File name and path have to appear in the same message, not spread over two.
        bool named = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("scenes/Bad.json") != std::string::npos && e.find(path) != std::string::npos;
        });
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
}

}  // namespace
}  // namespace tw::game::test
