/*
 * Moves values toward an end over time and writes them to transforms or user callbacks. Tween and
 * Sequence refer to records by id; the records live in one Runner, and an id whose record is dead
 * or erased is ignored. Tick, hooked into PostUpdate when the first tween is made, advances
 * top-level records and calls Seek, which sets the state for a point in time; a sequence passes
 * that on to its parts through MoveParts. Kill only marks a record, and Sweep erases it once no
 * Tick is running, because callbacks may cancel the very tween that is calling them.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// One tween or sequence. Values of every kind travel as vec4 (dims channels used)
// so that easing, looping and end changes are written once.
struct Rec {
    uint64_t id = 0;
    uint64_t parent = 0;  // owning sequence, 0 at top level
    bool isSequence = false;
    // Kept apart from `target` so that TargetGone can tell a tween that never had an object from
    // one whose object is gone.
    bool hasTarget = false;
    Ref<Object> target;

    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;  // negative: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    double elapsed = 0.0;  // top-level clock, delay included

    int dims = 1;
    glm::vec4 from{0.0f}, to{0.0f}, cur{0.0f};
    bool started = false;
    std::function<void(glm::vec4&)> begin;  // reads the start value from the target
    std::function<void(const glm::vec4&)> apply;

    // Where the last step left the value, for end changes.
    int64_t lastLoop = 0;
    bool lastForward = true;
    float lastP = 0.0f;
    // After an end change: the current leg runs from rebaseFrom at progress rebaseP0.
    bool rebased = false;
    int64_t rebaseLoop = 0;
    float rebaseP0 = 0.0f;
    glm::vec4 rebaseFrom{0.0f};

    std::function<void()> onComplete, onStep;
    bool dead = false;

    // Sequences.
    struct Item {
        enum Kind { Appended, Joined, Gap, Call } kind = Appended;
        uint64_t child = 0;
        float gap = 0.0f;
        std::function<void()> call;
        double offset = 0.0, len = 0.0;  // laid out before every step
        double pos = -1.0;               // child time last applied; -1: not reached this cycle
    };
    std::vector<Item> items;
    int64_t seqLoop = -1;  // -1: not started
    double seqTime = 0.0;
};

// `all` owns the records; `top` keeps ids in creation order, the order in which Tick runs them.
// Parts taken into a sequence stay in `top` and are skipped because of their parent field.
struct Runner {
    std::unordered_map<uint64_t, std::unique_ptr<Rec>> all;
    std::vector<uint64_t> top;
    uint64_t nextId = 1;
    int ticking = 0;
    bool installed = false;
};

Runner& R() {
    static Runner r;
    return r;
}

Rec* Find(uint64_t id) {
    if (id == 0) return nullptr;
    auto& all = R().all;
    auto it = all.find(id);
    return it == all.end() || it->second->dead ? nullptr : it->second.get();
}

// Marks the record and, through its items, nested parts. Nothing is freed here, since the caller
// may be running inside one of the record's own callbacks. No completion callback runs.
void Kill(Rec& r) {
    if (r.dead) return;
    r.dead = true;
    for (auto& item : r.items)
        if (Rec* c = Find(item.child)) Kill(*c);
}

// Destroys records together with their callbacks, so call it only while `ticking` is 0. The map
// goes first, as the second step drops the ids no longer found in it.
void Sweep() {
    Runner& run = R();
    for (auto it = run.all.begin(); it != run.all.end();) it = it->second->dead ? run.all.erase(it) : std::next(it);
    std::erase_if(run.top, [&](uint64_t id) { return run.all.find(id) == run.all.end(); });
}

void KillEverything() {
    Runner& run = R();
    for (auto& [id, r] : run.all) r->dead = true;
    if (run.ticking == 0) Sweep();
}

// Runs a user callback; a fault is logged and reported as false.
template <class F>
bool Guarded(F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Tween callback: ") + e.what());
    } catch (...) {
        Log::Error("Tween callback: unknown exception");
    }
    return false;
}

// An object waiting to be destroyed already counts as gone; a tween made without a target never
// does.
bool TargetGone(const Rec& r) {
    if (!r.hasTarget) return false;
    Object* o = r.target.Get();
    return !o || o->IsPendingDestroy();
}

void Tick();

void Install() {
    Runner& run = R();
    if (run.installed) return;
    run.installed = true;
    World::Get().AddHook(Phase::PostUpdate, [] { Tick(); });
    World::AddResetHandler([] { KillEverything(); });
}

// Registers a top-level record. A negative, infinite or NaN length becomes 0, which makes the
// tween jump to its end on its first step. The returned reference stays good after the move, as
// only the owning pointer moves.
Rec& NewRec(Ref<Object> target, float seconds) {
    Install();
    Runner& run = R();
    auto rec = std::make_unique<Rec>();
    rec->id = run.nextId++;
    rec->target = target;
    rec->hasTarget = !target.Id().IsNull();
    rec->duration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    Rec& r = *rec;
    run.all.emplace(r.id, std::move(rec));
    run.top.push_back(r.id);
    return r;
}

double CycleLength(Rec& r);

// Delay plus the cycles: delay 0.5, cycle 2 and 3 loops give 6.5. The zero-cycle test comes first,
// so an endless tween of no length ends right after its delay instead of running on without
// moving.
double TotalLength(Rec& r) {
    double cycle = CycleLength(r);
    if (cycle <= 0.0) return r.delay;
    if (r.loops < 0 || !std::isfinite(cycle)) return kForever;
    return r.delay + cycle * r.loops;
}

// Lays out a sequence's items on its clock; returns the length of one cycle.
double Layout(Rec& s) {
    // Redone before each step because a part's delay, loops or items may have changed. Append 2 s,
    // Join 3 s, Interval 1 s, Append 1 s puts the parts at 0, 0 and 4 and gives a length of 5.
    // Join uses the start of the latest part, which gaps and calls do not move.
    double cursor = 0.0, lastStart = 0.0;
    for (auto& item : s.items) {
        switch (item.kind) {
            case Rec::Item::Gap: cursor += item.gap; break;
            case Rec::Item::Call:
                item.offset = cursor;
                item.len = 0.0;
                break;
            case Rec::Item::Appended:
            case Rec::Item::Joined: {
                // A part cancelled on its own keeps its place so later parts do not jump.
                if (Rec* c = Find(item.child)) item.len = TotalLength(*c);
                item.offset = item.kind == Rec::Item::Appended ? cursor : lastStart;
                lastStart = item.offset;
                cursor = std::max(cursor, item.offset + item.len);
                break;
            }
        }
    }
    return cursor;
}

double CycleLength(Rec& r) { return r.isSequence ? Layout(r) : r.duration; }

// Splits a local time (delay removed) into a cycle index and the time within it.
void SplitLoops(const Rec& r, double cycle, double local, int64_t& loop, double& within) {
    if (cycle <= 0.0 || !std::isfinite(cycle)) {
        loop = 0;
        within = cycle <= 0.0 ? 0.0 : local;
        return;
    }
    loop = int64_t(std::floor(local / cycle));
    within = local - double(loop) * cycle;
    // Past the end, this holds the end of the last cycle. With cycle 2 and 3 loops, local 5 is
    // loop 2, within 1; local 6 would be loop 3, within 0, and show a start value, so it becomes
    // loop 2, within 2.
    if (r.loops >= 0 && loop >= r.loops) {
        loop = std::max(0, r.loops - 1);
        within = cycle;
    }
}

bool Seek(Rec& r, double t);

float Factor(const Rec& r, int channel, float p) {
    // Shake goes by channel so that x, y and z wobble differently; Evaluate would give them the
    // same curve.
    return r.ease == Ease::Shake ? Easing::Shake(p, channel) : Easing::Evaluate(r.ease, p);
}

bool SeekTween(Rec& r, double t) {
    double local = t - r.delay;
    // Still in the delay: nothing is read or written. Once started, a time before the delay's end
    // is held at 0 instead.
    if (local < 0.0 && !r.started) return true;
    if (local < 0.0) local = 0.0;
    if (!r.started) {
        r.started = true;
        // The start is read now and not when the tween was made, so it picks up changes to the
        // target during the delay or earlier parts of a sequence.
        if (r.begin) r.begin(r.from);
        r.cur = r.from;
    }
    int64_t loop;
    double within;
    SplitLoops(r, r.duration, local, loop, within);
    float p = r.duration > 0.0f ? float(within / r.duration) : 1.0f;
    bool forward = r.loopType == LoopType::Restart || loop % 2 == 0;

    glm::vec4 v = r.cur;
    // After an end change the rest of the leg is eased afresh from where the value stood, without
    // a jump. Linear 0 to 10, changed to 20 at p = 0.4 (value 4): at p = 0.7, q = 0.3 / 0.6 = 0.5
    // and the value is 4 + 16 * 0.5 = 12.
    bool rebase = r.rebased && loop == r.rebaseLoop && p >= r.rebaseP0;
    float q = rebase && r.rebaseP0 < 1.0f ? (p - r.rebaseP0) / (1.0f - r.rebaseP0) : 1.0f;
    // A rebased leg going back heads for `from` with the ease mirrored: for a curve from 0 to 1, q
    // = 0 gives rebaseFrom and q = 1 gives `from`.
    for (int i = 0; i < r.dims; ++i) {
        if (rebase && forward)
            v[i] = r.rebaseFrom[i] + (r.to[i] - r.rebaseFrom[i]) * Factor(r, i, q);
        else if (rebase)
            v[i] = r.rebaseFrom[i] + (r.from[i] - r.rebaseFrom[i]) * (1.0f - Factor(r, i, 1.0f - q));
        else
            v[i] = r.from[i] + (r.to[i] - r.from[i]) * Factor(r, i, forward ? p : 1.0f - p);
    }
    if (r.rebased && loop != r.rebaseLoop) r.rebased = false;
    // Stored before `apply` runs, so a SetEnd made inside that callback starts from this step's
    // value.
    r.cur = v;
    r.lastLoop = loop;
    r.lastForward = forward;
    r.lastP = p;
    if (r.apply && !Guarded([&] { r.apply(v); })) return false;
    return true;
}

// Applies the parts of a sequence between its last time and `to` on the current cycle.
void MoveParts(Rec& s, double to, bool forward) {
    // `pos` makes a part move only when its time changes in the direction of travel. Do not use
    // `item` after a Seek or a user call: the callback may add items, and the vector may then move
    // them.
    auto visit = [&](Rec::Item& item) {
        if (s.dead) return;
        if (item.kind == Rec::Item::Gap) return;
        if (item.kind == Rec::Item::Call) {
            // Runs once per pass: `pos` goes from -1 to 0 here, and a backward move to before the
            // offset arms it again. It is set before the call, while `item` is still valid.
            if (forward && to >= item.offset && item.pos < 0.0) {
                item.pos = 0.0;
                std::function<void()> call = item.call;  // the call may add items to the sequence
                if (call && !Guarded(call)) Kill(s);
            } else if (!forward && to < item.offset) {
                item.pos = -1.0;
            }
            return;
        }
        Rec* c = Find(item.child);
        if (!c) return;
        if (TargetGone(*c)) {
            Kill(*c);
            return;
        }
        double local = to - item.offset;
        if (forward) {
            if (local < 0.0) return;
            // Held at the part's length, so a long frame still lands on its exact end. A part of
            // no length is applied once too, as its target 0 is above the initial -1.
            double target = std::min(local, item.len);
            if (target <= item.pos) return;
            bool completes = target >= item.len && item.pos < item.len;
            item.pos = target;
            if (!Seek(*c, target)) {
                Kill(*c);
                return;
            }
            if (completes && c->onComplete) {
                std::function<void()> done = c->onComplete;
                if (!Guarded(done)) Kill(*c);
            }
        } else {
            if (item.pos < 0.0) return;
            double target = std::max(local, 0.0);
            if (target >= item.pos) return;
            item.pos = target;
            if (!Seek(*c, target)) Kill(*c);
        }
    };
    // Backward goes in reverse order, so where two parts move the same value, the earlier one
    // writes last and its start value stays. Indexes survive items being added during the walk;
    // iterators would not.
    if (forward)
        for (size_t i = 0; i < s.items.size(); ++i) visit(s.items[i]);
    else
        for (size_t i = s.items.size(); i-- > 0;) visit(s.items[i]);
}

// Puts every part back at its start for a new cycle of a restarting sequence.
void RewindParts(Rec& s) {
    // Walks back to 0 so that the targets get their start values; the positions are then cleared
    // so parts and calls play again. The tweens stay `started`, so each cycle repeats from the
    // start value read first, without another `begin`.
    MoveParts(s, 0.0, false);
    for (auto& item : s.items) {
        item.pos = -1.0;
        if (Rec* c = Find(item.child); c && c->isSequence) {
            RewindParts(*c);
            c->seqLoop = -1;
        }
    }
}

bool SeekSequence(Rec& s, double t) {
    double local = t - s.delay;
    if (local < 0.0 && s.seqLoop < 0) return true;
    if (local < 0.0) local = 0.0;
    s.started = true;
    double cycle = Layout(s);
    int64_t loop;
    double within;
    SplitLoops(s, cycle, local, loop, within);
    bool forward = s.loopType == LoopType::Restart || loop % 2 == 0;
    // The way back counts down: with cycle 4, local 5 is loop 1, within 1, time 3.
    double time = forward ? within : cycle - within;
    if (s.seqLoop < 0) {
        s.seqLoop = loop;
        s.seqTime = 0.0;
        if (!forward) MoveParts(s, cycle, true);  // entered mid ping-pong: play the way out first
    } else if (loop != s.seqLoop) {
        // A frame seldom ends exactly on a cycle's end. Going from 1.9 to 2.1 with cycle 2, the
        // parts first move on to 2, so a call at 1.95 still runs; a restarting sequence is then
        // rewound and moved to 0.1.
        bool wasForward = s.loopType == LoopType::Restart || s.seqLoop % 2 == 0;
        MoveParts(s, wasForward ? cycle : 0.0, wasForward);  // finish the cycle that was running
        if (s.loopType == LoopType::Restart) RewindParts(s);
    }
    if (s.dead) return true;
    MoveParts(s, time, forward);
    s.seqLoop = loop;
    s.seqTime = time;
    return true;
}

// Applies the state at time t (the tween's own clock, delay included). False when a
// callback faulted; the caller stops the tween.
bool Seek(Rec& r, double t) {
    bool ok = r.isSequence ? SeekSequence(r, t) : SeekTween(r, t);
    if (!ok) return false;
    if (r.dead) return true;
    if (!r.started || !r.onStep) return true;
    std::function<void()> step = r.onStep;  // the callback may replace itself
    return Guarded(step);
}

void Tick() {
    Runner& run = R();
    // Holds off Sweep during the pass, so neither records nor entries of `top` disappear under the
    // loop when callbacks cancel tweens.
    ++run.ticking;
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    // Tweens created by callbacks during this pass first move next frame.
    const size_t n = run.top.size();
    for (size_t i = 0; i < n; ++i) {
        Rec* r = Find(run.top[i]);
        if (!r || r->parent != 0) continue;
        if (TargetGone(*r)) {
            Kill(*r);
            continue;
        }
        float dt = r->unscaled ? unscaled : scaled;
        if (!(dt > 0.0f)) continue;  // paused clock: nothing moves, nothing is called
        r->elapsed += dt;
        if (!Seek(*r, r->elapsed)) {
            Kill(*r);
            continue;
        }
        // Tested after Seek, so the final value has been applied already. The length is worked out
        // anew, as a callback may have changed loops or added parts.
        if (r->dead || r->elapsed < TotalLength(*r)) continue;
        // Ended: the handle reads as not running inside its completion call.
        std::function<void()> done = std::move(r->onComplete);
        Kill(*r);
        if (done) Guarded(done);
    }
    if (--run.ticking == 0) Sweep();
}

Rec* Live(uint64_t id) { return Find(id); }

uint64_t MakeTransformTween(Transform& t, float seconds, int dims, std::function<void(Transform&, glm::vec4&)> read,
                            std::function<void(Transform&, const glm::vec4&)> write, glm::vec4 to) {
    Ref<Transform> ref(&t);
    Rec& r = NewRec(ref, seconds);
    r.dims = dims;
    r.to = to;
    r.begin = [ref, read](glm::vec4& from) {
        if (Transform* tr = ref.Get()) read(*tr, from);
    };
    r.apply = [ref, write](const glm::vec4& v) {
        if (Transform* tr = ref.Get()) write(*tr, v);
    };
    return r.id;
}

glm::vec4 V4(Vec3 v) { return {v.x, v.y, v.z, 0.0f}; }
Vec3 V3(const glm::vec4& v) { return {v.x, v.y, v.z}; }

uint64_t MoveAxis(Transform& t, int axis, bool local, float to, float seconds) {
    return MakeTransformTween(
        t, seconds, 1,
        [axis, local](Transform& tr, glm::vec4& from) { from.x = (local ? tr.LocalPosition() : tr.Position())[axis]; },
        [axis, local](Transform& tr, const glm::vec4& v) {
            // The position is read anew and only one axis replaced, so tweens on different axes
            // can run side by side.
            Vec3 p = local ? tr.LocalPosition() : tr.Position();
            p[axis] = v.x;
            if (local)
                tr.SetLocalPosition(p);
            else
                tr.SetPosition(p);
        },
        glm::vec4(to, 0.0f, 0.0f, 0.0f));
}

Rec& NewValue(Ref<Object> target, float seconds, int dims, glm::vec4 from, glm::vec4 to) {
    Rec& r = NewRec(target, seconds);
    r.dims = dims;
    r.from = from;
    r.to = to;
    return r;
}

}  // namespace

// ---- factories -------------------------------------------------------------------

Tween Tween::Move(Transform& t, Vec3 to, float seconds) {
    return Tween(MakeTransformTween(
        t, seconds, 3, [](Transform& tr, glm::vec4& from) { from = V4(tr.Position()); },
        [](Transform& tr, const glm::vec4& v) { tr.SetPosition(V3(v)); }, V4(to)));
}
Tween Tween::MoveLocal(Transform& t, Vec3 to, float seconds) {
    return Tween(MakeTransformTween(
        t, seconds, 3, [](Transform& tr, glm::vec4& from) { from = V4(tr.LocalPosition()); },
        [](Transform& tr, const glm::vec4& v) { tr.SetLocalPosition(V3(v)); }, V4(to)));
}
Tween Tween::MoveX(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 0, false, to, seconds)); }
Tween Tween::MoveY(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 1, false, to, seconds)); }
Tween Tween::MoveZ(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 2, false, to, seconds)); }
Tween Tween::MoveLocalX(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 0, true, to, seconds)); }
Tween Tween::MoveLocalY(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 1, true, to, seconds)); }
Tween Tween::MoveLocalZ(Transform& t, float to, float seconds) { return Tween(MoveAxis(t, 2, true, to, seconds)); }

// Interpolates the three angles separately as plain numbers: from 350 to 10 goes down through 180,
// not the short way over 360.
Tween Tween::Rotate(Transform& t, Vec3 eulerTo, float seconds) {
    return Tween(MakeTransformTween(
        t, seconds, 3, [](Transform& tr, glm::vec4& from) { from = V4(tr.EulerAngles()); },
        [](Transform& tr, const glm::vec4& v) { tr.SetEulerAngles(V3(v)); }, V4(eulerTo)));
}
Tween Tween::RotateLocal(Transform& t, Vec3 eulerTo, float seconds) {
    return Tween(MakeTransformTween(
        t, seconds, 3, [](Transform& tr, glm::vec4& from) { from = V4(tr.LocalEulerAngles()); },
        [](Transform& tr, const glm::vec4& v) { tr.SetLocalEulerAngles(V3(v)); }, V4(eulerTo)));
}

Tween Tween::RotateBy(Transform& t, Vec3 axis, float degrees, float seconds, Space space) {
    // The value is the angle turned so far; only its change is applied to the transform.
    auto applied = std::make_shared<float>(0.0f);
    return Tween(MakeTransformTween(
        t, seconds, 1,
        [applied](Transform&, glm::vec4& from) {
            from = glm::vec4(0.0f);
            *applied = 0.0f;
        },
        [applied, axis, space](Transform& tr, const glm::vec4& v) {
            // Going from 45 to 54 degrees turns by 9. Other rotations of the transform are kept,
            // and a sequence moving backward gives a negative delta that undoes the turn.
            float delta = v.x - *applied;
            *applied = v.x;
            if (delta != 0.0f) tr.Rotate(axis, delta, space);
        },
        glm::vec4(degrees, 0.0f, 0.0f, 0.0f)));
}

Tween Tween::Scale(Transform& t, Vec3 to, float seconds) {
    return Tween(MakeTransformTween(
        t, seconds, 3, [](Transform& tr, glm::vec4& from) { from = V4(tr.LocalScale()); },
        [](Transform& tr, const glm::vec4& v) { tr.SetLocalScale(V3(v)); }, V4(to)));
}

Tween Tween::Value(Ref<Object> target, float from, float to, float seconds, std::function<void(float)> onStep) {
    Rec& r = NewValue(target, seconds, 1, {from, 0, 0, 0}, {to, 0, 0, 0});
    // Without onStep nothing is applied, but the tween still runs for its time and its completion
    // call.
    if (onStep) r.apply = [fn = std::move(onStep)](const glm::vec4& v) { fn(v.x); };
    return Tween(r.id);
}
Tween Tween::Value(Ref<Object> target, Vec2 from, Vec2 to, float seconds, std::function<void(Vec2)> onStep) {
    Rec& r = NewValue(target, seconds, 2, {from, 0, 0}, {to, 0, 0});
    if (onStep) r.apply = [fn = std::move(onStep)](const glm::vec4& v) { fn(Vec2{v.x, v.y}); };
    return Tween(r.id);
}
Tween Tween::Value(Ref<Object> target, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> onStep) {
    Rec& r = NewValue(target, seconds, 3, V4(from), V4(to));
    if (onStep) r.apply = [fn = std::move(onStep)](const glm::vec4& v) { fn(V3(v)); };
    return Tween(r.id);
}
Tween Tween::Value(Ref<Object> target, Color from, Color to, float seconds, std::function<void(Color)> onStep) {
    Rec& r = NewValue(target, seconds, 4, from.ToVec4(), to.ToVec4());
    if (onStep) r.apply = [fn = std::move(onStep)](const glm::vec4& v) { fn(Color::FromVec4(v)); };
    return Tween(r.id);
}

// ---- configuration -----------------------------------------------------------------

Tween& Tween::SetEase(Ease e) {
    // Does nothing on an ended tween. A sequence ignores the ease; its parts use their own.
    if (Rec* r = Live(id_); r && !r->isSequence) r->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (Rec* r = Live(id_)) r->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (Rec* r = Live(id_)) {
        r->loops = count < 0 ? -1 : std::max(count, 1);
        r->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUnscaled(bool on) {
    // Tick reads this on top-level records only, so on a part it has no effect.
    if (Rec* r = Live(id_)) r->unscaled = on;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (Rec* r = Live(id_)) r->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnStep(std::function<void()> fn) {
    if (Rec* r = Live(id_)) r->onStep = std::move(fn);
    return *this;
}

namespace {
// Replaces the end value and, on a started tween, stores the point from which SeekTween continues.
// The channel count must match: a SetEnd(float) on a Move, which has three, is logged and ignored.
void ChangeEnd(uint64_t id, int dims, glm::vec4 to) {
    Rec* r = Find(id);
    if (!r || r->isSequence) return;
    if (r->dims != dims) {
        Log::Warning("Tween SetEnd: the new end has " + std::to_string(dims) + " channels, the tween has " +
                     std::to_string(r->dims) + "; ignored");
        return;
    }
    if (r->started) {
        r->rebased = true;
        r->rebaseLoop = r->lastLoop;
        r->rebaseP0 = r->lastP;
        r->rebaseFrom = r->cur;
    }
    r->to = to;
}
}  // namespace

Tween& Tween::SetEnd(float to) {
    ChangeEnd(id_, 1, {to, 0, 0, 0});
    return *this;
}
Tween& Tween::SetEnd(Vec2 to) {
    ChangeEnd(id_, 2, {to, 0, 0});
    return *this;
}
Tween& Tween::SetEnd(Vec3 to) {
    ChangeEnd(id_, 3, V4(to));
    return *this;
}
Tween& Tween::SetEnd(Color to) {
    ChangeEnd(id_, 4, to.ToVec4());
    return *this;
}

// ---- control -------------------------------------------------------------------------

bool Tween::IsRunning() const { return Live(id_) != nullptr; }

void Tween::Cancel() {
    if (Rec* r = Live(id_)) {
        Kill(*r);
        // During a pass the record may own the callback that called Cancel, so Tick sweeps it
        // later.
        if (R().ticking == 0) Sweep();
    }
}

int Tween::CancelAll(Ref<Object> target) {
    if (target.Id().IsNull()) return 0;
    int n = 0;
    for (auto& [id, r] : R().all)
        if (!r->dead && r->hasTarget && r->target.Id() == target.Id()) {
            Kill(*r);
            ++n;
        }
    if (R().ticking == 0) Sweep();
    return n;
}

void Tween::CancelAll() { KillEverything(); }

bool Tween::IsTweening(Ref<Object> target) {
    if (target.Id().IsNull()) return false;
    for (auto& [id, r] : R().all)
        if (!r->dead && r->hasTarget && r->target.Id() == target.Id()) return true;
    return false;
}

int Tween::RunningCount() {
    int n = 0;
    for (uint64_t id : R().top)
        if (Rec* r = Find(id); r && r->parent == 0) ++n;
    return n;
}

// ---- sequences -------------------------------------------------------------------------

Sequence Sequence::Create(Ref<Object> target) {
    // The length comes from the items, not from the 0 given here. An empty sequence without a
    // delay ends on the next moving frame, so add parts before then.
    Rec& r = NewRec(target, 0.0f);
    r.isSequence = true;
    return Sequence(r.id);
}

namespace {
// Takes `part` out of the runner and into sequence `seqId`; false (logged) if it cannot be.
bool Adopt(uint64_t seqId, uint64_t partId) {
    Rec* s = Find(seqId);
    if (!s) return false;
    Rec* p = Find(partId);
    if (!p) {
        Log::Warning("Sequence: the part to add has already ended; ignored");
        return false;
    }
    if (p->parent != 0) {
        Log::Warning("Sequence: the part already belongs to a sequence; ignored");
        return false;
    }
    // Walks up from the sequence to its outermost owner. If the part were among them, Layout would
    // recurse without end.
    for (Rec* a = s; a; a = Find(a->parent))
        if (a == p) {
            Log::Warning("Sequence: a sequence cannot contain itself; ignored");
            return false;
        }
    // A parent is what makes Tick skip the record; from now on the sequence supplies its time.
    p->parent = seqId;
    p->elapsed = 0.0;
    return true;
}

// Adopts `partId` into sequence `seqId` as its next item of `kind` (Appended or Joined).
void AddPart(uint64_t seqId, uint64_t partId, Rec::Item::Kind kind) {
    if (!Adopt(seqId, partId)) return;
    Rec::Item item;
    item.kind = kind;
    item.child = partId;
    Find(seqId)->items.push_back(std::move(item));
}
}  // namespace

Sequence& Sequence::Append(Tween part) {
    AddPart(id_, part.Id(), Rec::Item::Appended);
    return *this;
}

Sequence& Sequence::Join(Tween part) {
    AddPart(id_, part.Id(), Rec::Item::Joined);
    return *this;
}

Sequence& Sequence::Interval(float seconds) {
    // A gap moves the cursor for later Appended parts and calls; a Join after it still starts with
    // the previous part.
    if (Rec* s = Live(id_)) {
        Rec::Item item;
        item.kind = Rec::Item::Gap;
        item.gap = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
        s->items.push_back(std::move(item));
    }
    return *this;
}

Sequence& Sequence::AppendCall(std::function<void()> fn) {
    if (Rec* s = Live(id_)) {
        Rec::Item item;
        item.kind = Rec::Item::Call;
        item.call = std::move(fn);
        s->items.push_back(std::move(item));
    }
    return *this;
}

float Sequence::Length() const {
    // One cycle, without the sequence's own delay and loops; 0 once it has ended.
    Rec* s = Live(id_);
    return s ? float(Layout(*s)) : 0.0f;
}

}  // namespace tw
