// The in-level panels on the shipped templates: the mission lines and tick marks the
// level controller fills (ticks hidden at start, shown from this visit's missions), the
// first-time tips, pause freezing and resuming play, restart and home from the pause
// panel, the win panel's set-up, cues and buttons, the lost panel, and the place's
// pause and back controls.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/scripted.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/achievements/leaderboard_services.h"
#include "game/fixture_handler_names.h"
#include "game/level/game.h"
#include "game/panels/common_panels.h"
#include "game/panels/in_level_panels.h"
#include "game/panels/language.h"
#include "game/panels/loading.h"
#include "game/panels/ui_manager.h"
#include "game/services/channel_bridge.h"
#include "game/services/host_protocols.h"
#include "game/services/rate.h"
#include "game/state/run_state.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"
#include "panel_stage.h"

namespace tw::game {
namespace {

// The fixtures' handler names; the "any other" slot row is 0, 14, 3, 12, 18 (the first
// nineteen are built).
constexpr size_t kBuiltHandlers = 19;

// This fixture replaces scene loading with a builder that makes bare scenes by name. A load is
// therefore judged by the active scene's name and by how often the builder ran, and what panels
// tell the platform is read back from the recorded host messages. Tests with several rows call
// TearDown and SetUp by hand, so that each row starts on a fresh stage.
class InLevelPanels : public PanelStage {
protected:
    // Looking up a scene that was never built inserts a zero, so built["Loading"] can be compared
    // with 0 directly. SetUp empties the map, so the counts start again for each row of a test
    // that resets the stage.
    std::map<std::string, int> built;  // scene name -> times built
    // Build reads this while the scene is being made, so a test must set it before EnterPlace.
    // When it is off, "Game" holds just its ground and the "Input" object, no in-level panel opens
    // by itself, and the test opens the panel it needs.
    bool withLevel = false;            // "Game" carries the level controller and handlers

    void SetUp() override {
        built.clear();
        PanelStage::SetUp();
        // Garden1 is not in this set because no test here loads it. Going on to it is checked by
        // the stored place name and by arriving in LoadScene, which Build leaves as a bare scene,
        // so the chain stops there and can be inspected.
        SceneManager::SetExtraSceneCheck([](const std::string& n) {
            return std::set<std::string>{"Game", "CatDogStart", "LoadScene", "Loading"}.count(n) > 0;
        });
        // The count goes up on each build, which is how a restart is seen: the active scene is
        // called "Game" before and after, but built["Game"] goes from 1 to 2. The lambda holds
        // this fixture's pointer, so the builder must not be used after the fixture is gone.
        SceneManager::SetBuilder([this](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                        std::string&) {
            ++built[name];
            Build(name, roots);
            return true;
        });
        GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
    }

