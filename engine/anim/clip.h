// Animation clips: keyframed curves on the transforms (and float properties) of the
// parts of a model, plus timed events. Models are trees of part objects (body, head,
// tail, ...); a clip addresses each part by its child path below the animated object.
// Clips are JSON assets, loaded once and shared.
//
// ------------------------------------------------------------------ file format
// assets/animations/<path>.json (Clips::Load("Pets/Wag") reads animations/Pets/Wag.json):
//   {
//     "name": "Wag",              optional; default: the file name without folder and extension
//     "length": 1.0,              seconds, optional; default: the last key or event time
//     "loop": true,               optional, default false; or
//     "wrapMode": "Once" | "Loop" | "PingPong" | "ClampForever"
//     "curves": [
//       {"path": "Body/Tail",                 child path below the animated object; "" = itself
//        "property": "localEulerAngles.y",    see below
//        "interpolation": "linear",           or "constant" (each key holds until the next)
//        "keys": [[0, 0], [0.5, 30, 0, 0], {"time": 1, "value": 0, "inTangent": 0, "outTangent": 0}]}
//     ],
//     "events": [{"time": 0.5, "operation": "OnStep", "argument": "left"}]
//   }
// Keys: [time, value], [time, value, inTangent, outTangent] or the object form. A segment
// between two keys without tangents is linear; when either end has tangents it is a cubic
// Hermite segment (a missing tangent takes the segment's straight slope). Tangents are
// value per second. Keys are sorted by time on load.
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z (degrees), localRotation.x|y|z|w
// (a quaternion, normalised after sampling), localScale.x|y|z, "Type.field" (a registered
// float, int or bool setting of the first component of that type on the part; bools are
// on at 0.5 and above), or a plain name (a named float: an animator copies it into its
// float parameter of that name; readable with Animator/Animation::CurveValue).
// Events call the named operation, with the optional constant argument, on the
// behaviours of the animated object (GameObject::SendMessage) when playback passes
// their time: once per pass, so once per cycle of a looping clip.
//
// A file that is missing, not JSON or malformed anywhere gives an empty clip and one
// error line per problem, "<file>: <json pointer>: <message>".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/registry.h"

namespace tw {

// How clip time maps onto the clip past its end. Default (component settings only)
// defers to the clip's own mode.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key (value per second)
    float outTangent = 0.0f;  // slope leaving the key
    bool hasTangents = false;
};

// A float over time; constant past its first and last keys.
struct AnimationCurve {
    std::vector<Keyframe> keys;  // sorted by time
    bool stepped = false;        // "constant" interpolation
    // The value at time t; 0 without keys.
    float Evaluate(float t) const;
};

enum class ClipProperty { LocalPosition, LocalEulerAngles, LocalRotation, LocalScale, Float };

struct ClipCurve {
    std::string path;  // part below the animated object; "" = the object itself
    ClipProperty property = ClipProperty::LocalPosition;
    int axis = 0;           // x, y, z (and w = 3 for LocalRotation)
    std::string floatName;  // Float only: "Type.field" or a plain name
    AnimationCurve curve;
};

struct ClipEvent {
    float time = 0.0f;
    std::string operation;
    Json argument;  // null when the event has none
};

// The curves of one part grouped by channel (indices into AnimationClip::curves, -1 = none).
struct ClipPart {
    std::string path;
    int position[3] = {-1, -1, -1};
    int euler[3] = {-1, -1, -1};
    int quaternion[4] = {-1, -1, -1, -1};
    int scale[3] = {-1, -1, -1};
    std::vector<int> floats;
    bool HasPosition() const { return position[0] >= 0 || position[1] >= 0 || position[2] >= 0; }
    bool HasRotation() const;
    bool HasScale() const { return scale[0] >= 0 || scale[1] >= 0 || scale[2] >= 0; }
};

struct AnimationClip {
    std::string name;
    std::string file;  // where it was read from, for messages ("" when built in code)
    float length = 0.0f;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // sorted by time
    std::vector<ClipPart> parts;    // built by Index()

    bool IsEmpty() const { return curves.empty() && events.empty(); }
    bool Loops() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
    // Clip time for an unwrapped playing time under `mode` (Default: the clip's own).
    float LocalTime(float time, WrapMode mode = WrapMode::Default) const;
    // Groups the curves by part; call after editing curves (Parse and Clips::Add do).
    void Index();
    const ClipPart* FindPart(std::string_view path) const;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

namespace Clips {
// The clip at animations/<path>.json ("" or ".json" suffix optional), cached. Never null:
// a missing or damaged file gives an empty clip, logged once (the failure is cached too).
ClipPtr Load(const std::string& path);
// Reads clip JSON text; false with "<fileName>: <json pointer>: <message>" lines in
// `errors` (then `out` is an empty clip named after the file).
bool Parse(std::string_view text, const std::string& fileName, AnimationClip& out, std::vector<std::string>& errors);
// Puts a clip built in code into the cache under `path`, replacing any file of that path.
ClipPtr Add(const std::string& path, AnimationClip clip);
// Drops every cached clip (World::Reset does this too).
void ClearCache();
// The asset file path of a clip path: "Pets/Wag" -> "animations/Pets/Wag.json".
std::string FileFor(const std::string& path);
}  // namespace Clips

}  // namespace tw
