// 2D callbacks: collision enter / stay / exit with their data, triggers crossed by a
// kinematic body moved by transform writes, who receives them, what ends a pair without
// an exit, run-time edits of a touching collider, and the delivery order.
#include "physics2d_fixture.h"

namespace tw::test {
namespace {

using Type = RigidbodyType2D;
using Strings = std::vector<std::string>;

// The tests compare text lines in a shared trace, written as receiver, callback and partner, for
// example "Crate.OnCollisionEnter2D Ground". Watch makes an object record its side, so callbacks
// to unwatched objects don't show up in the counts. A pair gives an enter in its first step and a
// stay in each later one, which is why n steps of touching count as n - 1 stays.
class Contacts2D : public Physics2DTest {};

// Counts of each kind for one object's side.
struct Tally {
    int enter = 0, stay = 0, exit = 0;
};
// The search text stops before the partner's name, so callbacks from different partners are added
// together. TallyOf("Crate", "Collision") counts "Crate.OnCollisionEnter2D" whoever the crate
// touched.
Tally TallyOf(const std::string& who, const std::string& kind) {
    Tally t;
    t.enter = TraceCount(who + ".On" + kind + "Enter2D");
    t.stay = TraceCount(who + ".On" + kind + "Stay2D");
    t.exit = TraceCount(who + ".On" + kind + "Exit2D");
    return t;
}

// The loop stops at the first step that leaves a trace, so the trace then holds that step's enters
// and nothing else. The 150 steps that follow must therefore give exactly 150 stays on each side,
// including those after the crate has gone to sleep.
TEST_F(Contacts2D, FallingBoxEntersOnceThenStaysEveryStepAndRests) {
    GameObject* ground = Ground();
    GameObject* crate = Box("Crate", {0, 3}, {1, 1}, Type::Dynamic);
    Watch(*ground);
    ContactTrace* crateTrace = Watch(*crate);
    int stepsBeforeTouch = 0;
    // The limit keeps a missing callback from looping forever; the trace is then still empty and
    // the assertion below fails. A fall of 2.5 m takes about 0.71 s, or some 36 steps.
    while (Trace2D().empty() && stepsBeforeTouch < 100) {
        Steps(1);
        ++stepsBeforeTouch;
    }
    ASSERT_EQ(Trace2D(), (Strings{"Ground.OnCollisionEnter2D Crate", "Crate.OnCollisionEnter2D Ground"}))
        << "the ground is earlier in scene order, so its side is told first";
    Steps(150);
    EXPECT_EQ(TallyOf("Crate", "Collision").enter, 1);
    EXPECT_EQ(TallyOf("Crate", "Collision").stay, 150) << "stay every step, asleep or not";
    EXPECT_EQ(TallyOf("Crate", "Collision").exit, 0);
    EXPECT_EQ(TallyOf("Ground", "Collision").stay, 150);

    auto* rb = crate->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-3f);
    EXPECT_FALSE(rb->IsAwake()) << "it came to rest";

    // What the crate saw on impact.
    ASSERT_EQ(crateTrace->enters.size(), 1u);
    // This was recorded at the moment of impact. The crate has since come to rest, yet the stored
    // relative velocity still has to show the speed of the fall.
    const Collision2D& hit = crateTrace->enters[0];
    EXPECT_EQ(hit.collider, ground->GetComponent<Collider2D>());
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground has no body";
    EXPECT_EQ(hit.ownCollider, crate->GetComponent<Collider2D>());
    EXPECT_EQ(hit.ownRigidbody, rb);
    ASSERT_EQ(hit.contacts.size(), 2u) << "a flat face touches at two points";
    for (const ContactPoint2D& p : hit.contacts) {
        EXPECT_NEAR(p.normal.x, 0.0f, 1e-4f);
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-4f) << "from the ground towards the crate";
        // At about 7 m/s the crate covers 0.14 m in one step, so the points need not lie exactly
        // on the surface at y = 0.
        EXPECT_NEAR(p.point.y, 0.0f, 0.2f);
    }
    // About sqrt(2 g h) for a 2.5 m drop; the ground minus the crate points up.
    EXPECT_GT(hit.relativeVelocity.y, 6.0f);
    // sqrt(2 * 9.81 * 2.5) is about 7.0, which lies between the two limits.
    EXPECT_LT(hit.relativeVelocity.y, 7.5f);
}

