/*
 * Plays named clips through a PoseMixer, with no state machine. The index of a state in states_ is
 * the key of its mixer track, and the two mirror each other: Step pushes times, speeds and wrap
 * modes that callers may have changed to the tracks, advances the mixer, and pulls times and
 * weights back. Then it starts a queued clip if one is due, writes the pose, ends finished Once
 * clips and sends the events. States are only appended, which keeps indices and track keys valid.
 */
#include "engine/anim/animation.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tw {

TW_REGISTER(Animation) {
    t.Field("clips", &Animation::clips_);
    t.Field("clip", &Animation::clip_);
    t.Field("playAutomatically", &Animation::playAutomatically_);
    t.Field("wrapMode", &Animation::wrapMode_);
    t.Op("Play", &Animation::PlayOp);
    t.Op("CrossFade", &Animation::CrossFadeOp);
    t.Op("CrossFadeQueued", &Animation::CrossFadeQueuedOp);
    t.Op("PlayQueued", &Animation::PlayQueued);
    t.Op("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
    t.Op("Rewind", &Animation::Rewind);
}

std::string Animation::Label() const {
    return "Animation on '" + (gameObject_ ? GetGameObject().Name() : std::string("?")) + "'";
}

void Animation::Awake() {
    Anim::InstallFrameHook();
    mixer_.SetOwnerLabel(Label());
    LoadStates();
}

void Animation::OnEnable() {
    LoadStates();
    // A player disabled in mid-clip still counts as playing, so enabling it goes on from there
    // instead of restarting the default clip.
    if (playAutomatically_ && !IsPlaying() && defaultState_ >= 0) Play();
}

// ------------------------------------------------------------------ clips

void Animation::LoadStates() {
    if (loaded_ && loadedClips_ == clips_) return;
    loaded_ = true;
    loadedClips_ = clips_;
    for (const std::string& path : clips_) {
        ClipPtr c = Clips::Load(path);
        if (Index(c->name) >= 0) {
            Log::Warning(Label() + ": two clips named '" + c->name + "'; keeping the first");
            continue;
        }
        AddClip(c, c->name);
    }
    defaultState_ = states_.empty() ? -1 : 0;
    if (!clip_.empty()) {
        defaultState_ = Index(clip_);
        // clip_ is tried as a name first, then as a path. The loaded clip may carry a name that is
        // already listed; that state then becomes the default and no second one is added.
        if (defaultState_ < 0) {
            ClipPtr c = Clips::Load(clip_);
            defaultState_ = Index(c->name);
            if (defaultState_ < 0) {
                AddClip(c, c->name);
                defaultState_ = int(states_.size()) - 1;
            }
        }
    }
}

int Animation::Index(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i]->name == name) return int(i);
    return -1;
}

int Animation::IndexOrWarn(const std::string& name) {
    LoadStates();
    const int i = Index(name);
    if (i < 0 && warned_.insert(name).second) Log::Warning(Label() + ": no clip named '" + name + "'");
    return i;
}

void Animation::AddClip(ClipPtr clip, const std::string& name) {
    if (!clip) clip = std::make_shared<AnimationClip>();
    if (int i = Index(name); i >= 0) {
        // The track was made for the old clip, so it goes; with playing cleared, the next Begin
        // starts the new clip at 0. The state's speed and wrapMode stay.
        mixer_.Remove(i, true);
        states_[size_t(i)]->clip = std::move(clip);
        states_[size_t(i)]->playing = false;
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name = name;
    s->clip = std::move(clip);
    states_.push_back(std::move(s));
    if (defaultState_ < 0) defaultState_ = 0;
}

bool Animation::HasClip(const std::string& name) const { return Index(name) >= 0; }

AnimationState& Animation::State(const std::string& name) {
    const int i = IndexOrWarn(name);
    if (i < 0) {
        scratch_ = AnimationState{};
        scratch_.name = name;
        return scratch_;
    }
    return *states_[size_t(i)];
}

WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode_ != WrapMode::Default) return wrapMode_;
    return s.clip ? s.clip->wrapMode : WrapMode::Once;
}

