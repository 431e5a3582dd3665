// Launching places and modes: the hand-off values of every path, the game type, the
// chosen place kept after the menu is gone, the loading label, and the menu rewards.
#include <gtest/gtest.h>

#include "engine/services/channel_host.h"
#include "game/panels/loading.h"
#include "game/services/channel_bridge.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

using Mode = StartUI::GameTypeMode;

// The launch controls as table entries.
void LoadChatScene(StartUI& u) { u.LoadChatScene(); }
// These are free functions because the tables hold void (*)(StartUI&), and a pointer to a member
// function does not convert to that type.
void LoadLoadingScene(StartUI& u) { u.LoadLoadingScene(); }
void LoadPogrel(StartUI& u) { u.LoadPogrel(); }
void LoadTarvik(StartUI& u) { u.LoadTarvik(); }
void LoadTutorialLevel(StartUI& u) { u.LoadTutorialLevel(); }
void QuickGameStart(StartUI& u) { u.QuickGameStart(); }
void StartEasterLevel(StartUI& u) { u.StartEasterLevel(); }
void StartHalloweenLevel(StartUI& u) { u.StartHalloweenLevel(); }
void StartMultiplayerGame(StartUI& u) { u.StartMultiplayerGame(); }
void StartSurvival(StartUI& u) { u.StartSurvival(); }

// Adds nothing to MenuStage. The launch tests restart the world for each table row, because a
// launch takes the menu away together with its scene.
class MenuLaunch : public MenuStage {};

TEST(MenuLoadingPercent, IsComputedInFloat) {
    struct Case {
        float progress;
        int percent;
    };
    // 0.9f * 100 in double is 89.99999761..., in float it rounds to 90.
    const Case cases[] = {{0.0f, 0}, {0.09f, 9}, {0.45f, 45}, {0.9f, 90}, {0.999f, 99}, {1.0f, 100}};
    // The product is cut, not rounded, to a whole number: 0.999 gives 99, and 100 appears only
    // once the progress reaches 1.
    for (const Case& c : cases) EXPECT_EQ(LoadingPercent(c.progress), c.percent) << c.progress;
    EXPECT_EQ(int(double(0.9f) * 100.0), 89) << "the reason the float matters";
}