// The same kind of impact seen from the other side: normal and relative velocity change sign, and
// the partner now has a rigidbody. The drop is 1.5 m, so the speed is about sqrt(2 * 9.81 * 1.5) =
// 5.4, beyond the limit of 4.
TEST_F(Contacts2D, GroundSideSeesTheOppositeNormalAndVelocity) {
    GameObject* ground = Ground();
    Box("Crate", {0, 2}, {1, 1}, Type::Dynamic);
    ContactTrace* t = Watch(*ground);
    Steps(60);
    ASSERT_EQ(t->enters.size(), 1u);
    ASSERT_FALSE(t->enters[0].contacts.empty());
    EXPECT_NEAR(t->enters[0].contacts[0].normal.y, -1.0f, 1e-4f);
    EXPECT_LT(t->enters[0].relativeVelocity.y, -4.0f) << "the crate minus the ground points down";
    EXPECT_NE(t->enters[0].rigidbody, nullptr);
}

TEST_F(Contacts2D, KinematicBodyMovedByTransformWritesCrossesATrigger) {
    GameObject* gate = Box("Gate", {0, 0}, {1, 1});
    gate->GetComponent<Collider2D>()->SetIsTrigger(true);
    GameObject* runner = Box("Runner", {-3, 0}, {0.5f, 0.5f}, Type::Kinematic);
    Watch(*gate);
    Watch(*runner);
    // 0.25 m per frame from x = -3.1 to x = +2.9: overlapping while |x| < 0.75.
    Strings enteredAt;
    for (int i = 0; i <= 24; ++i) {
        // The half widths add up to 0.5 + 0.25 = 0.75. Frame 9 is at -0.85, outside; frame 10 at
        // -0.6 enters; frame 15 at 0.65 still overlaps; frame 16 at 0.9 is out. No frame lands
        // right on 0.75, where rounding could decide the result.
        runner->GetTransform().SetPosition({-3.1f + 0.25f * float(i), 0, 0});
        // Remembering the old length lets the loop below tie each new line to the frame that
        // produced it. The test for "Runner." at position 0 drops the gate's side, whose lines
        // have the runner's name at the end.
        size_t before = Trace2D().size();
        Steps(1);
        for (size_t k = before; k < Trace2D().size(); ++k)
            if (Trace2D()[k].rfind("Runner.", 0) == 0) enteredAt.push_back(std::to_string(i) + " " + Trace2D()[k]);
    }
    EXPECT_EQ(enteredAt, (Strings{"10 Runner.OnTriggerEnter2D Gate", "11 Runner.OnTriggerStay2D Gate",
                                  "12 Runner.OnTriggerStay2D Gate", "13 Runner.OnTriggerStay2D Gate",
                                  "14 Runner.OnTriggerStay2D Gate", "15 Runner.OnTriggerStay2D Gate",
                                  "16 Runner.OnTriggerExit2D Gate"}));
    Tally gateSide = TallyOf("Gate", "Trigger");
    EXPECT_EQ(gateSide.enter, 1);
    EXPECT_EQ(gateSide.stay, 5);
    EXPECT_EQ(gateSide.exit, 1);
    EXPECT_EQ(TraceCount("Collision"), 0) << "a trigger never collides";
    EXPECT_FLOAT_EQ(runner->GetTransform().Position().y, 0.0f);
}

