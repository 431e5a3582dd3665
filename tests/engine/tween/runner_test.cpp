// The tween runner in the frame loop: target lifetime, inactive targets, scaled
// and unscaled clocks, delays, loops, completion, cancelling, end changes and
// faulting callbacks.
#include "tween_fixture.h"

#include <stdexcept>

namespace tw::test {
namespace {

// Builds tweens, advances the world with Frames and checks which values the callbacks received and
// whether the handles still run. A frame is 0.25 s unless a test passes another length, so a
// one-second tween takes four frames and steps at quarters. Nothing moves between creation and the
// next frame, which is why delays, loops and clocks can still be chained on after the tween is
// made. Probe records the values and completions of float tweens. Tests with several cases reset
// the world at the start of each, so that tweens left from one case cannot reach the counts of the
// next.
class Runner : public TweenTest {};

// Records every value a float tween sets and how often it completed.
struct Probe {
    // The vector's size doubles as the number of steps taken, which is how the tests detect a step
    // too many or too few.
    std::vector<float> values;
    int completed = 0;
    // The callbacks hold this pointer, so the probe must stay at its address for as long as the
    // tween can still step.
    Tween Make(Ref<Object> target, float from, float to, float seconds) {
        return Tween::Value(target, from, to, seconds, [this](float v) { values.push_back(v); }).OnComplete([this] {
            ++completed;
        });
    }
    // The fallback lies far outside the values tweened here, so a tween that made no step fails a
    // comparison instead of passing as 0.
    float Last() const { return values.empty() ? -999.0f : values.back(); }
};

TEST_F(Runner, DestroyedTargetStopsTheTweenSilently) {
    struct Case {
        const char* name;
        bool destroyParent;  // the target dies with its parent
        bool sequence;       // the tween is a part of a sequence on a live object
    };
    for (Case c : {Case{"object", false, false}, Case{"parent", true, false}, Case{"in a sequence", false, true}}) {
        SCOPED_TRACE(c.name);
        World::Reset();
        auto* parent = GameObject::Create("parent");
        auto* g = GameObject::Create("target", &parent->GetTransform());
        Probe p;
        // This tween and the move below target the transform, not the object, so the destruction
        // has to be noticed through a component of the dying object.
        Tween value = p.Make(&g->GetTransform(), 0, 1, 1.0f);
        int moveDone = 0;
        Tween move = Tween::Move(g->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++moveDone; });
        Sequence seq;
        int seqDone = 0;
        if (c.sequence) {
            // The sequence belongs to a separate object that survives, so only its part loses its
            // target.
            auto* holder = GameObject::Create("holder");
            seq = Sequence::Create(holder);
            seq.Append(value).OnComplete([&] { ++seqDone; });
        }
        Frames(1);
        // Proves the tween was stepping before the destruction; otherwise the unchanged count
        // below would mean nothing.
        ASSERT_EQ(p.values.size(), 1u);
        Destroy(c.destroyParent ? parent : g);
        // 1.25 s, longer than the whole tween, so a survivor would have stepped and completed by
        // now.
        Frames(5);
        EXPECT_EQ(p.values.size(), 1u) << "no step after the target died";
        EXPECT_EQ(p.completed, 0);
        EXPECT_EQ(moveDone, 0);
        EXPECT_FALSE(value.IsRunning());
        EXPECT_FALSE(move.IsRunning());
        if (c.sequence) {
            // The dead part must not hold the sequence open: it still reaches its own end and
            // completes.
            EXPECT_EQ(seqDone, 1) << "the sequence goes on without the dead part";
        }
        EXPECT_EQ(Tween::RunningCount(), 0);
    }
}

TEST_F(Runner, InactiveTargetKeepsTweening) {
    auto* g = GameObject::Create("hidden");
    // Deactivated before the tween exists, so both starting and stepping happen on an inactive
    // object: half of 8 after two frames, all of it after four.
    g->SetActive(false);
    Tween move = Tween::MoveX(g->GetTransform(), 8.0f, 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 4.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 8.0f);
    EXPECT_FALSE(move.IsRunning());
}

TEST_F(Runner, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesWait) {
    Probe scaled, unscaled;
    // An empty target ties the tween to no object, so only the clock can hold it back here.
    scaled.Make({}, 0, 1, 1.0f);
    unscaled.Make({}, 0, 1, 1.0f).SetUnscaled();
    Time::SetTimeScale(0);
    Frames(2);
    EXPECT_TRUE(scaled.values.empty()) << "a paused clock neither moves nor calls";
    EXPECT_FLOAT_EQ(unscaled.Last(), 0.5f);
    Frames(2);
    EXPECT_EQ(unscaled.completed, 1);
    Time::SetTimeScale(0.5f);
    Frames(2);
    // Two frames at half speed advance the scaled clock by 2 * 0.25 * 0.5 = 0.25 s. The two paused
    // frames added nothing.
    EXPECT_FLOAT_EQ(scaled.Last(), 0.25f) << "half speed: 0.5 s of play time";
    Time::SetTimeScale(2.0f);
    Frames(1);
    // One frame at double speed adds 0.5 s to the 0.25 s already played.
    EXPECT_FLOAT_EQ(scaled.Last(), 0.75f);
}

TEST_F(Runner, DelayHoldsTheStartAndTransformTweensReadTheirStartThen) {
    Probe p;
    p.Make({}, 10, 20, 1.0f).SetDelay(0.5f);
    auto* g = GameObject::Create("mover");
    Tween::MoveX(g->GetTransform(), 10.0f, 1.0f).SetDelay(0.5f);
    Frames(1);
    EXPECT_TRUE(p.values.empty());
    g->GetTransform().SetPosition({6, 0, 0});  // moved during the delay: the tween starts from here
    Frames(2);
    // At 0.5 s the delay has just run out and progress is 0, which still counts as a step; the
    // next frame is a quarter in.
    ASSERT_EQ(p.values.size(), 2u);
    EXPECT_FLOAT_EQ(p.values[0], 10.0f) << "first step lands on the start";
    EXPECT_FLOAT_EQ(p.values[1], 12.5f);
    // A quarter of the way from 6 to 10. A start read at creation would have been 0 and given 2.5.
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 7.0f);
    Frames(3);
    EXPECT_EQ(p.completed, 1);
    EXPECT_FLOAT_EQ(p.Last(), 20.0f);
    EXPECT_FLOAT_EQ(g->GetTransform().Position().x, 10.0f);
}

