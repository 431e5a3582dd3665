// The 2D world's life: made on demand, stepped only while it holds a body, gone with
// the scene (persistent bodies come back in the next one) and with World::Reset; every
// component and setting read from scene JSON, bad values logged with a safe default.
#include "engine/assets/scene_file.h"
#include "engine/core/scene.h"
#include "physics2d_fixture.h"

namespace tw::test {
namespace {

using Type = RigidbodyType2D;

// The ContactTrace sits on the ground, so trace entries read "Ground.<callback> Crate". The crate
// starts at y = 0.5 above a floor whose top is y = 0, so the pair touches within the first steps.
const char* kJumpScene = R"({"objects": [
  {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider2D", "size": [20, 1]}, {"type": "ContactTrace"}]},
  {"name": "Crate", "transform": {"position": [0, 0.5, 0]},
   "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]}
]})";

// Serves scenes from memory: `scenes_` maps a scene name to its JSON text, and SceneManager is
// given callbacks that look names up there. A test may add its own entry, as long as it does so
// before calling Load.
class World2D : public Physics2DTest {
protected:
    void SetUp() override {
        Physics2DTest::SetUp();
        SceneManager::SetExtraSceneCheck([this](const std::string& n) { return scenes_.count(n) > 0; });
        // Reads the stored text into `roots` and passes on only the first error. `at` would throw
        // for an unknown name, but the check installed above answers from the same map.
        SceneManager::SetBuilder([this](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                        std::string& err) {
            std::vector<std::string> errors;
            bool ok = SceneFile::ReadScene(scenes_.at(name), name + ".json", roots, errors);
            if (!ok) err = errors.empty() ? "?" : errors.front();
            return ok;
        });
        scenes_["Jump"] = kJumpScene;
        scenes_["Menu"] = R"({"objects": [{"name": "Title"}]})";
    }
    void TearDown() override {
        Physics2DTest::TearDown();
        // Both callbacks hold `this`, so leaving them installed would let a later scene load call
        // into a destroyed fixture.
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
    }
    // Requests the scene and runs the one frame that performs the switch. The old scene still gets
    // its physics step in that frame, which the step and distance counts in the tests below
    // include.
    static void Load(const std::string& name) {
        SceneManager::LoadScene(name);
        Steps(1);  // the load happens at the end of this frame
    }
    std::map<std::string, std::string> scenes_;
};

// Follows the step counter through three phases: no 2D component, one static collider, and an
// emptied world.
TEST_F(World2D, MadeOnDemandAndSteppedOnlyWhileItHoldsABody) {
    GameObject::Create("Plain");
    Steps(3);
    EXPECT_FALSE(Physics2D::WorldExists()) << "no 2D component, no world";
    GameObject* ground = Ground();
    Steps(2);
    EXPECT_TRUE(Physics2D::WorldExists());
    EXPECT_EQ(Physics2D::BodyCount(), 1) << "a collider without a Rigidbody2D has a static body of its own";
    EXPECT_EQ(Physics2D::ColliderCount(), 1);
    // Only the two frames since the ground was added count; the three frames before it had no
    // world to step.
    EXPECT_EQ(Physics2D::StepCount(), 2);
    Destroy(ground);
    Steps(3);
    EXPECT_EQ(Physics2D::BodyCount(), 0);
    // Three more frames ran, yet the count is still 2, so the destroyed ground must be gone before
    // the first of them steps.
    EXPECT_EQ(Physics2D::StepCount(), 2) << "an empty world does not step";
}

TEST_F(World2D, SceneUnloadDestroysTheWorldWithoutCallbacks) {
    Load("Jump");
    Steps(10);
    ASSERT_EQ(TraceCount("Ground.OnCollisionEnter2D Crate"), 1);
    // Kept as a baseline, because the exact number of stays up to here matters less than how many
    // follow.
    int stays = TraceCount("OnCollisionStay2D");
    EXPECT_GT(stays, 5);
    Load("Menu");
    EXPECT_FALSE(Physics2D::WorldExists());
    Steps(5);
    EXPECT_FALSE(Physics2D::WorldExists());
    // The frame inside Load still steps the old scene once and delivers one more stay; the five
    // frames after it add none.
    EXPECT_EQ(TraceCount("OnCollisionStay2D"), stays + 1) << "the load frame's step was the last";
    // The text "Exit2D" matches both the collision and the trigger exit callbacks, so neither kind
    // may have been sent.
    EXPECT_EQ(TraceCount("Exit2D"), 0);

    Load("Jump");
    EXPECT_FALSE(Physics2D::WorldExists()) << "made at the first step that needs it";
    Steps(2);
    // The counter starts from zero again, and the frame inside Load adds nothing because the new
    // scene arrives only at its end.
    EXPECT_EQ(Physics2D::StepCount(), 2) << "a fresh world";
    // The trace was not cleared in between, so the earlier enter and the new one add up to 2.
    EXPECT_EQ(TraceCount("Ground.OnCollisionEnter2D Crate"), 2) << "the new scene's pair enters anew";
}

// Checks that a body marked to survive a scene load keeps its velocity and moves on without losing
// or repeating a step.
TEST_F(World2D, PersistentBodyCarriesOnInTheNextScenesWorld) {
    Load("Menu");
    GameObject* ball = Circle("Ball", {0, 10}, 0.5f, Type::Dynamic);
    World::Get().DontDestroyOnLoad(ball);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    // Without gravity the ball keeps to y = 10, clear of the crate, and moves only by its
    // velocity.
    rb->SetGravityScale(0);
    rb->SetVelocity({2, 0});
    Steps(10);
    float x = ball->GetTransform().Position().x;
    Load("Jump");
    Steps(10);
    EXPECT_EQ(Physics2D::BodyCount(), 3) << "ground, crate and the ball";
    EXPECT_NEAR(rb->Velocity().x, 2.0f, 1e-4f);
    // At speed 2 each 0.02 s step moves the ball 0.04. Eleven steps have passed since `x` was
    // read: one in the frame inside Load and ten after it, so 0.44 in all.
    EXPECT_NEAR(ball->GetTransform().Position().x, x + 0.04f * 11, 1e-3f);
}

TEST_F(World2D, ResetClearsTheWorldAndNothingStaleIsDelivered) {
    Load("Jump");
    Steps(10);
    // Set to something other than the default, so the check after the reset can show that the
    // default is back.
    Physics2D::SetGravity({0, -1});
    World::Reset();
    EXPECT_FALSE(Physics2D::WorldExists());
    EXPECT_EQ(Physics2D::BodyCount(), 0);
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f));
    // Entries from before the reset are removed, so whatever shows up afterwards would be a stale
    // callback.
    Trace2D().clear();
    Steps(5);
    EXPECT_TRUE(Trace2D().empty());
    EXPECT_FALSE(Physics2D::WorldExists());
    // The module works as new afterwards.
    GameObject* crate = Box("Crate", {0, 10}, {1, 1}, Type::Dynamic);
    Steps(10);
    // In 0.2 s of free fall the crate drops about half of 9.81 * 0.04, close to 0.2, which puts it
    // clearly below 9.9.
    EXPECT_LT(crate->GetTransform().Position().y, 9.9f);
    EXPECT_EQ(Physics2D::StepCount(), 10);
}

