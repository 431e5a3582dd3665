/*
 * Blends clip tracks into one pose on a GameObject's hierarchy. Advance moves clocks and fades,
 * collects the events that fell due and drops faded-out tracks; Apply samples what is left,
 * averages it by weight and writes transforms, component fields and named values. parts_ and
 * floats_ cache the targets with their rest values, and written_ remembers what the last Apply
 * drove, so that a value no track drives any more goes back to rest. SendEvents delivers the
 * collected events separately, without reading the tracks.
 */
#include "engine/anim/pose_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/quat.h"

namespace tw {

namespace {
// Bounds the loop cycles one step walks for events (a huge step on a tiny clip).
constexpr long kMaxEventCycles = 1000;
constexpr float kFadeDoneEpsilon = 1e-5f;

// Apply and WriteRest split this at the first bar, so a path must not contain one.
std::string FloatKey(const std::string& path, const std::string& name) { return path + "|" + name; }

float JsonNumber(const Json& j) {
    if (j.is_boolean()) return j.get<bool>() ? 1.0f : 0.0f;
    if (j.is_number()) return j.get<float>();
    return 0.0f;
}
}  // namespace

PoseMixer::Track* PoseMixer::Find(int key) {
    for (Track& t : tracks_)
        if (t.key == key) return &t;
    return nullptr;
}

const PoseMixer::Track* PoseMixer::Find(int key) const {
    for (const Track& t : tracks_)
        if (t.key == key) return &t;
    return nullptr;
}

PoseMixer::Track& PoseMixer::Add(ClipPtr clip, int key, float time, bool full) {
    Track t;
    // A null clip becomes an empty one, so the other methods can use t.clip unchecked.
    t.clip = clip ? std::move(clip) : std::make_shared<AnimationClip>();
    t.key = key;
    t.time = time;
    // A track added without `full` needs a FadeTo before the next Advance, which drops tracks with
    // no weight, no target and no fade running.
    t.weight = t.fromWeight = t.targetWeight = full ? 1.0f : 0.0f;
    tracks_.push_back(std::move(t));
    return tracks_.back();
}

void PoseMixer::FadeTo(int key, float seconds) {
    // Zero, negative, NaN and infinite times all cut at once. A key that no track has sends every
    // weight to 0.
    const bool instant = !(seconds > 0.0f) || !std::isfinite(seconds);
    for (Track& t : tracks_) {
        // Starting from the present weight lets a new fade cut into a running one without a jump:
        // tracks at 0.6 and 0.4 fall from there while the new one climbs from 0.
        t.fromWeight = t.weight;
        t.targetWeight = t.key == key ? 1.0f : 0.0f;
        t.fadeTime = 0.0f;
        t.fadeLength = instant ? 0.0f : seconds;
        if (instant) t.weight = t.targetWeight;
    }
    if (instant) RemoveAllBut(key);
}

void PoseMixer::Remove(int key, bool keepPose) {
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [key](const Track& t) { return t.key == key; });
    if (it == tracks_.end()) return;
    // Holds the clip past the erase, for ForgetWritten. Forgotten values stay as last written;
    // otherwise the next Apply puts those no other track drives back to rest.
    ClipPtr clip = it->clip;
    tracks_.erase(it);
    if (keepPose) ForgetWritten(*clip);
}

void PoseMixer::RemoveAllBut(int key) {
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(), [key](const Track& t) { return t.key != key; }),
                  tracks_.end());
}

// written_ survives, so the next Apply still returns the old pose to rest.
void PoseMixer::Clear() { tracks_.clear(); }

// Rest values go too: the next bind takes whatever pose the object then has as rest. To get the
// earlier rest back, run Apply without tracks first.
void PoseMixer::Unbind() {
    parts_.clear();
    floats_.clear();
    written_.clear();
}

float PoseMixer::NamedValue(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? 0.0f : it->second;
}

void PoseMixer::ForgetWritten(const AnimationClip& clip) {
    for (const ClipPart& p : clip.parts) {
        written_.erase({p.path, kPosition});
        written_.erase({p.path, kRotation});
        written_.erase({p.path, kScale});
        for (int i : p.floats) written_.erase({FloatKey(p.path, clip.curves[size_t(i)].floatName), -1});
    }
}

// ------------------------------------------------------------------ clocks

