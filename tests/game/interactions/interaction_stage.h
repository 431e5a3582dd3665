// A small place built in code for the interaction tests: the pet "CharController"
// (kinematic body, capsule, HandleObjectAction), the joystick and buttons it locks,
// action volumes, and a fake level controller that records what the framework asks.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/follow_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"
#include "game/panels/language.h"

namespace tw::game::test {

// An interaction kind for tests: counts its runs and can retag its object.
class ProbeInteraction : public Interaction {
    TW_TYPE(ProbeInteraction, Interaction)
public:
    int runs = 0;
    std::string retagTo;        // non-empty: set this tag during HandleInteraction
    bool chain = false;         // run the follow-on
    int* sharedRuns = nullptr;  // also counted here (outlives the component)
    void HandleInteraction() override {
        ++runs;
        if (sharedRuns) ++*sharedRuns;
        if (!retagTo.empty()) GetGameObject().SetTag(retagTo);
        if (chain) HandleFollowOnInteraction();
    }
};

// A follow-on that counts its runs, on an object of its own.
inline ProbeInteraction* Probe(const std::string& name = "Next") {
    return GameObject::Create(name)->AddComponent<ProbeInteraction>();
}

struct Score {
    std::string name;
    int points;
};

class InteractionStage : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        LanguageManager::mLanguage = Language::English;
        LevelLink::ShowHideActionButton = [this](bool show) { button = show; };
        LevelLink::ShowScore = [this](const std::string& n, int p) { scores.push_back({n, p}); };
        LevelLink::CountItemInteraction = [this](ItemInteract& i) { counted.push_back(i.ItemName); };
        LevelLink::PlayThudSound = [this] { ++thuds; };
        LevelLink::ShowTimeTrialInfo = [this] { ++timeTrials; };
    }
    void TearDown() override { World::Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    static void Seconds(float s) { Step(int(s / 0.02f + 0.5f)); }

    // The pet with its controls; placed far from every volume.
    HandleObjectAction* MakePet() {
        pet = GameObject::Create("CharController");
        pet->SetTag("Player");
        pet->GetTransform().SetPosition(kAway);
        auto* rb = pet->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        pet->AddComponent<CapsuleCollider>();
        GameObject* input = GameObject::Create("Input");
        GameObject* stick = GameObject::Create("Move_Turn_Joystick", &input->GetTransform());
        joystick = stick->AddComponent<OnScreenJoystick>();
        jump = GameObject::Create("JumpButton", &input->GetTransform());
        punch = GameObject::Create("PunchButton", &input->GetTransform());
        action = pet->AddComponent<HandleObjectAction>();
        action->JumpButton = jump;
        return action;
    }
    // An object with a trigger volume of 2 m at pos.
    static GameObject* Volume(const std::string& name, const std::string& tag, glm::vec3 pos) {
        GameObject* g = GameObject::Create(name);
        g->SetTag(tag);
        g->GetTransform().SetPosition(pos);
        auto* box = g->AddComponent<BoxCollider>();
        box->SetSize(glm::vec3(2.0f));
        box->SetTrigger(true);
        return g;
    }
    // The pet next to an object `name` with the action tag `tag`, after the physics step
    // that brings the object in reach.
    GameObject* PetNextTo(const std::string& name, const std::string& tag) {
        MakePet();
        GameObject* g = Volume(name, tag, {0, 0, 0});
        MovePetTo({0, 0, 0});
        Step();
        return g;
    }
    static ItemInteract* Item(GameObject* g, const std::string& name, int points, const std::string& group = "") {
        auto* i = g->AddComponent<ItemInteract>();
        i->ItemName = name;
        i->ItemName_CN = name + "_CN";
        i->CollisionScore = points;
        i->InteractionGroup = group;
        return i;
    }
    void MovePetTo(glm::vec3 p) { pet->GetTransform().SetPosition(p); }
    bool Locked() const { return !joystick->IsOn(); }
    // A speech-bubble label named like the place's one, switched off.
    static Text* TalkText() {
        GameObject* g = GameObject::Create("GameTalkText");
        auto* t = g->AddComponent<Text>();
        g->SetActive(false);
        return t;
    }
    static bool Shown(const Text* t) { return t->GetGameObject().ActiveInHierarchy() && t->Enabled(); }

    // A floor tagged "Floor": the top face at y = 0 unless placed elsewhere.
    static GameObject* Floor(glm::vec3 centre = {0, -0.5f, 0}, glm::vec3 size = {80, 1, 80}) {
        GameObject* g = GameObject::Create("Floor");
        g->SetTag("Floor");
        g->GetTransform().SetPosition(centre);
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    }
    // The pet as a place has it: a dynamic body that PetBodyController pulls down, its
    // capsule standing on its origin, a model with an animator and the animation driver,
    // and its blob shadow. Call after MakePet.
    PetBodyController* MakeLivePet() {
        auto* rb = pet->GetComponent<Rigidbody>();
        rb->SetKinematic(false);
        auto* capsule = pet->GetComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.2f);
        capsule->SetCenter({0, 0.6f, 0});
        model = GameObject::Create("Sammy", &pet->GetTransform());
        petAnimator = TriggerAnimator(model, {"trigger_punch", "trigger_idle", "trigger_climb", "trigger_land"});
        driver = pet->AddComponent<PetAnimationDriver>();
        body = pet->AddComponent<PetBodyController>();
        shadow = GameObject::Create("ShadowFollow", &pet->GetTransform());
        return body;
    }
    // The follow camera "Multipurpose Camera Rig", following the pet.
    FollowCamera* CameraRig() {
        GameObject* rig = GameObject::Create("Multipurpose Camera Rig");
        camera = rig->AddComponent<FollowCamera>();
        camera->SetTarget(&pet->GetTransform());
        return camera;
    }
    Transform* CameraTarget() const { return camera->Target().Get(); }
    // An animator on g whose controller knows these triggers (and floats, when given);
    // triggers stay set, as nothing consumes them.
    static Animator* TriggerAnimator(GameObject* g, std::vector<std::string> triggers,
                                     std::vector<std::string> floats = {}) {
        auto ctrl = std::make_shared<AnimatorController>();
        for (auto& t : triggers) ctrl->parameters.push_back({t, AnimatorParameterType::Trigger, 0});
        for (auto& f : floats) ctrl->parameters.push_back({f, AnimatorParameterType::Float, 0});
        ctrl->states.push_back(AnimatorState{});
        ctrl->states.back().name = "Idle";
        auto* a = g->AddComponent<Animator>();
        a->SetController(ControllerPtr(ctrl));
        return a;
    }
    // A point object at p.
    static GameObject* Point(const std::string& name, glm::vec3 p) {
        GameObject* g = GameObject::Create(name);
        g->GetTransform().SetPosition(p);
        return g;
    }
    static glm::vec3 At(const GameObject* g) { return g->GetTransform().Position(); }

    static constexpr glm::vec3 kAway{50.0f, 0.0f, 50.0f};
    GameObject* pet = nullptr;
    HandleObjectAction* action = nullptr;
    OnScreenJoystick* joystick = nullptr;
    GameObject* jump = nullptr;
    GameObject* punch = nullptr;
    bool button = false;
    std::vector<Score> scores;
    std::vector<std::string> counted;
    int thuds = 0;
    int timeTrials = 0;
    GameObject* model = nullptr;
    Animator* petAnimator = nullptr;
    PetAnimationDriver* driver = nullptr;
    PetBodyController* body = nullptr;
    GameObject* shadow = nullptr;
    FollowCamera* camera = nullptr;
    LogCapture log;
};

}  // namespace tw::game::test
