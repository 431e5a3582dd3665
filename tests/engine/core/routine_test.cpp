// Routines and delayed calls: lifetimes, time scale 0, one-frame minimum waits.
#include "core_fixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class Waiter : public Behaviour {
    TW_TYPE(Waiter, Behaviour)
public:
    int ticks = 0;
    int fired = 0;
    void Tick() { ++ticks; }
    void Fire() { ++fired; }
    // The loop has no end of its own, so it runs until it is stopped or its owner goes. The count
    // follows the wait, so the first tick comes after one full interval.
    Routine Every(double seconds) {
        for (;;) {
            co_await WaitForSeconds(seconds);
            ++ticks;
        }
    }
    Routine Frames() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    Routine Real(double seconds) {
        co_await WaitForSecondsRealtime(seconds);
        ++ticks;
    }
    // Waiting on another routine holds this one until that routine has ended, so "child done" is
    // noted before "steps after child".
    Routine Steps() {
        Note("steps begin");
        co_await Child();
        Note("steps after child");
    }
    Routine Child() {
        co_await NextFrame();
        Note("child done");
    }
    Routine Ends() {
        co_await EndOfFrame();
        Note("end of frame");
    }
};
// Calls by name find only what is registered here: Invoke and InvokeRepeating use Tick and Fire,
// and StartRoutine("Frames") uses the routine entry.
TW_REGISTER(Waiter) {
    t.Op("Tick", &Waiter::Tick);
    t.Op("Fire", &Waiter::Fire);
    t.RoutineOp("Frames", &Waiter::Frames);
}

class Routines : public CoreTest {
protected:
    Waiter* w = nullptr;
    GameObject* g = nullptr;
    void SetUp() override {
        CoreTest::SetUp();
        g = GameObject::Create("w");
        w = g->AddComponent<Waiter>();
    }
};

TEST_F(Routines, RoutineRunsAtOnceUpToItsFirstWait) {
    w->StartRoutine(w->Steps(), "steps");
    // No frame has run yet: StartRoutine itself ran the body up to its first wait.
    EXPECT_EQ(Trace(), (Strings{"steps begin"}));
    Frames(1);
    Frames(1);
    EXPECT_EQ(Trace(), (Strings{"steps begin", "child done", "steps after child"}));
}

