// The menu-side panels on the shipped templates: the main panel's first run, stamina
// labels and clock; level starts (stamina, the place table, names outside it, the game
// type after survival); map signs; the unlock offer; the coins offer in both languages;
// the loading screens and the relaunch scene; the content-pack loop against a loopback
// server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/assets/content_pack.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/services/web.h"
#include "game/level/game.h"
#include "game/menu/start_ui.h"
#include "game/panels/common_panels.h"
#include "game/panels/get_coins_panel.h"
#include "game/panels/language.h"
#include "game/panels/level_panel.h"
#include "game/panels/loading.h"
#include "game/panels/main_panel.h"
#include "game/panels/settings_panels.h"
#include "game/panels/ui_manager.h"
#include "game/services/channel_bridge.h"
#include "game/services/host_protocols.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"
#include "panel_stage.h"
#include "tests/engine/services/test_http_server.h"

namespace tw::game {
namespace {

// This fixture gives each scene one root object and puts working components into just two of them,
// LoadScene and Loading. Those scenes can therefore lead on to the next one, while the menu and
// the places are bare end points recognised by their names. The clock is fixed, so texts that
// depend on the time of day can be compared word for word.
class MenuPanels : public PanelStage {
protected:
    // Every scene that a menu-side test expects to reach has to be named here. The builder itself
    // takes any name, so this set is what tells a known scene from an unknown one.
    std::set<std::string> scenes{"CatDogStart", "Game",        "Garden1",      "Classroom", "Farm",      "Playground",
                                 "Beach",       "Supermarket", "TutorialRoom", "Loading",   "LoadScene", "PackScene"};
    // BuildMenu sets this raw pointer. A test that calls World::Reset has to build the menu again
    // before using it, because the old menu belonged to the world that was reset.
    StartUI* menu = nullptr;