// ------------------------------------------------------------------ playing

void Animation::Begin(int i, bool rewind) {
    AnimationState& s = *states_[size_t(i)];
    // A clip that already plays keeps its clock, even while it fades out. Begin leaves the weight
    // to its callers: Play sets it to 1, CrossFade hands it to FadeTo.
    if (rewind || !s.playing) s.time = 0.0f;
    PoseMixer::Track* t = mixer_.Find(i);
    if (!t) t = &mixer_.Add(s.clip, i, s.time, false);
    t->time = s.time;
    if (rewind) t->started = false;  // events at the start fire again
    t->speed = s.speed;
    t->wrap = EffectiveWrap(s);
    s.playing = true;
    front_ = i;
}

bool Animation::Play() {
    LoadStates();
    if (defaultState_ < 0) {
        if (warned_.insert("").second) Log::Warning(Label() + ": no default clip to play");
        return false;
    }
    return Play(states_[size_t(defaultState_)]->name);
}

bool Animation::Play(const std::string& name) {
    const int i = IndexOrWarn(name);
    if (i < 0) return false;
    Begin(i, false);
    PoseMixer::Track* t = mixer_.Find(i);
    // Equal weights and a zero fade length end a fade that may be under way. The queue is left
    // alone and now waits on this clip.
    t->weight = t->fromWeight = t->targetWeight = 1.0f;
    t->fadeLength = 0.0f;
    for (size_t j = 0; j < states_.size(); ++j) {
        if (int(j) == i || !states_[j]->playing) continue;
        mixer_.Remove(int(j), true);
        states_[j]->playing = false;
        states_[j]->time = 0.0f;
        states_[j]->weight = 0.0f;
    }
    states_[size_t(i)]->weight = 1.0f;
    return true;
}

void Animation::CrossFade(const std::string& name, float seconds) {
    // Written as a negation so that NaN also ends in the plain cut.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Play(name);
        return;
    }
    const int i = IndexOrWarn(name);
    if (i < 0) return;
    Begin(i, false);
    mixer_.FadeTo(i, seconds);
}

void Animation::CrossFadeQueued(const std::string& name, float seconds) {
    if (IndexOrWarn(name) < 0) return;
    queue_.push_back({name, std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f});
}

void Animation::PlayQueued(const std::string& name) { CrossFadeQueued(name, 0.0f); }

void Animation::PlayOp(const std::string& name) {
    if (name.empty())
        Play();
    else
        Play(name);
}
void Animation::CrossFadeOp(const std::string& name) { CrossFade(name); }
void Animation::CrossFadeQueuedOp(const std::string& name) { CrossFadeQueued(name); }

void Animation::Stop() {
    queue_.clear();
    for (size_t j = 0; j < states_.size(); ++j) Stop(states_[j]->name);
    front_ = -1;
}

// Leaves front_ and the queue as they are. If this was the front clip, RunQueue finds it stopped
// and starts the next queued clip in the following step.
void Animation::Stop(const std::string& name) {
    const int i = IndexOrWarn(name);
    if (i < 0) return;
    AnimationState& s = *states_[size_t(i)];
    mixer_.Remove(i, true);
    s.playing = false;
    s.time = 0.0f;
    s.weight = 0.0f;
}

void Animation::Rewind(const std::string& name) {
    const int i = IndexOrWarn(name);
    if (i < 0) return;
    states_[size_t(i)]->time = 0.0f;
    if (PoseMixer::Track* t = mixer_.Find(i)) {
        t->time = 0.0f;
        t->started = false;
    }
}

void Animation::SetSpeed(const std::string& name, float speed) {
    if (int i = IndexOrWarn(name); i >= 0 && std::isfinite(speed)) states_[size_t(i)]->speed = speed;
}

bool Animation::IsPlaying() const {
    for (auto& s : states_)
        if (s->playing) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    const int i = Index(name);
    return i >= 0 && states_[size_t(i)]->playing;
}

