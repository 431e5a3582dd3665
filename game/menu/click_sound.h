// The button click player: one short clip played on the object's own audio source,
// bound to buttons by scene data.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace tw::game {

// Scene settings: "ButtonClickClip" (clip path, e.g. "Sounds/Click"). State:
// "audioSource", the AudioSource on the same object, found at Start.
class ClickSound : public Behaviour {
    TW_TYPE(ClickSound, Behaviour)
public:
    std::string ButtonClickClip;
    Ref<AudioSource> audioSource;

    void Start() override;
    // Plays ButtonClickClip once on audioSource; logs and does nothing without either.
    void PlayButtonClick();
};

}  // namespace tw::game
