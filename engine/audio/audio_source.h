// AudioSource: plays clips from a scene object. Its own clip restarts with Play;
// one-shots overlap on top of it. Every sound keeps its clock on real time, so sources
// play on at time scale 0, and a non-looping clip stops counting as playing once its
// length (over the pitch) has passed.
//
// Scene settings:
//   "clip"          clip path, see audio_clip.h ("Sounds/Button"); "" for none
//   "volume"        0..1 (default 1); scales one-shots too
//   "pitch"         playback speed 0.1..3 (default 1); read when a sound starts
//   "loop"          the own clip repeats (default false); read when it starts
//   "playOnAwake"   the own clip starts whenever the source is enabled on an active
//                   object (default true)
//   "mute"          sounds go on, at volume 0 (default false)
//   "spatialBlend"  0 = 2D (default) .. 1 = fully 3D: distance and side from the listener
//   "minDistance"   3D: full volume up to here (metres, default 1)
//   "maxDistance"   3D: beyond here the volume stays at its value there (default 500)
//   "enabled"       (Behaviour) off stops every sound of the source
#pragma once
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace tw {

class AudioSource : public Behaviour {
    TW_TYPE(AudioSource, Behaviour)

public:
    ~AudioSource() override;
    // An engine part, not game code: "enable every script" leaves it alone.
    bool IsScript() const override { return false; }

    // The own clip from the beginning, halting it first if it sounds. Logs and does
    // nothing on a disabled source, an inactive object or with no clip.
    void Play();
    // `clip` once more, overlapping whatever sounds, at volumeScale x volume.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // Same with a clip path; a missing clip logs (once per path) and plays nothing.
    void PlayOneShot(const std::string& clipPath, float volumeScale = 1.0f);
    // Halts the own clip and every one-shot.
    void Stop();
    // Holds every sound of the source where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    // True while any sound of the source (own clip or one-shot) is playing and not paused.
    bool IsPlaying() const;
    // Seconds into the own clip (within one pass when it loops); 0 when it is not sounding.
    double Time() const;

    // The clip, resolved from the "clip" path on first need; nullptr when there is none.
    AudioClipPtr Clip() const;
    const std::string& ClipPath() const { return clipPath_; }
    // Replaces the clip (the path becomes its name); a sounding own clip goes on.
    // Copies of the source (Instantiate) find the clip again by that name, so a clip
    // made in code should be registered (AudioClip::Register).
    void SetClip(AudioClipPtr clip);
    void SetClip(const std::string& clipPath);

    float Volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    float Pitch() const { return pitch_; }
    void SetPitch(float p) { pitch_ = p; }
    bool Loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool Mute() const { return mute_; }
    void SetMute(bool on) { mute_ = on; }
    float SpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float b) { spatialBlend_ = b; }
    float MinDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = d; }
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = d; }

    void OnEnable() override;   // playOnAwake: Play
    void OnDisable() override;  // Stop
    void OnDestroy() override;  // Stop

private:
    bool CanPlay(const char* what) const;
    void PlayClipOnce(const std::string& clipPath);  // the registered PlayOneShot (scale 1)

    // Settings (scene files).
    std::string clipPath_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool mute_ = false;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;

    // The clip the path resolved to, and the path it was resolved from.
    mutable AudioClipPtr clip_;
    mutable std::string resolvedPath_;
    mutable bool warnedNoClip_ = false;
};

}  // namespace tw
