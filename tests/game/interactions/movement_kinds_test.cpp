// The movement kinds on scenes built in code: moves to one or several points, the camera
// shot, the trampoline, climbing onto a ledge, doors and the follower.
#include "game/interactions/movement_kinds.h"
#include "engine/math/random.h"
#include "interaction_stage.h"

namespace tw::game::test {
namespace {

using MovementKinds = InteractionStage;

// Speed is a duration here, not a velocity: the drawn travelTime lies between Speed and 1.5 times
// Speed, so 4 gives 4 to 6 s whatever the distance. Several seeds are tried because a single draw
// could hide motion and arrival using different times.
TEST_F(MovementKinds, MoveToPointTakesOneDrawnTimeForMotionAndArrival) {
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        World::Reset();
        Random::Seed(seed);
        GameObject* mouse = Point("Mouse", {0, 0.5f, 0});
        GameObject* hole = Point("Hole", {8, 3, 0});
        auto* move = mouse->AddComponent<MoveToPointInteraction>();
        move->Speed = 4.0f;
        move->MoveToPoints = {hole};
        move->DestroyOnArrival = false;
        ProbeInteraction* next = Probe();
        move->FollowOnInteraction = next;
        Step();
        move->HandleInteraction();
        // The time is drawn inside HandleInteraction, so it can be read only after the call.
        const float t = move->travelTime;
        EXPECT_GE(t, 4.0f);
        EXPECT_LE(t, 6.0f);
        // The two waits bracket the arrival: t - 0.1 is still short of the hole, and a further
        // 0.14 ends at t + 0.04, two steps of 0.02 s past it. A separate draw for the arrival
        // could miss this window by up to 2 s.
        Seconds(t - 0.1f);
        EXPECT_EQ(next->runs, 0) << "not there yet";
        EXPECT_LT(At(mouse).x, 8.0f - 1e-3f);
        Seconds(0.14f);
        EXPECT_EQ(next->runs, 1) << "arrival on the same draw as the motion";
        EXPECT_NEAR(At(mouse).x, 8.0f, 1e-3f);
        // The hole is at height 3 and UseMovePointHeight is not set, so only x and z of the point
        // count for the motion.
        EXPECT_NEAR(At(mouse).y, 0.5f, 1e-4f) << "keeps its own height";
        // The tolerance admits a heading that tilts up to the hole: 8 along and 2.5 up gives a
        // forward x of about 0.95.
        EXPECT_NEAR(mouse->GetTransform().Forward().x, 1.0f, 0.2f) << "looked at the point when leaving";
    }
}

TEST_F(MovementKinds, MoveToPointArrivalDestroysOrDeactivatesAndTheFollowOnStillRuns) {
    struct Case {
        bool destroy, deactivate, pointHeight;
        bool objectLeft, componentLeft;
        float y;
    };
    // One row for each outcome on arrival: the whole object goes, only the component goes, or both
    // stay and the mouse takes the point's height of 2. In the first row y is never checked,
    // because no object is left.
    const Case cases[] = {
        {true, false, false, false, false, 0.0f},
        {false, true, false, true, false, 0.0f},
        {false, false, true, true, true, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destroy << c.deactivate << c.pointHeight);
        World::Reset();
        GameObject* mouse = Point("Mouse", {0, 0, 0});
        auto* move = mouse->AddComponent<MoveToPointInteraction>();
        move->Speed = 0.5f;
        move->MoveToPoints = {Point("Hole", {2, 2, 0})};
        move->DestroyOnArrival = c.destroy;
        move->DeactivateOnArrival = c.deactivate;
        move->UseMovePointHeight = c.pointHeight;
        ProbeInteraction* next = Probe();
        move->FollowOnInteraction = next;
        Step();
        move->HandleInteraction();
        // With Speed 0.5 the longest draw is 0.75 s, so 0.9 s is past the arrival for any draw.
        Seconds(0.9f);
        EXPECT_EQ(next->runs, 1);
        // Looked up by name, because the mouse pointer is dangling once the arrival has destroyed
        // the object.
        GameObject* left = GameObject::Find("Mouse");
        EXPECT_EQ(left != nullptr, c.objectLeft);
        if (left) {
            EXPECT_EQ(left->GetComponent<MoveToPointInteraction>() != nullptr, c.componentLeft);
            EXPECT_NEAR(At(left).y, c.y, 1e-3f);
        }
    }
    // No points: nothing happens.
    auto* idle = Point("Idle", {0, 0, 0})->AddComponent<MoveToPointInteraction>();
    // An empty MoveToPoints must not count as an arrival, or the object could be removed on the
    // spot.
    idle->HandleInteraction();
    Seconds(0.5f);
    EXPECT_NE(GameObject::Find("Idle"), nullptr);
}

// A runner with a kinematic body crosses a "RunToPoint" volume halfway to its point.
TEST_F(MovementKinds, RunToPointVolumesEndARunAtOnceWhenArrivalDestroys) {
    // Both the one-point and the multi-point kind are run with and without destruction, since both
    // must react to the tagged volume in the same way.
    for (bool destroy : {true, false}) {
        for (bool multi : {false, true}) {
            SCOPED_TRACE(testing::Message() << destroy << multi);
            World::Reset();
            GameObject* runner = Point("Runner", {0, 0, 0});
            runner->AddComponent<SphereCollider>()->SetRadius(0.3f);
            auto* rb = runner->AddComponent<Rigidbody>();
            // Kinematic and without gravity, the runner moves only by the interaction and does not
            // fall on a stage that has no floor.
            rb->SetKinematic(true);
            rb->SetUseGravity(false);
            GameObject* gate = Volume("Gate", kRunToPointTag, {5, 0, 0});
            (void)gate;
            std::vector<Ref<GameObject>> points{Point("Far", {10, 0, 0})};
            if (multi) {
                auto* m = runner->AddComponent<MoveToMultiPointInteraction>();
                m->Speed = 2.0f;
                m->MoveToPoints = points;
                m->DestroyOnArrival = destroy;
                Step();
                m->HandleInteraction();
            } else {
                auto* m = runner->AddComponent<MoveToPointInteraction>();
                m->Speed = 2.0f;
                m->MoveToPoints = points;
                m->DestroyOnArrival = destroy;
                Step();
                m->HandleInteraction();
            }
            // With Speed 2 the run needs at least 2 s, so at 1.6 s the runner cannot have arrived
            // by itself. If it is gone, the gate ended the run; with DestroyOnArrival off it must
            // still exist.
            Seconds(1.6f);
            EXPECT_EQ(GameObject::Find("Runner") == nullptr, destroy);
        }
    }
}

TEST_F(MovementKinds, MultiPointVisitsPointsInOrderThenIdlesOnItsOwnAnimator) {
    GameObject* fish = Point("Fish", {0, 0, 0});
    Animator* own = TriggerAnimator(fish, {"trigger_swim", "trigger_idle"});
    auto* walk = fish->AddComponent<MoveToMultiPointInteraction>();
    walk->Speed = 1.0f;
    walk->AnimTrigger = "trigger_swim";
    walk->AnimOnArrival = "trigger_idle";
    walk->MoveToPoints = {Point("A", {2, 0, 0}), Point("B", {2, 0, 2}), Point("C", {0, 0, 2})};
    ProbeInteraction* next = Probe();
    walk->FollowOnInteraction = next;
    Step();
    walk->HandleInteraction();
    EXPECT_TRUE(own->GetBool("trigger_swim"));
    // Each leg takes 1 to 1.5 s; sample where the fish is to see the order.
    std::vector<char> order;
    // Three legs of at most 1.5 s make 4.5 s, so 300 steps (6 s) are enough, and the loop stops
    // early once the follow-on has run.
    for (int i = 0; i < 300 && next->runs == 0; ++i) {
        Step();
        glm::vec3 p = At(fish);
        // A corner counts only within 0.1 of the point; on the way between corners, and at the
        // start, the result is 0 and nothing is noted.
        char here = p.x > 1.9f && p.z < 0.1f   ? 'A'
                    : p.x > 1.9f && p.z > 1.9f ? 'B'
                    : p.x < 0.1f && p.z > 1.9f ? 'C'
                                               : 0;
        // Repeated samples at one corner collapse to one letter, while a return to an earlier
        // corner would add a letter and break the "ABC" comparison.
        if (here && (order.empty() || order.back() != here)) order.push_back(here);
    }
    EXPECT_EQ(std::string(order.begin(), order.end()), "ABC");
    EXPECT_EQ(next->runs, 1);
    EXPECT_TRUE(log.Contains("play idle trigger_idle"));
    EXPECT_TRUE(own->GetBool("trigger_idle"));
}

TEST_F(MovementKinds, MoveCameraShowsThePointThenComesBackAndRunsTheFollowOn) {
    MakePet();
    CameraRig();
    GameObject* telescope = Point("Telescope", {3, 0, 0});
    auto* shot = telescope->AddComponent<MoveCameraInteraction>();
    GameObject* stars = Point("Stars", {3, 10, 0});
    shot->AutoCamPoint = stars;
    shot->ResetTime = 2.0f;
    ProbeInteraction* next = Probe();
    shot->FollowOnInteraction = next;
    Step();
    shot->HandleInteraction();
    EXPECT_EQ(CameraTarget(), &stars->GetTransform());
    // ResetTime is 2 s, so the checks at 1.9 s and 2.1 s lie on either side of the moment when the
    // camera returns and the follow-on starts.
    Seconds(1.9f);
    EXPECT_EQ(next->runs, 0);
    Seconds(0.2f);
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());
    EXPECT_EQ(next->runs, 1);
    // Without a point the camera stays where it is, and the follow-on still runs.
    shot->AutoCamPoint.Reset();
    // The camera is put on the stars by hand, away from the pet. If a shot without a point still
    // reset the camera, the target would change to the pet and show it.
    camera->SetTarget(&stars->GetTransform());
    shot->HandleInteraction();
    Seconds(2.1f);
    EXPECT_EQ(CameraTarget(), &stars->GetTransform());
    EXPECT_EQ(next->runs, 2);
}

