// Level controller: creation and start steps, the pet and its skin, mission slots,
// missions completing and winning, progress points, scene loading.
#include <algorithm>

#include "engine/anim/follow_camera.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_stage.h"

namespace tw::game::test {

TW_REGISTER(TestMissionPanel) {}

namespace {
// Gives the position of the first entry containing the text, or -1 when none does.
int IndexOf(const std::vector<LogEntry>& log, const std::string& part) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].text.find(part) != std::string::npos) return int(i);
    return -1;
}
}  // namespace

using LevelStartTest = LevelStage;

TEST_F(LevelStartTest, CreationAndStartStepsRunInOrder) {
    // Set away from 1 so that the check for 1 below proves that loading the place restores normal
    // speed.
    Time::SetTimeScale(0.5f);
    LogCapture log;
    LoadPlace("Game");
    const int pet = IndexOf(log.Entries(), "Pet Name : ");
    const int awake = IndexOf(log.Entries(), "Game Awake");
    const int play = IndexOf(log.Entries(), "ShowADOnPlay");
    const int event = IndexOf(log.Entries(), "Analytics event level {name=Game}");
    // Only the first position needs its own check: each later one must be greater than the one
    // before, so a missing entry, at -1, fails the chain.
    ASSERT_GE(pet, 0);
    EXPECT_LT(pet, awake);
    EXPECT_LT(awake, play);
    EXPECT_LT(play, event);
    EXPECT_EQ(Game::TotalScore, 0);
    EXPECT_EQ(game->TotalScoreText->GetText(), "0");
    EXPECT_TRUE(Game::GameStarted);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(SavedState::GetBool(Keys::Tutorial)) << "the first place played marks the tutorial as seen";
    EXPECT_EQ(game->handlerRecords.size(), 20u);
    EXPECT_EQ(game->handlerRecords[14].name, "achievementAnnoyMom");
}

// No pet or place is chosen here, as when the scene is opened directly. The type is set to Cat
// first, so the expected NotCat can only come from the load overwriting it.
TEST_F(LevelStartTest, WithoutTheMenuThePetIsSammyNotACatWearingNothing) {
    Game::CurrentPetType = Game::PetType::Cat;
    LoadPlace("Game");
    ASSERT_NE(game->PetPlayer.Get(), nullptr);
    EXPECT_EQ(game->PetPlayer->Name(), "Sammy");
    EXPECT_TRUE(game->Pets[0]->ActiveSelf());
    EXPECT_FALSE(game->Pets[1]->ActiveSelf());
    EXPECT_EQ(Game::CurrentPetType, Game::PetType::NotCat);
    EXPECT_EQ(Game::ChosenPlaceName(), "");
}