void PoseMixer::CollectEvents(const Track& t, float t0, float t1, std::vector<FiredEvent>& fired) const {
    const AnimationClip& c = *t.clip;
    if (c.events.empty()) return;
    // The range is open at its start and closed at its end, so an event on a frame boundary fires
    // in one step, not two. A track's first step also includes the start, for an event at time 0.
    bool includeStart = !t.started;
    if (t1 < t0) {
        std::swap(t0, t1);
        // Backwards, the start is already the closed upper end; with the flag left on, an event at
        // the stop time would fire now and again in the next step.
        includeStart = false;
    }
    if (t1 == t0 && !includeStart) return;
    const double lo = t0, hi = t1;
    auto due = [&](double at) { return (at > lo || (includeStart && at >= lo)) && at <= hi; };
    auto fire = [&](const ClipEvent& e) { fired.push_back(FiredEvent{t.clip, &e, t.key}); };
    const WrapMode mode = t.wrap == WrapMode::Default ? c.wrapMode : t.wrap;
    const double length = c.length;
    // Clips that don't wrap compare events with the raw clock, so once it is past the last event
    // nothing more fires.
    if (!(length > 0.0) || (mode != WrapMode::Loop && mode != WrapMode::PingPong)) {
        for (const ClipEvent& e : c.events)
            if (due(e.time)) fire(e);
        return;
    }
    // With length 1 and an event at 0.3, a ping-pong period is 2 and the event is due at 0.3 and
    // 1.7, then at 2.3 and 3.7. Events at 0 or at the length are skipped on the way back, where
    // they would fall on a time already counted.
    const double period = mode == WrapMode::PingPong ? 2.0 * length : length;
    // Floor rather than truncation puts a clock below zero in the right cycle: -0.5 with period 1
    // is cycle -1.
    const long first = long(std::floor(lo / period));
    const long last = std::min(long(std::floor(hi / period)), first + kMaxEventCycles);
    for (long k = first; k <= last; ++k) {
        const double base = double(k) * period;
        for (const ClipEvent& e : c.events) {
            if (due(base + e.time)) fire(e);
            // Ping-pong passes each inner event again on the way back.
            if (mode == WrapMode::PingPong && e.time > 0.0f && e.time < c.length && due(base + period - e.time))
                fire(e);
        }
    }
}

void PoseMixer::Advance(float dt, std::vector<FiredEvent>& fired) {
    if (!std::isfinite(dt)) dt = 0.0f;
    for (Track& t : tracks_) {
        const float t0 = t.time;
        if (!t.paused) {
            t.time += dt * t.speed;
            CollectEvents(t, t0, t.time, fired);
            t.started = true;
        }
        if (t.fadeLength > 0.0f) {
            // Fades run on the size of dt alone; track speed, pause and rewinding don't hold them
            // up. From 0.2 to 1 over 0.5 s, 0.25 s gives 0.6.
            t.fadeTime += std::fabs(dt);
            const float a = Mathf::Clamp01(t.fadeTime / t.fadeLength);
            t.weight = Mathf::Lerp(t.fromWeight, t.targetWeight, a);
            // Float clocks land a hair short of the fade length after its frames.
            if (a >= 1.0f - kFadeDoneEpsilon) {
                t.weight = t.targetWeight;
                t.fadeLength = 0.0f;
            }
        }
    }
    tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                                 [](const Track& t) {
                                     return t.weight <= 0.0f && t.targetWeight <= 0.0f && t.fadeLength == 0.0f;
                                 }),
                  tracks_.end());
}

// ------------------------------------------------------------------ binding

PoseMixer::Part* PoseMixer::Bind(GameObject& root, const std::string& path) {
    Part& p = parts_[path];
    // A bound part is returned as it is, so its rest values stay those from before Apply first
    // wrote to it.
    if (p.transform) return &p;
    Transform* t = path.empty() ? &root.GetTransform() : root.GetTransform().Find(path);
    if (!t) {
        // The lookup repeats on later calls, so a part added later is picked up, but the warning
        // isn't repeated meanwhile.
        if (!p.missing) Log::Warning(label_ + ": no part '" + path + "' below it; its curves are skipped");
        p.missing = true;
        return nullptr;
    }
    p.missing = false;
    p.transform = Ref<Transform>(t);
    p.restPosition = t->LocalPosition();
    p.restRotation = t->LocalRotation();
    p.restScale = t->LocalScale();
    return &p;
}

