// The panel front end's sound player: background music on its own source, and short
// sounds played on temporary objects. Volumes live in the preference store
// ("GameMusicValue", "GameSoundValue", default 1); exactly 1.0 counts as on.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace tw::game {

class BKMusic : public Behaviour {
    TW_TYPE(BKMusic, Behaviour)
public:
    static Ref<BKMusic> instance;
    Ref<AudioSource> bkSource;
    std::string talkVoiceRes;
    bool isStopVoice = false;

    static float MusicValue();
    static void SetMusicValue(float v);
    static float SoundValue();
    static void SetSoundValue(float v);
    static bool MusicOn() { return MusicValue() == 1.0f; }
    static bool SoundOn() { return SoundValue() == 1.0f; }

    void Awake() override;
    // A temporary "SoundTempObj" (tag "TempSounds") plays res at the sound volume and
    // goes after desTime seconds (1 by default).
    static void PlaySound(const std::string& res, float desTime = 1.0f);
    void PlayMusic(const std::string& res);
    void StopMusic();
    void OpenSound() { SetSoundValue(1); }
    void StopSound() { SetSoundValue(0); }
    void ChangeMusicValue(float v);
    void ChangeSoundValue(float v) { SetSoundValue(v); }
};

}  // namespace tw::game