// Three different accessories are in play, so the name found afterwards tells which source a path
// used: BaseballCap is the worn one, TopHat the one in the chooser, and Earlier means the path
// handed over none.
TEST_F(MenuLaunch, EveryPathHandsOverItsOwnWayOfTakingTheAccessory) {
    struct Case {
        const char* what;
        int pet;
        int worn;  // "RunCurrentWearNum"
        bool tutorialShown;
        Mode before;  // game type left by an earlier launch
        void (*launch)(StartUI&);
        const char* scene;
        const char* accessory;  // Game.CurrentAccessory afterwards ("Earlier": untouched)
        // Cat is also the starting value, so the survival row, which launches with Buster and
        // still ends at Cat, shows that this path leaves the type alone.
        Game::PetType type;
        // In these rows a Survival left by an earlier round becomes SinglePlayer on the other
        // paths, while Multiplayer is kept.
        Mode after;
        // False means the row does not check saving; it does not claim that unsaved changes
        // remain.
        bool saved;
    };
    const Case cases[] = {
        {"place: the worn wearable", kWhiskers, kCap, true, Mode::SinglePlayer, StartMultiplayerGame, "Farm",
         "BaseballCap", Game::PetType::Cat, Mode::SinglePlayer, true},
        {"multiplayer place keeps its type", kBuster, kCap, true, Mode::Multiplayer, StartMultiplayerGame, "Farm",
         "BaseballCap", Game::PetType::NotCat, Mode::Multiplayer, true},
        {"level list after a survival round", kBuster, kCap, true, Mode::Survival, StartMultiplayerGame, "Farm",
         "BaseballCap", Game::PetType::NotCat, Mode::SinglePlayer, true},
        {"worn none keeps the earlier accessory", kWhiskers, kNone, true, Mode::SinglePlayer, StartMultiplayerGame,
         "Farm", "Earlier", Game::PetType::Cat, Mode::SinglePlayer, true},
        {"worn number outside the list counts as none", kWhiskers, 99, true, Mode::SinglePlayer, StartMultiplayerGame,
         "Farm", "Earlier", Game::PetType::Cat, Mode::SinglePlayer, true},
        {"tutorial: the chooser's accessory", kBuster, kCap, false, Mode::Survival, LoadTutorialLevel, "TutorialRoom",
         "TopHat", Game::PetType::NotCat, Mode::SinglePlayer, false},
        {"survival: the chooser's accessory, no pet type", kBuster, kCap, true, Mode::SinglePlayer, StartSurvival,
         "Game", "TopHat", Game::PetType::Cat, Mode::Survival, false},
        {"quick game: no accessory", kBuster, kCap, true, Mode::Survival, QuickGameStart, "Beach", "Earlier",
         Game::PetType::NotCat, Mode::SinglePlayer, true},
        {"quick game on a fresh install goes to the tutorial", kBuster, kCap, false, Mode::Multiplayer, QuickGameStart,
         "TutorialRoom", "TopHat", Game::PetType::NotCat, Mode::Multiplayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();  // a new run: Game.CurrentPetType starts at Cat
        store.DeleteAll();
        store.Save();
        // Marks the install as already played, so that the start does not replace the worn number
        // set on the next line.
        store.SetInt(Keys::FirstTimePlay, 1);
        store.SetInt(Keys::RunCurrentWearNum, c.worn);
        store.SetString(Keys::CurrentAccessory, "Earlier");
        // Without this key QuickGameStart goes to TutorialRoom instead of Beach and hands over the
        // chooser's accessory, which is the difference between the last two rows.
        if (c.tutorialShown) SavedState::SetBool(Keys::Tutorial, true);
        // The static and the stored key both start as Earlier, so a path that should leave the
        // accessory alone can be checked in both places.
        Game::CurrentAccessory = "Earlier";
        StartUI::GameType = c.before;
        StartMenu();
        // Set after StartMenu(), which picks its own indices while restoring the last selection
        // and would overwrite them.
        ui->currentPetIndex = c.pet;
        ui->currentAccIndex = kTopHat;
        // Chosen in every row, though only StartMultiplayerGame goes there; the other paths have
        // to reach their own scene in spite of it.
        ui->SetMultiplayerLevelLoadName("Farm");
        // Clears the unsaved mark left by the setup and the menu start, so that a change still
        // unsaved after the launch must come from the launch itself.
        store.Save();
        c.launch(*ui);
        // No frame has run since the launch, so the hand-off must be complete when the call
        // returns, before the new scene can read it.
        EXPECT_EQ(Game::PetName, kPets[c.pet].name);
        EXPECT_EQ(store.GetString(Keys::PetName), kPets[c.pet].name);
        EXPECT_EQ(Game::CurrentAccessory, c.accessory);
        EXPECT_EQ(store.GetString(Keys::CurrentAccessory), c.accessory);
        EXPECT_EQ(Game::CurrentPetType, c.type);
        EXPECT_EQ(StartUI::GameType, c.after);
        if (c.saved) {
            EXPECT_FALSE(store.HasUnsavedChanges()) << "the launch saves the store";
        }
        EXPECT_TRUE(RunUntilScene(c.scene)) << "now in " << SceneManager::ActiveSceneName();
        EXPECT_FALSE(StartUI::Instance.IsAlive()) << "the menu went with its scene";
    }
}

TEST_F(MenuLaunch, TheChosenPlaceOutlivesTheMenuAndANewMenuClearsIt) {
    StartMenu();
    LogCapture log;
    // With no place chosen the call just logs. The frames that follow give a wrongly started load
    // the time to take the menu away.
    ui->StartMultiplayerGame();  // a sign that set no scene name starts nothing
    EXPECT_TRUE(log.Contains("no place chosen"));
    Frames(3);
    EXPECT_TRUE(StartUI::Instance.IsAlive());

    // Skips the setter, which would also fill LastLevelLoadName. The launch therefore has to copy
    // the field itself, or the check after the scene change finds no place.
    ui->MultiplayerLevelLoadName = "Classroom";  // written directly, as older callers do
    ui->StartMultiplayerGame();
    EXPECT_TRUE(log.Contains("LoadLevelClearUI : Classroom"));
    ASSERT_TRUE(RunUntilScene("Classroom"));
    // The menu object is gone by now, which is why the chosen place is kept in a static. ui may be
    // used again only after BuildMenu() below.
    EXPECT_FALSE(uiRef.IsAlive());
    EXPECT_EQ(StartUI::LastLevelLoadName, "Classroom");
    EXPECT_EQ(Game::PetName, "Sammy");

    BuildMenu();  // back in a menu
    EXPECT_EQ(StartUI::LastLevelLoadName, "");
    ui->SetMultiplayerLevelLoadName("Beach");
    EXPECT_EQ(StartUI::LastLevelLoadName, "Beach");
}

// Collects the label texts while the menu is still alive and checks the last one, the number of
// steps and whether the label is visible.
TEST_F(MenuLaunch, TheLoadingLabelCountsUpInTheLanguageOfTheRunAndMarksPlaces) {
    struct Case {
        Language language;
        void (*launch)(StartUI&);
        const char* scene;
        const char* last;
        bool gameStarted;
        bool labelShown;
    };
    const Case cases[] = {
        {Language::English, LoadTutorialLevel, "TutorialRoom", "Loading 90%", true, false},
        {Language::Chinese, LoadTarvik, "CatSwingMenu", "加载中 90%", false, true},
        {Language::English, LoadPogrel, "DogJumpGame", "Loading 90%", false, true},
        {Language::English, LoadLoadingScene, "Loading", "Loading 90%", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World::Reset();
        LanguageManager::mLanguage = c.language;
        StartMenu();
        // Held as a Ref because the label dies with the menu scene; the loop asks IsAlive() before
        // each read.
        Ref<Text> label = ui->LoadLevelText;
        c.launch(*ui);
        EXPECT_EQ(StartUI::GameStarted, c.gameStarted);
        // In the rows that set GameStarted the label is hidden, yet its text still has to count
        // up, as the checks on seen show.
        EXPECT_EQ(label->GetGameObject().ActiveSelf(), c.labelShown);
        std::vector<std::string> seen;
        // The text is read before the frame runs, so the last one kept is from just before the
        // scene change, which is why it says 90% and not 100%. The limit of 40 ends the loop if
        // the load does not finish.
        for (int i = 0; i < 40 && label.IsAlive(); ++i) {
            // Stores a text only when it differs from the previous one, so the size counts steps
            // of the load, not frames.
            if (seen.empty() || seen.back() != label->GetText()) seen.push_back(label->GetText());
            Frame();
        }
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.last);
        EXPECT_GE(seen.size(), 5u) << "a label per step of the load";
    }
}

TEST_F(MenuLaunch, SceneLaunchesAndStorePagesWithoutLoadingLabel) {
    struct Case {
        void (*launch)(StartUI&);
        const char* scene;
    };
    const Case cases[] = {{LoadChatScene, "Chat"}, {StartHalloweenLevel, "Menu"}, {StartEasterLevel, "mainGame"}};
    for (const Case& c : cases) {
        World::Reset();
        StartMenu();
        c.launch(*ui);
        // One frame is enough here: these launches go straight to their scene, without the gradual
        // load that the label test follows.
        Frame();
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
    }
    World::Reset();
    StartMenu();
    LogCapture log;
    ui->LoadQuilloApp();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "LoadQuilloApp: no store address set"));
    ui->MultiplayerLinkURL = "market://details?id=sibling.multiplayer";
    ui->ShowMultiplayerLink();
    // The whole list is compared, so this also proves that the call without an address opened
    // nothing.
    EXPECT_EQ(Application::OpenedURLs(), std::vector<std::string>{"market://details?id=sibling.multiplayer"});
}