// The pet on a trampoline volume: one bounce per landing while it stays.
TEST_F(MovementKinds, TrampolineBouncesThePetOnEveryLandingWhileItStays) {
    MakePet();
    MakeLivePet();
    Floor();
    GameObject* trampoline = Volume("Trampoline", "Untagged", {0, 1, 0});
    // Centred at height 1 and 2 high, the volume reaches down to the floor, so a pet that has
    // landed is inside it again.
    trampoline->GetComponent<BoxCollider>()->SetSize({3, 2, 3});
    trampoline->AddComponent<ColliderInteractionTrigger>();
    auto* jump = trampoline->AddComponent<JumpInteraction>();
    jump->BounceOnStay = true;
    MovePetTo({0, 0.05f, 0});
    int takeOffs = 0;
    bool wasUp = false;
    for (int i = 0; i < 300; ++i) {
        Step();
        bool up = At(pet).y > 0.3f;
        // Only the change from below 0.3 to above it counts, so one long flight is one take-off
        // however many steps it lasts.
        if (up && !wasUp) ++takeOffs;
        wasUp = up;
    }
    EXPECT_GE(takeOffs, 3) << "six seconds of bouncing";
    EXPECT_LE(takeOffs, 6) << "one jump per landing, not one per physics step";
    // Kept so that the second loop, which goes on adding to the same counter, can show that
    // nothing was added.
    int before = takeOffs;
    // Off the trampoline the bouncing stops.
    MovePetTo({10, 0.05f, 0});
    // Without this, speed left over from the last bounce could lift the pet above 0.3 once more
    // and count as a take-off away from the trampoline.
    pet->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    wasUp = false;
    for (int i = 0; i < 150; ++i) {
        Step();
        bool up = At(pet).y > 0.3f;
        if (up && !wasUp) ++takeOffs;
        wasUp = up;
    }
    EXPECT_EQ(takeOffs, before);
    jump->BounceOnStay = false;
    EXPECT_TRUE(log.Contains("JumpInteraction HandleInteraction"));
}