// What happens to a routine and a repeating call when the owner is disabled,
// deactivated or destroyed.
TEST_F(Routines, LifetimesOfRoutinesAndDelayedCalls) {
    struct Case {
        const char* what;
        std::function<void(GameObject*, Waiter*)> act;
        bool routineRuns, invokeRuns;
    };
    const Case cases[] = {
        {"disabled", [](GameObject*, Waiter* x) { x->SetEnabled(false); }, true, true},
        {"deactivated", [](GameObject* o, Waiter*) { o->SetActive(false); }, false, true},
        {"reactivated",
         [](GameObject* o, Waiter*) {
             o->SetActive(false);
             o->SetActive(true);
         },
         false, true},
        {"destroyed", [](GameObject*, Waiter* x) { tw::Destroy(x); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        auto* o = GameObject::Create("o");
        auto* a = o->AddComponent<Waiter>();
        auto* b = o->AddComponent<Waiter>();
        // One case destroys both components, so they are reached through handles that then read
        // empty; the raw pointers would dangle.
        Ref<Waiter> ra(a), rb(b);
        // The routine and the repeating call sit on separate components, so each has its own tick
        // count.
        a->StartRoutine(a->Frames(), "frames");
        b->InvokeRepeating("Tick", 0.0f, 0.01f);
        Frames(2);
        c.act(o, a);
        c.act(o, b);
        // The counts are taken after the act, so only ticks from the next three frames can show
        // that something is still running.
        int ta = ra ? a->ticks : 0, tb = rb ? b->ticks : 0;
        Frames(3);
        // An empty handle ends the test before ticks is read, so a destroyed owner counts as not
        // running.
        EXPECT_EQ(ra && a->ticks > ta, c.routineRuns);
        EXPECT_EQ(rb && b->ticks > tb, c.invokeRuns);
    }
}

TEST_F(Routines, TimeScaleZeroStopsScaledWaitsButNotFramesOrRealTime) {
    auto* b = g->AddComponent<Waiter>();
    auto* c = g->AddComponent<Waiter>();
    auto* d = g->AddComponent<Waiter>();
    // Four waiters keep the four kinds of wait apart: a scaled wait on w, frames on b, real time
    // on c and a delayed call on d.
    w->StartRoutine(w->Every(0.05), "every");
    b->StartRoutine(b->Frames());
    c->StartRoutine(c->Real(0.1));
    d->Invoke("Fire", 0.05f);
    Time::SetTimeScale(0);
    Frames(10, 0.02);
    EXPECT_EQ(w->ticks, 0);
    EXPECT_EQ(d->fired, 0);
    EXPECT_EQ(b->ticks, 10);
    // Ten frames of 0.02 s make 0.2 s of real time, which passes c's 0.1. Real has no loop, so it
    // counts once.
    EXPECT_EQ(c->ticks, 1);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    Time::SetTimeScale(1);
    // Three frames add 0.06 s of scaled time, enough to pass the 0.05 s waits once.
    Frames(3, 0.02);
    EXPECT_EQ(w->ticks, 1);
    EXPECT_EQ(d->fired, 1);
}

TEST_F(Routines, AWaitShorterThanAFrameLastsOneFrameWithoutCatchUp) {
    w->StartRoutine(w->Every(0.001), "every");
    w->InvokeRepeating("Tick", 0.001f, 0.001f);
    // The frame is a hundred times the interval, yet each of the two fires once. Four more frames
    // add 2 each, which gives the 10 below.
    Frames(1, 0.1);
    EXPECT_EQ(w->ticks, 2) << "one routine step and one repeating call";
    Frames(4, 0.1);
    EXPECT_EQ(w->ticks, 10);
}

TEST_F(Routines, DelayedCallsByNameAndCancel) {
    w->Invoke("Fire", 0.1f);
    w->Invoke("Tick", 0.1f);
    // Cancelling by name takes out Tick and leaves the pending Fire, which is due after 0.1 s of
    // the 0.2 s run.
    w->CancelInvoke("Tick");
    Frames(10, 0.02);
    EXPECT_EQ(w->fired, 1);
    EXPECT_EQ(w->ticks, 0);
    w->InvokeRepeating("Fire", 0, 0.02f);
    Frames(3, 0.02);
    // Without a name, every pending call on the component is dropped.
    w->CancelInvoke();
    int f = w->fired;
    Frames(3, 0.02);
    EXPECT_EQ(w->fired, f);
    w->Invoke("Missing", 0.1f);
    // The unknown name is reported by Invoke itself; no frame has run since.
    EXPECT_TRUE(log_.Contains("no operation named Missing"));
}

TEST_F(Routines, StopByHandleByNameAndAll) {
    // Three routines share one counter, so the step per frame tells how many still run: 3, then 2
    // more for 5, then 1 more for 6, then none.
    RoutineHandle h = w->StartRoutine(w->Frames(), "a");
    w->StartRoutine("Frames");  // registered routine started by name
    w->StartRoutine(w->Frames(), "b");
    Frames(1);
    EXPECT_EQ(w->ticks, 3);
    w->StopRoutine(h);
    Frames(1);
    EXPECT_EQ(w->ticks, 5);
    // Stops the one started by name. "b" runs the same function but goes on, because the name
    // given at the start is what counts.
    w->StopRoutine("Frames");
    Frames(1);
    EXPECT_EQ(w->ticks, 6);
    w->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(w->ticks, 6);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndDoesNotStart) {
    g->SetActive(false);
    RoutineHandle h = w->StartRoutine(w->Frames(), "frames");
    // The handle that comes back must not name a running routine.
    EXPECT_FALSE(World::Get().IsRoutineRunning(h));
    EXPECT_TRUE(log_.Contains("is inactive; routine frames not started"));
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdate) {
    auto* r = AddRecorder(*g, "g");
    (void)r;
    // This frame takes the recorder past Start, so the trace below holds just the callbacks of an
    // ordinary frame.
    Frames(1);
    Trace().clear();
    w->StartRoutine(w->Ends());
    Frames(1);
    EXPECT_EQ(Trace(), (Strings{"g.Update", "g.LateUpdate", "end of frame"}));
}

TEST_F(Routines, ThrowingRoutineIsLoggedAndEnds) {
    // n is a parameter and not a capture: a coroutine keeps its parameters in its own frame, while
    // captures stay in the lambda object. As a reference, n must still outlive the routine.
    auto bad = [](int& n) -> Routine {
        ++n;
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    };
    int n = 0;
    w->StartRoutine(bad(n), "bad");
    // The first part already ran inside StartRoutine and the throw comes after the wait. A count
    // of 1 shows that the body was not started over.
    Frames(2);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(log_.Contains("routine broke"));
}

}  // namespace
}  // namespace tw::test
