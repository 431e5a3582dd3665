/*
 * Samples keyframed curves and turns clip JSON into shared, read-only clips. Clips::Load looks in
 * the cache and, on a miss, reads the file through Clips::Parse, which builds the curves and
 * events, settles the length and has AnimationClip::Index group the curves by part. Clips built in
 * code skip the parser and enter through Clips::Add, which indexes them too. LocalTime folds a
 * running time into the clip's range, the time scale on which AnimationCurve::Evaluate reads a
 * curve. A file with an error yields an empty clip, and that result is cached like a good one.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/anim_json.h"
#include "engine/anim/asset_cache.h"
#include "engine/math/mathf.h"

namespace tw {

// Parse matches a file's "wrapMode" against these names and casts the number straight back to
// WrapMode, so each number must equal its enumerator's value. Default is listed, but Parse turns
// it down in files.
TW_REGISTER_ENUM(WrapMode, {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4}});

// ------------------------------------------------------------------ sampling

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // Finds the first key later than t, so the key before it is the last one at or before t. Of
    // two keys at the same time the second wins from that instant: with [1, 0] and [1, 5], t = 1
    // gives 5. The search needs keys sorted by time; Index() does not sort them, so curves built
    // in code must arrive in order.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    if (stepped) return a.value;
    const float span = b.time - a.time;
    // Sorted keys put t strictly before b, so the span is positive here; the test keeps unsorted
    // or NaN key times from reaching the division.
    if (!(span > 0.0f)) return b.value;
    const float s = (t - a.time) / span;
    if (!a.hasTangents && !b.hasTangents) return a.value + (b.value - a.value) * s;
    // An end without tangents borrows the straight slope. From [0, 0] to [0.5, 30, 0, 0], t = 0.25
    // gives s = 0.5, straight = 60, m0 = 60 and m1 = 0; the result is 0.125 * 0.5 * 60 + 0.5 * 30
    // = 18.75, where a straight line would give 15.
    const float straight = (b.value - a.value) / span;
    const float m0 = a.hasTangents ? a.outTangent : straight;
    const float m1 = b.hasTangents ? b.inTangent : straight;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are per second while s runs from 0 to 1, so both slopes are scaled by span.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * m0 + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * span * m1;
}

// Euler and quaternion curves both count, and a single driven axis is enough.
bool ClipPart::HasRotation() const {
    for (int i : euler)
        if (i >= 0) return true;
    for (int i : quaternion)
        if (i >= 0) return true;
    return false;
}

float AnimationClip::LocalTime(float time, WrapMode mode) const {
    // If the clip's own mode is Default as well, the switch below clamps, as it does for Once and
    // ClampForever: length 2 and time 3 give 2.
    if (mode == WrapMode::Default) mode = wrapMode;
    // A clip of zero length has no range to wrap into, and an infinite or NaN time has no place in
    // it, so both read the start. The negated test also catches a NaN length.
    if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
    switch (mode) {
        case WrapMode::Loop: return Mathf::Repeat(time, length);
        case WrapMode::PingPong: return Mathf::PingPong(time, length);
        default: return Mathf::Clamp(time, 0.0f, length);
    }
}

// Rebuilds the parts from nothing, in the order in which each path first appears, so it can run
// again after an edit. Pointers from FindPart do not outlive a call.
void AnimationClip::Index() {
    parts.clear();
    for (size_t i = 0; i < curves.size(); ++i) {
        const ClipCurve& c = curves[i];
        auto it = std::find_if(parts.begin(), parts.end(), [&](const ClipPart& p) { return p.path == c.path; });
        if (it == parts.end()) {
            parts.push_back(ClipPart{});
            parts.back().path = c.path;
            // push_back may move the storage, which invalidates the old iterator.
            it = parts.end() - 1;
        }
        const int idx = int(i);
        // Curves built in code have not passed ParseProperty, so the axis is forced into range
        // here. A quaternion has four slots and the other channels three, hence the further limit
        // of 2 below.
        const int axis = std::clamp(c.axis, 0, 3);
        switch (c.property) {
            // There is one slot per axis, so when two curves drive the same axis of a part the
            // later one replaces the earlier. Float curves are all kept.
            case ClipProperty::LocalPosition: it->position[std::min(axis, 2)] = idx; break;
            case ClipProperty::LocalEulerAngles: it->euler[std::min(axis, 2)] = idx; break;
            case ClipProperty::LocalRotation: it->quaternion[axis] = idx; break;
            case ClipProperty::LocalScale: it->scale[std::min(axis, 2)] = idx; break;
            case ClipProperty::Float: it->floats.push_back(idx); break;
        }
    }
    // The sort is stable, so events at the same time keep the order they were given in.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

const ClipPart* AnimationClip::FindPart(std::string_view path) const {
    for (const ClipPart& p : parts)
        if (p.path == path) return &p;
    return nullptr;
}

// ------------------------------------------------------------------ reading

namespace {

using animjson::Reader;

// "animations/Pets/Wag.json" gives "Wag". A dot at the very front is not taken as the start of an
// extension, so ".json" stays as it is and does not become empty.
std::string StemOf(const std::string& fileName) {
    std::string s = fileName;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
    if (auto dot = s.rfind('.'); dot != std::string::npos && dot > 0) s = s.substr(0, dot);
    return s;
}

// "localPosition.x" and friends; false with a message when the text names nothing.
bool ParseProperty(const std::string& text, ClipCurve& c, std::string& err) {
    struct Group {
        const char* prefix;
        ClipProperty property;
        const char* axes;
    };
    static const Group kGroups[] = {
        {"localPosition", ClipProperty::LocalPosition, "xyz"},
        {"localEulerAngles", ClipProperty::LocalEulerAngles, "xyz"},
        {"localRotation", ClipProperty::LocalRotation, "xyzw"},
        {"localScale", ClipProperty::LocalScale, "xyz"},
    };
    const auto dot = text.find('.');
    // Without a dot this takes the whole text, so a bare "localScale" still matches its group and
    // is told that an axis is missing, instead of passing as a named float.
    const std::string head = text.substr(0, dot);
    for (const Group& g : kGroups) {
        if (head != g.prefix) continue;
        const std::string axis = dot == std::string::npos ? "" : text.substr(dot + 1);
        // strchr also finds the terminating zero, so the test below rules out a zero character as
        // axis. For "localRotation.w" the distance found - g.axes is 3, the w slot.
        const char* found = axis.size() == 1 ? std::strchr(g.axes, axis[0]) : nullptr;
        if (!found || axis[0] == '\0') {
            err = "'" + text + "' needs an axis: " + g.prefix + "." + std::string(1, g.axes[0]) + " ... ." +
                  std::string(1, g.axes[std::strlen(g.axes) - 1]);
            return false;
        }
        c.property = g.property;
        c.axis = int(found - g.axes);
        return true;
    }
    if (text.empty()) {
        err = "expected a property name";
        return false;
    }
    // Whatever lies outside the four groups is a float curve and keeps its full text as the name.
    // A dotted name is checked against the type registry now, so the component type must be
    // registered before the clip is read.
    c.property = ClipProperty::Float;
    c.floatName = text;
    if (dot == std::string::npos) return true;  // a named float
    const TypeInfo* type = TypeRegistry::Find(head);
    const std::string fieldName = text.substr(dot + 1);
    if (!type || type->isRecord) {
        err = "unknown component type '" + head + "'";
        return false;
    }
    const FieldInfo* f = type->FindField(fieldName);
    if (!f || f->isStatic) {
        err = head + " has no setting '" + fieldName + "'";
        return false;
    }
    if (f->typeName != std::string("float") && f->typeName != std::string("int") &&
        f->typeName != std::string("bool")) {
        err = head + "." + fieldName + " is a " + f->typeName + ", not a number or a switch";
        return false;
    }
    return true;
}

bool ReadKey(Reader& r, const Json& j, const std::string& ptr, Keyframe& k) {
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4) {
            r.Error(ptr, "expected [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        float v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < j.size(); ++i) {
            // The limit lies just below the largest float, about 3.4e38, so the conversion from
            // double cannot overflow to infinity.
            if (!j[i].is_number() || !std::isfinite(j[i].get<double>()) || std::fabs(j[i].get<double>()) > 3.0e38) {
                r.Error(Reader::At(ptr, i), "expected a number");
                return false;
            }
            v[i] = j[i].get<float>();
        }
        k.time = v[0];
        k.value = v[1];
        k.hasTangents = j.size() == 4;
        k.inTangent = v[2];
        k.outTangent = v[3];
    } else if (j.is_object()) {
        if (!r.Object(j, ptr, {"time", "value", "inTangent", "outTangent"})) return false;
        if (!j.contains("time") || !j.contains("value")) {
            r.Error(ptr, "a key needs \"time\" and \"value\"");
            return false;
        }
        // A single & runs every read even after one has failed, so one pass reports all the bad
        // fields of a key.
        bool ok = r.Number(j, "time", ptr, k.time) & r.Number(j, "value", ptr, k.value) &
                  r.Number(j, "inTangent", ptr, k.inTangent) & r.Number(j, "outTangent", ptr, k.outTangent);
        if (!ok) return false;
        k.hasTangents = j.contains("inTangent") || j.contains("outTangent");
    } else {
        r.Error(ptr, "expected [time, value] or {\"time\": ..., \"value\": ...}");
        return false;
    }
    if (k.time < 0.0f) {
        r.Error(Reader::At(ptr, j.is_array() ? "0" : "time"), "key time must not be negative");
        return false;
    }
    return true;
}

// Past the first check, errors do not stop the reading. A curve with a bad property or key is
// still added, because Parse drops the whole clip at the end and until then gathers as many
// messages as it can.
void ReadCurve(Reader& r, const Json& j, const std::string& ptr, AnimationClip& clip) {
    if (!r.Object(j, ptr, {"path", "property", "interpolation", "keys"})) return;
    ClipCurve c;
    r.String(j, "path", ptr, c.path);
    std::string property, interpolation = "linear";
    if (r.RequiredString(j, "property", ptr, property)) {
        std::string err;
        if (!ParseProperty(property, c, err)) r.Error(Reader::At(ptr, "property"), err);
    }
    if (r.String(j, "interpolation", ptr, interpolation)) {
        if (interpolation == "constant")
            c.curve.stepped = true;
        else if (interpolation != "linear")
            r.Error(Reader::At(ptr, "interpolation"), "'" + interpolation + "' is not linear or constant");
    }
    const Json* keys = nullptr;
    if (!j.contains("keys")) {
        r.Error(ptr, "missing \"keys\"");
    } else if (r.Array(j, "keys", ptr, keys)) {
        if (keys->empty()) r.Error(Reader::At(ptr, "keys"), "a curve needs at least one key");
        for (size_t i = 0; i < keys->size(); ++i) {
            Keyframe k;
            if (ReadKey(r, (*keys)[i], Reader::At(Reader::At(ptr, "keys"), i), k)) c.curve.keys.push_back(k);
        }
    }
    // Evaluate searches by time and needs this order. Two keys at the same time keep their file
    // order, which is how a curve makes a sudden jump.
    std::stable_sort(c.curve.keys.begin(), c.curve.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    clip.curves.push_back(std::move(c));
}

void ReadEvent(Reader& r, const Json& j, const std::string& ptr, AnimationClip& clip) {
    if (!r.Object(j, ptr, {"time", "operation", "argument"})) return;
    ClipEvent e;
    if (!j.contains("time")) r.Error(ptr, "missing \"time\"");
    if (r.Number(j, "time", ptr, e.time) && e.time < 0.0f)
        r.Error(Reader::At(ptr, "time"), "event time must not be negative");
    if (r.RequiredString(j, "operation", ptr, e.operation) && e.operation.empty())
        r.Error(Reader::At(ptr, "operation"), "expected an operation name");
    if (auto it = j.find("argument"); it != j.end()) e.argument = *it;
    clip.events.push_back(std::move(e));
}

// Made at start-up, so its reset is registered before any World::Reset.
animjson::AssetCache<AnimationClip>& Cache() {
    // Never deleted: the cache's constructor hands World a reset handler that holds its address,
    // so it must outlive the last reset.
    static auto* c = new animjson::AssetCache<AnimationClip>(".json",
                                                             {"Animation clip", "; using an empty clip",
                                                              "; using an empty clip", ", using an empty clip"});
    return *c;
}
const bool kCacheMade = (Cache(), true);

}  // namespace

bool Clips::Parse(std::string_view text, const std::string& fileName, AnimationClip& out,
                  std::vector<std::string>& errors) {
    Reader r(fileName, errors);
    // Everything is built in this local clip and moved to the caller only when no error was
    // recorded, so `out` never holds half a file.
    AnimationClip clip;
    clip.file = fileName;
    clip.name = StemOf(fileName);
    auto fail = [&] {
        out = AnimationClip{};
        out.file = fileName;
        out.name = StemOf(fileName);
        return false;
    };
    Json j;
    if (!r.Document(text, j, {"name", "length", "loop", "wrapMode", "curves", "events"})) return fail();
    r.String(j, "name", "", clip.name);
    // -1 stands for "no length given": an explicit 0 is kept, while a missing length is worked out
    // from the keys and events below.
    float length = -1.0f;
    if (r.Number(j, "length", "", length) && j.contains("length") && length < 0.0f)
        r.Error("/length", "length must not be negative");
    bool loop = false;
    if (r.Bool(j, "loop", "", loop)) clip.wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
    if (j.contains("wrapMode")) {
        if (j.contains("loop")) r.Error("/wrapMode", "give either \"loop\" or \"wrapMode\"");
        std::string mode;
        if (r.String(j, "wrapMode", "", mode)) {
            auto v = TypeRegistry::EnumFor(typeid(WrapMode))->Parse(mode);
            if (!v || *v == int(WrapMode::Default))
                r.Error("/wrapMode", "'" + mode + "' is not Once, Loop, PingPong or ClampForever");
            else
                clip.wrapMode = WrapMode(*v);
        }
    }
    const Json* curves = nullptr;
    if (r.Array(j, "curves", "", curves) && curves)
        for (size_t i = 0; i < curves->size(); ++i) ReadCurve(r, (*curves)[i], Reader::At("/curves", i), clip);
    const Json* events = nullptr;
    if (r.Array(j, "events", "", events) && events)
        for (size_t i = 0; i < events->size(); ++i) ReadEvent(r, (*events)[i], Reader::At("/events", i), clip);
    if (r.Failed()) return fail();

    if (length >= 0.0f) {
        clip.length = length;
    } else {
        // The keys are sorted by now, so back() is the last of its curve; the events are sorted
        // only in Index(), so each one is looked at. Curves ending at 0.8 and 1 with an event at
        // 1.2 give a length of 1.2.
        for (auto& c : clip.curves)
            if (!c.curve.keys.empty()) clip.length = std::max(clip.length, c.curve.keys.back().time);
        for (auto& e : clip.events) clip.length = std::max(clip.length, e.time);
    }
    clip.Index();
    out = std::move(clip);
    return true;
}

std::string Clips::FileFor(const std::string& path) { return Cache().FileFor(path); }

ClipPtr Clips::Load(const std::string& path) {
    if (ClipPtr cached = Cache().Find(path)) return cached;
    const std::string key = Cache().Key(path);
    auto clip = std::make_shared<AnimationClip>();
    // Serves when the file is missing or unreadable and Parse never runs. Otherwise Parse replaces
    // the whole clip, name included.
    clip->name = StemOf(key);
    Cache().Read(path, *clip, Clips::Parse);
    // Stored even when the read failed, so a broken path is logged once and not tried again until
    // the cache is cleared or Add replaces the entry.
    return Cache().Put(key, clip);
}

ClipPtr Clips::Add(const std::string& path, AnimationClip clip) {
    // Indexing has to happen before the clip becomes const and shared. Holders of an earlier clip
    // of this path keep it; only later loads get the new one.
    clip.Index();
    if (clip.name.empty()) clip.name = StemOf(Cache().Key(path));
    return Cache().Put(path, std::make_shared<AnimationClip>(std::move(clip)));
}

// Clips still held elsewhere stay alive through their shared pointers, but a later Load reads the
// file anew and returns a different object.
void Clips::ClearCache() { Cache().Clear(); }

}  // namespace tw
