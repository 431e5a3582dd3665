// The blending core shared by Animator and Animation: a set of playing clip tracks
// with weights, their clocks, fades and events, and the pose they write onto the parts
// of one model. Game code uses the components; this is their engine.
//
// Blending: each written value is the weighted mean over the tracks with weight > 0;
// a track whose clip does not animate that value contributes the part's rest pose
// (its local values when the mixer first bound it). Rotations blend by slerp of the
// quaternions (Euler curves are turned into quaternions first). A value stops being
// written once no track animates it; if its last track faded out or was cut by a
// switch, it returns to the rest pose once; a track that ran out (Once) or was
// stopped with keepPose leaves the value where it was.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/game_object.h"

namespace tw {

class PoseMixer {
public:
    struct Track {
        ClipPtr clip;
        int key = 0;        // the owner's state id
        float time = 0.0f;  // seconds of clip time, unwrapped (grows past the length)
        float speed = 1.0f;
        WrapMode wrap = WrapMode::Default;
        float weight = 1.0f;
        float fromWeight = 1.0f;
        float targetWeight = 1.0f;
        float fadeTime = 0.0f;
        float fadeLength = 0.0f;  // 0: no fade running
        bool started = false;     // events at the start time fire on the first advance
        bool paused = false;      // clock held (weight still fades)
    };
    // An event due this step; the clip pointer keeps the event alive while it is delivered.
    struct FiredEvent {
        ClipPtr clip;
        const ClipEvent* event = nullptr;
        int trackKey = 0;
    };

    // Label for messages ("Animator on 'Dog'").
    void SetOwnerLabel(std::string label) { label_ = std::move(label); }

    const std::vector<Track>& Tracks() const { return tracks_; }
    Track* Find(int key);
    const Track* Find(int key) const;
    // Adds a track at weight 0 (or 1 when `full`) and returns it.
    Track& Add(ClipPtr clip, int key, float time, bool full);
    // Fades `key` to weight 1 and every other track to 0 over `seconds` (0: at once).
    void FadeTo(int key, float seconds);
    // Removes a track; keepPose leaves what it wrote where it is instead of restoring rest.
    void Remove(int key, bool keepPose);
    // Removes every track but `key` (restoring rest for what only they animated).
    void RemoveAllBut(int key);
    void Clear();

    // Advances clocks and fades by dt seconds; due events are appended to `fired`.
    // Tracks that finished fading out are removed.
    void Advance(float dt, std::vector<FiredEvent>& fired);
    // Writes the blended pose onto the parts below `root`.
    void Apply(GameObject& root);
    // Sends each fired event as a message (GameObject::SendMessage) to the behaviours of
    // `owner`, in order; stops once a handler destroys or deactivates the owner.
    static void SendEvents(GameObject& owner, const std::vector<FiredEvent>& fired);
    // Last blended value of a named float curve (0 when none played).
    float NamedValue(const std::string& name) const;
    const std::map<std::string, float>& NamedValues() const { return named_; }
    // Forgets every bound part and its rest pose (the next Apply binds again).
    void Unbind();

private:
    struct Part {
        Ref<Transform> transform;
        bool missing = false;
        Vec3 restPosition{0.0f};
        Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 restScale{1.0f};
    };
    struct FloatTarget {
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        float rest = 0.0f;
        bool missing = false;
    };
    enum Channel { kPosition, kRotation, kScale };
    using ValueKey = std::pair<std::string, int>;  // part path, channel (floats: "path|name", -1)

    Part* Bind(GameObject& root, const std::string& path);
    FloatTarget* BindFloat(GameObject& root, const std::string& path, const std::string& name);
    void CollectEvents(const Track& t, float t0, float t1, std::vector<FiredEvent>& fired) const;
    void ForgetWritten(const AnimationClip& clip);
    void WriteRest(const ValueKey& key);
    void WriteFloat(FloatTarget& f, float value);

    std::string label_;
    std::vector<Track> tracks_;
    std::map<std::string, Part> parts_;
    std::map<std::string, FloatTarget> floats_;
    std::map<std::string, float> named_;
    std::set<ValueKey> written_;  // values the last Apply wrote
    std::set<std::string> warned_;
};

}  // namespace tw
