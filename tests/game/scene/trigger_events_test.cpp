// Trigger-bound scene calls on a small scene: which colliders count (by tag, or all),
// "Once", the exit calls, a disabled volume, and bindings that name nothing, logged
// once at the volume's start and left out; the settings read from scene file bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/scene/trigger_events.h"

namespace tw::game::test {

// What the volume calls: counts its operations.
class Doorbell : public Behaviour {
    TW_TYPE(Doorbell, Behaviour)
public:
    int rings = 0, quiet = 0;
    void Ring() { ++rings; }
    void Hush() { ++quiet; }
};
// A bound call names its type and operation as text, and this registration is what makes those
// names resolvable. An operation missing here would be treated like "Knock" in the tests below.
TW_REGISTER(Doorbell) {
    t.Op("Ring", &Doorbell::Ring);
    t.Op("Hush", &Doorbell::Hush);
}

// A type with the operation that the bell's object does not carry.
class Chime : public Behaviour {
    TW_TYPE(Chime, Behaviour)
public:
    void Ring() {}
};
// Being registered with a Ring of its own, Chime passes the checks on type and operation, so a
// call to it can fail only because the bell's object has no such component.
TW_REGISTER(Chime) { t.Op("Ring", &Chime::Ring); }

namespace {

// A trigger box at the origin carries the TriggerEvents, whose enter calls ring the bell and whose
// exit calls hush it, so the two counters tell what ran. The tests create a visitor outside the
// box, run a frame so that everything has started, and then move it with In and Out. Settings and
// extra bindings must be in place before that first frame, because the bindings are checked at the
// start.
class TriggerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        bell = GameObject::Create("Bell")->AddComponent<Doorbell>();
        GameObject* v = GameObject::Create("Porch");
        auto* box = v->AddComponent<BoxCollider>();
        // The box reaches from -1 to 1 on each axis, so a visitor at the origin is inside and one
        // at x = 20 is well clear of it.
        box->SetSize(glm::vec3(2.0f));
        box->SetTrigger(true);
        events = v->AddComponent<TriggerEvents>();
        events->OnEnter.AddCall(Call("Doorbell", "Ring"));
        events->OnExit.AddCall(Call("Doorbell", "Hush"));
    }
    void TearDown() override { World::Reset(); }
    // Builds a call on the bell's object without checking either name, so the tests can also make
    // bindings that lead nowhere.
    BoundCall Call(const std::string& type, const std::string& op) {
        BoundCall c;
        c.target = Ref<GameObject>(&bell->GetGameObject());
        c.type = type;
        c.operation = op;
        return c;
    }
    // A kinematic body that walks in and out of the porch.
    GameObject* Visitor(const std::string& tag) {
        GameObject* g = GameObject::Create("Visitor" + tag);
        g->SetTag(tag);
        g->GetTransform().SetPosition({20, 0, 0});
        // Kinematic, so that its position is the one the test sets and neither gravity nor
        // contacts move it.
        g->AddComponent<Rigidbody>()->SetKinematic(true);
        g->AddComponent<SphereCollider>();
        return g;
    }
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
    static void In(GameObject* g) {
        g->GetTransform().SetPosition({0, 0, 0});
        // The second frame leaves room for the move to be noticed and the calls to be made before
        // a test looks at the counters.
        Step(2);
    }
    static void Out(GameObject* g) {
        g->GetTransform().SetPosition({20, 0, 0});
        Step(2);
    }
    Doorbell* bell = nullptr;
    TriggerEvents* events = nullptr;
    // As a member it exists before SetUp runs, so it also catches what is logged when the volume
    // starts.
    LogCapture log;
};

TEST_F(TriggerEventsTest, CountedCollidersRunTheEnterAndExitCallsByTag) {
    struct Case {
        std::vector<std::string> tags;
        const char* visitor;
        int rings;
    };
    // An empty tag list counts every collider, while a filled one needs a match with any of its
    // tags.
    const Case cases[] = {
        {{"Player"}, "Player", 1},
        {{"Player"}, "Untagged", 0},
        {{"Player", "CollideObject"}, "CollideObject", 1},
        {{}, "Untagged", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visitor);
        // Calling SetUp again gives each row a new world, a new volume and a bell with its
        // counters at zero.
        SetUp();
        events->Tags = c.tags;
        GameObject* v = Visitor(c.visitor);
        // The visitor is still outside during this frame, so In is a real entry into a volume that
        // has started.
        Step();
        In(v);
        EXPECT_EQ(bell->rings, c.rings);
        EXPECT_EQ(bell->quiet, 0);
        Out(v);
        EXPECT_EQ(bell->quiet, c.rings) << "the exit calls for the same colliders";
    }
    // A component made on its own, attached to no object, shows the default without the fixture's
    // settings.
    EXPECT_EQ(TriggerEvents().Tags, std::vector<std::string>{"Player"}) << "the pet by default";
}

TEST_F(TriggerEventsTest, OnceRunsTheEnterCallsOnTheFirstCountedEntryOnly) {
    for (bool once : {false, true}) {
        SCOPED_TRACE(once);
        SetUp();
        events->Once = once;
        GameObject* pet = Visitor("Player");
        GameObject* box = Visitor("Untagged");
        Step();
        In(box);  // not counted: does not use up the one entry
        Out(box);
        // Three full visits give 3 rings, or 1 with Once. The exits stay at 3 in both cases, as
        // Once limits the enter calls only.
        for (int i = 0; i < 3; ++i) {
            In(pet);
            Out(pet);
        }
        EXPECT_EQ(bell->rings, once ? 1 : 3);
        EXPECT_EQ(bell->quiet, 3) << "exit calls are not limited";
    }
}