    void Build(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots) {
        roots.push_back(GameObject::NewDetached(name + "Ground"));
        if (name != "Game") return;
        // Tests look this object up by name to learn whether the in-level controls are on. A null
        // result from GameObject::Find("Input") counts as switched off.
        roots.push_back(GameObject::NewDetached("Input"));
        if (!withLevel) return;
        auto entry = GameObject::NewDetached("Entry");
        entry->AddComponent<GameScene>();
        roots.push_back(std::move(entry));
        auto catalogue = GameObject::NewDetached("Leaderboard");
        catalogue->AddComponent<LeaderboardServices>();
        roots.push_back(std::move(catalogue));
        // The object's name, its achievement name and its group are all the same handler name. A
        // test can therefore find a handler by that name and complete its mission by calling
        // HandleAchivement on it.
        for (size_t i = 0; i < kBuiltHandlers; ++i) {
            const char* h = fixture::kHandlerNames[i];
            auto o = GameObject::NewDetached(h);
            auto* a = o->AddComponent<AchievementHandler>();
            a->AchivementName = h;
            a->AchievementGroup = h;
            roots.push_back(std::move(o));
        }
        auto pet = GameObject::NewDetached("CharController");
        pet->SetTag("Player");
        pet->AddComponent<Game>();
        roots.push_back(std::move(pet));
    }
    // At the default step 50 frames make one second, and the waits in the tests below are chosen
    // from that: 40 frames are 0.8 s, 80 are 1.6 s and 150 are 3 s.
    void Frames(int n, double dt = 0.02) {  // physics-step frames here
        for (int i = 0; i < n; ++i) World::Get().RunFrame(dt);
    }
    // Opens the place "Game" as the active scene.
    void EnterPlace() {
        // The load is given two frames to settle before the name is checked. A failed ASSERT
        // leaves this helper but not the test that called it, so later failures in the same test
        // may only follow from this one.
        SceneManager::LoadScene("Game");
        Frames(2);
        ASSERT_EQ(SceneManager::ActiveSceneName(), "Game");
    }
    // Sent with the exact argument, under the method's own or its test name.
    bool Sent(const std::string& method, const std::string& arg) const {
        // Either spelling is enough: Sent("ADShowNative", "108") holds if ADShowNative or
        // TestADShowNative was sent with "108". The argument must match in both cases.
        return host->WasSent(method, arg) || host->WasSent("Test" + method, arg);
    }
    // The index is the handler's number, not the slot on the panel. A key that was never written
    // reads as -1, which keeps "not stored" apart from a stored 0.
    static int Flag(int i) { return Prefs::GetInt(Keys::Missions + std::to_string(i), -1); }
    // Twenty flags are written, 0 to 19, one more than the handlers that Build creates. Clearing
    // is thus also checked for a mission that has no object in the scene.
    static void SetAllFlags(int v) {
        for (int i = 0; i < 20; ++i) Prefs::SetInt(Keys::Missions + std::to_string(i), v);
    }
    // Since a missing key reads as -1, AllFlags(0) asks for twenty stored zeros. Deleting the keys
    // instead of writing 0 would make it false.
    static bool AllFlags(int v) {
        for (int i = 0; i < 20; ++i)
            if (Flag(i) != v) return false;
        return true;
    }
    // The reference is checked before use, so a button missing from a template, or gone with its
    // panel, is reported as a test failure instead of being called through a dead reference.
    static void Click(const Ref<Button>& b) {
        ASSERT_TRUE(b.IsAlive());
        b->Click();
    }
};

TEST_F(InLevelPanels, MissionLinesComeFromTheControllerAndTicksFromThisVisitsMissions) {
    // This has to come before EnterPlace: the entry object that opens the panel, the controller
    // and the handlers are created during the load.
    withLevel = true;
    EnterPlace();
    auto* panel = UIManager::instance().GetPanel<GamePanel>();
    ASSERT_NE(panel, nullptr) << "the place's entry opens the in-level panel";
    ASSERT_EQ(panel->missions.size(), 5u);
    ASSERT_EQ(panel->Right.size(), 5u);
    // The texts stand in slot order, not handler order. With the row 0, 14, 3, 12, 18, slot 2
    // belongs to handler 3, which is why completing the nap below must tick slot 2 and set flag 3.
    const char* expected[] = {"TVs off", "What you doing there?", "Nap Nap Time", "TP avalanche", "Naughty Doggy!"};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(panel->missions[size_t(s)]->GetText(), expected[s]);
        EXPECT_FALSE(panel->Right[size_t(s)]->ActiveSelf()) << "ticks start hidden";
    }
    // The cast gives both sides the same interface type, so the comparison shows that the
    // controller holds this very panel. Texts and ticks it writes through Slots() land on the
    // objects checked here.
    EXPECT_EQ(static_cast<MissionSlots*>(panel), Game::Instance->Slots()) << "the controller writes through the panel";

    // The nap (handler 3, slot 2) completes: its tick and its flag, nothing else.
    GameObject::Find("achievementTakeANap")->GetComponent<AchievementHandler>()->HandleAchivement();
    Frames(1);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(panel->Right[size_t(s)]->ActiveSelf(), s == 2) << s;
    EXPECT_EQ(Flag(3), 1);
    // A handler outside the slot row ticks nothing.
    GameObject::Find("achievementAnnoyBoy")->GetComponent<AchievementHandler>()->HandleAchivement();
    Frames(1);
    // Handler 2 has no place in the slot row, so completing it changes neither a tick nor its
    // flag. The flag is expected to be a stored 0, as a key that was never written would read -1.
    EXPECT_FALSE(panel->Right[0]->ActiveSelf());
    EXPECT_EQ(Flag(2), 0);

