// Time trial on the level controller, its countdown, the bouncing stopwatch and the
// wall clock.
#include "game/level/time_trial.h"
#include "engine/services/datetime.h"
#include "engine/tween/tween.h"
#include "game/level/level_stage.h"

namespace tw::game::test {

namespace {
// A place with the trial's three objects below the pet controller: the information
// panel, the countdown label holding a Timer and the completion panel with its score.
class TimeTrialTest : public LevelStage {
protected:
    // Stays null until the extra builder below has run, so tests use it after LoadPlace. The label
    // object owns the component; this pointer just borrows it.
    Timer* timer = nullptr;
    void SetUp() override {
        LevelStage::SetUp();
        // Assigning extra only stores the builder. It runs when a place is built and needs the
        // root to carry a Game, since it wires the new objects straight into that component's
        // fields.
        extra = [this](GameObject& root, Roots&) {
            Game* g = root.GetComponent<Game>();
            auto info = GameObject::NewDetached("TimeTrialPanel");
            info->SetActive(false);
            g->TimeTrialPanel = root.AdoptChild(std::move(info));
            auto label = GameObject::NewDetached("TimerLabel");
            // Hidden before the Timer is added, so the timer does not wake during loading. It
            // wakes when the trial shows the label, which leaves a test time to change secondsLeft
            // first.
            label->SetActive(false);
            Text* text = label->AddComponent<Text>();
            text->SetText("3:00");
            timer = label->AddComponent<Timer>();
            timer->timerLabel = text;
            g->TimerLabel = root.AdoptChild(std::move(label));
            auto done = GameObject::NewDetached("TimeTrialCompletePanel");
            done->SetActive(false);
            auto score = GameObject::NewDetached("TimeTrialScoreText");
            g->TimeTrialScoreText = score->AddComponent<Text>();
            done->AdoptChild(std::move(score));
            g->TimeTrialCompletePanel = root.AdoptChild(std::move(done));
        };
        // Both are statics and outlive the fixture, so a trial left running or a score from an
        // earlier test would otherwise leak into this one.
        Game::TimeTrialMode = false;
        Game::TimeTrialScore = 0;
    }
    // Reads through timerLabel, so it must not be called once a test has reset that reference.
    std::string Label() const { return timer->timerLabel->GetText(); }
};
}  // namespace

TEST(CountdownTextTest, MinutesAndTwoDigitSeconds) {
    // Seconds are padded to two digits and minutes are not: 65 gives 1:05 and 600 gives 10:00. A
    // negative count such as -4 is shown as 0:00.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{180, "3:00"}, {179, "2:59"}, {65, "1:05"}, {9, "0:09"}, {0, "0:00"}, {-4, "0:00"}, {600, "10:00"}};
    for (const Case& c : cases) EXPECT_EQ(CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(TimeTrialTest, TheStandOpensThePanelAndItsButtonsCloseIt) {
    LoadPlace("Game");
    game->ShowTimeTrialInfo();
    EXPECT_TRUE(game->TimeTrialPanel->ActiveSelf());
    game->HideTimeTrial();
    EXPECT_FALSE(game->TimeTrialPanel->ActiveSelf());
    game->TimeTrialCompletePanel->SetActive(true);
    game->HideTimeCompleteTrial();
    EXPECT_FALSE(game->TimeTrialCompletePanel->ActiveSelf());
    // The operations are looked up by string on the runtime type, so a handler that is renamed or
    // no longer registered fails here even though the direct calls above still compile.
    for (const char* op : {"StartTimeTrial", "StopTimeTrial", "TweetTimeTrialScore", "ShowTimeTrialLeaderboard",
                           "HideTimeTrial", "HideTimeCompleteTrial"})
        EXPECT_NE(game->Type().FindOp(op), nullptr) << op;
}

TEST_F(TimeTrialTest, LabelFirstChangesAfterOneSecondAndOnlyTrialPointsCount) {
    LoadPlace("Game");
    game->UpdateTotalScore(10);  // before the trial: not the trial's
    game->ShowTimeTrialInfo();
    game->StartTimeTrial();
    EXPECT_FALSE(game->TimeTrialPanel->ActiveSelf());
    EXPECT_TRUE(game->TimerLabel->ActiveSelf());
    EXPECT_TRUE(Game::TimeTrialMode);
    EXPECT_EQ(Game::TimeTrialScore, 0);
    // Ticks come at whole seconds after the start. Stopping at 0.9 s and then 1.1 s brackets the
    // first one, and the 0.1 s offset keeps the later checks between two ticks.
    Run(0.9);
    EXPECT_EQ(Label(), "3:00");
    Run(0.2);
    EXPECT_EQ(Label(), "2:59");
    game->UpdateTotalScore(10);
    game->UpdateTotalScore(5);
    LogCapture log;
    // 1.1 s plus 178 s makes 179.1 s, so 179 ticks have passed and 180 - 179 leaves 0:01. The next
    // second brings the tick that ends the trial.
    Run(178.0);
    EXPECT_FALSE(log.Contains("StopTimeTrial"));
    EXPECT_EQ(Label(), "0:01");
    Run(1.0);
    EXPECT_EQ(log.Count("StopTimeTrial"), 1);
    EXPECT_FALSE(Game::TimeTrialMode);
    EXPECT_FALSE(game->TimerLabel->ActiveSelf());
    EXPECT_TRUE(game->TimeTrialCompletePanel->ActiveSelf());
    // The 10 points and the 5 points scored during the trial make 15. The 10 scored before it are
    // missing here but are part of the visit's total of 25 below.
    EXPECT_EQ(game->TimeTrialScoreText->GetText(), "15");
    EXPECT_EQ(Game::TotalScore, 25);
    // The countdown is over: later points are the visit's only.
    game->UpdateTotalScore(10);
    // The score stays at 15 after 10 more points because the end of the trial has switched
    // TimeTrialMode off.
    EXPECT_EQ(Game::TimeTrialScore, 15);
    Run(3.0);
    EXPECT_EQ(log.Count("StopTimeTrial"), 1) << "the repeating tick is cancelled";
}

// Starting again does not refill the count. The timer keeps the used-up value from the first
// trial, so the second one lasts a single tick instead of 180.
TEST_F(TimeTrialTest, ASecondTrialInTheVisitEndsAtItsFirstTick) {
    LoadPlace("Game");
    game->StartTimeTrial();
    // Half a second past the 180th tick, far enough from a tick on either side that frame rounding
    // cannot change the outcome.
    Run(180.5);
    ASSERT_FALSE(Game::TimeTrialMode);
    game->HideTimeCompleteTrial();
    game->StartTimeTrial();
    game->UpdateTotalScore(7);
    LogCapture log;
    // Even with a spent count the end waits for the tick one second after the start; it does not
    // happen inside StartTimeTrial.
    Run(0.9);
    EXPECT_FALSE(log.Contains("StopTimeTrial"));
    Run(0.2);
    EXPECT_EQ(log.Count("StopTimeTrial"), 1);
    EXPECT_EQ(game->TimeTrialScoreText->GetText(), "7");
}

TEST_F(TimeTrialTest, MissingLabelStillCountsAndEndsWithOneLogLine) {
    LoadPlace("Game");
    // Clears just the timer's reference. The label object and its Timer still exist, so the ticks
    // go on with nothing to write to.
    timer->timerLabel.Reset();
    LogCapture log;
    game->StartTimeTrial();
    Run(180.5);
    // One line for the whole run, although 180 ticks found no label: the missing reference is not
    // reported again on later ticks.
    EXPECT_EQ(log.Count("has no timerLabel"), 1);
    EXPECT_EQ(log.Count("StopTimeTrial"), 1);
}

TEST_F(TimeTrialTest, ACountBelowOneIsReplacedByTheDefault) {
    // The init-capture copies the fixture's builder before extra is overwritten. Calling extra
    // from inside the new lambda would call the lambda itself and recurse without end.
    extra = [base = extra](GameObject& root, Roots& roots) {
        base(root, roots);
        root.FindChildByName("TimerLabel")->GetComponent<Timer>()->secondsLeft = 0;
    };
    // The timer is inactive at load; it wakes when the trial shows it.
    LoadPlace("Game");
    // Opened after loading, so the warning it catches must come from the start of the trial, when
    // the timer wakes and checks its count.
    LogCapture log;
    game->StartTimeTrial();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "secondsLeft 0 is below 1"));
    EXPECT_EQ(timer->secondsLeft, 180);
}

// ---------------------------------------------------------------- clock marker

namespace {
// Needs no level: the tests create single objects in an empty world and step the frames by hand.
class BounceClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // The time scale is global, and a test that ran earlier may have left it at another value,
        // which would change how far the tweens get.
        Time::SetTimeScale(1);
    }
    void TearDown() override { World::Reset(); }
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count. Without it, a quotient
        // landing just under a whole number would lose a frame; 0.5 s gives 25 frames of 0.02 s.
        for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) World::Get().RunFrame(0.02);
    }
};
}  // namespace