// Loads a scene that spells out the component settings, reads many of them back through the
// getters, then steps it to see that they affect the motion.
TEST_F(World2D, EverySettingReadsFromSceneJsonAndDrivesTheSimulation) {
    // The builder looks the name up at load time, so adding the entry here is enough for Load to
    // find it.
    scenes_["Full"] = R"({"objects": [
      {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider2D", "size": [20, 1], "offset": [0, 0], "isTrigger": false,
                       "friction": 0.6, "bounciness": 0}]},
      {"name": "Crate", "transform": {"position": [-4, 2, 3]},
       "components": [{"type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 2, "gravityScale": 1,
                       "linearDrag": 0.5, "angularDrag": 0.1, "velocity": [1, 0], "angularVelocity": 0,
                       "freezeRotation": true, "simulated": true},
                      {"type": "BoxCollider2D", "size": [1, 1], "offset": [0, 0.25], "friction": 0.3,
                       "bounciness": 0.2}]},
      {"name": "Coin", "transform": {"position": [3, 0.5, 0]},
       "components": [{"type": "CircleCollider2D", "radius": 0.3, "offset": [0, 0], "isTrigger": true}]},
      {"name": "Lift", "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic", "velocity": [0, 1],
                                       "simulated": false}]}
    ]})";
    Load("Full");
    auto* rb = GameObject::Find("Crate")->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->BodyType(), Type::Dynamic);
    EXPECT_FLOAT_EQ(rb->Mass(), 2);
    EXPECT_FLOAT_EQ(rb->LinearDrag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 0.1f);
    EXPECT_TRUE(rb->FreezeRotation());
    auto* box = GameObject::Find("Crate")->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->Offset(), glm::vec2(0, 0.25f));
    EXPECT_FLOAT_EQ(box->Friction(), 0.3f);
    EXPECT_FLOAT_EQ(box->Bounciness(), 0.2f);
    auto* coin = GameObject::Find("Coin")->GetComponent<CircleCollider2D>();
    EXPECT_FLOAT_EQ(coin->Radius(), 0.3f);
    EXPECT_TRUE(coin->IsTrigger());
    auto* lift = GameObject::Find("Lift")->GetComponent<Rigidbody2D>();
    EXPECT_EQ(lift->BodyType(), Type::Kinematic);
    EXPECT_FALSE(lift->Simulated());

    // Two seconds, enough for the crate to fall from y = 2 and come to rest.
    Steps(100);
    // The offset box rests with its centre 0.25 above the object.
    EXPECT_NEAR(GameObject::Find("Crate")->GetTransform().Position().y, 0.25f, 0.03f);
    // The 2D simulation moves x and y only; the depth from the scene file must survive it.
    EXPECT_FLOAT_EQ(GameObject::Find("Crate")->GetTransform().Position().z, 3.0f);
    EXPECT_GT(GameObject::Find("Crate")->GetTransform().Position().x, -4.0f) << "the initial velocity";
    // With its upward velocity of 1 the lift would be near y = 2 by now if it were simulated.
    EXPECT_FLOAT_EQ(GameObject::Find("Lift")->GetTransform().Position().y, 0.0f) << "not simulated";
}