TEST_F(MenuLaunch, SeasonalLaunchesLeaveSurvivalAndHandNothingOver) {
    struct Case {
        const char* what;
        void (*before)(StartUI&);  // the launch played before, nullptr: none
        // Set before StartMenu(), so a Multiplayer row also shows that the start of the menu keeps
        // the type.
        Mode typeBefore;           // the game type set when there is no earlier launch
        void (*launch)(StartUI&);
        const char* scene;
        Mode after;
    };
    const Case cases[] = {
        {"Halloween after a survival round", StartSurvival, Mode::SinglePlayer, StartHalloweenLevel, "Menu",
         Mode::SinglePlayer},
        {"Easter after a survival round", StartSurvival, Mode::SinglePlayer, StartEasterLevel, "mainGame",
         Mode::SinglePlayer},
        {"Halloween keeps multiplayer", nullptr, Mode::Multiplayer, StartHalloweenLevel, "Menu", Mode::Multiplayer},
        {"Easter keeps multiplayer", nullptr, Mode::Multiplayer, StartEasterLevel, "mainGame", Mode::Multiplayer},
        {"Halloween from single player", nullptr, Mode::SinglePlayer, StartHalloweenLevel, "Menu", Mode::SinglePlayer},
        {"Easter from single player", nullptr, Mode::SinglePlayer, StartEasterLevel, "mainGame", Mode::SinglePlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        store.DeleteAll();
        store.SetString(Keys::PetName, "Earlier");
        store.SetString(Keys::CurrentAccessory, "EarlierHat");
        store.Save();
        StartUI::GameType = c.typeBefore;
        StartMenu();
        if (c.before) {
            // No frame runs after this launch, so the menu is still alive and can take the
            // seasonal launch in the same moment.
            c.before(*ui);
            ASSERT_EQ(StartUI::GameType, Mode::Survival);
        }
        // An earlier survival launch has already handed over its own pet and accessory, so the
        // marks are put back in the statics and in the store before the launch under test.
        Game::PetName = "Earlier";
        Game::CurrentAccessory = "EarlierHat";
        store.SetString(Keys::PetName, "Earlier");
        store.SetString(Keys::CurrentAccessory, "EarlierHat");
        // Neither name matches the marks: if the seasonal launch handed anything over, Whiskers or
        // TopHat would show up below.
        ui->currentPetIndex = kWhiskers;
        ui->currentAccIndex = kTopHat;
        c.launch(*ui);
        EXPECT_EQ(StartUI::GameType, c.after);
        EXPECT_EQ(Game::PetName, "Earlier") << "a seasonal launch hands no pet over";
        EXPECT_EQ(store.GetString(Keys::PetName), "Earlier");
        EXPECT_EQ(Game::CurrentAccessory, "EarlierHat") << "nor an accessory";
        EXPECT_EQ(store.GetString(Keys::CurrentAccessory), "EarlierHat");
        EXPECT_TRUE(RunUntilScene(c.scene)) << "now in " << SceneManager::ActiveSceneName();
    }
}

TEST_F(MenuLaunch, MapAndMultiplayerRoomControls) {
    StartMenu();
    // The argument selects the game type as well as opening the map: false gives Multiplayer and
    // true gives SinglePlayer.
    ui->ShowPlacePanel(false);
    EXPECT_EQ(StartUI::GameType, Mode::Multiplayer);
    EXPECT_TRUE(Shown(ui->MapItems));
    EXPECT_TRUE(Shown(ui->PlaceChoosePanel));
    EXPECT_FALSE(Shown(ui->PetChoosePanel));
    EXPECT_FALSE(Shown(ui->CoinsCanvas));
    EXPECT_FALSE(Pet(kSammy)->ActiveSelf());
    ui->ShowPlacePanel(true);
    EXPECT_EQ(StartUI::GameType, Mode::SinglePlayer);

    // It is not passed to the menu, which has to find it in the world by itself, so it must exist
    // before the room is created.
    GameObject* createRoom = Obj("MultiplayerCreateRoom");
    ui->SetMultiplayerLevelLoadName("Playground");
    ui->CreateCustomRoomName->SetText("abc");  // 3 characters: ignored
    ui->CreateCustomMultiplayerRoom();
    EXPECT_EQ(ui->CustomMultiplayerRoomName, "");
    // A frame is run so that a load started by the refused name would have a chance to show.
    Frame();
    EXPECT_NE(SceneManager::ActiveSceneName(), "Playground");
    ui->CreateCustomRoomName->SetText("房间名字");
    ui->SetMultiplayerName("Kim");
    ui->CreateCustomMultiplayerRoom();
    EXPECT_EQ(ui->CustomMultiplayerRoomName, "房间名字");
    EXPECT_FALSE(createRoom->ActiveSelf());
    EXPECT_EQ(store.GetString(Keys::MultiplayerName), "Kim");
    EXPECT_TRUE(RunUntilScene("Playground"));
}

TEST_F(MenuLaunch, RatingRewardIsPaidOnceAndVideoRewardsOnlyForAWatchedVideo) {
    // Holds back the free coins of the first start, so the balance begins at 0 and the rating
    // reward alone makes the 2000.
    store.SetInt(Keys::InitialFreeCoinsGiven, 1);
    StartMenu();
    // The reward does not depend on the store page: without a network no address is opened, but
    // the coins are paid and the rating is marked as done.
    Application::SetNetworkReachable(false);
    SharedRatingPrompt().SetStoreAddress("market://details?id=tailwag");
    ui->ShowRateRewarded();
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 2000);
    EXPECT_TRUE(SavedState::GetBool(Keys::RateRewarded));
    EXPECT_TRUE(SharedRatingPrompt().IsRated());
    EXPECT_TRUE(Application::OpenedURLs().empty()) << "no page without a network";
    ui->ShowRateRewarded();
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 2000) << "the rating reward is paid once";
    // Adds another 2000 although the rating reward has been used up, and the label follows at
    // once.
    ui->showreward();
    EXPECT_EQ(TextOf(ui->CoinsText), "4000");

    ChannelBridge::Reset();
    auto h = std::make_unique<ScriptedChannelHost>();
    // Taken before the move, because the bridge owns the host from SetHost() on. The pointer is
    // used only until the Reset() at the end.
    ScriptedChannelHost* host = h.get();
    ChannelBridge::SetHost(std::move(h));
    // Injected answers reach the game through Poll(), so without this hook the frames below would
    // deliver nothing.
    int poll = World::Get().AddHook(
        Phase::Input, [] { ChannelBridge::Poll(); }, -10);
    GameObject::Create("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
    Frame();
    struct Case {
        int num;
        const char* answer;
        int coins, diamonds;
    };
    // The totals run on from row to row: 4000 + 1000 coins for video 0, then 100 diamonds for
    // video 1, then nothing for the failed one.
    const Case cases[] = {{0, "callMsg", 5000, 0}, {1, "callMsg", 5000, 100}, {1, "callFail", 5000, 100}};
    for (const Case& c : cases) {
        // Forgets the messages of the previous row, which would otherwise satisfy the WasSent()
        // checks of this one.
        host->ClearSent();
        ui->ShowRewardedVideo(c.num);
        EXPECT_TRUE(host->WasSent("TestADShowVideo", "sign"));
        host->Inject(c.answer, "sign");
        Frames(2);
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), c.coins);
        EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), c.diamonds);
        EXPECT_EQ(TextOf(ui->DiamondsText), std::to_string(c.diamonds));
        // Compares two booleans, so the alert must appear after a failed video and must be absent
        // after a watched one.
        EXPECT_EQ(host->WasSent("ADShowAlert", "Watch the full video to earn rewards!"),
                  std::string(c.answer) == "callFail");
    }
    // The hook goes first, so that no frame can poll the bridge once its host has been taken away.
    World::Get().RemoveHook(poll);
    ChannelBridge::Reset();
}

}  // namespace
}  // namespace tw::game::test
