// Animator: runs an animator controller (controller.h) on the model it sits on,
// writing the clips' values onto the parts below it and blending them through
// cross-fades. Game code drives it with parameters by name.
//
// Scene settings: controller (asset path, see controller.h), speed (1; multiplies
// every state), unscaledTime (false; true keeps it running at time scale 0), enabled.
// Readable state: "state" (current state name), "normalizedTime".
//
// Timing: every animator on an active object steps once per frame after Update,
// delayed calls and routines, before tweens (a PostUpdate hook), on scaled time. So a
// parameter set in Update takes effect that same frame, LateUpdate sees the new pose,
// and a tween on a part wins over the clip.
//
// One step: clocks and fades advance; then at most one transition fires (any-state
// transitions first, then the current state's, each in file order); then the pose is
// written; then clip events are sent as messages to this object's behaviours.
//
// Disabled: the animator does not step, so the pose and the clocks freeze. Parameters
// can still be set and read while disabled; they take effect when it is enabled again
// (a trigger set meanwhile is still waiting). The state survives disabling and
// deactivation. A missing parameter or state name does nothing but log one warning per
// name.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/anim/pose_mixer.h"
#include "engine/core/component.h"

namespace tw {

class Animator : public Behaviour {
    TW_TYPE(Animator, Behaviour)

public:
    bool IsScript() const override { return false; }

    // Controller by asset path; loads it now and restarts in its default state.
    void SetController(const std::string& path);
    // A controller built in code (or shared); restarts in its default state.
    void SetController(ControllerPtr controller);
    const AnimatorController* Controller() const;

    // Parameters by name.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    // A trigger stays set until a transition that tests it fires (or ResetTrigger).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInteger(const std::string& name);
    bool GetBool(const std::string& name);  // triggers read as set / not set
    bool HasParameter(const std::string& name);

    // Switches to a state at once (no fade), from its start.
    void Play(const std::string& stateName);
    // Same, starting at a normalised time of the state.
    void PlayAt(const std::string& stateName, float normalizedTime);
    // Cross-fades to a state over `seconds`.
    void CrossFade(const std::string& stateName, float seconds);
    // Back to the default state with the default parameters; rebinds the parts.
    void Rebind();

    const std::string& CurrentStateName() const { return stateName_; }
    bool IsInState(const std::string& stateName) const { return stateName_ == stateName && !stateName.empty(); }
    // Current state's clip time over its length; counts loops (1.5 = halfway through the
    // second pass); a state without motion counts as one second long.
    float NormalizedTime() const;
    // Length in seconds of the current state's clip (0 without one).
    float CurrentClipLength() const;
    // True while a cross-fade runs.
    bool IsInTransition() const { return mixer_.Tracks().size() > 1; }
    // Last value of a named float curve of the playing clips.
    float CurveValue(const std::string& name) const { return mixer_.NamedValue(name); }

    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }

    // One step of dt seconds (the frame hook calls it; tests may too).
    void Step(float dt);
    bool UsesUnscaledTime() const { return unscaledTime_; }
    void SetUnscaledTime(bool on) { unscaledTime_ = on; }

    void Awake() override;

private:
    bool Ready();
    // The index of a state Play and CrossFade may enter, or -1 (logged once per name).
    int StateToPlay(const std::string& stateName);
    void Enter(int state, float normalizedTime, float fadeSeconds);
    void UpdateTrackSpeeds();
    bool TryTransitions(float before, float after);
    bool Passes(const AnimatorTransition& t, float before, float after) const;
    void Fire(const AnimatorTransition& t);
    void ResetParameters();
    int Param(const std::string& name, const char* use);
    void Warn(const std::string& key, const std::string& text);
    float StateLength(int state) const;
    int StateOfEntry(int entry) const;
    std::string Label() const;

    std::string controller_;  // scene setting: asset path
    float speed_ = 1.0f;
    bool unscaledTime_ = false;
    std::string stateName_;  // readable state
    float normalizedTime_ = 0.0f;

    std::string loadedPath_;
    ControllerPtr ctrl_;
    bool entered_ = false;
    int state_ = -1;
    int entry_ = 0;                             // track key of the current state's entry
    std::vector<std::pair<int, int>> entries_;  // track key -> state, one per playing track
    std::vector<float> values_;                 // parameter values (bools and triggers as 0 / 1)
    PoseMixer mixer_;
    std::set<std::string> warned_;
};

namespace Anim {
// First Animator on an active object among g and its descendants (depth first,
// enabled or not); nullptr when none.
Animator* FirstActiveAnimator(GameObject& g);
// Installs the frame hook that steps animators and clip players (idempotent; their
// Awake calls it).
void InstallFrameHook();
// Hook order in Phase::PostUpdate: before tweens (order 0).
inline constexpr int kFrameHookOrder = -100;
}  // namespace Anim

}  // namespace tw