PoseMixer::FloatTarget* PoseMixer::BindFloat(GameObject& root, const std::string& path, const std::string& name) {
    FloatTarget& f = floats_[FloatKey(path, name)];
    if (f.component && f.field) return &f;
    const auto dot = name.find('.');
    Part* part = Bind(root, path);
    // The first dot splits the name: "Light.intensity" asks for type Light and field intensity.
    const TypeInfo* type = TypeRegistry::Find(name.substr(0, dot));
    Component* c = part && type ? part->transform->GetGameObject().GetComponent(*type) : nullptr;
    const FieldInfo* field = type ? type->FindField(name.substr(dot + 1)) : nullptr;
    if (!c || !field || !field->toJson || !field->fromJson) {
        if (!f.missing && part)
            Log::Warning(label_ + ": part '" + path + "' has no " + name + " to animate; its curve is skipped");
        f.missing = true;
        return nullptr;
    }
    f.missing = false;
    f.component = Ref<Component>(c);
    f.field = field;
    f.rest = JsonNumber(field->toJson(c));
    return &f;
}

void PoseMixer::WriteFloat(FloatTarget& f, float value) {
    Component* c = f.component.Get();
    if (!c || !f.field) return;
    if (f.field->name == "enabled")
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            // Through SetEnabled so OnEnable / OnDisable run as for any switch.
            b->SetEnabled(value >= 0.5f);
            return;
        }
    // Blended numbers are fitted to the field's type: 0.6 gives true for a bool, and 2.5 gives 3
    // for an int.
    Json j;
    if (f.field->typeName == std::string("bool"))
        j = value >= 0.5f;
    else if (f.field->typeName == std::string("int"))
        j = std::lround(value);
    else
        j = value;
    std::string err;
    f.field->fromJson(c, j, nullptr, err);
}

void PoseMixer::WriteRest(const ValueKey& key) {
    if (key.second < 0) {
        auto it = floats_.find(key.first);
        if (it != floats_.end() && it->second.component) WriteFloat(it->second, it->second.rest);
        // Names without a dot have no component behind them; erasing one makes NamedValue return 0
        // again.
        const std::string name = key.first.substr(key.first.find('|') + 1);
        if (name.find('.') == std::string::npos) named_.erase(name);
        return;
    }
    auto it = parts_.find(key.first);
    if (it == parts_.end()) return;
    Transform* t = it->second.transform.Get();
    if (!t) return;
    switch (key.second) {
        case kPosition: t->SetLocalPosition(it->second.restPosition); break;
        case kRotation: t->SetLocalRotation(it->second.restRotation); break;
        default: t->SetLocalScale(it->second.restScale); break;
    }
}

// ------------------------------------------------------------------ pose