// The two boxes overlap from the start, so whether an enter arrives depends on the mover's body
// type alone. The zone has no body of its own in any case.
TEST_F(Contacts2D, TriggerPairsNeedABodyThatIsNotStatic) {
    struct Case {
        std::optional<Type> moverBody;
        bool reported;
    };
    const Case cases[] = {
        {std::nullopt, false},  // two static colliders
        {Type::Static, false},
        {Type::Kinematic, true},
        {Type::Dynamic, true},
    };
    for (const Case& c : cases) {
        World::Reset();
        Trace2D().clear();
        GameObject* zone = Box("Zone", {0, 0}, {2, 2});
        zone->GetComponent<Collider2D>()->SetIsTrigger(true);
        GameObject* other = Box("Other", {0, 0}, {1, 1}, c.moverBody);
        // With no body type given, Box adds no rigidbody, hence the null check. Turning gravity
        // off keeps the dynamic box inside the zone.
        if (auto* rb = other->GetComponent<Rigidbody2D>()) rb->SetGravityScale(0);
        Watch(*zone);
        Steps(2);
        EXPECT_EQ(TraceCount("Zone.OnTriggerEnter2D Other") == 1, c.reported) << (c.moverBody ? int(*c.moverBody) : -1);
    }
}

TEST_F(Contacts2D, DynamicBodyFallsThroughATriggerAndBothSidesAreTold) {
    GameObject* coin = Circle("Coin", {0, 0}, 0.3f);
    coin->GetComponent<Collider2D>()->SetIsTrigger(true);
    GameObject* ball = Circle("Ball", {0, 2}, 0.2f, Type::Dynamic);
    Watch(*coin);
    Watch(*ball);
    Steps(60);
    // Sixty steps of free fall cover 9.81 * 0.0004 * 1830 = 7.18, so the ball ends near -5.2. Any
    // support from the coin would leave it well above the limit.
    EXPECT_LT(ball->GetTransform().Position().y, -2.0f) << "it fell through";
    EXPECT_EQ(TraceCount("Coin.OnTriggerEnter2D Ball"), 1);
    EXPECT_EQ(TraceCount("Ball.OnTriggerEnter2D Coin"), 1);
    EXPECT_EQ(TraceCount("Coin.OnTriggerExit2D Ball"), 1);
    EXPECT_EQ(TraceCount("Ball.OnTriggerExit2D Coin"), 1);
    // How many steps the overlap lasts depends on the falling speed, so the two sides are compared
    // with each other and not with a fixed number.
    EXPECT_EQ(TraceCount("Ball.OnTriggerStay2D Coin"), TraceCount("Coin.OnTriggerStay2D Ball"));
}

TEST_F(Contacts2D, CallbacksReachDisabledBehavioursButNotInactiveObjects) {
    GameObject* ground = Ground();
    GameObject* crate = Box("Crate", {0, 1}, {1, 1}, Type::Dynamic);
    ContactTrace* sleepy = Watch(*crate);
    sleepy->SetEnabled(false);
    // The ground was created first and so hears of each pair before the crate. At the first stay
    // it switches the crate off in the middle of delivery, which is why the ground counts one stay
    // and the crate none. The crate's enter came a step earlier and was recorded although its
    // behaviour was disabled.
    Watch(*ground)->on = [&](const std::string& what) {
        // Told first; deactivating the crate here keeps its side from being told.
        if (what == "OnCollisionStay2D") crate->SetActive(false);
    };
    Steps(60);
    EXPECT_EQ(TraceCount("Crate.OnCollisionEnter2D Ground"), 1) << "a disabled behaviour still hears";
    EXPECT_EQ(TraceCount("Crate.OnCollisionStay2D"), 0) << "an inactive object hears nothing";
    EXPECT_EQ(TraceCount("Ground.OnCollisionStay2D Crate"), 1);
    EXPECT_EQ(TraceCount("Exit2D"), 0) << "deactivation ends the pair without an exit";
}