    // Slots out of range are ignored, not a crash.
    panel->SetMissionText(5, "x");
    // The valid slots are 0 to 4, so 5 is the first index above the range and -1 the first below.
    // Both setters have to check the index before they touch their lists.
    panel->SetMissionTick(-1, true);
}

TEST_F(InLevelPanels, TipsShowOnTheFirstPlayOnlyAndStepThroughThreePagesWhilePaused) {
    EnterPlace();
    auto* panel = UIManager::instance().ShowPanel<GamePanel>();
    ASSERT_NE(panel, nullptr);
    Frames(2);
    ASSERT_TRUE(panel->tips.IsAlive());
    EXPECT_TRUE(panel->tips->ActiveSelf());
    // The flag is already 1 while the first page is still up. The tips count as seen once they are
    // shown, not when the player has stepped through them.
    EXPECT_EQ(Prefs::GetInt(Keys::FirstGameTips, 0), 1);
    // Fading and switching off are checked apart: Alpha() is read from the tips reference, while
    // ActiveSelf() is read from the object it sits on. A page can be fully faded and still active.
    GameObject& page1 = panel->tips1->GetGameObject();
    GameObject& page2 = panel->tips2->GetGameObject();
    GameObject& page3 = panel->tips3->GetGameObject();
    EXPECT_TRUE(page1.ActiveSelf());
    EXPECT_FALSE(page2.ActiveSelf());
    EXPECT_FALSE(page3.ActiveSelf());

    Time::SetTimeScale(0);  // the tip animations run on unscaled time
    host->ClearSent();
    Click(panel->ok1);
    EXPECT_TRUE(Sent("ADShowNative", "108")) << "each page's button fires the in-game cue";
    // 55 frames are 1.1 s, which is past the 1 s fade but short of the 1.5 s at which the next
    // page comes. This is the gap in which neither page can be seen.
    Frames(55);
    EXPECT_FLOAT_EQ(panel->tips1->Alpha(), 0.0f) << "faded over 1 s";
    EXPECT_FALSE(page2.ActiveSelf());
    // Together with the 55 frames before, this makes 80 frames or 1.6 s since the press, just past
    // the 1.5 s step. The later pages wait the same 80 frames in one go.
    Frames(25);
    EXPECT_TRUE(page2.ActiveSelf()) << "next page 1.5 s after the press";
    Click(panel->ok2);
    Frames(80);
    EXPECT_TRUE(page3.ActiveSelf());
    Click(panel->ok3);
    Frames(80);
    EXPECT_FALSE(page1.ActiveSelf());
    EXPECT_FALSE(page2.ActiveSelf());
    EXPECT_FALSE(page3.ActiveSelf());
    EXPECT_FALSE(panel->tips->ActiveSelf());
    Time::SetTimeScale(1);

    // The next play shows no tips.
    Ref<GamePanel> first(panel);
    // The reference was taken before closing because the raw pointer may not be used once the
    // panel is destroyed. Right after HidePanel the object still exists but is inactive; 40
    // frames, or 0.8 s, later the reference has gone dead.
    UIManager::instance().HidePanel<GamePanel>();
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf()) << "closing deactivates it at once";
    Frames(40);
    EXPECT_FALSE(first.IsAlive());
    auto* again = UIManager::instance().ShowPanel<GamePanel>();
    ASSERT_NE(again, nullptr);
    Frames(2);
    // This is a newly made panel, so its hidden tips must come from the stored flag and not from
    // state left on the first one.
    EXPECT_FALSE(again->tips->ActiveSelf());
}