TEST_F(LevelStartTest, PetRigChosenByNameIgnoringCaseElseTheDefault) {
    struct Case {
        const char* petName;
        const char* rig;
        // "whiskers" differs from the rig's name only in case and must match without a warning.
        // "Ghost" matches neither rig, so the first one is used and the warning is expected.
        bool warns;
    } cases[] = {{"whiskers", "Whiskers", false}, {"Sammy", "Sammy", false}, {"Ghost", "Sammy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.petName);
        World::Reset();
        Game::PetName = c.petName;
        LogCapture log;
        LoadPlace("Game");
        ASSERT_NE(game->PetPlayer.Get(), nullptr);
        EXPECT_EQ(game->PetPlayer->Name(), c.rig);
        int active = 0;
        // Counting the active rigs catches a second rig left on beside the chosen one, which the
        // name check alone would miss.
        for (auto& r : game->Pets) active += r->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(active, 1);
        EXPECT_EQ(log.ContainsAt(LogLevel::Warning, "no pet rig named Ghost"), c.warns);
    }
}

TEST_F(LevelStartTest, StoredSkinNumberPicksTheMaterialOrKeepsTheRigsOwn) {
    MaterialPtr own = std::make_shared<Material>();
    MaterialPtr skin0 = std::make_shared<Material>(), skin1 = std::make_shared<Material>();
    struct Case {
        int stored;
        MaterialPtr expected;
        // Two skins are installed below, so only 0 and 1 are in range. Both 7 and -1 fall outside
        // and must leave the rig's own material in place, with a warning.
        bool warns;
    } cases[] = {{1, skin1, false}, {0, skin0, false}, {7, own, true}, {-1, own, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        World::Reset();
        Prefs::SetInt(Keys::RunCurrentSkinNum, c.stored);
        // Build has already set SkinnedMeshRenderer when this runs, so the material can be
        // assigned here. The captured locals are only used during LoadPlace, while they are still
        // alive.
        extra = [&](GameObject& root, Roots&) {
            Game* g = root.GetComponent<Game>();
            g->CatSkins = {skin0, skin1};
            g->SkinnedMeshRenderer->SetSharedMaterial(own);
        };
        LogCapture log;
        LoadPlace("Game");
        // Compares the pointers, so the very same material object is required, not an equal one.
        EXPECT_EQ(game->SkinnedMeshRenderer->SharedMaterial(), c.expected);
        EXPECT_EQ(log.ContainsAt(LogLevel::Warning, "is not in CatSkins"), c.warns);
    }
}

TEST_F(LevelStartTest, ScratchObjectsLoseTheirTagOnlyForANonCat) {
    for (Game::PetType type : {Game::PetType::Cat, Game::PetType::NotCat}) {
        World::Reset();
        // A pet is named so that the type set next survives the load; with no pet chosen, Cat
        // would be turned into NotCat and the first round would fail.
        Game::PetName = "Whiskers";
        Game::CurrentPetType = type;
        extra = [](GameObject& root, Roots&) {
            // The post hangs under the controller's object, so the test covers tagged objects
            // among its descendants.
            auto post = GameObject::NewDetached("ScratchPost");
            post->SetTag("ScratchObject");
            root.AdoptChild(std::move(post));
        };
        LoadPlace("Game");
        GameObject* post = GameObject::Find("ScratchPost");
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->Tag(), type == Game::PetType::Cat ? "ScratchObject" : "Untagged");
    }
}

TEST_F(LevelStartTest, FarClipFollowsTheQualitySettingAboveOneHundredFifty) {
    struct Case {
        bool hd;
        float before, after;
    } cases[] = {{false, 1000, 150}, {true, 1000, 5000}, {false, 150, 150}, {true, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        World::Reset();
        SavedState::SetBool(Keys::HDQualityPref, c.hd);
        extra = [&](GameObject&, Roots& roots) {
            auto cam = GameObject::NewDetached("Main Camera");
            cam->SetTag("MainCamera");
            cam->AddComponent<Camera>()->SetFarClipPlane(c.before);
            roots.push_back(std::move(cam));
        };
        LoadPlace("Game");
        ASSERT_NE(Camera::Main(), nullptr);
        EXPECT_FLOAT_EQ(Camera::Main()->FarClipPlane(), c.after);
    }
}

// Two targets are expected in turn: the marker right after loading, then the controller's object
// once a little over two seconds have passed.
TEST_F(LevelStartTest, OpeningCameraLooksFromAMarkerThenFollowsThePet) {
    extra = [](GameObject&, Roots& roots) {
        auto rig = GameObject::NewDetached("Multipurpose Camera Rig");
        rig->AddComponent<FollowCamera>();
        roots.push_back(std::move(rig));
    };
    LoadPlace("Game");
    FollowCamera* cam = World::Get().FindFirst<FollowCamera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->Target().Get(), nullptr);
    EXPECT_EQ(cam->Target()->GetGameObject().Name(), "StartCameraPoint");
    Run(2.1);
    ASSERT_NE(cam->Target().Get(), nullptr);
    EXPECT_EQ(cam->Target()->GetGameObject().Name(), "CharController");
}

// ---------------------------------------------------------------- mission slots

TEST(LevelSlotTable, RowsFollowTheChosenPlaceName) {
    struct Case {
        const char* place;
        std::vector<int> row;
    } cases[] = {{"Classroom", {0, 3, 7, 8, 12}}, {"Beach", {0, 2, 3, 4, 11}},  {"Game", {0, 14, 3, 12, 18}},
                 {"", {0, 14, 3, 12, 18}},        {"Farm", {0, 14, 3, 12, 18}}, {"beach", {0, 14, 3, 12, 18}}};
    // The match is exact, unlike that of the pet rigs: "beach" in lower case gets the general row,
    // as do the empty name and "Farm", which has no row of its own. Each number is a handler
    // index, and its position in the row is the slot.
    for (const Case& c : cases) EXPECT_EQ(Game::SlotIndices(c.place), c.row) << c.place;
}

using LevelMissionTest = LevelStage;

// No place name is chosen, so the row is 0, 14, 3, 12, 18. Slot 2 therefore shows the text of
// handler 3, and slot 1 that of handler 14.
TEST_F(LevelMissionTest, SlotsShowTheAnyOtherRowInBothLanguagesWithTicksHidden) {
    for (Language lang : {Language::English, Language::Chinese}) {
        World::Reset();
        LanguageManager::mLanguage = lang;
        LoadPlace("Game");
        ASSERT_NE(panel, nullptr);
        const bool zh = lang == Language::Chinese;
        EXPECT_EQ(panel->texts[0], zh ? "关闭电视" : "TVs off");
        EXPECT_EQ(panel->texts[1], zh ? "大闹厨房" : "What you doing there?");
        EXPECT_EQ(panel->texts[2], zh ? "午睡时间" : "Nap Nap Time");
        EXPECT_EQ(panel->texts[3], zh ? "打翻厕纸" : "TP avalanche");
        EXPECT_EQ(panel->texts[4], zh ? "淘气的小狗!" : "Naughty Doggy!");
        for (bool tick : panel->ticks) EXPECT_FALSE(tick);
    }
}

TEST_F(LevelMissionTest, SlotBeyondThePlacesHandlersIsEmpty) {
    // Leaves handlers 0 to 12. Of the row 0, 14, 3, 12, 18, the entries 14 and 18 have no handler,
    // while 12 is the last one that exists, so slot 3 is still filled.
    handlerCount = 13;
    LoadPlace("Game");
    EXPECT_EQ(panel->texts[0], "TVs off");
    EXPECT_EQ(panel->texts[1], "") << "handler 14 does not exist";
    EXPECT_EQ(panel->texts[3], "TP avalanche");
}

// The panel pointer is null in this test, so only the count and the stored flag are checked;
// neither may depend on a panel being open.
TEST_F(LevelMissionTest, WithoutThePanelEverythingElseGoesOn) {
    withPanel = false;
    LoadPlace("Game");
    Handler(3)->HandleAchivement();
    EXPECT_EQ(game->MissionsNumber, 1);
    EXPECT_EQ(Flag(3), 1);
}

TEST_F(LevelMissionTest, AMissionCompletesIsStoredTickedAndPoppedOnce) {
    LoadPlace("Game");
    Run(2.1);  // the catalogue's list is cleared
    LogCapture log;
    // Fired twice on purpose: the count, the pop-up, the list of names and the points must all
    // come out as for a single firing.
    Handler(3)->HandleAchivement();
    Handler(3)->HandleAchivement();
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementTakeANap"));
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(game->MissionsNumber, 1);
    // Handler 3 sits in slot 2 of the row, so that tick appears and the tick of slot 0, for
    // handler 0, stays hidden.
    EXPECT_TRUE(panel->ticks[2]);
    EXPECT_FALSE(panel->ticks[0]);
    EXPECT_EQ(log.Count("ShowMissionCompletePopup achievementTakeANap"), 1);
    ASSERT_TRUE(game->MissionCompletePopup->ActiveSelf());
    EXPECT_EQ(game->MissionCompletePopup->FindChildByName("MissionNameText")->GetComponent<Text>()->GetText(),
              "Nap Nap Time");
    EXPECT_EQ(game->CompletedMissionNames, std::vector<std::string>{"achievementTakeANap"});
    EXPECT_EQ(game->levelCurrentScore, 10) << "the second firing of one group adds nothing";
}

// Timeline from the first mission: the second comes at 2.0 s, the check at 4.0 s would fail if the
// first banner's 3 s still ruled, and at 5.2 s the second banner's time, ending at 5.0 s, is over.
// Two missions stay below the three that win, so the win panel does not interfere.
TEST_F(LevelMissionTest, TheMissionBannerGoesAfterAFewSecondsCountedFromTheLatest) {
    LoadPlace("Game");
    Run(2.1);
    Handler(3)->HandleAchivement();
    Run(2.0);
    ASSERT_TRUE(game->MissionCompletePopup->ActiveSelf()) << "still up after 2 s";
    Handler(0)->HandleAchivement();  // a second mission while the first banner shows
    Run(2.0);
    EXPECT_TRUE(game->MissionCompletePopup->ActiveSelf()) << "the newer banner has its own 3 s";
    Run(1.2);
    EXPECT_FALSE(game->MissionCompletePopup->ActiveSelf()) << "gone 3 s after the latest";
}

TEST_F(LevelMissionTest, AnAchievementOffTheSlotsIsStoredButIsNoMission) {
    LoadPlace("Game");
    Run(2.1);
    // Handler 5 is not in the row 0, 14, 3, 12, 18, so its achievement is saved but fills no slot.
    Handler(5)->HandleAchivement();
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementMessWithPoolTable"));
    EXPECT_EQ(game->MissionsNumber, 0);
    // The 0 was written when the visit started; a flag never written would read -1.
    EXPECT_EQ(Flag(5), 0);
}

TEST_F(LevelMissionTest, ThreeMissionsWinTheHouseAndUnlockTheGarden) {
    LoadPlace("Game");
    Run(2.1);
    LogCapture log;
    // These are the handlers of slots 0, 1 and 2. Going through the handlers both reports the
    // achievement and counts the points, so both paths to a win are taken.
    for (int h : {0, 14, 3}) Handler(h)->HandleAchivement();
    EXPECT_EQ(log.Count("Game opens WinPanel"), 1) << "the pop-up and the count both see the win; it opens once";
    // A win reached this way sets the flags back to 0, the three just completed included.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Flag(i), 0) << i;
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("place_garden"));
    // Twenty handlers in twenty groups at 10 points each make 200, and three of them were fired,
    // giving 30 / 200 = 0.15.
    EXPECT_NEAR(Prefs::GetFloat("level_progress_Game", -1), 30.0f / 200.0f, 1e-6);
    // Time still runs right after the win and stops only later, so both moments are checked; the
    // second check lies 3.1 s on.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    Run(3.1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(LevelMissionTest, ThreeMissionPopupsAloneWinAndKeepTheFlags) {
    LoadPlace("Game");
    Run(2.1);
    LogCapture log;
    // The catalogue reports the achievements without the handlers' points being counted.
    for (int h : {0, 14, 3}) services->HandleAchievement(kHouseHandlers[h]);
    EXPECT_EQ(game->MissionsNumber, 3);
    // Zero points show that the win below did not come from the counting path.
    EXPECT_EQ(game->levelCurrentScore, 0);
    EXPECT_TRUE(log.Contains("Game opens WinPanel"));
    // Unlike a win through the handlers, this one leaves the flags at 1, so the two tests together
    // fix the difference between the paths.
    for (int i : {0, 14, 3}) EXPECT_EQ(Flag(i), 1) << "the pop-up path keeps flag " << i;
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("place_garden"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    Run(3.1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
}

// The scene is passed as an argument, so one loaded place serves all the cases. The answer is a
// place to unlock, not a scene to load: "Game" gives "Garden" here, while the scene that follows
// it is "Garden1". An empty answer means that nothing comes next.
TEST_F(LevelMissionTest, NextPlaceOfTheUnlockOrder) {
    LoadPlace("Game");
    struct Case {
        const char* scene;
        const char* next;
    } cases[] = {{"Game", "Garden"},
                 {"Beach", "Supermarket"},
                 {"Classroom", "Farm"},
                 {"Playground", ""},
                 {"TutorialRoom", "Beach"}};
    for (const Case& c : cases) EXPECT_EQ(game->NextUnlockPlace(c.scene), c.next) << c.scene;
}

TEST_F(LevelMissionTest, AWinInThePlaygroundUnlocksNothing) {
    LoadPlace("Playground");
    Run(2.1);
    // Loads the list before it is copied, so that a later load of stored items cannot pass for a
    // change.
    IAPStoreManager::LoadBoughtItems();
    const std::vector<std::string> before = IAPStoreManager::BoughtItems;
    LogCapture log;
    for (int h : {0, 14, 3}) Handler(h)->HandleAchivement();
    EXPECT_TRUE(log.Contains("Game opens WinPanel"));
    // The whole list is compared, because with no next place there is no single item name to look
    // for.
    EXPECT_EQ(IAPStoreManager::BoughtItems, before);
}

TEST_F(LevelMissionTest, NoWinPanelInSurvivalOnEitherPath) {
    // Must be set before the place is loaded, so that the whole visit runs in this mode.
    StartUI::GameType = StartUI::GameTypeMode::Survival;
    LoadPlace("Game");
    Run(2.1);
    LogCapture log;
    for (int h : {0, 14, 3}) Handler(h)->HandleAchivement();
    services->HandleAchievement("achievementKnockOverTheToiletRolls");  // the pop-up path alone
    // At least three rather than exactly three, since the extra achievement reported above may
    // count as a fourth.
    EXPECT_GE(game->MissionsNumber, 3);
    EXPECT_FALSE(log.Contains("Game opens WinPanel"));
    EXPECT_FALSE(IAPStoreManager::CheckUnlocked("place_garden"));
}

// ---------------------------------------------------------------- mended faults

TEST_F(LevelMissionTest, MissionFlagsLeftFromAnEarlierVisitAreResetWhenAVisitStarts) {
    // Written after SetUp has emptied the prefs and before loading, as if an earlier visit had
    // ended without clearing its flags.
    for (int i = 0; i < 20; ++i) Prefs::SetInt("Missions_" + std::to_string(i), 1);
    LoadPlace("Game");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Flag(i), 0) << i;
    Run(2.1);
    for (int h : {0, 14, 3}) Handler(h)->HandleAchivement();
    EXPECT_EQ(game->MissionsNumber, 3) << "every slot can count again";
}

TEST_F(LevelMissionTest, AHandlerDestroyedDuringTheVisitStillCounts) {
    LoadPlace("Game");
    Run(2.1);
    // The removal takes effect with a frame, so one is run before the object is looked up again.
    Destroy(GameObject::Find("H14"));
    Run(0.02);
    ASSERT_EQ(GameObject::Find("H14"), nullptr);
    // Handler(14) would now be null, so the achievement is reported through the catalogue. The
    // controller has to match the name to index 14, and so to slot 1, without the object.
    services->HandleAchievement("achievementAnnoyMom");
    EXPECT_EQ(game->MissionsNumber, 1);
    EXPECT_EQ(Flag(14), 1);
    EXPECT_TRUE(panel->ticks[1]);
}

TEST_F(LevelMissionTest, EarlierVisitsAchievementsCannotWinThisOne) {
    // The saved names are those of handlers 0, 14 and 3, which would be enough to win if old
    // completions counted.
    for (const char* n : {"zelmo_achievementBreakTheTv", "zelmo_achievementAnnoyMom", "zelmo_achievementTakeANap"})
        SavedState::SetBool(n, true);
    LogCapture log;
    LoadPlace("Game");
    ASSERT_EQ(services->CompletedAchivements.size(), 3u) << "the stored completions are loaded";
    // A refresh while the catalogue still lists the old completions must not tick or count them
    // either.
    game->Refresh();
    Handler(0)->HandleAchivement();  // inside the first 2 s: already in the catalogue's list
    EXPECT_EQ(game->MissionsNumber, 0);
    for (bool tick : panel->ticks) EXPECT_FALSE(tick);
    EXPECT_FALSE(log.Contains("Game opens WinPanel"));
    // Passes the moment when the catalogue clears its list; the same handler that counted for
    // nothing above then counts as one mission.
    Run(2.1);
    Handler(0)->HandleAchivement();
    EXPECT_EQ(game->MissionsNumber, 1) << "after the clearing it counts as any new one";
}

TEST_F(LevelMissionTest, MissionTextsAreFilledWhateverTheCatalogueStartOrder) {
    // The catalogue sits after the controller: its maps exist before anyone starts.
    LoadPlace("Game");
    EXPECT_EQ(panel->texts[2], "Nap Nap Time");
    // Built on its own, outside the World, so no creation or start step runs for it; the map must
    // already be full after construction.
    LeaderboardServices fresh;
    EXPECT_EQ(fresh.AchievementsMap.size(), 132u);
}

// ---------------------------------------------------------------- progress

TEST_F(LevelMissionTest, ProgressPointsShareGroupsBetweenHandlersAndItems) {
    handlerCount = 3;
    LoadPlace("Game");
    // Built handlers carry group0..group2: three groups.
    EXPECT_EQ(game->levelMaxScore, 30);
    game->CountGroup("group0", 10);  // an item of handler 0's group
    Handler(0)->HandleAchivement();  // the same group: nothing more
    EXPECT_EQ(game->levelCurrentScore, 10);
    // An empty group is never remembered as counted, so both calls add: 10 + 10 + 10 = 30.
    game->CountGroup("", 10);
    game->CountGroup("", 10);
    EXPECT_EQ(game->levelCurrentScore, 30) << "ungrouped counts every time";
}

TEST_F(LevelMissionTest, ProgressIsClampedAndNeverLowered) {
    // Two handlers at 10 points each make 20 the full score, so one count of 10 is half.
    handlerCount = 2;
    Prefs::SetFloat("level_progress_Game", 0.75f);
    LoadPlace("Game");
    EXPECT_FLOAT_EQ(game->currentProgress, 0.75f);
    game->CountGroup("", 10);  // 0.5: below the best
    EXPECT_FLOAT_EQ(Prefs::GetFloat("level_progress_Game"), 0.75f);
    // The bar shows this visit's share, 10 / 20, while the stored value keeps the best so far,
    // 0.75.
    EXPECT_FLOAT_EQ(game->LevelCompleteBar->FillAmount(), 0.5f);
    for (int i = 0; i < 5; ++i) game->CountGroup("", 10);  // 60 of 20 points
    // The raw share would be 60 / 20 = 3; it is held at 1 before being stored.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("level_progress_Game"), 1.0f);
    EXPECT_FLOAT_EQ(game->currentProgress, 1.0f);
}

TEST_F(LevelMissionTest, NoProgressIsComputedWithoutPointsToEarn) {
    // With no handlers the maximum is 0, and a share would mean dividing by it. The step must be
    // skipped altogether, leaving neither a log entry nor a stored key.
    handlerCount = 0;
    LoadPlace("Game");
    EXPECT_EQ(game->levelMaxScore, 0);
    LogCapture log;
    game->CountGroup("", 10);
    EXPECT_FALSE(log.Contains("LevelCompleteBar.value"));
    EXPECT_FALSE(Prefs::HasKey("level_progress_Game"));
}

// ---------------------------------------------------------------- scores and loading

TEST_F(LevelStartTest, ScorePopupRisesAndTheTotalGrows) {
    extra = [](GameObject& root, Roots&) {
        Game* g = root.GetComponent<Game>();
        auto tmpl = GameObject::NewDetached("ScoreText");
        tmpl->AddComponent<Text>();
        // The template belongs to the controller's object and not to ScoreParent, so the children
        // counted there are pop-ups only.
        g->ScoreTextPrefab = root.AdoptChild(std::move(tmpl));
        g->ScoreTextPrefab->SetActive(false);
        auto parent = GameObject::NewDetached("ScoreParent");
        g->ScoreTextParent = root.AdoptChild(std::move(parent));
    };
    LoadPlace("Game");
    game->ShowScore("Vase", 10);
    EXPECT_EQ(Game::TotalScore, 10);
    EXPECT_EQ(game->TotalScoreText->GetText(), "10");
    ASSERT_EQ(game->ScoreTextParent->Children().size(), 1u);
    // Valid only while the pop-up lives; it is gone after the run below, so the pointer must not
    // be used past that point.
    GameObject* popup = game->ScoreTextParent->Children()[0].get();
    EXPECT_EQ(popup->GetComponent<Text>()->GetText(), "+10 Vase");
    EXPECT_FLOAT_EQ(popup->GetTransform().LocalPosition().x, -400.0f);
    Run(2.2);
    EXPECT_TRUE(game->ScoreTextParent->Children().empty());
}

// The same pop-up with rectangle transforms on the template and the parent, where the movement has
// to show in the anchored position instead of the local one.
TEST_F(LevelStartTest, OnACanvasTheScorePopupRisesByItsAnchoredPosition) {
    extra = [](GameObject& root, Roots&) {
        Game* g = root.GetComponent<Game>();
        auto tmpl = GameObject::NewDetached("ScoreText");
        tmpl->AddComponent<RectTransform>();
        tmpl->AddComponent<Text>();
        g->ScoreTextPrefab = root.AdoptChild(std::move(tmpl));
        g->ScoreTextPrefab->SetActive(false);
        auto parent = GameObject::NewDetached("ScoreParent");
        parent->AddComponent<RectTransform>();
        g->ScoreTextParent = root.AdoptChild(std::move(parent));
    };
    LoadPlace("Game");
    game->ShowScore("Vase", 10);
    ASSERT_EQ(game->ScoreTextParent->Children().size(), 1u);
    // The cast succeeds only if the copy made from the template also carries a rectangle
    // transform; the assertion guards the reads that follow.
    auto* rect = dynamic_cast<RectTransform*>(&game->ScoreTextParent->Children()[0]->GetTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, -400.0f);
    Run(1.0);
    // One second in, the height must lie strictly between 100 and 600, which shows a gradual rise
    // rather than a jump to the top.
    EXPECT_GT(rect->AnchoredPosition().y, 100.0f) << "on its way up";
    EXPECT_LT(rect->AnchoredPosition().y, 600.0f);
    Run(1.2);
    EXPECT_TRUE(game->ScoreTextParent->Children().empty()) << "gone at the top";
}

TEST_F(LevelStartTest, NextLevelFollowsTheSceneOrder) {
    struct Case {
        const char* scene;
        // A null next marks the last scene, after which nothing may be loaded. It also decides the
        // branch below, as a null pointer must not be appended to a string.
        const char* next;
    } cases[] = {{"Beach", "Supermarket"}, {"Game", "Garden1"}, {"Playground", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World::Reset();
        LoadPlace(c.scene);
        // Started after the place has loaded, so only entries from LoadNextLevel onwards are
        // searched.
        LogCapture log;
        game->LoadNextLevel();
        if (c.next) {
            EXPECT_TRUE(log.Contains(std::string("LoadNextLevel ") + c.next));
            // Ten frames, well above the two that SetUp gives an asynchronous load.
            Run(0.2);
            EXPECT_EQ(SceneManager::ActiveSceneName(), c.next);
        } else {
            EXPECT_FALSE(log.Contains("LoadNextLevel"));
        }
    }
}

}  // namespace tw::game::test
