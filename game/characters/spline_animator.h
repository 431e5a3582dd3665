// The small progress timer that times a character's walk (and is switched on and off by
// the ride and move interactions): it moves nothing itself, it only counts and raises
// its completed event.
#pragma once
#include "engine/anim/clip.h"
#include "engine/core/component.h"
#include "engine/ui/ui_event.h"
#include "game/interactions/kind_support.h"

namespace tw::game {

// While enabled adds frame time x speed to passedTime every frame; from 1 on it raises
// OnSplineCompleted every frame (when anyone listens) until someone disables it.
// passedTime is never reset, so a finished timer enabled again completes on its next frame.
//
// Scene settings: "OnSplineCompleted" (bound calls), "wrapMode" (Once), "speed" (1),
// "offSet" (0). State: "passedTime".
class SplineAnimator : public Behaviour, public PathTimer {
    TW_TYPE(SplineAnimator, Behaviour)
public:
    UiEvent<> OnSplineCompleted;
    WrapMode wrapMode = WrapMode::Once;  // kept for scene data; the timer runs once either way
    float speed = 1.0f;
    float offSet = 0.0f;  // kept for scene data
    float passedTime = 0.0f;

    void Update() override;
    // Whether the completed event has a bound call or a listener.
    bool HasSubscribers() const;
    // The rides and walks switch the timer through its enabled switch.
    void SetTimerRunning(bool on) override { SetEnabled(on); }
    bool TimerRunning() const override { return Enabled(); }
};

}  // namespace tw::game
