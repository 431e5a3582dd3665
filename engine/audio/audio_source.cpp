/*
 * Plays clips for a game object by checking whether it may sound, resolving its clip and handing
 * the rest to the voice table, where playback state lives under the source's id. The clip is
 * resolved from its path on demand, so a path set by scene data needs no extra call. Disabling,
 * destroying or deleting the source stops its voices.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/voices.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tw {

TW_REGISTER(AudioSource) {
    // The field writes the path directly, bypassing SetClip; Clip() notices the difference at its
    // next call.
    t.Field("clip", &AudioSource::clipPath_);
    t.Field("volume", &AudioSource::volume_);
    t.Field("pitch", &AudioSource::pitch_);
    t.Field("loop", &AudioSource::loop_);
    t.Field("playOnAwake", &AudioSource::playOnAwake_);
    t.Field("mute", &AudioSource::mute_);
    t.Field("spatialBlend", &AudioSource::spatialBlend_);
    t.Field("minDistance", &AudioSource::minDistance_);
    t.Field("maxDistance", &AudioSource::maxDistance_);
    t.Op("Play", &AudioSource::Play);
    t.Op("Stop", &AudioSource::Stop);
    t.Op("Pause", &AudioSource::Pause);
    t.Op("UnPause", &AudioSource::UnPause);
    t.Op("PlayOneShot", &AudioSource::PlayClipOnce);
}

AudioSource::~AudioSource() { detail::Voices::Stop(Id(), true); }

AudioClipPtr AudioSource::Clip() const {
    // Compares paths, so a failed load is kept as null and not tried again until the path changes.
    // The new path also allows a fresh warning.
    if (resolvedPath_ != clipPath_) {
        resolvedPath_ = clipPath_;
        clip_ = clipPath_.empty() ? nullptr : AudioClip::Load(clipPath_);
        warnedNoClip_ = false;
    }
    return clip_;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    clipPath_ = clip ? clip->Name() : "";
    // Marking the path as resolved keeps Clip() from loading by name, so a clip that is not in the
    // cache works as well.
    resolvedPath_ = clipPath_;
    clip_ = std::move(clip);
    warnedNoClip_ = false;
}

void AudioSource::SetClip(const std::string& clipPath) { clipPath_ = clipPath; }

void AudioSource::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning(std::string("AudioSource ") + what + ": the source on '" + Name() +
                 "' is disabled or its object inactive; nothing plays");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    AudioClipPtr clip = Clip();
    if (!clip) {
        if (!warnedNoClip_)
            Log::Warning("AudioSource Play: the source on '" + Name() + "' has no clip" +
                         (clipPath_.empty() ? "" : " ('" + clipPath_ + "' did not load)"));
        // Warns once per clip setting, so a script calling Play each frame does not flood the log.
        warnedNoClip_ = true;
        return;
    }
    // Restarts the source's own sound but lets its one-shots ring on.
    detail::Voices::Stop(Id(), false);
    detail::Voices::Start(*this, clip, 1.0f, false, loop_);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        Log::Warning("AudioSource PlayOneShot: no clip given on '" + Name() + "'");
        return;
    }
    // No earlier voice is stopped, so one-shots overlap; the loop setting does not apply to them.
    detail::Voices::Start(*this, clip, std::isfinite(volumeScale) ? volumeScale : 1.0f, true, false);
}

void AudioSource::PlayOneShot(const std::string& clipPath, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    // A path that does not load was logged by the clip cache, once.
    if (AudioClipPtr clip = AudioClip::Load(clipPath)) PlayOneShot(clip, volumeScale);
}

void AudioSource::PlayClipOnce(const std::string& clipPath) { PlayOneShot(clipPath, 1.0f); }

void AudioSource::Stop() { detail::Voices::Stop(Id(), true); }

// Pauses the voices that exist now, one-shots included. The flag sits on each voice, so one
// started afterwards is not paused.
void AudioSource::Pause() { detail::Voices::SetPaused(Id(), true); }

void AudioSource::UnPause() { detail::Voices::SetPaused(Id(), false); }

bool AudioSource::IsPlaying() const { return detail::Voices::IsPlaying(Id()); }

double AudioSource::Time() const { return detail::Voices::OwnClipTime(Id()); }

void AudioSource::OnEnable() {
    // Testing the clip first avoids Play's warning for a source that has none.
    if (playOnAwake_ && Clip()) Play();
}

// Stops instead of pausing: enabling again starts from the beginning, and only with playOnAwake
// set.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace tw
