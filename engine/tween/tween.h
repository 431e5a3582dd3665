// Tweens: values that change over time towards a target value along an easing
// curve, driven by the frame loop after Update (scaled time unless unscaled).
// Transform moves, rotations and scales are built here; other modules (UI) build
// their tweens on the generic Tween::Value forms, which call a setter every step.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace tw {

// Easing curves: map progress 0..1 to a blend factor. Every curve gives 0 at 0
// and 1 at 1, except Punch and Shake, which give 0 at both ends (they swing
// around the start value and come back to it). Scene data names them by the
// registered enum names ("Linear", "InQuad", "OutQuad", "InOutQuad", ...).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Punch,   // jumps towards the end value, overshoots back and forth, settles on the start
    Shake,   // decaying irregular oscillation around the start (each vector axis differs)
    Spring,  // damped overshoot past the end value, settling on it
};

namespace Easing {
// Blend factor of curve `e` at progress t (t is clamped to 0..1).
float Evaluate(Ease e, float t);
// Shake for one vector channel: channels get different, fixed patterns so a
// shaken position moves irregularly in space rather than along a line.
float Shake(float t, int channel);
}  // namespace Easing

// How a looping tween begins its next cycle.
enum class LoopType {
    Restart,   // jumps back to the start value
    PingPong,  // runs backwards to the start value, then forwards again
};

// Handle to a running tween and the builder that configures it. Creating a tween
// starts it: it first moves on the next tween step of the frame loop. Handles are
// cheap copies; once the tween has ended (completed, cancelled, target destroyed)
// every call on a handle is a no-op and IsRunning() reads false.
//
// Rules every tween follows:
// - It has a target object (possibly empty for free value tweens). When the target
//   is destroyed the tween stops silently: no step, no completion call.
// - It keeps running while its target is inactive.
// - Transform tweens read their start value when they begin (after any delay).
// - A callback or setter that throws is caught and logged ("Tween callback: ..."),
//   and that tween stops.
class Tween {
public:
    Tween() = default;  // empty handle

    // ---- Transform tweens ------------------------------------------------------
    static Tween Move(Transform& t, Vec3 to, float seconds);       // world position
    static Tween MoveLocal(Transform& t, Vec3 to, float seconds);  // local position
    // One axis of the world (MoveX/Y/Z) or local (MoveLocalX/Y/Z) position; the others are left alone.
    static Tween MoveX(Transform& t, float to, float seconds);
    static Tween MoveY(Transform& t, float to, float seconds);
    static Tween MoveZ(Transform& t, float to, float seconds);
    static Tween MoveLocalX(Transform& t, float to, float seconds);
    static Tween MoveLocalY(Transform& t, float to, float seconds);
    static Tween MoveLocalZ(Transform& t, float to, float seconds);
    // Rotation to world (Rotate) or local (RotateLocal) Euler angles in degrees. The
    // angle values are interpolated, not the shortest rotation: from 0 to 720 about
    // y turns twice, from 350 to 10 turns 340 degrees backwards.
    static Tween Rotate(Transform& t, Vec3 eulerTo, float seconds);
    static Tween RotateLocal(Transform& t, Vec3 eulerTo, float seconds);
    // Turns by `degrees` about `axis` in total. Each step applies only the angle
    // gained since the previous step, so other code may rotate the object meanwhile.
    static Tween RotateBy(Transform& t, Vec3 axis, float degrees, float seconds, Space space = Space::Self);
    static Tween Scale(Transform& t, Vec3 to, float seconds);  // local scale

    // ---- Plain values ------------------------------------------------------------
    // From `from` to `to`; onStep(value) is called every step with the eased value.
    // `target` ties the tween's life to an object (empty: a free tween).
    static Tween Value(Ref<Object> target, float from, float to, float seconds, std::function<void(float)> onStep);
    static Tween Value(Ref<Object> target, Vec2 from, Vec2 to, float seconds, std::function<void(Vec2)> onStep);
    static Tween Value(Ref<Object> target, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> onStep);
    static Tween Value(Ref<Object> target, Color from, Color to, float seconds, std::function<void(Color)> onStep);

    // ---- Configuration (chainable; call right after creating) ---------------------
    Tween& SetEase(Ease e);          // Linear by default
    Tween& SetDelay(float seconds);  // wait before starting
    // Number of cycles in total (1 = play once, -1 = forever; 0 counts as 1).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetUnscaled(bool on = true);  // advance on unscaled time (runs at time scale 0)
    // Called once after the last cycle; never when cancelled or the target died.
    Tween& OnComplete(std::function<void()> fn);
    // Called after every step, once the new value is applied.
    Tween& OnStep(std::function<void()> fn);

    // New end value while running: the tween goes on from where it is towards it,
    // over its remaining time. Vector forms fit Move/Rotate/Scale and the Vec3
    // value; a float fits the axis moves, RotateBy (total degrees) and the float value.
    Tween& SetEnd(float to);
    Tween& SetEnd(Vec2 to);
    Tween& SetEnd(Vec3 to);
    Tween& SetEnd(Color to);

    // ---- Control -------------------------------------------------------------------
    bool IsRunning() const;              // created and not yet ended
    void Cancel();                       // stops now; no completion call
    uint64_t Id() const { return id_; }  // 0 for an empty handle

    // Cancels every tween (and sequence) whose target is `target`; returns how many.
    static int CancelAll(Ref<Object> target);
    static void CancelAll();  // every tween
    static bool IsTweening(Ref<Object> target);
    static int RunningCount();  // top-level tweens and sequences

    friend bool operator==(const Tween& a, const Tween& b) { return a.id_ == b.id_; }

protected:
    explicit Tween(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// Tweens played one after another or together on one clock. Parts added to a
// sequence are taken out of the runner and driven on the sequence's clock (their
// own unscaled flag is ignored); delays and loops of a part count towards its
// length (a part that loops forever never ends). A looping sequence restarts or
// plays its parts backwards; AppendCall points fire only when played forwards.
// The sequence takes delay, loops, callbacks and unscaled mode from the Tween
// configuration it inherits; SetEase and SetEnd do nothing on it.
class Sequence : public Tween {
public:
    Sequence() = default;  // empty handle
    // A new empty sequence; `target` ties its life to an object (optional).
    static Sequence Create(Ref<Object> target = {});

    Sequence& Append(Tween part);                    // starts after everything added before
    Sequence& Join(Tween part);                      // starts with the previously added part
    Sequence& Interval(float seconds);               // gap before the next appended part
    Sequence& AppendCall(std::function<void()> fn);  // called when the sequence reaches this point
    void Kill() { Cancel(); }                        // stops the sequence and all its parts
    float Length() const;                            // one cycle in seconds (excluding the sequence's delay)

private:
    explicit Sequence(uint64_t id) : Tween(id) {}
};

}  // namespace tw
