// Full-screen effects a camera applies after drawing its view. Each is a component on
// the camera's object with an enabled switch; the backend applies the enabled ones in
// component order (Camera::ActiveEffects). Time for animated effects is Time's
// unscaled clock, so the effects keep moving while the game is paused.
#pragma once
#include "engine/core/component.h"

namespace tw {

// Base of camera effects.
class PostEffect : public Behaviour {
    TW_TYPE(PostEffect, Behaviour)

public:
    bool IsScript() const override { return false; }

protected:
    PostEffect() = default;
};

// A dream-like rippling of the whole image. Settings: strength (UV offset amplitude as
// a fraction of the screen, 0.01), speed (ripple cycles per second, 1), enabled.
class DistortionEffect : public PostEffect {
    TW_TYPE(DistortionEffect, PostEffect)

public:
    float Strength() const { return strength_; }
    void SetStrength(float s) { strength_ = s; }
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }

private:
    float strength_ = 0.01f;
    float speed_ = 1.0f;
};

// A drunk-like swaying of the whole image. Settings: amplitude (UV offset as a fraction
// of the screen, 0.02), frequency (sways per second, 0.5), enabled.
class WobbleEffect : public PostEffect {
    TW_TYPE(WobbleEffect, PostEffect)

public:
    float Amplitude() const { return amplitude_; }
    void SetAmplitude(float a) { amplitude_ = a; }
    float Frequency() const { return frequency_; }
    void SetFrequency(float f) { frequency_ = f; }

private:
    float amplitude_ = 0.02f;
    float frequency_ = 0.5f;
};

}  // namespace tw
