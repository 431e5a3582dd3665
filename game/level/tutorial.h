// The tutorial room's own flow on top of its level controller: TutorialGame shows the
// overlay, starts a short countdown when the player starts and leaves for the menu
// (with the pet chooser open) at its end or on a skip; TutorialTimer is that countdown.
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace tw::game {

class TutorialTimer;

// Settings: "TutorialUIPanel", "TimerPanel", "TimerLabel" (the object holding the
// TutorialTimer), "DefaultStartLevel" ("Beach", not read).
// Statics: "Instance"; "MenuStarted" (a menu has started in this run) and
// "ShowPreTutorialAd" (the menu's switch as its tutorial launch last set it), both
// written by the menu, both back to false with the world.
class TutorialGame : public Behaviour {
    TW_TYPE(TutorialGame, Behaviour)
public:
    static constexpr int kShortSeconds = 60;
    static constexpr int kLongSeconds = 180;
    static Ref<TutorialGame> Instance;
    static bool MenuStarted;
    static bool ShowPreTutorialAd;

    Ref<GameObject> TutorialUIPanel, TimerPanel, TimerLabel;
    std::string DefaultStartLevel = "Beach";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void StartTimeTrial();  // the overlay's start control
    void SkipTutorial();    // the overlay's skip control and the countdown's end

    // 60 s after a menu launch with the switch off, else 180 s.
    static int CountdownSeconds();
    // The way out: the pet chooser opens when the menu next starts, time runs, and the
    // level controller (or, without one, the scene manager) loads "Loading".
    static void LeaveTutorial();
    static void ResetStatics();
};

// Settings: "timerLabel" (Text), "TutorialFinishedLabel"; "secondsLeft" (60).
class TutorialTimer : public Behaviour {
    TW_TYPE(TutorialTimer, Behaviour)
public:
    Ref<Text> timerLabel;
    int secondsLeft = TutorialGame::kShortSeconds;
    Ref<GameObject> TutorialFinishedLabel;

    void StartTimer();  // shows the time at once, then ticks every second
    void UpdateTimer();
    void UpdaterTimerText();  // "m:ss", red from 0:10 on
    void TimerDone();

private:
    bool warnedLabel_ = false;
};

}  // namespace tw::game
