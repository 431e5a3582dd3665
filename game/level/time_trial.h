// The time trial's countdown and the two clocks of a place: Timer counts the trial
// down once a second and stops it on the level controller; BounceClockTimerLevel is the
// bouncing, spinning stopwatch over the trial's stand; Clock is a decorative wall clock
// that starts at the device time. CountdownText is the "m:ss" form every countdown shows.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace tw::game {

// "{0:0}:{1:00}" of whole minutes and the remaining seconds (180 -> "3:00", 9 -> "0:09");
// a negative count reads "0:00".
std::string CountdownText(int secondsLeft);

// The trial's countdown. Settings: "timerLabel" (Text), "secondsLeft" (180; a value
// below 1 is logged and replaced by 180 when the object wakes).
class Timer : public Behaviour {
    TW_TYPE(Timer, Behaviour)
public:
    static constexpr int kDefaultSeconds = 180;
    Ref<Text> timerLabel;
    int secondsLeft = kDefaultSeconds;

    void Awake() override;
    void StartTimer();  // first tick 1 s later, then every second (scaled time)
    void UpdateTimer();
    void GameOver();  // ends the trial on the level controller

private:
    bool warnedLabel_ = false;
};

// The marker over the trial's stand. Settings: "BounceTime" (2; ≤ 0 is logged and
// replaced by 2), "BounceEaseType" (Linear), "BounceAmt" (0.1), "DoRotate" (true);
// state "startY", "endY", "initialY" (local heights).
class BounceClockTimerLevel : public Behaviour {
    TW_TYPE(BounceClockTimerLevel, Behaviour)
public:
    float BounceTime = 2.0f;
    Ease BounceEaseType = Ease::Linear;
    float BounceAmt = 0.1f;
    bool DoRotate = true;
    float startY = 0.0f, endY = 0.0f, initialY = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    Routine Bounce();

private:
    void StopTweens();
    Tween spin_, move_;
};

// A wall clock. Settings: "clockSpeed" (1); state "seconds", "minutes", "hour",
// "msecs", and the hand pivots "pointerSeconds", "pointerMinutes", "pointerHours"
// (children "rotation_axis_pointer_seconds", "..._minutes", "..._hour").
class Clock : public Behaviour {
    TW_TYPE(Clock, Behaviour)
public:
    int minutes = 0;
    int hour = 0;
    float clockSpeed = 1.0f;
    int seconds = 0;
    float msecs = 0.0f;
    Ref<GameObject> pointerSeconds, pointerMinutes, pointerHours;

    void Start() override;
    void Update() override;
    // One frame of `dt` seconds: at most one second is added, the hour after 23 is 0.
    void Advance(float dt);
    void ShowHands();
};

}  // namespace tw::game
