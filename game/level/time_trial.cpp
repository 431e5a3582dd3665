/*
 * Three independent behaviours run on three different drivers: a repeating invoke, a routine with
 * tweens, and the per-frame update. Timer ticks once StartTimer has been called, redraws its label
 * through CountdownText and, at zero, cancels its tick and stops the trial on the Game instance.
 * BounceClockTimerLevel takes its resting height in Awake; enabling it restores that height and
 * starts a new Bounce loop, and disabling it ends the loop. Clock reads the device time in Start,
 * then advances its own counters and sets its hands from them.
 */
#include "game/level/time_trial.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/datetime.h"
#include "engine/services/format.h"
#include "game/level/game.h"

namespace tw::game {

std::string CountdownText(int secondsLeft) {
    // Clamped before the split because C++ division and remainder keep the sign: -5 would give a
    // seconds part of -5. For 125 the parts are 2 and 5, shown as "2:05".
    const int s = secondsLeft < 0 ? 0 : secondsLeft;
    return Format("{0:0}:{1:00}", s / 60, s % 60);
}

// ---------------------------------------------------------------- Timer

TW_REGISTER(Timer) {
    t.Field("timerLabel", &Timer::timerLabel);
    t.Field("secondsLeft", &Timer::secondsLeft);
    t.Op("StartTimer", &Timer::StartTimer);
    t.Op("UpdateTimer", &Timer::UpdateTimer);
    t.Op("GameOver", &Timer::GameOver);
}

void Timer::Awake() {
    if (secondsLeft < 1) {
        Log::Warning(Format("Timer on {0}: secondsLeft {1} is below 1; using {2}", Name(), secondsLeft,
                            kDefaultSeconds));
        secondsLeft = kDefaultSeconds;
    }
}

void Timer::StartTimer() { InvokeRepeating("UpdateTimer", 1.0f, 1.0f); }

void Timer::UpdateTimer() {
    secondsLeft -= 1;
    // From 180, the 180th tick brings the count to 0; GameOver then cancels the repeat, so the
    // count goes no lower.
    if (secondsLeft <= 0) {
        GameOver();
        return;
    }
    if (Text* label = timerLabel.Get()) {
        label->SetText(CountdownText(secondsLeft));
    } else if (!warnedLabel_) {
        // Limits a missing label to one log line instead of one per tick.
        warnedLabel_ = true;
        Log::Warning("Timer on " + Name() + " has no timerLabel; the trial counts on unseen");
    }
}

void Timer::GameOver() {
    CancelInvoke("UpdateTimer");
    if (Game* g = Game::Instance.Get())
        g->StopTimeTrial();
    else
        Log::Warning("Timer GameOver: no level controller to stop the trial");
}

// ---------------------------------------------------------------- BounceClockTimerLevel

TW_REGISTER(BounceClockTimerLevel) {
    t.Field("BounceTime", &BounceClockTimerLevel::BounceTime);
    t.Field("BounceEaseType", &BounceClockTimerLevel::BounceEaseType);
    t.Field("BounceAmt", &BounceClockTimerLevel::BounceAmt);
    t.Field("DoRotate", &BounceClockTimerLevel::DoRotate);
    t.State("startY", &BounceClockTimerLevel::startY);
    t.State("endY", &BounceClockTimerLevel::endY);
    t.State("initialY", &BounceClockTimerLevel::initialY);
    t.RoutineOp("Bounce", &BounceClockTimerLevel::Bounce);
}

void BounceClockTimerLevel::Awake() {
    // Must be read before a bounce moves the marker, since OnEnable derives both ends of the
    // movement from it.
    initialY = GetTransform().LocalPosition().y;
    // Bounce waits only for fractions of this time, so a positive value is what spaces out the
    // passes of its endless loop.
    if (BounceTime <= 0.0f) {
        Log::Warning(Format("BounceClockTimerLevel on {0}: BounceTime {1} is not above 0; using 2", Name(),
                            BounceTime));
        BounceTime = 2.0f;
    }
}

void BounceClockTimerLevel::OnEnable() {
    StopTweens();
    Vec3 p = GetTransform().LocalPosition();
    // A disable can catch the marker partway through a bounce. Restoring the resting height keeps
    // it from drifting; with initialY 1.5 and BounceAmt 0.1 it moves between 1.5 and 1.4.
    p.y = initialY;
    GetTransform().SetLocalPosition(p);
    startY = initialY - BounceAmt;
    endY = initialY;
    StartRoutine(Bounce(), "Bounce");
}

void BounceClockTimerLevel::OnDisable() {
    StopAllRoutines();
    // Tweens keep running on an inactive target; left alone they would fight the
    // bounce that starts when the marker shows again.
    StopTweens();
}

void BounceClockTimerLevel::StopTweens() {
    spin_.Cancel();
    move_.Cancel();
}

// One pass lasts BounceTime: at 2 s, one second down to startY and one back up to endY, while the
// spin makes two full turns.
Routine BounceClockTimerLevel::Bounce() {
    const float half = BounceTime * 0.5f;
    while (true) {
        if (DoRotate) {
            Vec3 e = GetTransform().LocalEulerAngles();
            // Yaw goes back to 0 so that each pass turns through the whole 720 degrees.
            GetTransform().SetLocalEulerAngles({e.x, 0.0f, e.z});
            spin_.Cancel();
            spin_ = Tween::RotateLocal(GetTransform(), {e.x, 720.0f, e.z}, BounceTime);
        }
        move_.Cancel();
        move_ = Tween::MoveLocalY(GetTransform(), startY, half);
        move_.SetEase(BounceEaseType);
        co_await WaitForSeconds(half);
        move_.Cancel();
        move_ = Tween::MoveLocalY(GetTransform(), endY, half);
        move_.SetEase(BounceEaseType);
        co_await WaitForSeconds(half);
    }
}

// ---------------------------------------------------------------- Clock

TW_REGISTER(Clock) {
    t.State("minutes", &Clock::minutes);
    t.State("hour", &Clock::hour);
    t.Field("clockSpeed", &Clock::clockSpeed);
    t.State("seconds", &Clock::seconds);
    t.State("msecs", &Clock::msecs);
    t.State("pointerSeconds", &Clock::pointerSeconds);
    t.State("pointerMinutes", &Clock::pointerMinutes);
    t.State("pointerHours", &Clock::pointerHours);
}

void Clock::Start() {
    GameObject& self = GetGameObject();
    pointerSeconds = self.FindChildByName("rotation_axis_pointer_seconds");
    pointerMinutes = self.FindChildByName("rotation_axis_pointer_minutes");
    pointerHours = self.FindChildByName("rotation_axis_pointer_hour");
    if (!pointerSeconds.Get() || !pointerMinutes.Get() || !pointerHours.Get())
        Log::Warning("Clock on " + Name() + ": a hand pivot is missing; that hand stays still");
    seconds = 0;
    msecs = 0.0f;
    const DateTime now = DateTime::Now();
    minutes = now.Minute();
    hour = now.Hour();
    ShowHands();
}

void Clock::Update() {
    Advance(float(Time::DeltaTime()));
    ShowHands();
}

void Clock::Advance(float dt) {
    msecs += dt * clockSpeed;
    if (msecs < 1.0f) return;
    msecs -= 1.0f;
    if (++seconds < 60) return;
    seconds = 0;
    if (++minutes < 60) return;
    minutes = 0;
    if (++hour > 23) hour = 0;
}

void Clock::ShowHands() {
    auto turn = [](Ref<GameObject>& hand, float degrees) {
        if (GameObject* g = hand.Get()) {
            Vec3 e = g->GetTransform().LocalEulerAngles();
            g->GetTransform().SetLocalEulerAngles({e.x, e.y, degrees});
        }
    };
    turn(pointerSeconds, float(seconds) * 6.0f);
    turn(pointerMinutes, float(minutes) * 6.0f);
    // The hour hand creeps half a degree per minute: 15:30 gives 15 + 450 = 465 degrees, the same
    // direction as 105, halfway between three and four.
    turn(pointerHours, float(minutes) * 0.5f + float(hour) * 30.0f);
}

}  // namespace tw::game
