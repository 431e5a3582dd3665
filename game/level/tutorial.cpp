/*
 * Runs the tutorial from its overlay to the loading of the next scene. StartTimeTrial picks a
 * duration, hands it to the TutorialTimer found under TimerLabel and starts it; that timer ticks
 * itself down and reports back through TutorialGame::Instance. A skip and an expired countdown
 * both end in LeaveTutorial, which sets the run state before it asks for the load. The statics
 * outlive a single scene and are cleared by a world reset handler.
 */
#include "game/level/tutorial.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/services/format.h"
#include "game/level/game.h"
#include "game/level/time_trial.h"
#include "game/state/run_state.h"

namespace tw::game {

Ref<TutorialGame> TutorialGame::Instance;
bool TutorialGame::MenuStarted = false;
bool TutorialGame::ShowPreTutorialAd = false;

namespace {
// Initialising this constant registers the handler during static initialisation, so no other code
// has to call for it.
const bool kReset = [] {
    World::AddResetHandler([] { TutorialGame::ResetStatics(); });
    return true;
}();
}  // namespace

TW_REGISTER(TutorialGame) {
    t.Static("Instance", &TutorialGame::Instance);
    t.Static("MenuStarted", &TutorialGame::MenuStarted);
    t.Static("ShowPreTutorialAd", &TutorialGame::ShowPreTutorialAd);
    t.Field("TutorialUIPanel", &TutorialGame::TutorialUIPanel);
    t.Field("TimerPanel", &TutorialGame::TimerPanel);
    t.Field("TimerLabel", &TutorialGame::TimerLabel);
    t.Field("DefaultStartLevel", &TutorialGame::DefaultStartLevel);
    t.Op("StartTimeTrial", &TutorialGame::StartTimeTrial);
    t.Op("SkipTutorial", &TutorialGame::SkipTutorial);
}

void TutorialGame::ResetStatics() {
    Instance.Reset();
    MenuStarted = false;
    ShowPreTutorialAd = false;
}

void TutorialGame::Awake() { Instance = Ref<TutorialGame>(this); }

void TutorialGame::OnDestroy() {
    // Cleared only while it still points here, so destroying an older object cannot wipe out a
    // newer one that has since registered in Awake.
    if (Instance.Get() == this) Instance.Reset();
}

void TutorialGame::Start() {
    if (GameObject* p = TutorialUIPanel.Get()) p->SetActive(true);
    // Switches the lights that exist at this moment to hard shadows; lights created later are not
    // touched.
    for (Light* l : Light::All()) l->SetShadows(LightShadows::Hard);
}

// The short time needs both conditions: with MenuStarted true and the switch off it is 60, while a
// run that never passed through a menu gets 180 whatever the switch says.
int TutorialGame::CountdownSeconds() { return MenuStarted && !ShowPreTutorialAd ? kShortSeconds : kLongSeconds; }

void TutorialGame::StartTimeTrial() {
    const int seconds = CountdownSeconds();
    Log::Info(Format("TutorialGame StartTimeTrial: {0} s", seconds));
    if (GameObject* p = TimerPanel.Get()) p->SetActive(true);
    GameObject* label = TimerLabel.Get();
    if (!label) {
        Log::Warning("TutorialGame StartTimeTrial: no TimerLabel; the tutorial has no countdown");
        return;
    }
    label->SetActive(true);
    TutorialTimer* timer = label->GetComponentInChildren<TutorialTimer>(true);
    if (!timer) {
        Log::Warning("TutorialGame StartTimeTrial: TimerLabel holds no TutorialTimer");
        return;
    }
    // Set before StartTimer, which draws the label at once and would otherwise show the old count.
    timer->secondsLeft = seconds;
    timer->StartTimer();
}

void TutorialGame::SkipTutorial() { LeaveTutorial(); }

void TutorialGame::LeaveTutorial() {
    Log::Info("SkipTutorial");
    // Written before the load is requested, so the value is already in place for whatever starts
    // next.
    gRunState.skipStartPanel = true;
    // Puts time back to normal speed in case it was paused or slowed when the tutorial was left.
    Time::SetTimeScale(1.0f);
    if (Game* g = Game::Instance.Get()) {
        g->LoadLevel("Loading");
    } else {
        Log::Warning("TutorialGame SkipTutorial: no level controller; loading Loading directly");
        SceneManager::LoadScene("Loading");
    }
}

// ---------------------------------------------------------------- TutorialTimer

TW_REGISTER(TutorialTimer) {
    t.Field("timerLabel", &TutorialTimer::timerLabel);
    t.Field("secondsLeft", &TutorialTimer::secondsLeft);
    t.Field("TutorialFinishedLabel", &TutorialTimer::TutorialFinishedLabel);
    t.Op("StartTimer", &TutorialTimer::StartTimer);
    t.Op("UpdateTimer", &TutorialTimer::UpdateTimer);
    t.Op("UpdaterTimerText", &TutorialTimer::UpdaterTimerText);
    t.Op("TimerDone", &TutorialTimer::TimerDone);
}

void TutorialTimer::StartTimer() {
    UpdaterTimerText();
    // Drops a tick that is already running, so a second start does not make the count fall twice
    // per second.
    CancelInvoke("UpdateTimer");
    InvokeRepeating("UpdateTimer", 1.0f, 1.0f);
}

void TutorialTimer::UpdaterTimerText() {
    Text* label = timerLabel.Get();
    if (!label) {
        if (!warnedLabel_) Log::Warning("TutorialTimer on " + Name() + " has no timerLabel; it counts on unseen");
        warnedLabel_ = true;
        return;
    }
    label->SetText(CountdownText(secondsLeft));
    // 11 leaves the colour alone, 10 turns the text red; the test repeats on each later redraw.
    if (secondsLeft <= 10) label->SetColor(Color::Red);
}

void TutorialTimer::UpdateTimer() {
    secondsLeft -= 1;
    if (secondsLeft >= 1) {
        UpdaterTimerText();
        return;
    }
    CancelInvoke("UpdateTimer");
    TimerDone();
}

// Reached from the last tick, after the repeat is cancelled. Without a TutorialGame instance it
// calls the static exit directly, so the tutorial still ends.
void TutorialTimer::TimerDone() {
    if (GameObject* done = TutorialFinishedLabel.Get()) done->SetActive(true);
    if (TutorialGame* t = TutorialGame::Instance.Get())
        t->SkipTutorial();
    else
        TutorialGame::LeaveTutorial();
}

}  // namespace tw::game
