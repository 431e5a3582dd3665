// Audio backends: what turns the engine's voices into sound. The mixer backend plays
// through the audio device; the silent backend plays nothing and records every voice
// it was asked to play and stop, so headless runs and tests can check what would have
// been heard. The engine keeps each voice's clock itself, so both behave the same to
// game code; a backend only starts, adjusts and stops voices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tw {

class SilentAudioBackend;

// One sounding clip, numbered by the engine from 1 for the run.
using VoiceId = uint32_t;

// What a voice starts with; volume and pan may change afterwards (SetMix).
struct VoiceStart {
    VoiceId id = 0;
    AudioClipPtr clip;
    std::string source;  // name of the object whose source plays it, for records and messages
    float volume = 1;    // 0..1, after the master volume, the listener, mute and distance
    float pan = 0;       // -1 left .. 1 right; 0 for 2D sources
    float pitch = 1;     // playback speed factor, 0.1..3
    bool loop = false;
    bool oneShot = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // "mixer" or "silent".
    virtual const char* Name() const = 0;
    // Starts a voice from the beginning. False when it cannot sound (the engine still
    // keeps its clock, so game code sees the same either way).
    virtual bool Start(const VoiceStart& voice) = 0;
    // Halts a voice now (Stop, Play restarting, a source disabled or destroyed).
    virtual void Stop(VoiceId id) = 0;
    // The engine's clock says the voice's clip has run out: let it finish, free its channel.
    virtual void Release(VoiceId id) = 0;
    virtual void SetMix(VoiceId id, float volume, float pan) = 0;
    virtual void SetPaused(VoiceId id, bool paused) = 0;
    // Halts every voice and drops decoded data (backend switches, World::Reset).
    virtual void StopAll() = 0;
    // Whether the backend itself still sounds the voice (the mixer asks its channel).
    virtual bool IsSounding(VoiceId id) const = 0;

    // The silent backend when it is the one in use, else nullptr.
    static SilentAudioBackend* Silent();
};

// Plays nothing; remembers the plays and stops (the latest ones), and what is sounding now.
class SilentAudioBackend : public AudioBackend {
public:
    // One Start call, as asked.
    struct PlayRecord {
        VoiceId voice = 0;
        std::string clip;    // the clip's name (its load path)
        std::string source;  // the playing object's name
        float volume = 0;    // at the start: master x source volume x one-shot scale (x distance);
                             // 0 when no enabled listener is on an active object, or muted
        float pan = 0;
        float pitch = 1;
        bool loop = false;
        bool oneShot = false;
    };
    // One Stop call: a voice halted before its clip ran out (natural ends are not stops).
    struct StopRecord {
        VoiceId voice = 0;
        std::string clip;
        std::string source;
    };
    // A voice started and neither stopped nor run out; volume and pan as last set.
    struct VoiceRecord {
        VoiceId voice = 0;
        std::string clip;
        std::string source;
        float volume = 0;
        float pan = 0;
        bool paused = false;
        bool oneShot = false;
    };

    const char* Name() const override { return "silent"; }
    bool Start(const VoiceStart& voice) override;
    void Stop(VoiceId id) override;
    void Release(VoiceId id) override;
    void SetMix(VoiceId id, float volume, float pan) override;
    void SetPaused(VoiceId id, bool paused) override;
    void StopAll() override;
    bool IsSounding(VoiceId id) const override;

    // The plays and stops since the backend was chosen or last cleared, in call order:
    // at least the last kKeptRecords of each (at most twice as many), so a long run
    // does not grow them without bound.
    static constexpr size_t kKeptRecords = 512;
    const std::vector<PlayRecord>& Played() const { return played_; }
    const std::vector<StopRecord>& Stopped() const { return stopped_; }
    // Plays of one clip (by name), in call order.
    std::vector<PlayRecord> PlaysOf(const std::string& clip) const;
    // Voices sounding now, in start order.
    const std::vector<VoiceRecord>& Voices() const { return sounding_; }
    const VoiceRecord* Find(VoiceId id) const;
    // Forgets the records (voices sounding now stay).
    void ClearRecords();

private:
    std::vector<PlayRecord> played_;
    std::vector<StopRecord> stopped_;
    std::vector<VoiceRecord> sounding_;
};

}  // namespace tw