// Covers two outcomes. A number out of range still loads, logs a line and leaves a working body; a
// wrong type, unknown name or broken JSON makes ReadScene fail with an error and no objects.
TEST_F(World2D, BadSceneDataIsRefusedOrLoggedWithASafeDefault) {
    struct Case {
        const char* component;  // one component of the object "Crate" at y = 5
        bool loads;
        const char* logged;  // the error or warning line part
    };
    const Case cases[] = {
        {R"({"type": "Rigidbody2D", "mass": -3})", true, "Rigidbody2D on 'Crate': mass -3 is not positive; using 1"},
        {R"({"type": "Rigidbody2D", "linearDrag": -1})", true, "Rigidbody2D on 'Crate': linearDrag -1"},
        {R"({"type": "BoxCollider2D", "size": [-1, 2]})", true,
         "BoxCollider2D on 'Crate': size [-1, 2] is not positive"},
        {R"({"type": "BoxCollider2D", "size": [0, 0]})", true, "is not positive"},
        {R"({"type": "CircleCollider2D", "radius": 0})", true, "CircleCollider2D on 'Crate': radius 0"},
        {R"({"type": "CircleCollider2D", "friction": -2})", true, "friction -2"},
        {R"({"type": "CircleCollider2D", "bounciness": 7})", true, "bounciness 7"},
        {R"({"type": "Rigidbody2D", "mass": "heavy"})", false, "Crate.json: /objects/0/components/0/mass"},
        {R"({"type": "Rigidbody2D", "bodyType": "Floating"})", false, "'Floating' is not a value of RigidbodyType2D"},
        {R"({"type": "BoxCollider2D", "size": [1, "x"]})", false, "/objects/0/components/0/size"},
        {R"({"type": "Collider2D"})", false, "Collider2D"},
        {R"({"type": "Rigidbody2D", "mass": 2)", false, "Crate.json"},  // cut short
    };
    for (const Case& c : cases) {
        // Each case starts from an empty world and an empty log, otherwise the crate or the
        // messages of the case before would distort the counts.
        World::Reset();
        log_.Clear();
        // The case's component first, then what makes it a falling body with a shape.
        bool isBody = std::string(c.component).find("Rigidbody2D") != std::string::npos;
        // Built by appending: g++ 12 at -O2 warns falsely (-Warray-bounds) on std::string("...") + const char*.
        std::string text = R"({"objects": [{"name": "Crate", "transform": {"position": [0, 5, 0]}, "components": [)";
        // The component goes in first because the expected error paths name index 0, as in
        // /objects/0/components/0/mass.
        text += c.component;
        text += ", ";
        // Adds the missing half: a collider for a body case, a body for the rest, so a scene that
        // loads has something that can fall and land.
        text += isBody ? R"({"type": "BoxCollider2D"})" : R"({"type": "Rigidbody2D"})";
        text += "]}]}";
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        bool ok = SceneFile::ReadScene(text, "Crate.json", roots, errors);
        ASSERT_EQ(ok, c.loads) << c.component;
        if (!ok) {
            std::string all;
            // The errors are joined because the expected text may be in any one of them.
            for (auto& e : errors) all += e + "\n";
            EXPECT_NE(all.find(c.logged), std::string::npos) << c.component << "\n" << all;
            EXPECT_TRUE(roots.empty());
            continue;
        }
        // ReadScene only fills `roots`; the object joins the simulation when its ownership moves
        // into the active scene here.
        GameObject* crate = World::Get().AddToActiveScene(std::move(roots.front()));
        Ground();
        // Four seconds; the fall from y = 5 takes about one, so the crate has time to land and the
        // warning has many steps in which it could wrongly repeat.
        Steps(200);
        EXPECT_EQ(log_.Count(c.logged), 1) << c.component << ": logged once however many steps";
        glm::vec3 p = crate->GetTransform().Position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.component;
        EXPECT_LT(p.y, 5.0f) << c.component << ": still simulated";
        EXPECT_GT(p.y, -0.1f) << c.component << ": still resting on the ground";
    }
}