TEST_F(BounceClockTest, ShownAgainItStartsFromItsInitialHeightAndHiddenItsTweensStop) {
    GameObject* marker = GameObject::Create("ClockMarker");
    // Set before the component is added, because the component takes its initial height from the
    // transform as it wakes on this active object.
    marker->GetTransform().SetLocalPosition({1.0f, 1.6f, 2.0f});
    auto* b = marker->AddComponent<BounceClockTimerLevel>();
    EXPECT_FLOAT_EQ(b->initialY, 1.6f);
    // The bounce runs between the initial height and 0.1 below it: 1.6 gives a low point of 1.5
    // and a high point of 1.6.
    EXPECT_FLOAT_EQ(b->startY, 1.5f);
    EXPECT_FLOAT_EQ(b->endY, 1.6f);
    // A quarter of the 2 s BounceTime, so the marker is on its way down and strictly between both
    // ends.
    Run(0.5);
    const float midway = marker->GetTransform().LocalPosition().y;
    EXPECT_LT(midway, 1.6f);
    EXPECT_GT(midway, 1.5f);
    EXPECT_GT(marker->GetTransform().LocalEulerAngles().y, 1.0f) << "it spins while it bounces";
    // Tweens are looked up by their target, here the transform and not the marker object.
    EXPECT_TRUE(Tween::IsTweening(Ref<Object>(&marker->GetTransform())));
    marker->SetActive(false);
    EXPECT_FALSE(Tween::IsTweening(Ref<Object>(&marker->GetTransform())));
    const Vec3 stopped = marker->GetTransform().LocalPosition();
    Run(1.0);
    EXPECT_EQ(marker->GetTransform().LocalPosition(), stopped) << "nothing moves it while hidden";
    // The marker was hidden part of the way down. Showing it must put it back at 1.6 before new
    // tweens start, or the bounce would begin from wherever it had stopped.
    marker->SetActive(true);
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().y, 1.6f);
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().z, 2.0f);
    Run(1.0);
    EXPECT_NEAR(marker->GetTransform().LocalPosition().y, 1.5f, 0.02f) << "down at half of BounceTime";
    Run(1.0);
    EXPECT_NEAR(marker->GetTransform().LocalPosition().y, 1.6f, 0.02f) << "up again at BounceTime";
}

