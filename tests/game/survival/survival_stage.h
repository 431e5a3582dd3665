// A survival round built in code on the level stage: the round controller with its
// countdown label, indicator, heartbeat and music, joystick and buttons, completion
// panel and start control; a wallet; and optionally a nav fixture (a 24 m floor split
// by a wall at z = 0 with a 2 m doorway at x = 0) with searchers on it.
#pragma once
#include "engine/audio/audio_source.h"
#include "engine/input/joystick.h"
#include "engine/nav/agent.h"
#include "engine/nav/geometry.h"
#include "engine/nav/surface.h"
#include "game/level/level_stage.h"
#include "game/survival/hide_for_survival.h"
#include "game/survival/survival_mode.h"

namespace tw::game::test {

// A test sets withNav and more first, then calls EnterRound, which loads the place. The hook set
// in SetUp builds the round during that load, so later changes to the two have no effect until the
// next one. Searchers are added afterwards, to the running world.
class SurvivalStage : public LevelStage {
protected:
    // Not owned. EnterRound takes it from the round's Instance, and another load makes the old
    // value stale.
    SurvivalModeGame* round = nullptr;
    bool withNav = false;
    std::function<void(Roots&)> more;  // further objects of the scene

    void SetUp() override {
        LevelStage::SetUp();
        // The hook keeps `this` and reads the members only when a place is built, which is why a
        // test body can still set them.
        extra = [this](GameObject& pet, Roots& roots) { BuildRound(pet, roots); };
    }

    void BuildRound(GameObject& pet, Roots& roots) {
        Game* g = pet.GetComponent<Game>();
        auto parent = GameObject::NewDetached("ScoreTextParent");
        auto prefab = GameObject::NewDetached("ScoreTextPrefab");
        // The template stays inactive so that it is never a visible text itself. The pop-ups
        // appear under the separate parent, where a test can count them without meeting the
        // template.
        prefab->SetActive(false);
        prefab->AddComponent<Text>();
        g->ScoreTextPrefab = pet.AdoptChild(std::move(prefab));
        g->ScoreTextParent = pet.AdoptChild(std::move(parent));
        // The wallet is a root of its own, so it does not go when free roam drops the round's
        // root.
        auto wallet = GameObject::NewDetached("Wallet");
        wallet->AddComponent<CoinsManager>();
        roots.push_back(std::move(wallet));

        auto root = GameObject::NewDetached("SurvivalMode");
        auto* r = root->AddComponent<SurvivalModeGame>();
        // The new object belongs to root, and the pointer returned stays good when root is moved
        // into the list, since only the ownership moves.
        auto child = [&](const char* name, bool active = true) {
            auto c = GameObject::NewDetached(name);
            c->SetActive(active);
            return root->AdoptChild(std::move(c));
        };
        GameObject* label = child("SurvivalTimer");
        r->Timer = label->AddComponent<SurvivalModeTimer>();
        r->Timer->timerLabel = label->AddComponent<Text>();
        // Of the pieces made by this helper only this one starts inactive. The buttons start
        // active, so a test that finds them hidden knows that the round did it.
        r->SearchStateImage = child("SearchStateImage", false);
        r->HeartbeatAudio = child("HeartbeatAudio")->AddComponent<AudioSource>();
        r->GameMusic = child("GameMusic")->AddComponent<AudioSource>();
        r->easyJoystick = child("Move_Turn_Joystick")->AddComponent<OnScreenJoystick>();
        r->JumpButton = child("JumpButton");
        r->HitButton = child("PunchButton");
        GameObject* panel = child("CompletePanel");
        auto text = GameObject::NewDetached("CompleteText");
        r->CompleteText = text->AddComponent<Text>();
        panel->AdoptChild(std::move(text));
        r->CompletePanel = panel;
        r->StartControl = child("StartRoundButton");
        if (withNav) BuildNav(*root);
        roots.push_back(std::move(root));
        // Comes last, when the wallet and the round are already in the list.
        if (more) more(roots);
    }

    // The size is the full extent around the centre, so the 24 m floor reaches from -12 to 12.
    static GameObject* Box(GameObject& parent, const char* name, Vec3 centre, Vec3 size, bool walkable) {
        auto g = GameObject::NewDetached(name);
        g->SetStatic(true);
        g->GetTransform().SetPosition(centre);
        auto* box = g->AddComponent<NavMeshBox>();
        box->SetSize(size);
        box->SetWalkable(walkable);
        return parent.AdoptChild(std::move(g));
    }

    void BuildNav(GameObject& root) {
        auto surface = GameObject::NewDetached("WalkableSurface");
        auto* s = surface->AddComponent<NavMeshSurface>();
        // The agents made in Searcher use the same radius and height. A radius of 0.4 m takes 0.8
        // m from the 2 m doorway and leaves 1.2 m to walk through.
        s->SetAgentRadius(0.4f);
        s->SetAgentHeight(1.8f);
        s->SetStepHeight(0.3f);
        GameObject* ground = root.AdoptChild(std::move(surface));
        // Half the thickness below zero puts the top of the floor at y = 0, the height at which
        // pet and searchers are placed.
        Box(*ground, "Floor", {0, -0.05f, 0}, {24, 0.1f, 24}, true);
        // Centre -6.5 and width 11 span x from -12 to -1. The east wall mirrors this, which leaves
        // the doorway from -1 to 1.
        Box(*ground, "WallWest", {-6.5f, 1.0f, 0}, {11, 2, 0.3f}, false);
        Box(*ground, "WallEast", {6.5f, 1.0f, 0}, {11, 2, 0.3f}, false);
        auto points = GameObject::NewDetached("PatrolPoints");
        // Both points lie on x = 0, so the walk between them leads straight through the doorway.
        for (auto [name, at] : {std::pair{"NorthPoint", Vec3{0, 0, 8}}, std::pair{"SouthPoint", Vec3{0, 0, -8}}}) {
            auto p = GameObject::NewDetached(name);
            p->GetTransform().SetPosition(at);
            points->AdoptChild(std::move(p));
        }
        root.AdoptChild(std::move(points));
    }

    // A searcher on the nav fixture at `at`, facing +z, with both patrol points.
    SurvivalModeSearcher* Searcher(const char* name, Vec3 at, bool agent = true, bool points = true) {
        // Goes straight into the running world. EnterRound with withNav set has to come first, or
        // the patrol points looked up below do not exist.
        GameObject* g = GameObject::Create(name);
        g->GetTransform().SetPosition(at);
        if (agent) {
            auto* a = g->AddComponent<NavMeshAgent>();
            a->SetRadius(0.4f);
            a->SetHeight(1.8f);
            a->SetStoppingDistance(0.5f);
        }
        auto* s = g->AddComponent<SurvivalModeSearcher>();
        if (points)
            for (const char* p : {"NorthPoint", "SouthPoint"}) s->PatrolWaypoints.emplace_back(GameObject::Find(p));
        return s;
    }

    void EnterRound(bool survival = true) {
        // Set before the load, because the mode decides whether the round's root stays.
        gRunState.gameType = survival ? GameTypeMode::Survival : GameTypeMode::SinglePlayer;
        LoadPlace("Game");
        round = SurvivalModeGame::Instance.Get();
    }
    void PutPet(Vec3 at) { game->GetGameObject().GetTransform().SetPosition(at); }
    std::string Complete() const { return round->CompleteText->GetText(); }
};

}  // namespace tw::game::test