    void SetUp() override {
        PanelStage::SetUp();
        // Web answers are handed over by Poll, so it is hooked into the frame loop. Running frames
        // is then enough for a download to make progress, which FramesUntil relies on.
        hooks.push_back(World::Get().AddHook(
            Phase::Input, [] { WebClient::Poll(); }, -9));
        // Noon on a fixed day is the base for the stamina clock. A refill time 247 s earlier
        // always gives the same label, however slowly the test runs.
        DateTime::SetNowOverride(DateTime{2030, 5, 1, 12, 0, 0});
        // Background loads are stretched to 10 frames so that the loading screen exists long
        // enough to be looked at. The test of its label reads the text after 3 frames and expects
        // the menu after 20 more.
        SceneManager::SetAsyncLoadFrames(10);
        SceneManager::SetExtraSceneCheck([this](const std::string& n) { return scenes.count(n) > 0; });
        SceneManager::SetBuilder([](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                    std::string&) {
            auto root = GameObject::NewDetached(name + "Root");
            if (name == "LoadScene") root->AddComponent<LoadScene>();
            if (name == "Loading") root->AddComponent<Loading>();
            roots.push_back(std::move(root));
            return true;
        });
        GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
    }
    // The base is torn down first, so anything that reads the clock on its way out still sees the
    // fixed time. The override is global and would reach later tests if it were left in place.
    void TearDown() override {
        PanelStage::TearDown();
        DateTime::SetNowOverride(std::nullopt);
    }
    // Runs frames until pred holds (the loopback server answers on its own thread).
    bool FramesUntil(const std::function<bool()>& pred, int maxFrames = 3000) {
        // The condition is tested before each frame and once more on return, so it must be
        // harmless to call repeatedly. If it already holds, no frame runs. The 1 ms sleep gives
        // the server's thread real time; at the limit of 3000 frames that is at least 3 s.
        for (int i = 0; i < maxFrames && !pred(); ++i) {
            World::Get().RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // A small menu: one cat with no accessory, the map and the multiplayer panel.
    StartUI* BuildMenu() {
        // StartUI keeps parallel lists: the pet, its Chinese name and its purchase entry share an
        // index, and the accessories do the same. One entry goes into each list so that index 0 is
        // valid everywhere. The pet's object name, "Whiskers", is what a launch later hands to
        // Game::PetName.
        GameObject* cats = GameObject::Create("Cats");
        GameObject* pet = GameObject::Create("Whiskers", &cats->GetTransform());
        GameObject* none = GameObject::Create("none");
        GameObject* g = GameObject::Create("Menu");
        menu = g->AddComponent<StartUI>();
        menu->Pets.push_back(pet);
        menu->PetsName_CN.push_back("胡须");
        PetInfo info;
        info.Pet = pet;
        menu->PetIAPInfo.push_back(info);
        menu->Accessories.push_back(none);
        menu->AccsName_CN.push_back("无");
        menu->AccessoryIAPInfo.push_back(AccessoryInfo{none, 0, 0});
        menu->MapItems = GameObject::Create("MapItems");
        menu->MultiplayerStartPanel = GameObject::Create("MultiplayerStartPanel");
        // It starts switched off so that a test can tell when a map sign has opened it.
        menu->MultiplayerStartPanel->SetActive(false);
        // The frame comes last because the menu's start-up has to find the filled lists and the
        // two objects in place.
        Frames(1);
        return menu;
    }
    static void Press(const Ref<Button>& b) {
        ASSERT_TRUE(b.IsAlive());
        b->OnClick().Invoke("test");
    }
    UIManager& ui() { return UIManager::instance(); }
};

// ---------------------------------------------------------------- templates
TEST_F(MenuPanels, EveryTemplateBuildsWithItsReferencesSet) {
    LogCapture log;
    for (const char* name : {"MainPanel", "LevelPanel", "UnlockPanel", "SettingPanel", "ExitPanel", "LogoutPanel",
                             "GetCoinsPanel", "LoadPanel", "StartPanel"}) {
        SCOPED_TRACE(name);
        // The panel is asked for by its name, not by its type as elsewhere in these tests, which
        // also checks that each name in the list is registered and leads to a template.
        BasePanel* p = ui().ShowPanel(std::string(name));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->formTransForm.IsAlive());
        // Every reference setting of the panel class is filled (the base's own rectangle is optional).
        for (const FieldInfo* f : p->Type().AllFields()) {
            // The class description is walked instead of a hand-written list, so a reference added
            // to a panel later is checked without changing this test. Fields that are not
            // settings, and static ones, are not filled by a template and are passed over.
            if (f->kind != FieldInfo::Setting || f->isStatic || f->name == "rectTransform") continue;
            // An unset reference is written out as null. ADD_FAILURE does not stop the loop, so a
            // single run names all the gaps in a template.
            if (f->toJson(p).is_null()) ADD_FAILURE() << name << "." << f->name << " is not set";
        }
    }
    EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "")) << "no template reports an error";
}

// ---------------------------------------------------------------- main panel
TEST_F(MenuPanels, MainPanelFirstRunWritesTheDefaultsOnce) {
    MainPanel* p = ui().ShowPanel<MainPanel>();
    ASSERT_NE(p, nullptr);
    Frames(2);
    BrawnManager& b = BrawnManager::instance();
    EXPECT_EQ(b.Brawns(), 10);
    EXPECT_EQ(Prefs::GetInt(Keys::FirstForestValue, 0), 1);
    EXPECT_EQ(Prefs::GetInt("ForestLevels", -1), 1);
    // The starting refill time is the fixture's fixed clock written as text. It is stored on the
    // first run, so the stamina timer has a moment to count from.
    EXPECT_EQ(Prefs::GetString(Keys::BrawnsTime, ""), "2030/05/01 12:00:00");
    EXPECT_EQ(p->brawns->GetText(), "10/10");
    EXPECT_FALSE(p->brawnsTime->GetGameObject().ActiveSelf()) << "full stamina shows no timer";
    EXPECT_TRUE(host->WasSent("ADShowNative", "106")) << "opening fires the home cue";

    // A later run keeps what the player has.
    b.SetBrawns(4);
    // The old pointer is read once more right after closing, while the object still exists, and is
    // then left alone. The 40 frames let the closed panel go before a new one is opened.
    ui().HidePanel<MainPanel>();
    EXPECT_FALSE(p->GetGameObject().ActiveSelf()) << "closing hides the main panel at once";
    Frames(40);
    MainPanel* again = ui().ShowPanel<MainPanel>();
    ASSERT_NE(again, nullptr);
    Frames(2);
    // FirstForestValue is already 1, so the defaults are skipped. Writing them again would put the
    // stamina back to 10 and hide the 4 set above.
    EXPECT_EQ(b.Brawns(), 4);
    EXPECT_EQ(again->brawns->GetText(), "4/10");
}

TEST_F(MenuPanels, StaminaLabelAndClock) {
    struct Case {
        int stamina;
        int secondsSinceRefill;
        int staminaAfter;
        const char* label;
        bool timerShown;
        const char* timer;  // nullptr: not checked
        bool refillRestarts;
    };
    // 247 s are 4 minutes and 7 seconds, shown as "4:7". 640 s hold two full refills of 300 s,
    // which would take 9 to 11, but the cap stops it at 10. At 301 s one refill is due and 3
    // becomes 4, while at exactly 300 s the label reads "5:0" and nothing is added.
    const Case cases[] = {
        {12, 10, 12, "12/10", false, "0:10", false},  // rewards may pass the cap: no timer
        {5, 247, 5, "5/10", true, "4:7", false},      // minutes and seconds without leading zeros
        {9, 640, 10, "10/10", false, nullptr, true},  // two refills due, capped at 10
        {3, 301, 4, "4/10", true, nullptr, true},     // just past one refill
        {3, 300, 3, "3/10", true, "5:0", false},      // exactly 300 s is not past it
    };
    // Marking the first run as done keeps the panel from writing its defaults over the values that
    // the rows set.
    Prefs::SetInt(Keys::FirstForestValue, 1);
    MainPanel* p = ui().ShowPanel<MainPanel>();
    ASSERT_NE(p, nullptr);
    const DateTime now{2030, 5, 1, 12, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BrawnManager& b = BrawnManager::instance();
        b.SetBrawns(c.stamina);
        // Each row moves the stored refill time back from the fixed clock, and ChangeBrawn then
        // has to work out the stamina and labels from the difference. The panel stays open, so the
        // rows also show that it follows changed values.
        b.SetGetBrawnsTime(now.AddSeconds(-c.secondsSinceRefill).ToText());
        p->ChangeBrawn();
        Frames(1);
        EXPECT_EQ(b.Brawns(), c.staminaAfter);
        EXPECT_EQ(p->brawns->GetText(), c.label);
        EXPECT_EQ(p->brawnsTime->GetGameObject().ActiveSelf(), c.timerShown);
        if (c.timer) {
            EXPECT_EQ(p->brawnsTime->GetText(), c.timer);
        }
        // A refill sets the stored time to now, and without one it stays as it was. The rows start
        // at least 10 s in the past, so the two times cannot be equal by chance.
        EXPECT_EQ(b.GetBrawnsTime() == now.ToText(), c.refillRestarts);
    }
}

TEST_F(MenuPanels, MainPanelButtonsOpenTheirPanels) {
    Prefs::SetInt(Keys::FirstForestValue, 1);
    MainPanel* p = ui().ShowPanel<MainPanel>();
    Frames(2);
    // Opening the main panel sends a cue of its own. Clearing the messages here makes sure that
    // the two cues checked below come from the button presses.
    host->ClearSent();
    Press(p->coinsBtn);
    EXPECT_NE(ui().GetPanel<GetCoinsPanel>(), nullptr);
    EXPECT_TRUE(host->WasSent("ADShowNative", "107"));
    Press(p->playBtn);
    EXPECT_NE(ui().GetPanel<LevelPanel>(), nullptr);
    EXPECT_TRUE(host->WasSent("ADShowNative", "110"));
    // The economy's buttons show once their panel types are registered, and open them.
    const std::pair<Ref<Button>*, const char*> economy[] = {{&p->shopBtn, "ShopPanel"},
                                                            {&p->signBtn, "SignPanel"},
                                                            {&p->girdBtn, "GirdPanel"},
                                                            {&p->holidayGiftBtn, "HolidayGiftPanel"}};
    for (const auto& [button, panel] : economy) {
        SCOPED_TRACE(panel);
        ASSERT_TRUE(button->IsAlive());
        EXPECT_TRUE((*button)->GetGameObject().ActiveSelf());
        Press(*button);
        EXPECT_NE(ui().GetPanel(panel), nullptr);
    }
    // The debug button may be missing from the template, in which case there is nothing to check.
    // If it is there, it has to be hidden.
    if (Button* debug = p->debugBtn.Get()) {
        EXPECT_FALSE(debug->GetGameObject().ActiveSelf()) << "debug needs the option";
    }
    Press(p->brawnBtn);
    EXPECT_NE(ui().GetPanel<BrawnPanel>(), nullptr);
}

// ---------------------------------------------------------------- level starts
TEST_F(MenuPanels, LevelStartsSpendOneStaminaAndLaunchThroughTheMenu) {
    using GT = StartUI::GameTypeMode;
    struct Case {
        const char* what;
        int stamina;
        GT typeBefore;
        const char* chosenBefore;  // place chosen on the map before
        const char* button;
        const char* scene;  // "" : nothing loads
        int staminaAfter;
        bool offerOpens;
        bool menuClosed;
        GT typeAfter;
    };
    // Three rules meet in these rows. A start that leads somewhere costs one stamina; a start with
    // none opens the offer and leaves the menu up; and a name outside the place table falls back
    // on the place chosen earlier, so "NoSuchSign" after "Farm" loads Farm and takes 3 to 2, but
    // costs nothing when no place was chosen.
    const Case cases[] = {
        {"house", 1, GT::SinglePlayer, "", "HousePlaySign", "Game", 0, false, true, GT::SinglePlayer},
        {"no stamina", 0, GT::SinglePlayer, "", "HousePlaySign", "", 0, true, false, GT::SinglePlayer},
        {"unknown name, none chosen", 3, GT::SinglePlayer, "", "NoSuchSign", "", 3, false, false, GT::SinglePlayer},
        {"unknown name relaunches the chosen place", 3, GT::SinglePlayer, "Farm", "NoSuchSign", "Farm", 2, false, true,
         GT::SinglePlayer},
        {"after survival plays single player", 2, GT::Survival, "", "BeachPlaySign", "Beach", 1, false, true,
         GT::SinglePlayer},
        {"multiplayer stays", 2, GT::Multiplayer, "", "GardenPlaySign", "Garden1", 1, false, true, GT::Multiplayer},
        {"tutorial button", 2, GT::SinglePlayer, "", "TutorialPlayButton", "TutorialRoom", 1, false, true,
         GT::SinglePlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset drops the panels and the menu of the row before, and with them the message
        // receiver, so both are made again before anything is opened.
        World::Reset();
        GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
        Prefs::SetInt(Keys::FirstForestValue, 1);
        BuildMenu();
        // The game type is a static value that outlives the world, so each row has to set it.
        // Survival turns into SinglePlayer on such a start, while Multiplayer is kept.
        StartUI::GameType = c.typeBefore;
        if (*c.chosenBefore) menu->SetMultiplayerLevelLoadName(c.chosenBefore);
        BrawnManager::instance().SetBrawns(c.stamina);
        MainPanel* main = ui().ShowPanel<MainPanel>();
        LevelPanel* list = ui().ShowPanel<LevelPanel>();
        Frames(2);
        LogCapture log;
        list->GetClickLevelID(c.button);
        // Stamina, offer and menu are checked before any frame runs. The cost is taken and the
        // main panel hidden in the click itself, not when the loading panel has filled.
        EXPECT_EQ(BrawnManager::instance().Brawns(), c.staminaAfter);
        EXPECT_EQ(ui().GetPanel<BrawnPanel>() != nullptr, c.offerOpens);
        EXPECT_EQ(!main->GetGameObject().ActiveSelf(), c.menuClosed);
        if (std::string(c.button) == "NoSuchSign" && !*c.chosenBefore) {
            EXPECT_TRUE(log.Contains("is no place and none was chosen before"));
        }
        // 30 frames of 0.1 s make 3 s, which leaves room for the loading panel to fill and for the
        // launch that follows.
        Frames(30, 0.1);  // the loading panel fills in about 2 s of real time
        if (*c.scene) {
            EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
            EXPECT_EQ(StartUI::LastLevelLoadName, c.scene);
            // The name comes from the single pet that BuildMenu creates, so the launch has to pass
            // on the menu's current choice.
            EXPECT_EQ(Game::PetName, "Whiskers");
            EXPECT_EQ(ui().GetPanel<LoadPanel>(), nullptr) << "the loading panel closes after the launch";
        } else {
            EXPECT_NE(SceneManager::ActiveSceneName(), "Game");
        }
        EXPECT_EQ(StartUI::GameType, c.typeAfter);
    }
}

TEST_F(MenuPanels, LevelListUnlocksByCountAndPagesWrap) {
    // The count is stored before the panel is opened, because the list works out its locks from
    // it. With 3, the buttons at index 0, 1 and 2 are open.
    Prefs::SetInt("ForestLevels", 3);
    Prefs::SetInt(Keys::FirstForestValue, 1);
    LevelPanel* list = ui().ShowPanel<LevelPanel>();
    ASSERT_NE(list, nullptr);
    Frames(2);
    ASSERT_EQ(list->levelButtons.size(), 8u);
    for (size_t i = 0; i < list->levelButtons.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject* b = list->levelButtons[i].Get();
        ASSERT_NE(b, nullptr);
        // The first three by count, and the Beach every player owns.
        const bool open = i < 3 || b->Name() == "BeachPlaySign";
        // The button and its lock mark must be opposites: an open level can be pressed and shows
        // no lock. The mark is found by position, so changing the order of a button's children in
        // the template breaks this check.
        EXPECT_EQ(b->GetComponent<Button>()->Interactable(), open);
        EXPECT_EQ(b->Children()[1]->ActiveSelf(), !open) << "the second child is the lock mark";
        // A start looks the scene up by the button's object name. Renaming a button in the
        // template without changing the place table would leave it with no scene to load.
        EXPECT_FALSE(PlaceSceneFor(b->Name()).empty()) << b->Name() << " must be a key of the place table";
    }
    const size_t last = list->pages.size() - 1;
    // The list opens on page 0, so going back once must wrap to the last page, and going on from
    // there must return to 0. Checking that page 0 is hidden in between needs at least two pages.
    list->PagePrev();
    EXPECT_EQ(list->pageIndex, int(last));
    EXPECT_TRUE(list->pages[last]->ActiveSelf());
    EXPECT_FALSE(list->pages[0]->ActiveSelf());
    list->PageNext();
    EXPECT_EQ(list->pageIndex, 0);
    EXPECT_TRUE(list->pages[0]->ActiveSelf());
}

TEST_F(MenuPanels, UnlockOfferUnlocksTheNextLevelOnlyForAWatchedVideo) {
    Prefs::SetInt(Keys::FirstForestValue, 1);
    Prefs::SetInt("ForestLevels", 2);
    LevelPanel* list = ui().ShowPanel<LevelPanel>();
    Frames(2);
    // The host's answer to a video request is fixed before the button is used. The first pass
    // plays the video that was not watched to the end, the second the one that was.
    host->SetVideoAnswer(false);
    list->UnLocked();
    UnlockPanel* offer = ui().GetPanel<UnlockPanel>();
    ASSERT_NE(offer, nullptr);
    Frames(2);
    // The same offer is used for both tries, so a failed video must leave it alive and ready to be
    // asked again. The frames after each call let the host's answer come back.
    offer->OnUnlock();
    Frames(2);
    EXPECT_EQ(BrawnManager::instance().Levels(), 2);
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Unlock level failed!"));
    host->SetVideoAnswer(true);
    offer->OnUnlock();
    Frames(2);
    EXPECT_EQ(BrawnManager::instance().Levels(), 3);
    // The count went from 2 to 3, which opens the button at index 2. The list has been open all
    // along, so it has to refresh its locks without being shown again.
    EXPECT_TRUE(list->levelButtons[2]->GetComponent<Button>()->Interactable());
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Congratulations on successfully unlocking the next level!"));
}

TEST_F(MenuPanels, MapSignsLaunchAtOnceInSinglePlayerWithoutStamina) {
    using GT = StartUI::GameTypeMode;
    struct Case {
        GT type;
        const char* sign;
        const char* scene;  // "": nothing loads
        bool multiplayerPanel;
    };
    // The multiplayer type opens its start panel for a place such as the farm, but the tutorial
    // launches at once even there. A name that is no sign leaves the scene, the map and the panel
    // as they are.
    const Case cases[] = {
        {GT::SinglePlayer, "HousePlaySign", "Game", false},
        {GT::Multiplayer, "FarmSign", "", true},
        {GT::Multiplayer, "TutorialPlaySign", "TutorialRoom", false},
        {GT::SinglePlayer, "NotASign", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sign);
        World::Reset();
        BuildMenu();
        Prefs::SetInt(Keys::FirstForestValue, 1);
        BrawnManager::instance().SetBrawns(1);
        StartUI::GameType = c.type;
        menu->MapItems->SetActive(true);  // the map is open
        // An earlier row may have changed the active scene, so the name is noted here and a sign
        // that loads nothing is compared with it, not with a fixed name.
        const std::string before = SceneManager::ActiveSceneName();
        GameObject::Create("Sign")->AddComponent<MapItemClick>()->StartLevel(c.sign);
        // The menu's objects are read before the frames run, because a launch replaces the scene
        // around them. The map closes when the multiplayer panel takes its place and stays open in
        // the other rows.
        EXPECT_EQ(menu->MultiplayerStartPanel->ActiveSelf(), c.multiplayerPanel);
        EXPECT_EQ(menu->MapItems->ActiveSelf(), !c.multiplayerPanel);
        Frames(2);
        EXPECT_EQ(SceneManager::ActiveSceneName(), *c.scene ? std::string(c.scene) : before);
        // The row started with 1 stamina and still has it after a launch, which is the difference
        // from the level list, where a start costs one.
        EXPECT_EQ(BrawnManager::instance().Brawns(), 1);
    }
}

// ---------------------------------------------------------------- coins offer
TEST_F(MenuPanels, CoinsOfferInBothLanguages) {
    struct Case {
        Language lang;
        bool watched;
        int coinsAfter;
        const char* alert;
        const char* title;
    };
    const Case cases[] = {
        {Language::English, true, 1100, "Congratulations on successfully get 1000 coins!", "Free coins"},
        {Language::Chinese, true, 1100, "恭喜成功领取1000金币!", "免费金币"},
        {Language::English, false, 100, "Failed to collect coins!", "Free coins"},
        {Language::Chinese, false, 100, "领取金币失败!", "免费金币"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        World::Reset();
        GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
        Prefs::SetInt(Keys::FirstForestValue, 1);
        // Starting from 100 makes the sum visible: a watched video adds 1000 and gives 1100, and
        // an unwatched one leaves 100.
        Prefs::SetInt("New_CoinsPrefsKey", 100);
        LanguageManager::SetLanguage(c.lang);
        host->SetVideoAnswer(c.watched);
        // The main panel is opened under the offer on purpose, so that its coin label can be
        // checked for following the new balance without being reopened.
        MainPanel* main = ui().ShowPanel<MainPanel>();
        GetCoinsPanel* p = ui().ShowPanel<GetCoinsPanel>();
        ASSERT_NE(p, nullptr);
        Frames(2);
        // The language was chosen before the panels existed; this call applies it to the texts
        // that are now open. The title is then read by its path in the template, so moving or
        // renaming it breaks the lookup.
        LanguageManager::ChangLanguge();
        Transform* title = p->GetTransform().Find("Form/Title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetGameObject().GetComponent<Text>()->GetText(), c.title);
        Press(p->freeBtn);
        EXPECT_TRUE(host->WasSent("TestADShowVideo", "Coins"));
        Frames(2);
        EXPECT_EQ(BrawnManager::instance().Coins(), c.coinsAfter);
        // The balance is compared both in the wallet and in the stored preference, so a reward
        // that was kept just in memory would fail here.
        EXPECT_EQ(Prefs::GetInt("New_CoinsPrefsKey", 0), c.coinsAfter);
        EXPECT_EQ(main->coins->GetText(), std::to_string(c.coinsAfter)) << "the open main panel follows";
        EXPECT_TRUE(host->WasSent("ADShowAlert", c.alert));
        Frames(40);
        // After a failed video the offer stays open for another try. The 40 frames give a closing
        // panel time to go, so the check tells a panel that is closing from one that stays.
        EXPECT_EQ(ui().GetPanel<GetCoinsPanel>() == nullptr, c.watched) << "a watched video closes the offer";
    }
}

// ---------------------------------------------------------------- loading screens
TEST_F(MenuPanels, LoadingLabelByProgressAndLanguage) {
    struct Case {
        Language lang;
        float progress;
        const char* label;
    };
    // The percentage is shown below 0.8 and dropped from 0.8 on: 0.79 still reads 79%, while 0.8
    // and 0.9 give the bare word in either language.
    const Case cases[] = {
        {Language::English, 0.0f, "Loading... 0%"}, {Language::English, 0.79f, "Loading... 79%"},
        {Language::English, 0.8f, "Loading..."},    {Language::English, 0.9f, "Loading..."},
        {Language::Chinese, 0.5f, "加载中... 50%"}, {Language::Chinese, 0.85f, "加载中..."},
    };
    for (const Case& c : cases) {
        // The language field is set directly, since LabelFor needs no open panel and no scene; it
        // builds the text from the progress and the current language.
        LanguageManager::mLanguage = c.lang;
        EXPECT_EQ(Loading::LabelFor(c.progress), c.label) << c.progress;
    }
}

TEST_F(MenuPanels, LoadingSceneShowsTheLabelThenTheMenu) {
    SceneManager::LoadScene("Loading");
    Frames(1);
    Text* label = GameObject::Create("Label")->AddComponent<Text>();
    // The builder makes the loading scene without a label, so one is created after the load and
    // handed to the component. It has to be in place before the frames in which the text is read.
    World::Get().FindAll<Loading>(false).front()->LoadLevelLabel = label;
    host->ClearSent();
    // Three frames are well within the 10 that a background load takes here, so the scene is still
    // waiting and its label can be read. The 20 frames after that see the load through.
    Frames(3);
    EXPECT_NE(label->GetText().find("Loading... "), std::string::npos);
    Frames(20);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "CatDogStart");
    EXPECT_TRUE(host->WasSent("ADShowNative", "144")) << "the end cue fires when the loading scene goes";
}

TEST_F(MenuPanels, OpeningScreenFillsInStepsThenLoadsTheMenuOnce) {
    struct Case {
        float speed;
        int steps;
    };
    // The speed is what one step adds. With 0.1 the bar needs 10 steps; with 0.3 it runs 0.3, 0.6,
    // 0.9 and is full on the fourth, held at 1. A speed of 0 could never fill it, so a warning is
    // logged and the bar takes 10 steps, as many as with 0.1.
    for (const Case& c : {Case{0.1f, 10}, Case{0.3f, 4}, Case{0.0f, 10}}) {
        SCOPED_TRACE(c.speed);
        World::Reset();
        GameObject::Create("Start")->AddComponent<StartScene>();
        Frames(1);
        StartPanel* p = ui().GetPanel<StartPanel>();
        ASSERT_NE(p, nullptr);
        p->speed = c.speed;  // before its first frame
        LogCapture log;
        // The panel goes once the menu has loaded: read it while it lives.
        Ref<StartPanel> ref(p);
        int steps = 0;
        float progress = 0;
        for (int i = 0; i < 60; ++i) {
            // The comma joins both assignments under the one condition, so once the panel is gone
            // the last values read from it are kept and neither is touched again.
            if (ref) steps = ref->steps, progress = ref->Progress();
            Frames(1, 0.05);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_FLOAT_EQ(progress, 1.0f);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "CatDogStart");
        if (c.speed <= 0) {
            EXPECT_TRUE(log.Contains("would never fill the bar"));
        }
    }
}

TEST_F(MenuPanels, RelaunchUsesOnlyTheStoredPlaceAndGoesToTheMenuWithoutOne) {
    struct Case {
        const char* stored;
        const char* scene;
    };
    for (const Case& c : {Case{"Farm", "Farm"}, Case{"", "CatDogStart"}}) {
        SCOPED_TRACE(c.scene);
        World::Reset();
        // These values are static and are not part of the world, so they are set after the reset
        // and stand in for what a finished level leaves behind. LoadScene has no menu to ask and
        // has to work from them alone.
        StartUI::LastLevelLoadName = c.stored;
        StartUI::GameType = StartUI::GameTypeMode::Survival;
        Game::PetName = "Luna";
        Game::CurrentAccessory = "TopHat";
        Game::CurrentPetType = Game::PetType::Cat;
        LogCapture log;
        SceneManager::LoadScene("LoadScene");
        // 30 frames of 0.1 s are 3 s, time enough for LoadScene to start and to pass on to the
        // place or the menu.
        Frames(30, 0.1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_EQ(StartUI::GameType, StartUI::GameTypeMode::Survival) << "the game type is handed on as it is";
        EXPECT_EQ(Game::PetName, "Luna");
        EXPECT_EQ(Game::CurrentAccessory, "TopHat");
        if (!*c.stored) {
            EXPECT_TRUE(log.Contains("no place was chosen; going to the menu scene CatDogStart"));
        }
    }
}

// ---------------------------------------------------------------- content packs
TEST_F(MenuPanels, PackNamesFromAddresses) {
    // The name is the last part of the path without its ending; a query and a fragment are cut off
    // first, so "farm_2.twpk?v=1#x" gives "farm_2". An address that ends in a slash gives no name,
    // and neither does one with a space in it.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080/packs/garden.twpk", "garden"},
        {"http://127.0.0.1/a/b/farm_2.twpk?v=1#x", "farm_2"},
        {"http://127.0.0.1/packs/", ""},
        {"http://127.0.0.1/packs/bad name.twpk", ""},
        {"", ""},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(LoadFromFileExample::PackNameFor(url), name) << url;
}

TEST_F(MenuPanels, ContentPackLoopSkipsEmptyEntriesLogsFailuresAndGoesOn) {
    auto cache = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" / "mpanels-packs";
    // A pack kept from an earlier run would be taken from the cache and the download would never
    // be tried, so the folder is emptied before it is used.
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);
    ContentPacks::SetCacheFolder(cache);
    const std::string good = ContentPacks::BuildArchive("good", "1", {{"resources/Note.txt", "hello"}});
    std::string truncated = ContentPacks::BuildArchive("cut", "1", {{"resources/Cut.txt", "0123456789"}});
    // Cutting off the last 4 bytes gives an archive that downloads without an HTTP error but is
    // incomplete, so the failure has to be found when the pack is opened.
    truncated.resize(truncated.size() - 4);
    // The handler runs on the server's thread and reads both archives by reference. They are
    // declared before the server, so they outlive it, and they are not changed after this point.
    services_test::TestHttpServer server([&](const std::string& path) {
        services_test::HttpReply r;
        if (path == "/good.twpk")
            r.body = good;
        else if (path == "/cut.twpk")
            r.body = truncated;
        else
            r.status = 404;
        return r;
    });
    ASSERT_TRUE(server.Running());
    auto* loader = GameObject::Create("Boot")->AddComponent<LoadFromFileExample>();
    loader->sceneName = "PackScene";
    loader->LodingImage = GameObject::Create("Fill")->AddComponent<Image>();
    Frames(1);
    LogCapture log;
    // The one good pack stands last on purpose. It can be mounted only if the loop steps over the
    // empty entry and survives both the 404 and the cut archive.
    loader->OnPaths({"", server.Url("/missing.twpk"), server.Url("/cut.twpk"), server.Url("/good.twpk")});
    ASSERT_TRUE(FramesUntil([] { return SceneManager::ActiveSceneName() == "PackScene"; }));
    EXPECT_TRUE(log.Contains("missing.twpk: HTTP 404; going on with the next pack"));
    EXPECT_TRUE(log.Contains("pack cut from"));
    EXPECT_TRUE(log.Contains("AB包加载完成"));
    std::vector<std::string> mounted = ContentPacks::MountedNames();
    // Reaching the scene alone does not prove much, because the loop goes on after failures. The
    // mounted list shows which packs really arrived: the good one is in it and the cut one is not.
    EXPECT_NE(std::find(mounted.begin(), mounted.end(), "good"), mounted.end());
    EXPECT_EQ(std::find(mounted.begin(), mounted.end(), "cut"), mounted.end());
    EXPECT_EQ(ContentPacks::CachedVersion("good"), "1");
    // The failures come in list order, before the scene.
    int missingAt = -1, cutAt = -1, doneAt = -1;
    for (int i = 0; i < int(log.Entries().size()); ++i) {
        const std::string& m = log.Entries()[size_t(i)].text;
        // The first message that names the missing pack is kept, while for the other two the last
        // one counts. An index of -1 means not found, which the Contains checks above have already
        // ruled out.
        if (m.find("missing.twpk") != std::string::npos && missingAt < 0) missingAt = i;
        if (m.find("pack cut from") != std::string::npos) cutAt = i;
        if (m.find("AB包加载完成") != std::string::npos) doneAt = i;
    }
    EXPECT_LT(missingAt, cutAt);
    EXPECT_LT(cutAt, doneAt);

    // A second boot finds the good pack in the cache: no download needed.
    ContentPacks::SetCacheFolder(cache);
    // The reset drops the first loader and its world, while the files in the cache folder stay on
    // disk for the second boot to find.
    World::Reset();
    auto* again = GameObject::Create("Boot")->AddComponent<LoadFromFileExample>();
    again->sceneName = "Game";
    Frames(1);
    LogCapture second;
    // This address differs from the first one, but its last part gives the same pack name, "good",
    // and the cached copy is found by that name. No server of this test answers there, so an
    // attempted download would fail and log "going on".
    again->OnPaths({"http://127.0.0.1:1/good.twpk"});
    ASSERT_TRUE(FramesUntil([] { return SceneManager::ActiveSceneName() == "Game"; }));
    EXPECT_FALSE(second.Contains("going on")) << "the cached copy is used, nothing is fetched";
    mounted = ContentPacks::MountedNames();
    EXPECT_NE(std::find(mounted.begin(), mounted.end(), "good"), mounted.end());
    // The cache folder is a global setting, so it is put back to its default for the tests that
    // follow.
    ContentPacks::SetCacheFolder({});
}

TEST_F(MenuPanels, AnEmptyPathListChangesNothing) {
    auto* loader = GameObject::Create("Boot")->AddComponent<LoadFromFileExample>();
    loader->sceneName = "Game";
    Frames(1);
    LogCapture log;
    loader->OnPaths({});
    // The five frames give a wrongly started load time to show. With an empty list the loader logs
    // the reason and does not go on to sceneName, whereas a list in which some packs fail still
    // does.
    Frames(5);
    EXPECT_TRUE(log.Contains("the host sent no content packs"));
    EXPECT_NE(SceneManager::ActiveSceneName(), "Game");
}

}  // namespace
}  // namespace tw::game