// Each case starts from the same state, a crate touching the ground and overlapping the zone, and
// ends both pairs in a different way. The crate itself isn't watched, so an ending that sends
// exits counts 2: one to the ground and one to the zone.
TEST_F(Contacts2D, PairsEndedByRemovalSendNoExit) {
    struct Case {
        const char* how;
        std::function<void(GameObject& crate)> end;
        std::function<void(GameObject& crate)> restore;  // null: cannot come back
        // Collision and trigger exits are counted together, because the search for "Exit2D"
        // matches both.
        int exits;
    };
    const Case cases[] = {
        {"remove the collider", [](GameObject& g) { Destroy(g.GetComponent<Collider2D>()); }, nullptr, 0},
        {"destroy the object", [](GameObject& g) { Destroy(&g); }, nullptr, 0},
        {"deactivate", [](GameObject& g) { g.SetActive(false); }, [](GameObject& g) { g.SetActive(true); }, 0},
        {"stop simulating", [](GameObject& g) { g.GetComponent<Rigidbody2D>()->SetSimulated(false); },
         [](GameObject& g) { g.GetComponent<Rigidbody2D>()->SetSimulated(true); }, 0},
        // The collider stays and turns static: its pairs with the static ground and the
        // static trigger really end, so both are told.
        {"remove the body", [](GameObject& g) { Destroy(g.GetComponent<Rigidbody2D>()); }, nullptr, 2},
    };
    for (const Case& c : cases) {
        World::Reset();
        Trace2D().clear();
        GameObject* ground = Ground();
        GameObject* crate = Box("Crate", {0, 0.5f}, {1, 1}, Type::Dynamic);
        GameObject* zone = Box("Zone", {0, 0.5f}, {2, 2});
        zone->GetComponent<Collider2D>()->SetIsTrigger(true);
        Watch(*ground);
        Watch(*zone);
        Steps(5);
        ASSERT_EQ(TraceCount("Ground.OnCollisionEnter2D Crate"), 1) << c.how;
        ASSERT_EQ(TraceCount("Zone.OnTriggerEnter2D Crate"), 1) << c.how;
        c.end(*crate);
        Steps(5);
        EXPECT_EQ(TraceCount("Exit2D"), c.exits) << c.how;
        // Five steps of contact give one enter and four stays. The count must still be 4 five
        // steps after the ending.
        EXPECT_EQ(TraceCount("Ground.OnCollisionStay2D"), 4) << c.how << ": nothing after the end";
        // An empty function marks an ending that can't be undone. Leaving the loop here also keeps
        // the crate pointer from being used after the crate was destroyed.
        if (!c.restore) continue;
        c.restore(*crate);
        Steps(2);
        // The trace isn't cleared in between, so 2 means the first enter plus a new one. A pair
        // that had quietly survived would go on with stays and leave this at 1.
        EXPECT_EQ(TraceCount("Ground.OnCollisionEnter2D Crate"), 2) << c.how << ": back, it enters again";
        EXPECT_EQ(TraceCount("Zone.OnTriggerEnter2D Crate"), 2) << c.how;
    }
}

TEST_F(Contacts2D, EditingATouchingColliderKeepsThePairOrEndsItHonestly) {
    GameObject* ground = Ground();
    GameObject* crate = Box("Crate", {0, 0.5f}, {1, 1}, Type::Dynamic);
    Watch(*crate);
    Steps(10);
    ASSERT_EQ(TraceCount("Crate.OnCollisionEnter2D"), 1);
    auto* box = crate->GetComponent<BoxCollider2D>();
    // The new half height of 0.6 reaches 0.1 into the ground from a centre at 0.5, so the rebuilt
    // shape touches at once and the pair has no gap.
    box->SetSize({1.2f, 1.2f});
    box->SetFriction(0.9f);
    Steps(10);
    EXPECT_EQ(TraceCount("Crate.OnCollisionEnter2D"), 1) << "a rebuilt shape still touching is the same contact";
    // Twenty steps of contact in all: one enter and 19 stays. A pair restarted by the edit would
    // show a second enter and fewer stays.
    EXPECT_EQ(TraceCount("Crate.OnCollisionStay2D"), 19);
    EXPECT_EQ(TraceCount("Crate.OnCollisionExit2D"), 0);

    // Turning into a trigger ends the collision (both still there) and starts an overlap;
    // with no solid contact left the crate falls through the ground and out of it.
    ground->GetComponent<Collider2D>()->SetIsTrigger(true);
    // One step has to deliver both the exit of the old collision and the enter of the new overlap.
    Steps(1);
    EXPECT_EQ(TraceCount("Crate.OnCollisionExit2D Ground"), 1);
    EXPECT_EQ(TraceCount("Crate.OnTriggerEnter2D Ground"), 1);
}

