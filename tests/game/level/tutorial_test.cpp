// The tutorial room's controller and countdown: the overlay, the countdown's length by
// how the room was reached, the red last ten seconds, and the way out through "Loading".
#include "game/level/tutorial.h"
#include "engine/core/scene.h"
#include "engine/render/light.h"
#include "game/level/level_stage.h"
#include "game/level/time_trial.h"

namespace tw::game::test {

namespace {
// Builds the tutorial room on top of the level stage and replaces its scene check and builder, so
// that leaving for "Loading" can be followed to the end.
class TutorialTest : public LevelStage {
protected:
    TutorialGame* tutorial = nullptr;
    TutorialTimer* timer = nullptr;
    // Read while the room is being built, so a change has to come before Enter. When false, the
    // Sun is left out along with the controller.
    bool withController = true;
    void SetUp() override {
        LevelStage::SetUp();
        scenes.insert("TutorialRoom");
        // "Loading" is accepted apart from the scenes set, because the builder below makes it
        // without going through Build.
        SceneManager::SetExtraSceneCheck([this](const std::string& n) {
            return n == "Loading" || scenes.count(n) > 0;
        });
        // "Loading" becomes a scene with one bare object, enough for the scene change to complete.
        // Other names go through the stage's own Build.
        SceneManager::SetBuilder([this](const std::string& name, Roots& roots, std::string&) {
            if (name == "Loading")
                roots.push_back(GameObject::NewDetached("LoadingScreen"));
            else
                Build(name, roots);
            return true;
        });
        extra = [this](GameObject&, Roots& roots) {
            auto canvas = GameObject::NewDetached("TutorialCanvas");
            auto overlay = GameObject::NewDetached("TutorialUIPanel");
            overlay->SetActive(false);
            auto panel = GameObject::NewDetached("TimerPanel");
            // The label itself stays active; its hidden parent keeps it out of view until
            // StartTimeTrial shows the panel.
            panel->SetActive(false);
            auto label = GameObject::NewDetached("TutorialTimerLabel");
            Text* text = label->AddComponent<Text>();
            text->SetText("1:00");
            auto* t = label->AddComponent<TutorialTimer>();
            t->timerLabel = text;
            auto done = GameObject::NewDetached("TutorialFinishedLabel");
            done->SetActive(false);
            t->TutorialFinishedLabel = canvas->AdoptChild(std::move(done));
            // AdoptChild takes ownership and returns a plain pointer. The pointers are kept
            // because the unique owners are moved away, while the controller created further down
            // still has to refer to these objects.
            GameObject* labelObject = panel->AdoptChild(std::move(label));
            GameObject* panelObject = canvas->AdoptChild(std::move(panel));
            GameObject* overlayObject = canvas->AdoptChild(std::move(overlay));
            roots.push_back(std::move(canvas));
            if (!withController) return;
            auto controller = GameObject::NewDetached("TutorialController");
            auto* g = controller->AddComponent<TutorialGame>();
            g->TutorialUIPanel = overlayObject;
            g->TimerPanel = panelObject;
            g->TimerLabel = labelObject;
            // Gives the shadow test a light to look at; its loop would check nothing in a room
            // without lights.
            auto sun = GameObject::NewDetached("Sun");
            sun->AddComponent<Light>();
            roots.push_back(std::move(sun));
            roots.push_back(std::move(controller));
        };
    }
    void Enter() {
        LoadPlace("TutorialRoom");
        // Fetched on every entry, since a World::Reset between two entries destroys the objects
        // the old pointers referred to.
        tutorial = TutorialGame::Instance.Get();
        // The label sits two levels below the canvas, inside a hidden panel, so this relies on the
        // search going past direct children and inactive objects.
        GameObject* label = GameObject::Find("TutorialCanvas")->FindChildByName("TutorialTimerLabel");
        timer = label->GetComponent<TutorialTimer>();
    }
    std::string Label() const { return timer->timerLabel->GetText(); }
    bool Red() const { return timer->timerLabel->GetColor() == Color::Red; }
    void RunUntilLoaded() {
        // The scene change takes effect some frames after it is asked for. The limit of 20 frames
        // keeps a failed load from hanging the test, so callers must still check the scene name
        // afterwards.
        for (int i = 0; i < 20 && SceneManager::ActiveSceneName() != "Loading"; ++i) World::Get().RunFrame(0.02);
    }
};
}  // namespace

TEST_F(TutorialTest, TheOverlayShowsAndShadowsTurnHard) {
    Enter();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->TutorialUIPanel->ActiveSelf());
    EXPECT_EQ(tutorial->DefaultStartLevel, "Beach");
    for (Light* l : Light::All()) EXPECT_EQ(l->Shadows(), LightShadows::Hard);
}

