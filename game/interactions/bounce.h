// Bounce: a scale pop used by the score star and other screen elements: up to
// "Scale" on all axes, then back to (1, 1, 1), each half over "Time" seconds.
#pragma once
#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace tw::game {

// Scene settings: "Scale", "Time", "BounceOnStart" (true), "BounceOnEnabled" (false:
// bounce "Delay" s after each switch-on), "Delay". Operation: "DoBounce".
class Bounce : public Behaviour {
    TW_TYPE(Bounce, Behaviour)
public:
    float Scale = 1.0f;
    float Time = 0.0f;
    bool BounceOnStart = true;
    bool BounceOnEnabled = false;
    float Delay = 0.0f;

    void Start() override;
    void OnEnable() override;
    // Scales up to Scale, then back to one; a bounce already running is replaced.
    void DoBounce();

private:
    Tween up_;
    Tween down_;
};

}  // namespace tw::game