// A ledge 1.5 m up; the climb carries the pet onto it.
TEST_F(MovementKinds, ClimbCarriesThePetOntoTheLedgeWhereItStandsAndLocksTheControls) {
    for (bool face : {false, true}) {
        SCOPED_TRACE(face);
        World::Reset();
        // The fixture's own SetUp ran in the world that was just reset, so the stage has to be
        // built again before each round.
        SetUp();
        MakePet();
        MakeLivePet();
        Floor();
        Floor({6, 0.75f, 0}, {3, 1.5f, 3});  // the ledge, top at 1.5
        GameObject* slide = Volume("Slide", "ClimbObject", {0, 0, 0});
        auto* climb = slide->AddComponent<ClimbObjectInteraction>();
        climb->Speed = 1.0f;
        // The arrival point is 0.05 above the ledge's top, so the pet ends the climb over the
        // surface and settles onto it instead of starting inside it.
        climb->MoveToPoints = {Point("Top", {6, 1.55f, 0})};
        climb->FaceArrivalPoint = face;
        climb->AnimTrigger = "trigger_climb";
        climb->AnimOnArrival = "trigger_land";
        LevelLink::PetPlayer = [this] { return model; };
        MovePetTo({0, 0.05f, 0});
        Seconds(0.5f);
        ASSERT_TRUE(button) << "the climb's action button";
        action->HandleAction();
        EXPECT_TRUE(petAnimator->GetBool("trigger_climb"));
        Seconds(0.2f);
        EXPECT_TRUE(Locked());
        // This brings the time to 1.05 s after the press, just past Speed (1 s). The controls come
        // back then, while the landing trigger is checked only at 1.75 s.
        Seconds(0.85f);
        EXPECT_FALSE(Locked()) << "the lock lasts Speed seconds";
        Seconds(0.7f);
        EXPECT_TRUE(petAnimator->GetBool("trigger_land"));
        // Two more seconds give gravity time to act: a pet that is not really held up by the ledge
        // would have dropped to the floor by now.
        Seconds(2.0f);
        EXPECT_NEAR(At(pet).x, 6.0f, 0.05f);
        EXPECT_NEAR(At(pet).y, 1.5f, 0.08f) << "standing on the ledge, not fallen through it";
        // The grounded flag may be off at the sampled step, so a small vertical speed is accepted
        // as standing too.
        EXPECT_TRUE(body->grounded || std::abs(pet->GetComponent<Rigidbody>()->Velocity().y) < 0.5f);
        float yaw = pet->GetTransform().EulerAngles().y;
        // The climb goes from x 0 to x 6, and a heading along +x is a yaw of 90. Without
        // FaceArrivalPoint the yaw ends at 0, and in both cases the pitch must be level again
        // although the climb went upwards.
        if (face)
            EXPECT_NEAR(yaw, 90.0f, 1.0f) << "keeps the heading it climbed with";
        else
            EXPECT_NEAR(yaw, 0.0f, 1e-3f) << "faces the world's forward";
        EXPECT_NEAR(pet->GetTransform().EulerAngles().x, 0.0f, 1e-3f);
    }
}