TEST_F(InLevelPanels, ATapAnywhereMovesTheTipsOnAndATapDuringAFadeFinishesIt) {
    EnterPlace();
    auto* panel = UIManager::instance().ShowPanel<GamePanel>();
    ASSERT_NE(panel, nullptr);
    Frames(2);
    ASSERT_TRUE(panel->tipsTap.IsAlive()) << "the see-through catcher has a button";
    EXPECT_FLOAT_EQ(panel->tipsTap->GetGameObject().GetComponent<Image>()->GetColor().a, 0.0f)
        << "the catcher hides nothing under it";
    GameObject& page1 = panel->tips1->GetGameObject();
    GameObject& page2 = panel->tips2->GetGameObject();
    GameObject& page3 = panel->tips3->GetGameObject();
    Click(panel->tipsTap);  // a tap beside the card goes on like its OK
    // 10 frames are 0.2 s, well inside the 1 s fade, so the second tap below arrives while page 1
    // is still partly visible.
    Frames(10);
    EXPECT_LT(panel->tips1->Alpha(), 1.0f) << "page 1 is fading";
    EXPECT_FALSE(page2.ActiveSelf());
    // No frame runs between this tap and the checks, so the change of page has to happen inside
    // the click itself. Page 2 must also come up at full alpha, not at the start of a fade.
    Click(panel->tipsTap);  // a quick second tap is not lost: the fade finishes now
    EXPECT_FALSE(page1.ActiveSelf());
    EXPECT_TRUE(page2.ActiveSelf());
    EXPECT_FLOAT_EQ(panel->tips2->Alpha(), 1.0f);
    EXPECT_EQ(panel->tipPage, 2);
    // 100 frames are 2 s, longer than the 1.5 s step. If the cut-short fade had left its delayed
    // step running, that step would turn page 2 over to page 3 within this wait.
    Frames(100);
    EXPECT_TRUE(page2.ActiveSelf()) << "the finished fade does not fire again later";
    EXPECT_FALSE(page3.ActiveSelf());
    Click(panel->ok1);  // an OK of a page that is gone does nothing
    EXPECT_TRUE(page2.ActiveSelf());
    Click(panel->ok2);
    // The first press starts the fade of page 2 and the second finishes it, so page 3 is up
    // without a single frame in between. The OK button and the catcher follow the same two-step
    // rule.
    Click(panel->ok2);
    EXPECT_TRUE(page3.ActiveSelf());
    Click(panel->tipsTap);
    Click(panel->tipsTap);
    EXPECT_FALSE(panel->tips->ActiveSelf()) << "two quick taps close the last page";
    // Page numbers run from 1 to 3 while tips are open, and 0 means that none are. The value has
    // to return to 0 when the last page closes.
    EXPECT_EQ(panel->tipPage, 0);
}

TEST_F(InLevelPanels, SettingsOpenedInAPlacePauseItUntilTheyClose) {
    EnterPlace();
    auto* game = UIManager::instance().ShowPanel<GamePanel>();
    Frames(2);
    Click(game->settingBtn);
    ASSERT_NE(UIManager::instance().GetPanel("SettingPanel"), nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    // TimeSinceStart advances with the time scale, so its standing still over 30 frames proves the
    // freeze. The frames themselves go on running, which is what lets panels animate during a
    // pause.
    const double before = Time::TimeSinceStart();
    Frames(30);
    EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), before) << "the place waits";
    UIManager::instance().HidePanel("SettingPanel");
    Frames(60);  // its closing animation runs on unscaled time
    EXPECT_EQ(UIManager::instance().GetPanel("SettingPanel"), nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "closed: play goes on";
    // settingsPause records that the settings stopped time themselves. It must be cleared on
    // closing, or a later close could resume a pause that belongs to another panel.
    EXPECT_FALSE(game->settingsPause);
    // Opened over the pause panel, they leave its pause alone.
    Click(game->pauseBtn);
    // Time is already stopped by the pause panel here, so opening the settings must not claim the
    // pause. If settingsPause became true, closing them would set the time scale back to 1 under
    // an open pause panel.
    Click(game->settingBtn);
    EXPECT_FALSE(game->settingsPause);
    UIManager::instance().HidePanel("SettingPanel");
    Frames(60);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f) << "still paused by the pause panel";
}

