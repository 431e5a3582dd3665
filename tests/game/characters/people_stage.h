// Small places built in code for the people and animal tests: people with an animator
// whose controller knows the triggers they fire, props, the pet as a kinematic body, a
// place stand-in that records the reactions people report, whole 0.02 s frames (one
// physics step each) and the fixture templates (tests/game/characters/fixtures).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "game/state/place_controller.h"

namespace tw::game::test {

// Every trigger the people, their emotion handlers and the animals fire.
inline const char* const kPeopleTriggers[] = {"putter_trigger",
                                              "cheer_trigger",
                                              "phone_trigger",
                                              "typing_trigger",
                                              "read_trigger",
                                              "rc_trigger",
                                              "guitar_trigger",
                                              "dance_trigger",
                                              "cutwood_trigger",
                                              "trigger_stand",
                                              "trigger_runaway",
                                              "trigger_upset",
                                              "trigger_idle",
                                              "wave",
                                              "nod",
                                              "stretch"};

// A place controller that records the reactions reported to it and nothing else.
class PlaceProbe : public Behaviour, public PlaceController {
    TW_TYPE(PlaceProbe, Behaviour)
public:
    std::vector<const Component*> behaviours;
    void Awake() override { PlaceController::Register(*this, *this); }
    void OnDestroy() override { PlaceController::Unregister(*this); }
    void ShowScore(const std::string&, int) override {}
    void ShowHideActionButton(bool) override {}
    void CountItemGroup(const std::string&) override {}
    void CountAchievementGroup(const std::string&) override {}
    void ShowMissionCompletePopup(const std::string&) override {}
    void PlayThudSound() override {}
    void ShowTimeTrialInfo() override {}
    GameObject* ExclamationLabelObject() override { return nullptr; }
    void CountBehaviourInteraction(const Component* b) override { behaviours.push_back(b); }
    void PlayAudioClip(const std::string&) override {}
    GameObject* PetModel() override { return nullptr; }
};

class PeopleStage : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
        Time::SetTimeScale(1);
        Random::Seed(7);
        log.Clear();  // cases of a table call SetUp again
        // Other suites of this executable re-initialise the asset folders.
        const std::filesystem::path fixtures = std::string(TAILWAG_TEST_DATA) + "/game/characters/fixtures";
        const auto folders = Assets::SearchFolders();
        if (std::find(folders.begin(), folders.end(), fixtures) == folders.end()) Assets::AddSearchPath(fixtures);
    }
    void TearDown() override { World::Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    static void Seconds(double s) { Step(int(s / 0.02 + 0.5)); }

    // A controller whose parameters are the people's triggers plus "running" (Int).
    static std::shared_ptr<AnimatorController> Controller() {
        auto ctrl = std::make_shared<AnimatorController>();
        for (const char* p : kPeopleTriggers) {
            AnimatorParameter a;
            a.name = p;
            a.type = AnimatorParameterType::Trigger;
            ctrl->parameters.push_back(a);
        }
        AnimatorParameter running;
        running.name = "running";
        running.type = AnimatorParameterType::Int;
        ctrl->parameters.push_back(running);
        AnimatorState s;
        s.name = "Idle";
        ctrl->states.push_back(s);
        return ctrl;
    }
    // A person (or animal): a body collider and, on a child model, an animator.
    static GameObject* Person(const std::string& name, glm::vec3 at = {0, 0, 0}) {
        GameObject* p = GameObject::Create(name);
        p->GetTransform().SetPosition(at);
        GameObject* model = GameObject::Create(name + "Model", &p->GetTransform());
        model->AddComponent<Animator>()->SetController(Controller());
        return p;
    }
    static Animator* AnimatorOf(GameObject* g) { return g->GetComponentInChildren<Animator>(true); }
    static bool Fired(GameObject* g, const std::string& trigger) { return AnimatorOf(g)->GetBool(trigger); }
    static GameObject* Prop(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    }
    // The pet: tagged "Player", a kinematic body with a capsule, far from everything.
    static GameObject* Pet(glm::vec3 at = {50, 0, 50}) {
        GameObject* pet = GameObject::Create("CharController");
        pet->SetTag("Player");
        pet->GetTransform().SetPosition(at);
        auto* rb = pet->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        pet->AddComponent<CapsuleCollider>();
        return pet;
    }
    // A trigger box of `size` at `at`.
    static GameObject* Volume(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1.0f),
                              const std::string& tag = "Untagged") {
        GameObject* g = GameObject::Create(name);
        g->SetTag(tag);
        g->GetTransform().SetPosition(at);
        auto* box = g->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return g;
    }
    PlaceProbe* Place() { return GameObject::Create("Place")->AddComponent<PlaceProbe>(); }

    LogCapture log;
};

}  // namespace tw::game::test