TEST_F(TriggerEventsTest, ADisabledVolumeRunsNothing) {
    GameObject* pet = Visitor("Player");
    Step();
    // Switched off after its start and before the visitor arrives, so what is tested is the entry
    // itself and not a volume that never started.
    events->SetEnabled(false);
    In(pet);
    Out(pet);
    EXPECT_EQ(bell->rings, 0);
    EXPECT_EQ(bell->quiet, 0);
}

TEST_F(TriggerEventsTest, ABindingThatNamesNothingIsLoggedOnceAndLeftOut) {
    // These join the good call from SetUp, so OnEnter begins with four calls. The start check
    // drops the three bad ones and keeps the order of work simple: what is left can be run on each
    // entry without another check.
    events->OnEnter.AddCall(Call("Doorbell", "Knock"));  // no such operation
    events->OnEnter.AddCall(Call("Lamp", "Ring"));       // no such type
    events->OnEnter.AddCall(Call("Chime", "Ring"));      // the bell has no chime
    BoundCall nowhere = Call("Doorbell", "Ring");
    nowhere.target = {};
    events->OnExit.AddCall(nowhere);
    GameObject* pet = Visitor("Player");
    Step();
    EXPECT_EQ(log.Count("TriggerEvents on Porch: OnEnter call Doorbell.Knock: Doorbell has no operation Knock"), 1);
    EXPECT_EQ(log.Count("no type is registered as Lamp"), 1);
    EXPECT_EQ(log.Count("Bell has no Chime"), 1);
    EXPECT_EQ(log.Count("OnExit call has no target"), 1);
    for (int i = 0; i < 3; ++i) {
        In(pet);
        Out(pet);
    }
    EXPECT_EQ(bell->rings, 3) << "the good call still runs";
    EXPECT_EQ(bell->quiet, 3);
    // The message for this binding contains the word twice but counts once, so Count counts log
    // entries and not occurrences.
    EXPECT_EQ(log.Count("Knock"), 1) << "told once, not on every entry";
    EXPECT_EQ(events->OnEnter.Calls().size(), 1u);
    // An empty text from Problem means that the call is good.
    EXPECT_EQ(TriggerEvents::Problem(Call("Doorbell", "Ring")), "");
}

TEST_F(TriggerEventsTest, SettingsLoadFromASceneFileAndBadOnesAreNamedByPath) {
    // This drops everything SetUp has built, which leaves the fixture's bell and events pointing
    // at destroyed objects. The bell is looked up again below before it is used; events is not
    // used in this test.
    World::Reset();
    const char* scene = R"({"objects": [
      {"name": "Bell", "components": [{"type": "Doorbell"}]},
      {"name": "Porch", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "TriggerEvents", "Tags": ["Player", "CollideObject"], "Once": true,
         "OnEnter": [{"target": {"ref": "Bell"}, "type": "Doorbell", "operation": "Ring"}],
         "OnExit": [{"target": {"ref": "Bell"}, "operation": "Hush"}]}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Porch.json", roots, errors)) << errors.front();
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    auto* t = World::Get().FindFirst<TriggerEvents>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Tags.size(), 2u);
    EXPECT_TRUE(t->Once);
    ASSERT_EQ(t->OnEnter.Calls().size(), 1u);
    EXPECT_EQ(t->OnEnter.Calls()[0].operation, "Ring");
    GameObject* pet = Visitor("Player");
    bell = World::Get().FindFirst<Doorbell>();
    Step();
    In(pet);
    Out(pet);
    EXPECT_EQ(bell->rings, 1);
    EXPECT_EQ(bell->quiet, 1) << "an untyped call finds the first component with the operation";

    // A string where a list or a flag belongs, a reference to an object that is not in the file,
    // an object in place of a list, and an unknown key. A fault inside a call is expected under
    // the path of its event.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"type": "TriggerEvents", "Tags": "Player"})", "/objects/0/components/0/Tags"},
        {R"({"type": "TriggerEvents", "Once": "yes"})", "/objects/0/components/0/Once"},
        {R"({"type": "TriggerEvents", "OnEnter": [{"target": {"ref": "Nobody"}, "operation": "Ring"}]})",
         "/objects/0/components/0/OnEnter"},
        {R"({"type": "TriggerEvents", "OnExit": {"operation": "Ring"}})", "/objects/0/components/0/OnExit"},
        {R"({"type": "TriggerEvents", "OnTouch": []})", "/objects/0/components/0/OnTouch"},
    };
    for (const auto& [component, path] : bad) {
        SCOPED_TRACE(component);
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}";
        // The vectors are shared by all rows. Leftover errors from the row before could otherwise
        // satisfy the search for the file name and path.
        roots.clear();
        errors.clear();
        EXPECT_FALSE(SceneFile::ReadScene(text, "scenes/Bad.json", roots, errors));
        bool named = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("scenes/Bad.json") != std::string::npos && e.find(path) != std::string::npos;
        });
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
}

}  // namespace
}  // namespace tw::game::test
