// A small place built in code: a test mission panel registered as the open "GamePanel",
// the pet controller "CharController" with the level controller and two pet rigs, twenty
// achievement handlers named like the House's, and the catalogue placed after the
// controller (so the controller starts before the catalogue would in scene order).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/services/analytics.h"
#include "game/achievements/leaderboard_services.h"
#include "game/fixture_handler_names.h"
#include "game/level/game.h"
#include "game/menu/start_ui.h"
#include "game/panels/language.h"
#include "game/panels/ui_manager.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game::test {

// Five mission texts and ticks kept in memory; becomes the open "GamePanel" when it wakes.
class TestMissionPanel : public BasePanel, public MissionSlots {
    TW_TYPE(TestMissionPanel, BasePanel)
public:
    std::string texts[5];
    bool ticks[5] = {true, true, true, true, true};  // shown in the scene until the controller hides them
    // Each loaded place brings a new panel, and this assignment replaces an entry left under the
    // same key by an earlier one. Without a panel in the place, nothing here registers one.
    void Awake() override { UIManager::instance().panelDic["GamePanel"] = Ref<BasePanel>(this); }
    // The empty body keeps the base panel's own start step from running.
    void Start() override {}
    // The slot indexes the array unchecked, so it must be 0 to 4; the same holds for the ticks.
    void SetMissionText(int slot, const std::string& text) override { texts[slot] = text; }
    void SetMissionTick(int slot, bool shown) override { ticks[slot] = shown; }
};

// Handler names in index order (0..19), without the catalogue prefix.
inline constexpr auto& kHouseHandlers = fixture::kHandlerNames;

// Fixture shared by the level tests. SetUp clears the state that lives outside the World and
// installs the scene callbacks; a test then adjusts the switches below and calls LoadPlace, which
// goes through Build and fills the three pointers. A switch changed after LoadPlace has no effect
// until the next load.
class LevelStage : public ::testing::Test {
protected:
    std::set<std::string> scenes{"Game", "Beach", "Playground", "Classroom", "Supermarket", "Garden1", "Farm"};
    // Changes the place before LoadPlace builds it.
    using Roots = std::vector<std::unique_ptr<GameObject>>;
    // Runs as the last step of Build, with the controller's object as root, and stays set for
    // later loads in the same test until it is replaced.
    std::function<void(GameObject& root, Roots& roots)> extra;
    int handlerCount = 20;
    bool withCatalogue = true;
    bool withPanel = true;

    // Only LoadPlace refreshes these three, so a test that resets the World must load again before
    // using them.
    Game* game = nullptr;
    TestMissionPanel* panel = nullptr;
    LeaderboardServices* services = nullptr;

    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
        Time::SetTimeScale(1);
        Analytics::Clear();
        LanguageManager::mLanguage = Language::English;
        SceneManager::SetAsyncLoadFrames(2);
        SceneManager::SetExtraSceneCheck([this](const std::string& n) { return scenes.count(n) > 0; });
        // The callbacks hold this fixture's address, so TearDown has to take them out. They
        // outlast World::Reset, which is why tests can reset and load again inside a loop.
        SceneManager::SetBuilder([this](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                        std::string&) {
            Build(name, roots);
            return true;
        });
    }
    void TearDown() override {
        World::Reset();
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
    }

    void Build(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots) {
        // These scenes get bare ground and no controller. They serve as destinations to load from
        // a full place, since LoadPlace asserts that a Game exists.
        if (!scenes.count(name) || name == "Supermarket" || name == "Garden1") {
            roots.push_back(GameObject::NewDetached(name + "Ground"));
            return;
        }
        if (withPanel) {
            auto ui = GameObject::NewDetached("GamePanel");
            ui->AddComponent<TestMissionPanel>();
            roots.push_back(std::move(ui));
        }
        auto pet = GameObject::NewDetached("CharController");
        pet->SetTag("Player");
        Game* g = pet->AddComponent<Game>();
        for (const char* rigName : {"Sammy", "Whiskers"}) {
            auto rig = GameObject::NewDetached(rigName);
            // Both rigs start inactive, so a rig found active later was switched on by the
            // controller.
            rig->SetActive(false);
            rig->AddComponent<MeshRenderer>();
            GameObject* r = pet->AdoptChild(std::move(rig));
            g->Pets.emplace_back(r);
        }
        g->SkinnedMeshRenderer = g->Pets[0]->GetComponent<Renderer>();
        auto popup = GameObject::NewDetached("MissionCompletePopup");
        popup->SetActive(false);
        auto label = GameObject::NewDetached("MissionNameText");
        label->AddComponent<Text>();
        popup->AdoptChild(std::move(label));
        g->MissionCompletePopup = pet->AdoptChild(std::move(popup));
        auto totals = GameObject::NewDetached("TotalScoreText");
        g->TotalScoreText = totals->AddComponent<Text>();
        pet->AdoptChild(std::move(totals));
        auto bar = GameObject::NewDetached("LevelCompleteBar");
        g->LevelCompleteBar = bar->AddComponent<Image>();
        pet->AdoptChild(std::move(bar));
        // Taken before the move, because pet is null afterwards; the object itself stays where it
        // is on the heap.
        GameObject* root = pet.get();
        roots.push_back(std::move(pet));

        auto items = GameObject::NewDetached("Handlers");
        for (int i = 0; i < handlerCount; ++i) {
            auto h = GameObject::NewDetached("H" + std::to_string(i));
            auto* a = h->AddComponent<AchievementHandler>();
            // Names wrap after 20 while groups do not: handler 25 would take name 5 but keep
            // "group25".
            a->AchivementName = kHouseHandlers[i % 20];
            a->AchievementGroup = "group" + std::to_string(i);
            items->AdoptChild(std::move(h));
        }
        roots.push_back(std::move(items));
        if (withCatalogue) {
            auto cat = GameObject::NewDetached("Catalogue");
            cat->AddComponent<LeaderboardServices>();
            roots.push_back(std::move(cat));
        }
        if (extra) extra(*root, roots);
    }

    // Loads the place and runs its first frame (creation, then start).
    void LoadPlace(const std::string& name) {
        SceneManager::LoadScene(name);
        World::Get().RunFrame(0.02);
        World::Get().RunFrame(0.02);
        game = Game::Instance.Get();
        // A failed assertion leaves only this function, not the calling test, and panel and
        // services then keep their former values.
        ASSERT_NE(game, nullptr);
        // Null when withPanel is false.
        panel = World::Get().FindFirst<TestMissionPanel>();
        services = LeaderboardServices::Instance.Get();
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 2.1 s gives 105 frames even if the
        // division lands just under 105.
        for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) World::Get().RunFrame(0.02);
    }
    // The index is the handler's number in the place, not a mission slot. The result is null once
    // the object is gone.
    AchievementHandler* Handler(int index) {
        GameObject* g = GameObject::Find("H" + std::to_string(index));
        return g ? g->GetComponent<AchievementHandler>() : nullptr;
    }
    // The default of -1 tells a missing key from a stored 0, so a test expecting 0 also proves
    // that the flag was written.
    static int Flag(int i) { return Prefs::GetInt("Missions_" + std::to_string(i), -1); }
};

}  // namespace tw::game::test