TEST_F(MovementKinds, DoorsTurnByTheAngleOnEveryTriggerAboutTheirNormalisedAxis) {
    GameObject* hinge = Point("Hinge", {0, 0, 0});
    GameObject* door = Volume("Door", "HitWithPawObject", {0, 0, 0});
    auto* turn = door->AddComponent<TurnObjectInteraction>();
    turn->OpenItem = hinge;
    turn->OpenDoorAngle = 80.0f;
    turn->OpenDoorSpeed = 1.0f;
    // Longer than the turn of 1 s, so the follow-on is seen to run on its own wait: not yet at 1.1
    // s, but done at 1.6 s.
    turn->FollowOnWaitTime = 1.5f;
    ProbeInteraction* next = Probe();
    turn->FollowOnInteraction = next;
    Step();
    turn->HandleInteraction();
    Seconds(1.1f);
    EXPECT_NEAR(hinge->GetTransform().EulerAngles().y, 80.0f, 0.1f) << "(0, 10, 0) reads as up";
    EXPECT_EQ(next->runs, 0);
    Seconds(0.5f);
    EXPECT_EQ(next->runs, 1);
    // The angle is added to the current rotation, 80 + 80 = 160; a turn to a fixed angle would
    // leave the hinge at 80.
    turn->HandleInteraction();
    Seconds(1.1f);
    EXPECT_NEAR(hinge->GetTransform().EulerAngles().y, 160.0f, 0.1f) << "each trigger adds the angle";
    EXPECT_EQ(door->Tag(), "HitWithPawObject");
    turn->RemoveInteraction = true;
    // A zero vector has no direction to normalise, so the turn is skipped and logged.
    // RemoveInteraction still takes effect, which the changed tag shows.
    turn->OpenDoorFromPoint = glm::vec3(0.0f);
    turn->HandleInteraction();
    Seconds(1.1f);
    EXPECT_NEAR(hinge->GetTransform().EulerAngles().y, 160.0f, 0.1f) << "a zero axis turns nothing";
    EXPECT_EQ(log.Count("OpenDoorFromPoint axis"), 1);
    EXPECT_EQ(door->Tag(), "Untagged");
    turn->OpenItem.Reset();
    turn->HandleInteraction();
    turn->HandleInteraction();
    EXPECT_EQ(log.Count("has no OpenItem"), 1) << "a missing item is logged once";
}

