/*
 * Plays a button's click through the audio source that Start looks up on the same object.
 */
#include "game/menu/click_sound.h"

#include "engine/core/log.h"

namespace tw::game {

TW_REGISTER(ClickSound) {
    t.Field("ButtonClickClip", &ClickSound::ButtonClickClip);
    t.State("audioSource", &ClickSound::audioSource);
    t.Op("PlayButtonClick", &ClickSound::PlayButtonClick);
}

void ClickSound::Start() { audioSource = GetComponent<AudioSource>(); }

void ClickSound::PlayButtonClick() {
    AudioSource* source = audioSource.Get();
    // The source is tested first, so when both are missing the log names the AudioSource.
    if (!source || ButtonClickClip.empty()) {
        Log::Warning("ClickSound PlayButtonClick: " + Name() + (source ? " has no clip" : " has no AudioSource"));
        return;
    }
    source->PlayOneShot(ButtonClickClip);
}

}  // namespace tw::game
