/*
 * Plays background music through one long-lived source and short sounds through throwaway objects,
 * taking both volumes from the preference store. Awake publishes the object through the shared
 * reference and keeps it across scene loads; PlaySound and the static volume calls work without
 * it. Starting or stopping music also writes 1 or 0 to the stored volume.
 */
#include "game/panels/bk_music.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_state.h"

namespace tw::game {

Ref<BKMusic> BKMusic::instance;

TW_REGISTER(BKMusic) {
    t.Field("bkSource", &BKMusic::bkSource);
    t.Field("talkVoiceRes", &BKMusic::talkVoiceRes);
    t.Field("isStopVoice", &BKMusic::isStopVoice);
    t.Op("PlayMusic", &BKMusic::PlayMusic);
    t.Op("StopMusic", &BKMusic::StopMusic);
    t.Op("OpenSound", &BKMusic::OpenSound);
    t.Op("StopSound", &BKMusic::StopSound);
    t.Op("ChangeMusicValue", &BKMusic::ChangeMusicValue);
    t.Op("ChangeSoundValue", &BKMusic::ChangeSoundValue);
}

float BKMusic::MusicValue() { return Prefs::GetFloat(Keys::GameMusicValue, 1.0f); }
void BKMusic::SetMusicValue(float v) { Prefs::SetFloat(Keys::GameMusicValue, v); }
float BKMusic::SoundValue() { return Prefs::GetFloat(Keys::GameSoundValue, 1.0f); }
void BKMusic::SetSoundValue(float v) { Prefs::SetFloat(Keys::GameSoundValue, v); }

void BKMusic::Awake() {
    instance = this;
    if (!bkSource) bkSource = GetComponent<AudioSource>();
    if (AudioSource* s = bkSource.Get()) s->SetVolume(MusicValue());
    // Writes back the value just read, so a first run stores the default 1.0 under the sound key.
    SetSoundValue(SoundValue());
    World::Get().DontDestroyOnLoad(&GetGameObject());
}

void BKMusic::PlaySound(const std::string& res, float desTime) {
    GameObject* g = GameObject::Create("SoundTempObj");
    g->SetTag("TempSounds");
    auto* s = g->AddComponent<AudioSource>();
    s->SetClip(res);
    s->SetVolume(SoundValue());
    s->Play();
    World::Get().Destroy(g, desTime);
}

void BKMusic::PlayMusic(const std::string& res) {
    // Done before the source check, so music counts as on even with no source. An earlier volume
    // such as 0.4 is replaced by 1.
    SetMusicValue(1);
    AudioSource* s = bkSource.Get();
    if (!s) return;
    s->SetClip(res);
    s->SetVolume(MusicValue());
    s->SetMute(false);
    s->Play();
}

void BKMusic::StopMusic() {
    if (AudioSource* s = bkSource.Get()) {
        s->Stop();
        s->SetMute(true);
    }
    SetMusicValue(0);
}

void BKMusic::ChangeMusicValue(float v) {
    SetMusicValue(v);
    if (AudioSource* s = bkSource.Get()) s->SetVolume(v);
}

namespace {
// Registered during static initialisation; a world reset then drops the static reference so it
// does not carry over.
const bool kReset = [] {
    World::AddResetHandler([] { BKMusic::instance.Reset(); });
    return true;
}();
}  // namespace

}  // namespace tw::game
