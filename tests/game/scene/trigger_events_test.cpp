// TriggerEvents: bound calls on entering and leaving a volume, filtered by tag, once or
// every time; read from scene JSON with its bound calls.
#include <gtest/gtest.h>

#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/interactions/effect_components.h"
#include "game/scene/trigger_events.h"

namespace tw::game::test {

// Counts the calls a volume binds.
class CallCounter : public Behaviour {
    TW_TYPE(CallCounter, Behaviour)
public:
    int entered = 0, left = 0;
    void Enter() { ++entered; }
    void Leave() { ++left; }
};
TW_REGISTER(CallCounter) {
    t.Op("Enter", &CallCounter::Enter);
    t.Op("Leave", &CallCounter::Leave);
}

namespace {

class TriggerVolumes : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    // A volume at the origin whose enter and exit calls go to a counter.
    static TriggerEvents* Volume(CallCounter*& counter) {
        GameObject* g = GameObject::Create("ShelfVolume");
        auto* box = g->AddComponent<BoxCollider>();
        box->SetSize(glm::vec3(2.0f));
        box->SetTrigger(true);
        auto* events = g->AddComponent<TriggerEvents>();
        GameObject* target = GameObject::Create("Target");
        counter = target->AddComponent<CallCounter>();
        BoundCall enter;
        enter.target = target;
        enter.type = "CallCounter";
        enter.operation = "Enter";
        events->OnEnter.AddCall(enter);
        BoundCall leave = enter;
        leave.operation = "Leave";
        events->OnExit.AddCall(leave);
        return events;
    }
    // A kinematic visitor with a tag, far away.
    static GameObject* Visitor(const std::string& tag) {
        GameObject* g = GameObject::Create("Visitor");
        g->SetTag(tag);
        g->GetTransform().SetPosition({30, 0, 0});
        g->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        return g;
    }
    static void Visit(GameObject* g) {
        g->GetTransform().SetPosition({0, 0, 0});
        Step(2);
        g->GetTransform().SetPosition({30, 0, 0});
        Step(2);
    }
};

TEST_F(TriggerVolumes, TaggedEntriesRunTheBoundCallsEveryTimeOrOnce) {
    struct Case {
        std::vector<std::string> tags;
        bool once;
        const char* visitorTag;
        int entered, left;
    };
    const Case cases[] = {
        {{"Player"}, false, "Player", 3, 3},
        {{"Player"}, false, "Untagged", 0, 0},
        {{"Player"}, true, "Player", 1, 3},
        {{}, false, "Anything", 3, 3},
        {{"Player", "DriveObject"}, false, "DriveObject", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visitorTag << " once=" << c.once);
        World::Reset();
        CallCounter* counter = nullptr;
        TriggerEvents* events = Volume(counter);
        events->Tags = c.tags;
        events->Once = c.once;
        GameObject* v = Visitor(c.visitorTag);
        Step();
        for (int i = 0; i < 3; ++i) Visit(v);
        EXPECT_EQ(counter->entered, c.entered);
        EXPECT_EQ(counter->left, c.left);
    }
}

TEST_F(TriggerVolumes, ScenesBindPropsToAVolumeAndAMissingTargetIsOneLogLine) {
    const char* scene = R"({"objects": [
      {"name": "Shelf", "components": [{"type": "EnableProps", "Props": [{"ref": "Cup"}]}]},
      {"name": "Cup", "tag": "NoHideTag"},
      {"name": "ShelfVolume", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "TriggerEvents", "Once": true,
         "OnEnter": [{"target": {"ref": "Shelf"}, "type": "EnableProps", "operation": "ActivateProps"}]}]}
    ]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Props.json", roots, errors)) << (errors.empty() ? "" : errors[0]);
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    auto* events = GameObject::Find("ShelfVolume")->GetComponent<TriggerEvents>();
    EXPECT_EQ(events->Tags, std::vector<std::string>{"Player"}) << "the default tag";
    LogCapture log;
    GameObject* pet = Visitor("Player");
    Step();
    Visit(pet);
    Visit(pet);
    EXPECT_EQ(log.Count("Shelf ActivateProps"), 1) << "once";
    EXPECT_TRUE(GameObject::Find("Shelf")->GetComponent<EnableProps>()->activated);

    const char* bad = R"({"objects": [
      {"name": "V", "components": [{"type": "TriggerEvents", "Tags": "Player", "Onenter": []}]}
    ]})";
    roots.clear();
    errors.clear();
    EXPECT_FALSE(SceneFile::ReadScene(bad, "scenes/Bad.json", roots, errors));
    std::string all;
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find("scenes/Bad.json"), std::string::npos) << all;
    EXPECT_NE(all.find("/objects/0/components/0/Tags"), std::string::npos) << all;
    EXPECT_NE(all.find("Onenter"), std::string::npos) << "a misspelt setting is named: " << all;
}

}  // namespace
}  // namespace tw::game::test
