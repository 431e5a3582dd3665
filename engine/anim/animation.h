// Animation: the simple clip player. It holds a list of clips by name and plays,
// stops and cross-fades them directly from code, with no state machine. Queued
// cross-fades chain clips one after another.
//
// Scene settings:
//   clips ([clip paths])     each clip is named by its "name" field, else its file name
//   clip (text)              the default clip: a name from the list or another clip path;
//                            empty: the first of the list
//   playAutomatically (true) play the default clip when the object becomes active
//   wrapMode ("Default")     Once | Loop | PingPong | ClampForever for every clip;
//                            Default keeps each clip's own mode
//   enabled                  a disabled player does not step: pose and clocks freeze
//
// It steps in the same frame hook as the Animator (after Update, before tweens), on
// scaled time. Clip events go to this object's behaviours as messages. A clip in Once
// mode stops by itself at its end, leaving its last pose; Stop also leaves the pose.
#pragma once
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/pose_mixer.h"
#include "engine/core/component.h"

namespace tw {

// One clip of a player and how it plays. Write speed, time or wrapMode freely; weight
// and playing are read-only views the player refreshes every step.
struct AnimationState {
    std::string name;
    ClipPtr clip;
    float speed = 1.0f;
    WrapMode wrapMode = WrapMode::Default;  // Default: the player's, then the clip's
    float time = 0.0f;                      // seconds into the clip, counting loops
    float weight = 0.0f;
    bool playing = false;

    float Length() const { return clip ? clip->length : 0.0f; }
    float NormalizedTime() const { return Length() > 0.0f ? time / Length() : 0.0f; }
};

class Animation : public Behaviour {
    TW_TYPE(Animation, Behaviour)

public:
    bool IsScript() const override { return false; }

    // Plays the default clip / the named clip at full weight and stops every other clip.
    // A clip that is not playing starts from 0; one already playing goes on.
    bool Play();
    bool Play(const std::string& name);
    // Fades the named clip in and every other clip out over `seconds`.
    void CrossFade(const std::string& name, float seconds = 0.3f);
    // Queues a cross-fade that starts when the clip in front of it reaches the end of its
    // current pass, `seconds` early, so the fade ends as that pass ends. Queued fades run
    // in the order they were queued.
    void CrossFadeQueued(const std::string& name, float seconds = 0.3f);
    // Queues a cut (no fade) to the named clip after the one in front of it.
    void PlayQueued(const std::string& name);
    // Stops every clip (and drops the queue) / the named clip.
    void Stop();
    void Stop(const std::string& name);
    // Back to the start of the named clip.
    void Rewind(const std::string& name);

    bool IsPlaying() const;  // any clip
    bool IsPlaying(const std::string& name) const;
    void SetSpeed(const std::string& name, float speed);
    // The named clip's state; a missing name gives a scratch state (and one warning).
    // Valid while this player lives.
    AnimationState& State(const std::string& name);
    bool HasClip(const std::string& name) const;
    // Adds a clip under `name` (replacing the clip of a state of that name).
    void AddClip(ClipPtr clip, const std::string& name);
    int ClipCount() const { return int(states_.size()); }
    // The clip queued cross-fades are waiting on, or "" when nothing plays.
    std::string FrontClip() const;
    size_t QueuedCount() const { return queue_.size(); }
    // Last value of a named float curve of the playing clips.
    float CurveValue(const std::string& name) const { return mixer_.NamedValue(name); }

    // One step of dt seconds (the frame hook calls it).
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;

private:
    struct Queued {
        std::string name;
        float seconds = 0.0f;
    };
    void LoadStates();
    int Index(const std::string& name) const;
    int IndexOrWarn(const std::string& name);
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void Begin(int i, bool rewind);
    void PushToTracks();
    void PullFromTracks();
    void RunQueue(float frontTimeBefore);
    void StopFinished();
    void PlayOp(const std::string& name);
    void CrossFadeOp(const std::string& name);
    void CrossFadeQueuedOp(const std::string& name);
    std::string Label() const;

    std::vector<std::string> clips_;
    std::string clip_;
    bool playAutomatically_ = true;
    WrapMode wrapMode_ = WrapMode::Default;

    std::vector<std::string> loadedClips_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<AnimationState>> states_;  // track key = index
    int defaultState_ = -1;
    int front_ = -1;
    std::deque<Queued> queue_;
    PoseMixer mixer_;
    AnimationState scratch_;
    std::set<std::string> warned_;
};

}  // namespace tw