// The player has a body but no collider, while the feet have a collider but no body. A contact of
// the feet is therefore told to two objects, and each must hear of it once.
TEST_F(Contacts2D, ChildColliderCallbacksAlsoReachTheBodysObject) {
    Ground();
    GameObject* player = GameObject::Create("Player");
    player->GetTransform().SetPosition({0, 2, 0});
    player->AddComponent<Rigidbody2D>();
    GameObject* feet = Box("Feet", {0, 0}, {0.5f, 0.2f}, std::nullopt, &player->GetTransform());
    // The feet's lower edge is 0.4 + 0.1 = 0.5 below the player's origin, which gives the resting
    // height of 0.5 checked at the end.
    feet->GetTransform().SetLocalPosition({0, -0.4f, 0});
    Watch(*player);
    Watch(*feet);
    Steps(60);
    ASSERT_GE(Trace2D().size(), 2u);
    EXPECT_EQ(Trace2D()[0], "Feet.OnCollisionEnter2D Ground") << "the collider's own object first";
    EXPECT_EQ(Trace2D()[1], "Player.OnCollisionEnter2D Ground") << "then its body's";
    EXPECT_EQ(TraceCount("Player.OnCollisionEnter2D Ground"), 1);
    EXPECT_NEAR(player->GetTransform().Position().y, 0.5f, 0.03f) << "resting on its feet";
}

TEST_F(Contacts2D, DeliveryFollowsSceneOrderOfThePairs) {
    // Three crates land in the same step; pairs go by the earlier collider (the ground
    // for all), then by the later one: crates in scene order whatever their x.
    Watch(*Ground());
    for (const char* name : {"C", "A", "B"}) {
        // Creation order is C, A, B, while order by x or by name would be A, B, C. The expected
        // trace can therefore come out right only if scene order decides. Equal start heights make
        // the three land in the same step.
        float x = name[0] == 'A' ? -3.0f : name[0] == 'B' ? 0.0f : 3.0f;
        Watch(*Box(name, {x, 1.0f}, {1, 1}, Type::Dynamic));
    }
    while (Trace2D().empty()) Steps(1);
    EXPECT_EQ(Trace2D(),
              (Strings{"Ground.OnCollisionEnter2D C", "C.OnCollisionEnter2D Ground", "Ground.OnCollisionEnter2D A",
                       "A.OnCollisionEnter2D Ground", "Ground.OnCollisionEnter2D B", "B.OnCollisionEnter2D Ground"}));
}

// The sensor fully covers the player's box and is a trigger on a dynamic body, so as separate
// bodies the two would report an overlap. Belonging to the same body is what keeps the trace
// empty.
TEST_F(Contacts2D, CollidersOnOneBodyNeverTouchEachOther) {
    GameObject* player = Box("Player", {0, 0}, {1, 1}, Type::Dynamic);
    player->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    GameObject* sensor = Box("Sensor", {0, 0}, {2, 2}, std::nullopt, &player->GetTransform());
    sensor->GetComponent<Collider2D>()->SetIsTrigger(true);
    Watch(*player);
    Steps(3);
    EXPECT_TRUE(Trace2D().empty());
}

}  // namespace
}  // namespace tw::test