// A sheep at the origin with the pet 5 away, inside the follow distance of 10, so that a test
// starts the walk itself by moving the pet.
class Follower : public InteractionStage {
protected:
    void SetUp() override {
        InteractionStage::SetUp();
        MakePet();
        CameraRig();
        label = TalkText();
        sheep = Point("Sheep", {0, 0, 0});
        sheep->AddComponent<SphereCollider>()->SetRadius(0.5f);
        auto* rb = sheep->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        anim = TriggerAnimator(sheep, {}, {"Speed"});
        follow = sheep->AddComponent<FollowYouInteraction>();
        follow->MessageText = "Baa";
        follow->MessageText_CN = "咩";
        follow->DisengageMessage = "Bye";
        follow->OutOfBoundsMessage = "Too far out";
        follow->AnimSpeedName = "Speed";
        follow->PenColliderName = "SheepPen";
        follow->FollowCam = Point("SheepCam", {0, 5, -5});
        MovePetTo({0, 0, 5});
        Step();
    }
    // The distance on the ground only; both heights are zeroed so that a difference in y does not
    // count towards the follow distance.
    float Gap() const {
        glm::vec3 a = At(sheep), b = At(pet);
        a.y = b.y = 0;
        return Vec::Distance(a, b);
    }
    Text* label = nullptr;
    GameObject* sheep = nullptr;
    Animator* anim = nullptr;
    FollowYouInteraction* follow = nullptr;
};

TEST_F(Follower, FollowsToItsDistanceWalkingThenStopsAndSaysSo) {
    follow->HandleInteraction();
    EXPECT_TRUE(follow->following);
    EXPECT_TRUE(Shown(label));
    EXPECT_EQ(label->GetText(), "Baa");
    EXPECT_EQ(CameraTarget(), &follow->FollowCam->GetTransform());
    // A gap of 25 is more than the follow distance but does not yet end the following.
    MovePetTo({0, 0, 25});
    Step(2);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 1.0f) << "walking";
    Seconds(3.0f);
    EXPECT_NEAR(Gap(), 10.0f, 0.5f) << "keeps its follow distance";
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.0f);
    Seconds(4.0f);
    EXPECT_FALSE(Shown(label)) << "the bubble goes after SpeechTime";
    // Beyond the disengage distance it gives up, and can be started again.
    MovePetTo({0, 0, 60});
    Step(2);
    EXPECT_FALSE(follow->following);
    EXPECT_EQ(label->GetText(), "Bye");
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());
    EXPECT_TRUE(log.Contains("FollowYouInteraction StopFollowing"));
    // The pet is still too far away, yet the start itself is accepted; the distance is not looked
    // at within this call.
    follow->HandleInteraction();
    EXPECT_TRUE(follow->following);
}

