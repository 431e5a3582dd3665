// What the economy tests share: the panel stage (fresh world and store, built-in assets,
// the scripted host), a fixed date, a small menu with the shop's thirteen accessories,
// and helpers to press a button and close the reward notice.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/datetime.h"
#include "game/menu/start_ui.h"
#include "game/panels/common_panels.h"
#include "game/panels/ui_manager.h"
#include "game/state/wallet.h"
#include "tests/game/panels/panel_stage.h"

namespace tw::game {

class EconomyStage : public PanelStage {
protected:
    void SetUp() override {
        PanelStage::SetUp();
        DateTime::SetNowOverride(DateTime{2030, 5, 1, 12, 0, 0});
        GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
    }
    void TearDown() override {
        PanelStage::TearDown();
        Prefs::Bind(nullptr);
        fileStore.reset();
        DateTime::SetNowOverride(std::nullopt);
    }
    UIManager& ui() { return UIManager::instance(); }
    // A store backed by a file of this test's own, bound as the game's store: after a
    // save it holds no unsaved change, so a killed game would keep what was saved.
    std::unique_ptr<PrefsStore> fileStore;
    std::string storePath;
    void UseFileStore() {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
                             (std::string("economy-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        storePath = (dir / "prefs.db").string();
        fileStore = std::make_unique<PrefsStore>();
        ASSERT_TRUE(fileStore->Open(storePath));
        Prefs::Bind(fileStore.get());
    }
    // Opens a panel from its shipped template and lets its Start run.
    template <class P>
    P* Open() {
        P* p = ui().ShowPanel<P>();
        Frames(2);
        return p;
    }
    static void Press(const Ref<Button>& b) {
        ASSERT_TRUE(b.IsAlive());
        b->OnClick().Invoke("test");
    }
    void SetCoins(int n) { BrawnManager::instance().SetCoins(n); }
    int Coins() { return BrawnManager::instance().Coins(); }
    // Presses the reward notice's button, when one is open.
    bool CollectNotice() {
        TipsPanel* tips = ui().GetPanel<TipsPanel>();
        if (!tips) return false;
        Press(tips->getBtn);
        Frames(40);
        return true;
    }
    // A menu whose accessories are the shop's thirteen, named as the menu scene names them.
    StartUI* BuildMenu() {
        static const char* const kNames[] = {"none",       "BaseballCap",    "CamouflageCap", "PartyHat", "TopHat",
                                             "Sunglasses", "RoundGlasses",   "StarGlasses",   "Goggles",  "Moustache",
                                             "BowTie",     "PinkCatGlasses", "GoldChain"};
        GameObject* g = GameObject::Create("Menu");
        StartUI* menu = g->AddComponent<StartUI>();
        for (const char* n : kNames) {
            GameObject* acc = GameObject::Create(n);
            menu->Accessories.push_back(acc);
            menu->AccsName_CN.push_back(n);
            menu->AccessoryIAPInfo.push_back(AccessoryInfo{acc, 100, 0});
        }
        GameObject* pet = GameObject::Create("Whiskers");
        menu->Pets.push_back(pet);
        menu->PetsName_CN.push_back("胡须");
        PetInfo info;
        info.Pet = pet;
        menu->PetIAPInfo.push_back(info);
        menu->MapItems = GameObject::Create("MapItems");
        Frames(1);
        return menu;
    }
};

}  // namespace tw::game