TEST_F(TutorialTest, ASixtySecondCountShowsAtOnceTurnsRedAtTenAndLeavesAtZero) {
    // Set before Enter and with ShowPreTutorialAd off, which selects the 60 second count;
    // otherwise the room would count from 180.
    TutorialGame::MenuStarted = true;
    Enter();
    tutorial->StartTimeTrial();
    EXPECT_TRUE(tutorial->TimerPanel->ActiveSelf());
    EXPECT_EQ(Label(), "1:00");
    Run(0.9);
    EXPECT_EQ(Label(), "1:00");
    Run(0.2);  // 1.1 s in: each later check falls between two ticks
    EXPECT_EQ(Label(), "0:59");
    // 49.1 s after the start, 49 ticks have passed and 60 - 49 leaves 0:11, the last value that is
    // not red. One more tick gives 0:10, where red begins.
    Run(48.0);
    EXPECT_EQ(Label(), "0:11");
    EXPECT_FALSE(Red());
    Run(1.0);
    EXPECT_EQ(Label(), "0:10");
    EXPECT_TRUE(Red());
    Run(9.0);
    EXPECT_EQ(Label(), "0:01");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "TutorialRoom");
    LogCapture log;
    // Frame by frame up to the last tick: the room is still there to look at.
    for (int i = 0; i < 60 && !log.Contains("SkipTutorial"); ++i) World::Get().RunFrame(0.02);
    // The loop above also ends after 60 frames, or 1.2 s, without the log line. The last tick is
    // due about 0.9 s in, so reaching the limit means it failed to come, and the checks below
    // would be pointless.
    ASSERT_TRUE(log.Contains("SkipTutorial"));
    // The final tick leaves the room without writing the label again, so the text from the tick
    // before it stays.
    EXPECT_EQ(Label(), "0:01") << "the label never shows 0:00";
    EXPECT_TRUE(Red()) << "and stays red";
    EXPECT_TRUE(timer->TutorialFinishedLabel->ActiveSelf());
    RunUntilLoaded();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_TRUE(StartUI::SkipStartPanel);
}

TEST_F(TutorialTest, TheCountdownLengthFollowsHowTheRoomWasReached) {
    // The short count needs both conditions: the menu was started and the switch is off. Either
    // one failing gives 180.
    struct Case {
        const char* launch;
        bool menuStarted, preTutorialAd;
        int seconds;
    } cases[] = {
        {"menu, switch off", true, false, 60},
        {"menu, switch on", true, true, 180},
        {"opened before any menu", false, false, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launch);
        // Resetting the world clears both statics, so it has to come before they are set for the
        // row.
        World::Reset();
        TutorialGame::MenuStarted = c.menuStarted;
        TutorialGame::ShowPreTutorialAd = c.preTutorialAd;
        Enter();
        tutorial->StartTimeTrial();
        EXPECT_EQ(timer->secondsLeft, c.seconds);
        // Compared without running a frame: the start itself writes the full count to the label.
        EXPECT_EQ(Label(), CountdownText(c.seconds));
    }
    World::Reset();
    EXPECT_FALSE(TutorialGame::MenuStarted) << "both statics go with the world";
    EXPECT_FALSE(TutorialGame::ShowPreTutorialAd);
}

TEST_F(TutorialTest, ASkipBeforeTheStartLeavesWithThePetChooserAsked) {
    Enter();
    // With scaled time stopped, the way out must not depend on a scaled delay; the scene still has
    // to change within the frames run below.
    Time::SetTimeScale(0.0f);
    // Cleared first, so that finding it true afterwards proves the skip set it.
    StartUI::SkipStartPanel = false;
    tutorial->SkipTutorial();
    EXPECT_TRUE(StartUI::SkipStartPanel);
    RunUntilLoaded();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
}

TEST_F(TutorialTest, WithoutALevelControllerTheSkipLoadsLoadingItself) {
    Enter();
    // Removes the object holding the level controller but leaves the tutorial controller alive.
    // The destruction is carried out in a frame, hence the RunFrame before Instance is checked.
    Destroy(&game->GetGameObject());
    World::Get().RunFrame(0.02);
    ASSERT_EQ(Game::Instance.Get(), nullptr);
    LogCapture log;
    tutorial->SkipTutorial();
    RunUntilLoaded();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no level controller"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
}

TEST_F(TutorialTest, AMissingLabelStillCountsAndEndsWithOneLogLine) {
    TutorialGame::MenuStarted = true;
    Enter();
    timer->timerLabel.Reset();
    LogCapture log;
    tutorial->StartTimeTrial();
    // Half a second past the 60th tick, so the count has ended even though no label showed it.
    Run(60.5);
    EXPECT_EQ(log.Count("has no timerLabel"), 1);
    EXPECT_TRUE(log.Contains("SkipTutorial"));
}

TEST_F(TutorialTest, TheStartControlShowsTheControlsAndHidesTheOverlay) {
    Enter();
    // The objects start hidden, so finding them shown later must be the work of
    // StartGameFromTutorial.
    auto add = [&](const char* name) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        return Ref<GameObject>(g);
    };
    game->Joystick = add("Move_Turn_Joystick");
    game->JumpButton = add("JumpButton");
    game->HitButton = add("PunchButton");
    // Both controllers must point at the same overlay: the level controller hides its
    // TutorialPanel, and the test looks at the tutorial controller's TutorialUIPanel.
    game->TutorialPanel = tutorial->TutorialUIPanel;
    tutorial->StartTimeTrial();
    game->StartGameFromTutorial();
    EXPECT_FALSE(tutorial->TutorialUIPanel->ActiveSelf());
    for (auto* r : {&game->Joystick, &game->JumpButton, &game->HitButton}) EXPECT_TRUE((*r)->ActiveSelf());
}

}  // namespace tw::game::test