TEST_F(InLevelPanels, TheWinPanelShowsTheVisitAndNextGoesOnToTheUnlockedPlace) {
    struct Case {
        Language language;
        const char* score;
        const char* missions;
        const char* list;
        const char* unlock;
    };
    const Case cases[] = {
        {Language::English, "Score: 0", "Missions done: 3 of 5", "TVs off\nNap Nap Time\nNaughty Doggy!",
         "New place unlocked: Garden"},
        {Language::Chinese, "得分：0", "完成任务：3 / 5", "", "新地点已解锁：花园"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        // The fixture is rebuilt by hand so that scores, flags, stamina and open panels from one
        // language do not reach the next. The language is set after that and before the place
        // loads, because texts are filled in along the way.
        TearDown();
        SetUp();
        LanguageManager::mLanguage = c.language;
        withLevel = true;
        EnterPlace();
        // 130 frames are 2.6 s, which takes the test past that clearing. Missions completed
        // earlier could be wiped from the list before the win panel reads them.
        Frames(130);  // the catalogue's list of earlier visits is cleared 2 s after the start
        BrawnManager::instance().SetBrawns(2);
        LogCapture log;
        for (const char* h : {"achievementBreakTheTv", "achievementTakeANap", "achievementAnnoyTheDog"})
            GameObject::Find(h)->GetComponent<AchievementHandler>()->HandleAchivement();
        // No frame runs between the loop and this check, so the panel opens within one of the
        // three HandleAchivement calls. The log is captured just before them, so a second opening
        // would raise the count to 2.
        EXPECT_EQ(log.Count("Game opens WinPanel"), 1) << "the win panel opens once";
        auto* win = UIManager::instance().GetPanel<WinPanel>();
        ASSERT_NE(win, nullptr);
        Frames(2);
        EXPECT_EQ(win->scoreText->GetText(), c.score);
        EXPECT_EQ(win->missionsText->GetText(), c.missions);
        // The mission list is compared in the English row only; the Chinese row leaves its text
        // out and checks the other labels.
        if (*c.list) {
            EXPECT_EQ(win->missionList->GetText(), c.list);
        }
        EXPECT_EQ(win->unlockText->GetText(), c.unlock);
        EXPECT_EQ(win->nextScene, "Garden1");
        Click(win->nextBtn);
        EXPECT_EQ(gRunState.lastLevelLoadName, "Garden1") << "the relaunch now launches the unlocked place";
        EXPECT_EQ(BrawnManager::instance().Brawns(), 1) << "next costs one stamina";
        // Five frames are enough because this way leads straight to LoadScene and not through the
        // 2 s loading bar. The place itself is not launched, as LoadScene is bare here.
        Frames(5);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "LoadScene");
    }
}

TEST_F(InLevelPanels, PauseStopsTimeWhileOpenAndResumeRestoresIt) {
    EnterPlace();
    auto* game = UIManager::instance().ShowPanel<GamePanel>();
    Frames(2);
    host->ClearSent();
    Click(game->pauseBtn);
    auto* pause = UIManager::instance().GetPanel<PausePanel>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(host->WasSent("ADInterstitial") || host->WasSent("TestADInterstitial")) << "the pause cue";
    Frames(30);
    // 30 frames are 0.6 s of unscaled time. If the opening animation used scaled time, the form
    // would stay at its starting size while the panel holds the time scale at 0.
    EXPECT_FLOAT_EQ(pause->formTransForm->LocalScale().x, 1.0f) << "the opening animation ran at time scale 0";
    const double before = Time::TimeSinceStart();
    Frames(10);
    EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), before) << "play is frozen";

    Ref<PausePanel> ref(pause);
    Click(pause->resumeBtn);
    // Time is restored in the click itself, before the closing animation has run, so play
    // continues while the panel is still on its way out.
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    Frames(40);
    EXPECT_FALSE(ref.IsAlive()) << "closed after its closing animation";
    EXPECT_GT(Time::TimeSinceStart(), before);
    EXPECT_EQ(built["Game"], 1) << "resume reloads nothing";
}