TEST_F(Runner, LoopsRestartOrPingPongAndCompleteOnceAfterTheLast) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> values;  // one per 0.25 s frame
    };
    // At the seam between two cycles a restart shows the start of the new cycle, so its first 1 is
    // missing from the list, while ping-pong shows the turning point. An even number of ping-pong
    // legs ends on the start value, an odd number on the end value.
    const Case cases[] = {
        {"once", 1, LoopType::Restart, {0.25f, 0.5f, 0.75f, 1}},
        {"zero means once", 0, LoopType::PingPong, {0.25f, 0.5f, 0.75f, 1}},
        {"restart x2", 2, LoopType::Restart, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}},
        {"ping-pong x2", 2, LoopType::PingPong, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
        {"ping-pong x3", 3, LoopType::PingPong, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Probe p;
        Tween t = p.Make({}, 0, 1, 1.0f).SetLoops(c.loops, c.type);
        Frames(int(c.values.size()));
        // Must stop on a mismatch, because the loop below indexes both vectors.
        ASSERT_EQ(p.values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(p.values[i], c.values[i]) << "frame " << i;
        EXPECT_EQ(p.completed, 1);
        EXPECT_FALSE(t.IsRunning());
        // As long as another full cycle, so an extra loop would show up as steps and a second
        // completion.
        Frames(4);
        EXPECT_EQ(p.completed, 1) << "never again";
        EXPECT_EQ(p.values.size(), c.values.size());
    }
    // Forever: still running after many cycles, never completes.
    Probe forever;
    // One leg lasts 0.5 s, so the 40 frames below make 20 legs and finish back on 0.
    Tween t = forever.Make({}, 0, 1, 0.5f).SetLoops(-1, LoopType::PingPong);
    Frames(40);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(forever.completed, 0);
    EXPECT_FLOAT_EQ(forever.Last(), 0.0f) << "10 s is an even number of legs";
}

TEST_F(Runner, CompletionRunsExactlyOnceWithTheEndValueApplied) {
    struct Case {
        const char* name;
        float seconds, delay;
        int frames;  // frames until done
    };
    // The frame count is delay plus length, rounded up to whole frames: 0.5 + 0.5 s takes four,
    // and 0.6 s ends in the third at 0.75 s, where the value must stop at 7 and not run past it. A
    // zero length still waits for the first frame.
    for (Case c : {Case{"plain", 1.0f, 0, 4}, Case{"zero length", 0.0f, 0, 1}, Case{"delayed", 0.5f, 0.5f, 4},
                   Case{"between frames", 0.6f, 0, 3}}) {
        SCOPED_TRACE(c.name);
        World::Reset();
        float seen = -1;
        int done = 0;
        // Starts as true, so a completion that is not called fails the check below.
        bool runningInside = true;
        // Declared before the assignment because the completion callback reads the handle by
        // reference; it is filled in before the first frame runs.
        Tween t;
        t = Tween::Value({}, 3.0f, 7.0f, c.seconds, [&](float v) { seen = v; }).SetDelay(c.delay).OnComplete([&] {
            ++done;
            EXPECT_FLOAT_EQ(seen, 7.0f) << "end value applied before the call";
            runningInside = t.IsRunning();
        });
        Frames(c.frames - 1);
        EXPECT_EQ(done, 0);
        Frames(1);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(runningInside) << "the handle reads ended inside its completion call";
        Frames(3);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(Runner, CancelStopsWithoutCompletion) {
    auto* g = GameObject::Create("g");
    auto* other = GameObject::Create("other");
    Probe a, b, c, d;
    Tween ta = a.Make(g, 0, 1, 1.0f);
    Tween tb = b.Make(g, 0, 1, 1.0f);
    Tween tc = c.Make(other, 0, 1, 1.0f);
    Tween td = d.Make({}, 0, 1, 1.0f);
    td.OnStep([&] {
        // The setter runs before the step callback, so the second value is already recorded when
        // the tween cancels itself, and exactly two remain.
        if (d.values.size() == 2) td.Cancel();  // cancelling itself from inside a step
    });
    Frames(1);
    ta.Cancel();
    ta.Cancel();  // twice is harmless
    EXPECT_FALSE(ta.IsRunning());
    EXPECT_TRUE(Tween::IsTweening(g));
    // Returns how many tweens it stopped: only tb, since ta on the same target had already been
    // cancelled.
    EXPECT_EQ(Tween::CancelAll(g), 1);
    EXPECT_FALSE(Tween::IsTweening(g));
    EXPECT_FALSE(tb.IsRunning());
    EXPECT_TRUE(tc.IsRunning());
    // Five frames in total, one more than the surviving tween needs to complete.
    Frames(4);
    EXPECT_EQ(a.values.size(), 1u);
    EXPECT_EQ(b.values.size(), 1u);
    EXPECT_EQ(d.values.size(), 2u);
    EXPECT_EQ(a.completed + b.completed + d.completed, 0);
    EXPECT_EQ(c.completed, 1) << "another target's tween is untouched";
    // An empty handle is inert.
    Tween none;
    none.Cancel();
    // Setters on an empty handle do nothing and still return something to chain on.
    none.SetEase(Ease::OutQuad).SetLoops(3).SetEnd(2.0f);
    EXPECT_FALSE(none.IsRunning());
    EXPECT_EQ(Tween::CancelAll(Ref<Object>()), 0);
}

TEST_F(Runner, CancelAllAndWorldResetKillEveryTween) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        Probe p, q;
        p.Make({}, 0, 1, 1.0f);
        q.Make(GameObject::Create("g"), 0, 1, 1.0f).SetUnscaled();
        // Also shows that the previous pass left nothing behind, since one survivor would make
        // this 3.
        EXPECT_EQ(Tween::RunningCount(), 2);
        if (reset)
            World::Reset();
        else
            Tween::CancelAll();
        // Both ways reach the tween without a target as well as the unscaled one bound to an
        // object.
        EXPECT_EQ(Tween::RunningCount(), 0);
        Frames(3);
        EXPECT_TRUE(p.values.empty());
        EXPECT_TRUE(q.values.empty());
        EXPECT_EQ(p.completed + q.completed, 0);
    }
}

TEST_F(Runner, NewEndValueIsReachedFromWhereTheTweenIsOverTheRemainingTime) {
    Probe p;
    Tween t = p.Make({}, 0, 10, 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(p.Last(), 5.0f);
    t.SetEnd(20.0f);
    Frames(1);
    // The half second left runs from 5 to 20, and one frame is half of it: 5 + 7.5. Keeping the
    // old start and progress would give 15 instead, a visible jump.
    EXPECT_FLOAT_EQ(p.Last(), 12.5f) << "half of the remaining way from 5 to 20";
    Frames(1);
    EXPECT_FLOAT_EQ(p.Last(), 20.0f);
    EXPECT_EQ(p.completed, 1);

    // Transform: a chase that retargets each frame ends on the last target in time.
    auto* g = GameObject::Create("chaser");
    // After one frame the curve reads 0.125, so the object is at x = 0.5 when the target changes.
    Tween chase = Tween::Move(g->GetTransform(), {4, 0, 0}, 1.0f).SetEase(Ease::InOutQuad);
    Frames(1);
    Vec3 before = g->GetTransform().Position();
    chase.SetEnd(Vec3{0, 4, 0});
    Frames(1);
    // The remaining 0.75 s restart the curve from where the object was: a third of it is done.
    float k = Easing::Evaluate(Ease::InOutQuad, 1.0f / 3.0f);
    // A third into the new curve is 2/9, which puts the object near (0.39, 0.89, 0).
    EXPECT_TRUE(Near(g->GetTransform().Position(), before + (Vec3{0, 4, 0} - before) * k)) << "no jump";
    // Four frames altogether: retargeting does not extend the original second.
    Frames(2);
    EXPECT_TRUE(Near(g->GetTransform().Position(), {0, 4, 0}));
    EXPECT_FALSE(chase.IsRunning());

    // Before the start (in the delay) the new end simply replaces the old one.
    Probe late;
    Tween l = late.Make({}, 0, 10, 1.0f).SetDelay(0.5f);
    l.SetEnd(2.0f);
    Frames(4);
    // The 1 s played is 0.5 s of delay and half the tween, so the value is halfway from 0 to the
    // new end 2.
    EXPECT_FLOAT_EQ(late.Last(), 1.0f);

    // A restarting loop runs the next cycles from the start to the new end.
    Probe looped;
    Tween lt = looped.Make({}, 0, 10, 1.0f).SetLoops(2);
    Frames(2);
    lt.SetEnd(4.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(looped.Last(), 0.0f) << "restart";
    Frames(2);
    // Half of 0 to 4. The 5 reached when the end changed was the start of that one cycle only; a
    // second cycle from there would read 4.5.
    EXPECT_FLOAT_EQ(looped.Last(), 2.0f);
}

TEST_F(Runner, EndValueOfTheWrongKindIsRefusedWithALogLine) {
    Probe p;
    Tween t = p.Make({}, 0, 10, 1.0f);
    t.SetEnd(Vec3{1, 2, 3});
    EXPECT_TRUE(log_.ContainsAt(LogLevel::Warning, "Tween SetEnd"));
    Frames(4);
    // Refusing the value must not stop the tween either: it plays on to the end it was made with.
    EXPECT_FLOAT_EQ(p.Last(), 10.0f) << "the original end stands";
}

TEST_F(Runner, ThrowingCallbackIsLoggedAndStopsOnlyThatTween) {
    struct Case {
        const char* name;
        int throwInSetter, throwInStep, throwInComplete;  // step number that throws (0 never)
        size_t values;                                    // steps seen
    };
    // The value is recorded before anything can throw, so the count includes the failing step. A
    // throw from the step callback comes after that step's setter, hence 3; a throw on completion
    // comes after all four values.
    for (Case c : {Case{"setter", 2, 0, 0, 2}, Case{"step", 0, 3, 0, 3}, Case{"complete", 0, 0, 1, 4}}) {
        SCOPED_TRACE(c.name);
        World::Reset();
        log_.Clear();
        std::vector<float> values;
        int steps = 0, done = 0;
        Tween bad = Tween::Value({}, 0.0f, 1.0f, 1.0f,
                                 [&](float v) {
                                     values.push_back(v);
                                     // Throws on one exact count, so the values after it, not the
                                     // log, would show a tween that kept running.
                                     if (int(values.size()) == c.throwInSetter) throw std::runtime_error("boom");
                                 })
                        .OnStep([&] {
                            if (++steps == c.throwInStep) throw std::runtime_error("boom");
                        })
                        .OnComplete([&] {
                            // Counted before the throw, so the failing completion still registers
                            // as one call.
                            ++done;
                            if (c.throwInComplete) throw std::runtime_error("boom");
                        });
        Probe good;
        good.Make({}, 0, 1, 1.0f);
        Frames(6);
        EXPECT_EQ(log_.Count("Tween callback: boom"), 1);
        EXPECT_EQ(values.size(), c.values);
        EXPECT_FALSE(bad.IsRunning());
        EXPECT_EQ(done, c.throwInComplete ? 1 : 0) << "a stopped tween does not complete";
        EXPECT_EQ(good.completed, 1) << "the others carry on";
    }
    // Any thrown value, not only exceptions.
    World::Reset();
    log_.Clear();
    // An int carries no message, so the log falls back to a fixed text.
    Tween::Value({}, 0.0f, 1.0f, 1.0f, [](float) { throw 42; });
    Frames(2);
    EXPECT_TRUE(log_.ContainsAt(LogLevel::Error, "Tween callback: unknown exception"));
}

TEST_F(Runner, CallbacksMayStartNewTweensThatMoveFromTheNextFrame) {
    std::vector<float> second;
    // A tween without a setter is valid and serves as a plain timer.
    Tween::Value({}, 0.0f, 1.0f, 0.5f, nullptr).OnComplete([&] {
        Tween::Value({}, 1.0f, 2.0f, 0.5f, [&](float v) { second.push_back(v); });
    });
    Frames(2);
    // The new tween is added while the runner is stepping and gets no step in that frame, not even
    // one at its start value.
    EXPECT_TRUE(second.empty());
    Frames(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_FLOAT_EQ(second[0], 1.5f);
    EXPECT_FLOAT_EQ(second[1], 2.0f);
}

TEST_F(Runner, BadDurationsActAsZeroLength) {
    // Each length completes in the first frame with a single step on the end value. The NaN delay
    // counts as none; otherwise it could hold the tween back.
    for (float seconds : {-1.0f, std::nanf(""), 0.0f}) {
        SCOPED_TRACE(seconds);
        Probe p;
        p.Make({}, 0, 5, seconds).SetDelay(std::nanf(""));
        Frames(1);
        ASSERT_EQ(p.values.size(), 1u);
        EXPECT_FLOAT_EQ(p.values[0], 5.0f);
        EXPECT_EQ(p.completed, 1);
    }
}

TEST_F(Runner, VectorAndColourValuesBlendEveryChannel) {
    Vec2 v2{0};
    Vec3 v3{0};
    Color col;
    Tween::Value({}, Vec2{0, 10}, Vec2{4, 0}, 1.0f, [&](Vec2 v) { v2 = v; });
    Tween::Value({}, Vec3{1, 1, 1}, Vec3{3, 5, -1}, 1.0f, [&](Vec3 v) { v3 = v; });
    Tween::Value({}, Color::Clear, Color::White, 1.0f, [&](Color c) { col = c; });
    // Halfway: (0, 10) to (4, 0) gives (2, 5), with one channel rising and the other falling.
    Frames(2);
    EXPECT_FLOAT_EQ(v2.x, 2.0f);
    EXPECT_FLOAT_EQ(v2.y, 5.0f);
    EXPECT_TRUE(Near(v3, {2, 3, 0}));
    EXPECT_FLOAT_EQ(col.r, 0.5f);
    EXPECT_FLOAT_EQ(col.a, 0.5f);
    // Punch on a vector returns to the start; shake moves the channels differently.
    Vec3 punched{0}, shaken{0};
    Tween::Value({}, Vec3{1, 1, 1}, Vec3{2, 2, 2}, 1.0f, [&](Vec3 v) { punched = v; }).SetEase(Ease::Punch);
    Tween::Value({}, Vec3{0}, Vec3{1, 1, 1}, 1.0f, [&](Vec3 v) { shaken = v; }).SetEase(Ease::Shake);
    // A shorter frame lands on progress 0.1, close to punch's first peak, where the curve is above
    // 0.8 and the value therefore above 1.8.
    Frames(1, 0.1);
    EXPECT_GT(punched.x, 1.5f);
    EXPECT_NE(shaken.x, shaken.y);
    // 1.1 s in total; the spare frame makes sure that summed 0.1 s steps pass the end.
    Frames(10, 0.1);
    EXPECT_TRUE(Near(punched, {1, 1, 1}));
    EXPECT_TRUE(Near(shaken, {0, 0, 0}));
}

}  // namespace
}  // namespace tw::test