TEST_F(BounceClockTest, ABounceTimeNotAboveZeroIsReplacedByTwo) {
    GameObject* marker = GameObject::Create("ClockMarker");
    // Inactive while the component is added, so the bad BounceTime is in place before the
    // component wakes and checks it.
    marker->SetActive(false);
    auto* b = marker->AddComponent<BounceClockTimerLevel>();
    b->BounceTime = 0.0f;
    LogCapture log;
    marker->SetActive(true);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "BounceTime 0 is not above 0"));
    EXPECT_FLOAT_EQ(b->BounceTime, 2.0f);
}

// ---------------------------------------------------------------- wall clock

TEST_F(BounceClockTest, WallClockTicksOneSecondAtMostPerFrameAndWrapsTheHour) {
    // A frame of 2.5 s moves the clock by one second, not two, and 0.3 s moves it by none. The
    // 59th second carries into the minute, the 59th minute into the hour, and hour 23 goes on to
    // 0.
    struct Case {
        int hour, minute, second;
        float frame;
        int wantHour, wantMinute, wantSecond;
    } cases[] = {
        {10, 59, 59, 1.0f, 11, 0, 0}, {23, 59, 59, 1.0f, 0, 0, 0}, {8, 15, 3, 0.3f, 8, 15, 3},
        {8, 15, 3, 2.5f, 8, 15, 4},   {6, 30, 59, 1.0f, 6, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << " + " << c.frame);
        // A bare Clock with no object and no hands, made fresh for each row so that no time left
        // over from one frame reaches the next case.
        Clock clock;
        clock.hour = c.hour;
        clock.minutes = c.minute;
        clock.seconds = c.second;
        clock.Advance(c.frame);
        EXPECT_EQ(clock.hour, c.wantHour);
        EXPECT_EQ(clock.minutes, c.wantMinute);
        EXPECT_EQ(clock.seconds, c.wantSecond);
    }
}

TEST_F(BounceClockTest, WallClockStartsAtTheDeviceTimeAndTurnsItsHands) {
    DateTime at;
    at.year = 2026;
    at.hour = 4;
    at.minute = 30;
    // In place before the clock is created, so the time it starts from is 4:30 and not the
    // machine's own.
    DateTime::SetNowOverride(at);
    GameObject* wall = GameObject::Create("HallClock");
    // The test assigns none of the pointer fields. The clock finds its hands by these child names,
    // so they must exist before the component is added.
    for (const char* n :
         {"rotation_axis_pointer_seconds", "rotation_axis_pointer_minutes", "rotation_axis_pointer_hour"})
        GameObject::Create(n)->GetTransform().SetParent(&wall->GetTransform(), false);
    auto* clock = wall->AddComponent<Clock>();
    Run(0.02);
    // The override is global. It is lifted once the clock has taken its start time, and from then
    // on the clock counts by frame time.
    DateTime::SetNowOverride(std::nullopt);
    EXPECT_EQ(clock->hour, 4);
    EXPECT_EQ(clock->minutes, 30);
    EXPECT_EQ(clock->seconds, 0);
    // Minutes turn 6 degrees each, so 30 gives 180. Hours turn 30 degrees each plus the share of
    // the current hour: 4 * 30 + 30 * 30 / 60 = 135.
    EXPECT_NEAR(clock->pointerMinutes->GetTransform().LocalEulerAngles().z, 180.0f, 0.01f);
    EXPECT_NEAR(clock->pointerHours->GetTransform().LocalEulerAngles().z, 135.0f, 0.01f);
    Run(1.0);
    EXPECT_EQ(clock->seconds, 1);
    EXPECT_NEAR(clock->pointerSeconds->GetTransform().LocalEulerAngles().z, 6.0f, 0.01f);
}

}  // namespace tw::game::test
