/*
 * Runs a state machine over clips, and installs the one frame hook that steps both Animators and
 * Animation players. Ready is the gate that Play, the parameter calls and Step pass: it loads the
 * controller when the path has changed and enters the default state. Parameters of all types live
 * as floats in values_, in the order of the controller's list. Enter gives each visit to a state a
 * new entry number as its track key, and Step advances the tracks, tries transitions, writes the
 * pose, feeds curves into parameters and sends events.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw {

TW_REGISTER(Animator) {
    t.Field("controller", &Animator::controller_);
    t.Field("speed", &Animator::speed_);
    t.Field("unscaledTime", &Animator::unscaledTime_);
    t.State("state", &Animator::stateName_);
    t.State("normalizedTime", &Animator::normalizedTime_);
    t.Op("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
    t.Op("SetTrigger", &Animator::SetTrigger);
    t.Op("ResetTrigger", &Animator::ResetTrigger);
    t.Op("Rebind", &Animator::Rebind);
}

// ------------------------------------------------------------------ frame hook

void Anim::InstallFrameHook() {
    // One hook serves all components, so a second installation would step each of them twice a
    // frame.
    static bool installed = false;
    if (installed) return;
    installed = true;
    World::Get().AddHook(
        Phase::PostUpdate,
        [] {
            World& w = World::Get();
            for (Animator* a : w.FindAll<Animator>())
                if (a->IsActiveAndEnabled())
                    World::Guard(a, "Step", [&] {
                        a->Step(a->UsesUnscaledTime() ? Time::UnscaledDeltaTime() : Time::DeltaTime());
                    });
            // Animation players step after the Animators, so on a shared object their pose is
            // written later.
            for (Animation* a : w.FindAll<Animation>())
                if (a->IsActiveAndEnabled()) World::Guard(a, "Step", [&] { a->Step(Time::DeltaTime()); });
        },
        Anim::kFrameHookOrder);
}

Animator* Anim::FirstActiveAnimator(GameObject& g) { return g.GetComponentInChildren<Animator>(false); }

// ------------------------------------------------------------------ set-up

std::string Animator::Label() const {
    return "Animator on '" + (gameObject_ ? GetGameObject().Name() : std::string("?")) + "'";
}

void Animator::Awake() {
    Anim::InstallFrameHook();
    mixer_.SetOwnerLabel(Label());
    Ready();
}

void Animator::SetController(const std::string& path) {
    controller_ = path;
    // Forgetting the loaded path makes Ready load again even when the path is the same as before.
    loadedPath_.clear();
    ctrl_.reset();
    Ready();
}

void Animator::SetController(ControllerPtr controller) {
    // With no path Ready skips its loading branch, so the reset done there has to be repeated
    // here.
    controller_.clear();
    loadedPath_.clear();
    ctrl_ = std::move(controller);
    entered_ = false;
    mixer_.Clear();
    entries_.clear();
    ResetParameters();
    Ready();
}

const AnimatorController* Animator::Controller() const { return ctrl_.get(); }

bool Animator::Ready() {
    if (!controller_.empty() && (!ctrl_ || loadedPath_ != controller_)) {
        ctrl_ = Controllers::Load(controller_);
        loadedPath_ = controller_;
        entered_ = false;
        mixer_.Clear();
        entries_.clear();
        ResetParameters();
    }
    if (!ctrl_ || ctrl_->states.empty()) return false;
    if (!entered_) {
        entered_ = true;
        // Parameters are reset before this, since Enter scales the track's speed by them. The
        // clamp keeps the default in range: with 3 states, -1 gives 0 and 7 gives 2.
        Enter(std::clamp(ctrl_->defaultState, 0, int(ctrl_->states.size()) - 1), 0.0f, 0.0f);
    }
    return true;
}

// Keeps values_ parallel to the controller's parameters. A trigger starts unset whatever its
// default says.
void Animator::ResetParameters() {
    values_.clear();
    if (!ctrl_) return;
    for (const AnimatorParameter& p : ctrl_->parameters)
        values_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultFloat);
}

void Animator::Rebind() {
    mixer_.Clear();
    entries_.clear();
    if (gameObject_) mixer_.Apply(GetGameObject());  // no track left: every written value goes back to rest
    mixer_.Unbind();
    entered_ = false;
    ResetParameters();
    Ready();
}

// ------------------------------------------------------------------ states

float Animator::StateLength(int state) const {
    // The fallback of 1 keeps divisions by this length valid and makes normalized time equal track
    // seconds for a state without a clip.
    if (!ctrl_ || state < 0 || state >= int(ctrl_->states.size())) return 1.0f;
    const ClipPtr& clip = ctrl_->states[size_t(state)].clip;
    return clip && clip->length > 0.0f ? clip->length : 1.0f;
}

int Animator::StateOfEntry(int entry) const {
    for (auto& [e, s] : entries_)
        if (e == entry) return s;
    return -1;
}

void Animator::Enter(int state, float normalizedTime, float fadeSeconds) {
    const AnimatorState& s = ctrl_->states[size_t(state)];
    state_ = state;
    // A new number per visit, not the state index, lets a state fade out under its old key while
    // it fades in again under the new one.
    ++entry_;
    const bool cut = !(fadeSeconds > 0.0f);
    PoseMixer::Track& t = mixer_.Add(s.clip, entry_, normalizedTime * StateLength(state), cut);
    t.wrap = s.wrap;
    mixer_.FadeTo(entry_, fadeSeconds);
    entries_.emplace_back(entry_, state);
    // Drops the pairs whose tracks the mixer has let go, so entries_ doesn't grow with every
    // transition.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::pair<int, int>& e) { return !mixer_.Find(e.first); }),
                   entries_.end());
    stateName_ = s.name;
    normalizedTime_ = normalizedTime;
    UpdateTrackSpeeds();
}

void Animator::UpdateTrackSpeeds() {
    // Covers the states that are still fading out too. A state speed of 2 and a parameter value of
    // 0.5 give 1; a negative speedParameter means no factor.
    for (auto& [entry, state] : entries_) {
        PoseMixer::Track* t = mixer_.Find(entry);
        if (!t) continue;
        const AnimatorState& s = ctrl_->states[size_t(state)];
        float speed = s.speed;
        if (s.speedParameter >= 0 && size_t(s.speedParameter) < values_.size())
            speed *= values_[size_t(s.speedParameter)];
        t->speed = speed;
    }
}

float Animator::NormalizedTime() const {
    const PoseMixer::Track* t = mixer_.Find(entry_);
    // Counts passes as well: 5 s into a 2 s clip gives 2.5.
    return t ? t->time / StateLength(state_) : 0.0f;
}

float Animator::CurrentClipLength() const {
    if (!ctrl_ || state_ < 0) return 0.0f;
    const ClipPtr& clip = ctrl_->states[size_t(state_)].clip;
    return clip ? clip->length : 0.0f;
}

// Enters the state anew even when it is the current one, so it restarts; Animation::Play lets a
// running clip go on.
void Animator::Play(const std::string& stateName) { PlayAt(stateName, 0.0f); }

int Animator::StateToPlay(const std::string& stateName) {
    if (!Ready()) {
        Warn("state:" + stateName, "cannot play '" + stateName + "': no controller with states");
        return -1;
    }
    const int s = ctrl_->FindState(stateName);
    if (s < 0) Warn("state:" + stateName, "no state named '" + stateName + "'");
    return s;
}

void Animator::PlayAt(const std::string& stateName, float normalizedTime) {
    if (const int s = StateToPlay(stateName); s >= 0)
        Enter(s, std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f, 0.0f);
}

void Animator::CrossFade(const std::string& stateName, float seconds) {
    if (const int s = StateToPlay(stateName); s >= 0) Enter(s, 0.0f, seconds);
}

// ------------------------------------------------------------------ parameters

void Animator::Warn(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) Log::Warning(Label() + ": " + text);
}

// Turns a name into an index into values_, or -1 with a warning when it is unknown or its type
// doesn't fit. A controller without states can still have parameters, so the result of Ready is
// not tested.
int Animator::Param(const std::string& name, const char* use) {
    Ready();
    const int i = ctrl_ ? ctrl_->FindParameter(name) : -1;
    if (i < 0 || size_t(i) >= values_.size()) {
        Warn("param:" + name, "no parameter named '" + name + "'");
        return -1;
    }
    const AnimatorParameterType t = ctrl_->parameters[size_t(i)].type;
    // Bool use accepts a trigger, so GetBool can tell whether one is still pending.
    const bool fits = (std::string(use) == "Float" && t == AnimatorParameterType::Float) ||
                      (std::string(use) == "Int" && t == AnimatorParameterType::Int) ||
                      (std::string(use) == "Bool" &&
                       (t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger)) ||
                      (std::string(use) == "Trigger" && t == AnimatorParameterType::Trigger);
    if (!fits) {
        // Indexed by the enum's value, so the order has to match AnimatorParameterType.
        static const char* kNames[] = {"Float", "Int", "Bool", "Trigger"};
        Warn("type:" + name + ":" + use, "parameter '" + name + "' is of type " + kNames[int(t)] + ", not " + use);
        return -1;
    }
    return i;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Param(name, "Float"); i >= 0 && std::isfinite(value)) values_[size_t(i)] = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Param(name, "Int"); i >= 0) values_[size_t(i)] = float(value);
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, "Bool"); i >= 0) values_[size_t(i)] = value ? 1.0f : 0.0f;
}
void Animator::SetTrigger(const std::string& name) {
    // Stays set until a transition that tests it fires or a caller clears it.
    if (int i = Param(name, "Trigger"); i >= 0) values_[size_t(i)] = 1.0f;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, "Trigger"); i >= 0) values_[size_t(i)] = 0.0f;
}
float Animator::GetFloat(const std::string& name) {
    const int i = Param(name, "Float");
    return i >= 0 ? values_[size_t(i)] : 0.0f;
}
int Animator::GetInteger(const std::string& name) {
    const int i = Param(name, "Int");
    return i >= 0 ? int(values_[size_t(i)]) : 0;
}
bool Animator::GetBool(const std::string& name) {
    const int i = Param(name, "Bool");
    return i >= 0 && values_[size_t(i)] != 0.0f;
}
bool Animator::HasParameter(const std::string& name) {
    Ready();
    return ctrl_ && ctrl_->FindParameter(name) >= 0;
}

// ------------------------------------------------------------------ stepping

bool Animator::Passes(const AnimatorTransition& t, float before, float after) const {
    // All conditions must hold. A transition with none depends on its exit time alone, and without
    // that it passes at the first check.
    for (const AnimatorCondition& c : t.conditions) {
        const float v = size_t(c.parameter) < values_.size() ? values_[size_t(c.parameter)] : 0.0f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
            case ConditionMode::If:
            case ConditionMode::Trigger: ok = v != 0.0f; break;
            case ConditionMode::IfNot: ok = v == 0.0f; break;
        }
        if (!ok) return false;
    }
    if (!t.hasExitTime) return true;
    const AnimatorState& s = ctrl_->states[size_t(state_)];
    WrapMode mode = s.wrap;
    if (mode == WrapMode::Default) mode = s.clip ? s.clip->wrapMode : WrapMode::Once;
    // With an exit time of 0.75, a step from 1.7 to 1.8 compares floor(1.05) = 1 with floor(0.95)
    // = 0 and passes; the next one, to 1.9, compares 1 with 1 and doesn't. If the conditions fail
    // in that one step, the transition waits for 2.75. From 1 upwards the exit time is a plain
    // threshold on the passes counted so far.
    const bool loops = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    // A looping state offers an exit time below 1 once per pass, at the moment it goes by.
    if (loops && t.exitTime < 1.0f) return std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
    return after >= t.exitTime;
}

void Animator::Fire(const AnimatorTransition& t) {
    // Only the triggers this transition tests are used up; others stay set for later ones.
    for (const AnimatorCondition& c : t.conditions)
        if (ctrl_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[size_t(c.parameter)] = 0.0f;
    Enter(t.to, t.offset, t.duration);
}

bool Animator::TryTransitions(float before, float after) {
    // List order is priority: any-state transitions first, then the state's own, and at most one
    // fires per step. canTransitionToSelf is tested only here; a state's own transition back to
    // itself is not held back.
    for (const AnimatorTransition& t : ctrl_->anyState) {
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (Passes(t, before, after)) {
            Fire(t);
            return true;
        }
    }
    for (const AnimatorTransition& t : ctrl_->states[size_t(state_)].transitions) {
        if (Passes(t, before, after)) {
            Fire(t);
            return true;
        }
    }
    return false;
}

void Animator::Step(float dt) {
    if (!gameObject_ || !Ready()) return;
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    UpdateTrackSpeeds();
    // Both readings need the same track, so transitions, which change entry_, come after the
    // second.
    const float before = NormalizedTime();
    std::vector<PoseMixer::FiredEvent> fired;
    mixer_.Advance(dt * (std::isfinite(speed_) ? speed_ : 0.0f), fired);
    const float after = NormalizedTime();
    TryTransitions(before, after);
    mixer_.Apply(GetGameObject());
    // Runs after the transitions were tried, so a curve value counts there from the next step on.
    // It replaces what SetFloat stored under that name.
    for (const auto& [name, value] : mixer_.NamedValues()) {
        const int i = ctrl_->FindParameter(name);
        if (i >= 0 && ctrl_->parameters[size_t(i)].type == AnimatorParameterType::Float) values_[size_t(i)] = value;
    }
    normalizedTime_ = NormalizedTime();
    // Events collected by Advance are sent even when their state was left in this same step.
    PoseMixer::SendEvents(GetGameObject(), fired);
}

}  // namespace tw