TEST_F(InLevelPanels, PauseRestartAndHome) {
    struct Case {
        const char* name;
        bool restart;
        int stamina;
        const char* scene;  // loaded; nullptr: nothing loads
        int staminaAfter;
        bool flagsCleared;
        const char* cue;  // native code of the cue
    };
    // The refused restart is the odd row: nothing loads, no cue is named, and the flags keep their
    // 1. With one stamina, restart pays it and ends at 0; home leaves all 3 untouched but clears
    // the flags as restart does.
    const Case cases[] = {
        {"restart with one stamina", true, 1, "Game", 0, true, "108"},
        {"restart with none", true, 0, nullptr, 0, false, nullptr},
        {"home spends nothing", false, 3, "CatDogStart", 3, true, "106"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EnterPlace();
        // Stamina and flags are set after the place has opened, so that they are the values in
        // force at the click. Setting the flags to 1 makes their clearing visible.
        BrawnManager::instance().SetBrawns(c.stamina);
        SetAllFlags(1);
        auto* pause = UIManager::instance().ShowPanel<PausePanel>();
        ASSERT_NE(pause, nullptr);
        Frames(2);
        Ref<PausePanel> ref(pause);
        host->ClearSent();
        Click(c.restart ? pause->restartBtn : pause->homeBtn);
        // This holds in all three rows, the refused restart included: time runs again behind the
        // stamina offer although the pause panel stays open.
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(BrawnManager::instance().Brawns(), c.staminaAfter);
        EXPECT_EQ(AllFlags(0), c.flagsCleared);
        if (!c.scene) {
            EXPECT_NE(UIManager::instance().GetPanel<BrawnPanel>(), nullptr) << "the stamina offer opens";
            // 200 frames are 4 s, twice the time the loading bar needs. A load started in spite of
            // the refusal would have finished by now and raised built["Game"] to 2.
            Frames(200);
            EXPECT_TRUE(ref.IsAlive()) << "the pause panel stays open";
            EXPECT_EQ(built["Game"], 1);
            EXPECT_TRUE(GameObject::Find("Input")) << "controls stay on";
            continue;
        }
        EXPECT_TRUE(Sent("ADShowNative", c.cue));
        EXPECT_EQ(GameObject::Find("Input"), nullptr) << "the in-level controls go off";
        EXPECT_NE(UIManager::instance().GetPanel<LoadPanel>(), nullptr);
        Frames(150);  // the loading bar fills in 2 s
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        // EnterPlace has already built "Game" once, so a restart makes it 2, while the menu is
        // built for the first time and gives 1.
        EXPECT_EQ(built[c.scene], std::string(c.scene) == "Game" ? 2 : 1);
        EXPECT_FALSE(ref.IsAlive()) << "closed by the loading action";
    }
}

TEST_F(InLevelPanels, AWonVisitIsOneUseForTheRatingPrompt) {
    // Both visits run on the same stage, without a reset, because the usage count has to carry
    // over from one to the next. Loading "Game" again is what separates the visits.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        EnterPlace();  // a new load of the place is a new visit
        EXPECT_EQ(built["Game"], visit);
        host->ClearSent();
        auto* win = UIManager::instance().ShowPanel<WinPanel>();
        ASSERT_NE(win, nullptr);
        // A second ShowPanel in the same visit must not count as another use. After visit 1 the
        // count is 1 and not 2, and after visit 2 it is 2 and not 4.
        win->ShowPanel();  // the win panel opened again in the same visit
        EXPECT_EQ(SharedRatingPrompt().UsageCount(), visit);
    }
}