// Sets good values first, then offers bad ones, and expects the good ones to remain.
TEST_F(World2D, BadValuesFromCodeAreIgnoredWithALogLine) {
    GameObject* crate = Box("Crate", {0, 0}, {1, 1}, Type::Dynamic);
    auto* rb = crate->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    // The last good velocity, which the non-finite writes after it must not replace.
    rb->SetVelocity({1, 0});
    const float nan = std::nanf("");
    rb->SetVelocity({nan, 0});
    rb->AddForce({0, INFINITY}, ForceMode2D::Impulse);
    rb->SetAngularVelocity(nan);
    Physics2D::SetGravity({nan, 0});
    // This bad value goes through the transform, not through the body's own setters, and its
    // message is looked for only after the steps below.
    crate->GetTransform().SetPosition({nan, 0, 0});
    Steps(5);
    EXPECT_TRUE(log_.Contains("Rigidbody2D.SetVelocity on 'Crate': value is not finite"));
    EXPECT_TRUE(log_.Contains("Rigidbody2D.AddForce on 'Crate'"));
    EXPECT_TRUE(log_.Contains("Rigidbody2D.SetAngularVelocity on 'Crate'"));
    EXPECT_TRUE(log_.Contains("Physics2D.SetGravity: gravity is not finite"));
    EXPECT_TRUE(log_.Contains("Rigidbody2D on 'Crate': position or rotation is not finite"));
    EXPECT_EQ(Physics2D::Gravity(), glm::vec2(0, -9.81f));
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(rb->Position().x));
    crate->GetTransform().SetPosition({0, 0, 0});
    Steps(1);
    // The body still has its velocity of 1, so a single 0.02 s step from x = 0 ends at 0.02.
    EXPECT_NEAR(crate->GetTransform().Position().x, 0.02f, 1e-4f) << "a good write moves it again";
}

}  // namespace
}  // namespace tw::test