void PoseMixer::Apply(GameObject& root) {
    struct Live {
        const Track* track;
        float local;
    };
    std::vector<Live> live;
    // A set, so a value driven by several clips is blended and written once. Tracks at zero weight
    // don't hold their values here.
    std::set<ValueKey> now;
    for (const Track& t : tracks_) {
        if (!(t.weight > 0.0f)) continue;
        live.push_back({&t, t.clip->LocalTime(t.time, t.wrap)});
        for (const ClipPart& p : t.clip->parts) {
            if (p.HasPosition()) now.insert({p.path, kPosition});
            if (p.HasRotation()) now.insert({p.path, kRotation});
            if (p.HasScale()) now.insert({p.path, kScale});
            for (int i : p.floats) now.insert({FloatKey(p.path, t.clip->curves[size_t(i)].floatName), -1});
        }
    }

    // A negative index means no curve for that axis, which then stays at its rest value.
    auto sample = [](const Live& l, int index, float fallback) {
        return index >= 0 ? l.track->clip->curves[size_t(index)].curve.Evaluate(l.local) : fallback;
    };

    for (const ValueKey& key : now) {
        if (key.second < 0) {
            const auto bar = key.first.find('|');
            const std::string path = key.first.substr(0, bar), name = key.first.substr(bar + 1);
            const bool plain = name.find('.') == std::string::npos;
            FloatTarget* target = plain ? nullptr : BindFloat(root, path, name);
            if (!plain && !target) continue;
            const float rest = target ? target->rest : 0.0f;
            float sum = 0.0f, total = 0.0f;
            for (const Live& l : live) {
                // A track without this curve counts as rest: 8 at weight 0.25 beside such a track
                // at 0.75, with rest 4, gives 5.
                float v = rest;
                if (const ClipPart* cp = l.track->clip->FindPart(path))
                    for (int i : cp->floats)
                        if (l.track->clip->curves[size_t(i)].floatName == name) v = sample(l, i, rest);
                sum += l.track->weight * v;
                total += l.track->weight;
            }
            // Dividing by the total gives a lone track at weight 0.5 its full value.
            const float value = total > 0.0f ? sum / total : rest;
            if (target)
                WriteFloat(*target, value);
            else
                named_[name] = value;
            continue;
        }
        Part* part = Bind(root, key.first);
        if (!part) continue;
        Transform* tr = part->transform.Get();
        if (key.second == kRotation) {
            const Vec3 restEuler = Rot::ToEuler(part->restRotation);
            Quat acc = part->restRotation;
            float total = 0.0f;
            bool first = true;
            for (const Live& l : live) {
                Quat q = part->restRotation;
                if (const ClipPart* cp = l.track->clip->FindPart(key.first)) {
                    // One quaternion curve is enough to leave the part's Euler curves unread.
                    const bool quat = cp->quaternion[0] >= 0 || cp->quaternion[1] >= 0 || cp->quaternion[2] >= 0 ||
                                      cp->quaternion[3] >= 0;
                    if (quat) {
                        Quat r = part->restRotation;
                        r.x = sample(l, cp->quaternion[0], r.x);
                        r.y = sample(l, cp->quaternion[1], r.y);
                        r.z = sample(l, cp->quaternion[2], r.z);
                        r.w = sample(l, cp->quaternion[3], r.w);
                        // Components sampled separately need not form a unit quaternion; one too
                        // short to normalise falls back to rest.
                        const float len = std::sqrt(Rot::Dot(r, r));
                        q = len > 1e-6f ? Quat(r.w / len, r.x / len, r.y / len, r.z / len) : part->restRotation;
                    } else if (cp->HasRotation()) {
                        Vec3 e = restEuler;
                        for (int a = 0; a < 3; ++a) e[a] = sample(l, cp->euler[a], e[a]);
                        q = Rot::Euler(e);
                    }
                }
                const float w = l.track->weight;
                total += w;
                // w / total makes a running average: weights 0.5, 0.3 and 0.2 take the first
                // rotation whole, then slerp by 0.375 and 0.2, which leaves shares of 0.5, 0.3 and
                // 0.2.
                acc = first ? q : Rot::Slerp(acc, q, w / total);
                first = false;
            }
            tr->SetLocalRotation(Rot::Normalize(acc));
            continue;
        }
        const bool position = key.second == kPosition;
        const Vec3 rest = position ? part->restPosition : part->restScale;
        Vec3 sum{0.0f};
        float total = 0.0f;
        for (const Live& l : live) {
            Vec3 v = rest;
            if (const ClipPart* cp = l.track->clip->FindPart(key.first)) {
                const int* idx = position ? cp->position : cp->scale;
                for (int a = 0; a < 3; ++a) v[a] = sample(l, idx[a], v[a]);
            }
            sum += l.track->weight * v;
            total += l.track->weight;
        }
        const Vec3 value = total > 0.0f ? sum / total : rest;
        if (position)
            tr->SetLocalPosition(value);
        else
            tr->SetLocalScale(value);
    }

    // This compares with the previous Apply, so it has to run before written_ is replaced.
    for (const ValueKey& key : written_)
        if (!now.count(key)) WriteRest(key);
    written_ = std::move(now);
}

void PoseMixer::SendEvents(GameObject& owner, const std::vector<FiredEvent>& fired) {
    if (fired.empty()) return;
    Ref<GameObject> self(&owner);
    for (const FiredEvent& f : fired) {
        // A handler may destroy or deactivate the owner, so it is looked up and checked again
        // before each message, and the remaining events are dropped.
        GameObject* g = self.Get();
        if (!g || g->IsPendingDestroy() || !g->ActiveInHierarchy()) break;
        g->SendMessage(f.event->operation, f.event->argument);
    }
}

}  // namespace tw