TEST_F(InLevelPanels, WinPanelUnlocksAClearsFlagsCuesAndLeads) {
    struct Case {
        const char* name;
        const char* button;  // "next", "restart", "home"
        int stamina;
        const char* scene;  // nullptr: stays
        int levelsAfter;
        int staminaAfter;
    };
    // Each row starts at 9 levels, and opening the panel makes that 10. A paid next adds one more
    // and gives 11; restart, home and a refused next stay at 10. Next and restart cost one
    // stamina, home costs none.
    const Case cases[] = {
        {"next", "next", 2, "LoadScene", 11, 1},
        {"next without stamina", "next", 0, nullptr, 10, 0},
        {"restart", "restart", 2, "Game", 10, 1},
        {"home", "home", 2, "CatDogStart", 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EnterPlace();
        BrawnManager::instance().SetLevels(9);
        BrawnManager::instance().SetBrawns(c.stamina);
        SetAllFlags(1);
        host->ClearSent();
        auto* win = UIManager::instance().ShowPanel<WinPanel>();
        ASSERT_NE(win, nullptr);
        // The controls go off, and both messages are sent, as soon as the panel opens; these
        // checks run before any frame. The level count and the flags are checked after two frames,
        // when set-up has run.
        EXPECT_EQ(GameObject::Find("Input"), nullptr) << "opening switches the controls off";
        EXPECT_TRUE(host->WasSent("onReqOperate", "3"));
        EXPECT_TRUE(Sent("ADShowNative", "103")) << "the win cue";
        Frames(2);
        EXPECT_EQ(BrawnManager::instance().Levels(), 10) << "set-up unlocks one more level";
        EXPECT_TRUE(AllFlags(0)) << "set-up clears the mission flags";
        Time::SetTimeScale(0);  // the controller stops time 3 s after a win
        Ref<WinPanel> ref(win);
        const std::string b = c.button;
        Click(b == "next" ? win->nextBtn : b == "restart" ? win->restartBtn : win->homeBtn);
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(BrawnManager::instance().Levels(), c.levelsAfter);
        EXPECT_EQ(BrawnManager::instance().Brawns(), c.staminaAfter);
        if (b == "next" && c.scene) {
            // A paid next moves the level count from 10 to 11, and the level id starts again at 1.
            // The refused next is left out because it leads nowhere.
            EXPECT_EQ(BrawnManager::instance().tempLevelId, 1) << "past the ninth level";
        }
        // 150 frames are 3 s, enough for the ways that pass through the 2 s loading bar. The same
        // wait shows that the refused next really stays in the place.
        Frames(150);
        if (!c.scene) {
            EXPECT_NE(UIManager::instance().GetPanel<BrawnPanel>(), nullptr);
            EXPECT_TRUE(ref.IsAlive());
            EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
            continue;
        }
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_FALSE(ref.IsAlive());
        if (b == "home") {
            EXPECT_TRUE(Sent("ADShowNative", "106"));
        }
        if (b == "restart") {
            EXPECT_EQ(built["Game"], 2);
        }
    }
}

TEST_F(InLevelPanels, LostPanelRestartsThroughTheRelaunchAndGoesHomeToTheMenu) {
    struct Case {
        const char* button;
        int stamina;
        const char* scene;
        int staminaAfter;
    };
    for (Case c :
         {Case{"home", 0, "CatDogStart", 0}, Case{"restart", 1, "LoadScene", 0}, Case{"restart", 0, "Game", 0}}) {
        SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(c.stamina));
        TearDown();
        SetUp();
        EnterPlace();
        BrawnManager::instance().SetBrawns(c.stamina);
        host->ClearSent();
        auto* lost = UIManager::instance().ShowPanel<LostPanel>();
        ASSERT_NE(lost, nullptr);
        EXPECT_TRUE(Sent("ADShowNative", "104")) << "the lost cue";
        Frames(2);
        Ref<LostPanel> ref(lost);
        Click(std::string(c.button) == "home" ? lost->homeBtn : lost->restartBtn);
        // 40 frames are 0.8 s, shorter than the 2 s loading bar, so both ways out of the lost
        // panel have to change the scene without waiting for that bar.
        Frames(40);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_EQ(BrawnManager::instance().Brawns(), c.staminaAfter);
        EXPECT_EQ(ref.IsAlive(), std::string(c.scene) == "Game") << "closes when it leads away";
        if (std::string(c.scene) != "Game") {
            // Messages were cleared after the place had opened, so this cue belongs to the lost
            // panel's closing and not to the entry.
            EXPECT_TRUE(Sent("ADShowNative", "108")) << "closing fires the in-game cue";
        }
    }
}

TEST_F(InLevelPanels, PlaceControlsOpenPauseAndTheBackKeyLeavesThroughLoading) {
    EnterPlace();
    GameObject* hud = GameObject::Create("HUD");
    auto* home = hud->AddComponent<HomeButton>();
    Frames(1);
    // The click is sent by method name, as a HUD object would receive it, so the component must
    // offer a handler called OnClick. One frame has passed since it was added, which lets it start
    // first.
    hud->SendMessage("OnClick");
    EXPECT_NE(UIManager::instance().GetPanel<PausePanel>(), nullptr);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    home->OnClickSetting();
    EXPECT_NE(UIManager::instance().GetPanel("SettingPanel"), nullptr);

    // The key is pressed with both the pause panel and the settings open, so leaving has to work
    // from under them and has to undo the stopped time.
    ASSERT_TRUE(ScriptedInput::KeyPress("Escape"));
    Frames(2);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "the back key restores time";
    EXPECT_EQ(built["Loading"], 0);
    // The two frames before were 0.04 s, too short for the load; these 40 add 0.8 s and pass the
    // half second. A count of 1 also shows that the key press started a single load.
    Frames(40);
    EXPECT_EQ(built["Loading"], 1) << "the loading scene half a second later, once";
}

}  // namespace
}  // namespace tw::game