TEST_F(Follower, TheTurnFactorIsClampedAndChineseTextsAreUsed) {
    LanguageManager::mLanguage = Language::Chinese;
    follow->RotationSpeed = 500.0f;
    // Standing still keeps the sheep at the origin, so the direction to the pet at x 20 is exactly
    // +x and an overshoot of the unclamped factor would show in the heading.
    follow->MoveSpeed = 0.0f;
    follow->HandleInteraction();
    EXPECT_EQ(label->GetText(), "咩");
    MovePetTo({20, 0, 0});
    Step(2);
    EXPECT_NEAR(sheep->GetTransform().Forward().x, 1.0f, 1e-3f) << "a factor over 1 turns all the way, no further";
}

TEST_F(Follower, OutOfBoundsEdgesStopEveryFollowerAndPensScoreOnce) {
    GameObject* edge = Volume("Edge", "Untagged", {0, 0, -20});
    edge->AddComponent<StopFollowingCollider>();
    // Nothing follows yet: walking into the edge does nothing.
    MovePetTo({0, 0, -20});
    Step(2);
    EXPECT_NE(label->GetText(), "Too far out");
    // The pet has to leave the edge so that its next move there is a fresh entry. At z -20 it is
    // only 20 from the sheep, less than the 25 that is still followed, so the stop comes from the
    // edge and not from the distance.
    MovePetTo({0, 0, 5});
    Step(2);
    follow->HandleInteraction();
    MovePetTo({0, 0, -20});
    Step(2);
    EXPECT_FALSE(follow->following);
    EXPECT_EQ(label->GetText(), "Too far out");
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());

    // Penned: scored once, follow-on started, the sparkle kept, the component gone.
    Item(sheep, "Sheep", 10, "sheep");
    GameObject::Create("InteractionStarTwinkle", &sheep->GetTransform());
    ProbeInteraction* next = Probe();
    follow->FollowOnInteraction = next;
    MovePetTo({0, 0, 5});
    Step(2);
    follow->HandleInteraction();
    Volume("Pen", "SheepPen", At(sheep));
    // Two pens over the same sheep give two entries at once, yet the score and the follow-on must
    // come once.
    Volume("Pen2", "SheepPen", At(sheep));
    Seconds(1.0f);
    EXPECT_EQ(scores.size(), 1u);
    EXPECT_EQ(next->runs, 1);
    EXPECT_NE(sheep->FindChildByName("InteractionStarTwinkle"), nullptr);
    // The component removed itself, so the follow pointer must not be used from here on.
    EXPECT_EQ(sheep->GetComponent<FollowYouInteraction>(), nullptr);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.0f);
}

TEST_F(Follower, NoEnglishStartTextMeansNoBubblesAndAnEmptyPenNameLogsOnce) {
    // The Chinese and the disengage texts stay set; the empty English start text alone is enough
    // to suppress both bubbles.
    follow->MessageText.clear();
    follow->HandleInteraction();
    EXPECT_FALSE(Shown(label));
    MovePetTo({0, 0, 60});
    Step(2);
    EXPECT_FALSE(follow->following);
    EXPECT_FALSE(Shown(label)) << "no disengage bubble either";

    GameObject* stray = Point("Stray", {30, 0, 0});
    stray->AddComponent<FollowYouInteraction>();
    Step(3);
    EXPECT_EQ(log.Count("has no PenColliderName"), 1);
    // A plain comparison would find the empty tag equal to the empty pen name and pen the stray,
    // so an empty name has to be ruled out first.
    Volume("Pen", "", {30, 0, 0});
    Step(3);
    EXPECT_NE(stray->GetComponent<FollowYouInteraction>(), nullptr) << "an empty pen name never matches";
}

}  // namespace
}  // namespace tw::game::test