std::string Animation::FrontClip() const {
    return front_ >= 0 && states_[size_t(front_)]->playing ? states_[size_t(front_)]->name : std::string();
}

// ------------------------------------------------------------------ stepping

void Animation::PushToTracks() {
    for (size_t i = 0; i < states_.size(); ++i) {
        PoseMixer::Track* t = mixer_.Find(int(i));
        if (!t) continue;
        const AnimationState& s = *states_[i];
        t->time = s.time;
        t->speed = s.speed;
        t->wrap = EffectiveWrap(s);
    }
}

void Animation::PullFromTracks() {
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        const PoseMixer::Track* t = mixer_.Find(int(i));
        if (t) {
            s.time = t->time;
            s.weight = t->weight;
        } else if (s.playing) {  // faded out
            s.playing = false;
            s.time = 0.0f;
            s.weight = 0.0f;
        }
    }
}

void Animation::RunQueue(float frontTimeBefore) {
    if (queue_.empty()) return;
    // A paused or reversed front clip that loops or plays Once leaves this false, so the queue
    // waits until that clip stops.
    bool due = front_ < 0 || !states_[size_t(front_)]->playing;
    // Copied, because pop_front destroys the entry before its name is used.
    Queued next = queue_.front();
    if (!due) {
        const AnimationState& f = *states_[size_t(front_)];
        const float length = f.Length();
        const WrapMode mode = EffectiveWrap(f);
        if (!(length > 0.0f) || mode == WrapMode::ClampForever) {
            // A clip without length is over at once. The fade length times the speed turns seconds
            // into clip time: at speed 2, a 0.3 s fade starts 0.6 s of clip before the end.
            due = !(length > 0.0f) || f.time >= length - next.seconds * f.speed;
        } else if (f.speed > 0.0f) {
            float end = length;
            if (mode == WrapMode::Loop || mode == WrapMode::PingPong) {
                const float period = mode == WrapMode::PingPong ? 2.0f * length : length;
                // The end is found from the time before the step. When a looping 2 s clip steps
                // from 3.98 to 4.02 with no fade queued, end is (1 + 1) * 2 = 4 and the next clip
                // is due; counted from 4.02 it would be 6 and the pass end would be missed. A
                // PingPong pass is there and back, so 4 s.
                end = (std::floor(frontTimeBefore / period) + 1.0f) * period;
            }
            due = f.time >= end - next.seconds * f.speed;
        }
    }
    if (!due) return;
    queue_.pop_front();
    if (Index(next.name) < 0) return;
    // A queued clip always plays from its start, even when it is the one in front.
    Rewind(next.name);
    if (next.seconds > 0.0f)
        CrossFade(next.name, next.seconds);
    else
        Play(next.name);
}

void Animation::StopFinished() {
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!s.playing || EffectiveWrap(s) != WrapMode::Once) continue;
        // Running backwards, a clip ends at 0. Begin also starts it at 0, so a caller that wants
        // it reversed sets the state's time after Play.
        const bool done = s.speed >= 0.0f ? s.time >= s.Length() : s.time <= 0.0f;
        if (!done) continue;
        mixer_.Remove(int(i), true);
        s.playing = false;
        s.time = 0.0f;
        s.weight = 0.0f;
    }
}

void Animation::Step(float dt) {
    if (!gameObject_) return;
    LoadStates();
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    PushToTracks();
    // Read after the push, so that a time the caller has just written counts, and before Advance
    // moves it.
    const float frontBefore = front_ >= 0 ? states_[size_t(front_)]->time : 0.0f;
    std::vector<PoseMixer::FiredEvent> fired;
    mixer_.Advance(dt, fired);
    PullFromTracks();
    RunQueue(frontBefore);
    // Runs before StopFinished removes the track, so the step that reaches the end still writes
    // the last pose.
    mixer_.Apply(GetGameObject());
    StopFinished();
    // Sent last: a handler that calls Play or Stop finds the step complete, and its change shows
    // in the next one.
    PoseMixer::SendEvents(GetGameObject(), fired);
}

}  // namespace tw
