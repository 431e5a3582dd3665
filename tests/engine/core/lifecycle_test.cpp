// Lifecycle order: scene load, activation, instantiation, enabling, destruction.
#include "core_fixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class Lifecycle : public CoreTest {};

TEST_F(Lifecycle, SceneLoadRunsEveryAwakeAndEnableBeforeAnyStart) {
    AddScene("A", [](auto& roots) {
        auto a = GameObject::NewDetached("a");
        AddRecorder(*a, "a");
        auto b = GameObject::NewDetached("b");
        AddRecorder(*b, "b");
        auto child = GameObject::NewDetached("c");
        AddRecorder(*child, "c");
        // The child is handed over before b itself moves into roots; after each move the local
        // pointer is null.
        b->AdoptChild(std::move(child));
        roots.push_back(std::move(a));
        roots.push_back(std::move(b));
    });
    Load("A");
    // The frame that loads the scene ends with no Start in the trace. Each object gets OnEnable
    // right after its own Awake, parents before children.
    EXPECT_EQ(Trace(), (Strings{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}));
    Trace().clear();
    Frames(1);
    EXPECT_EQ(TraceOf("a.").front(), "a.Start");
    // Each phase finishes for all three objects before the next begins; phases do not run object
    // by object.
    EXPECT_EQ(Trace(), (Strings{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                "b.LateUpdate", "c.LateUpdate"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
}

TEST_F(Lifecycle, InactiveAtLoadAwakensInsideTheActivationCall) {
    AddScene("A", [](auto& roots) {
        auto a = GameObject::NewDetached("a");
        AddRecorder(*a, "a");
        a->SetActive(false);
        roots.push_back(std::move(a));
    });
    Load("A");
    Frames(2);
    EXPECT_TRUE(Trace().empty());
    // Taken from the scene's roots, because GameObject::Find does not see inactive objects.
    GameObject* a = World::Get().ActiveScene().Roots()[0].get();
    a->SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"a.Awake", "a.OnEnable"}));  // inside the call, Start later
    Frames(1);
    EXPECT_EQ(Trace(), (Strings{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourAwakensButDoesNotStartUntilEnabled) {
    auto* g = GameObject::Create("g");
    auto r = std::make_unique<Recorder>();
    r->label = "g";
    // Must be set before Attach, since attaching to a live object runs its callbacks inside that
    // call; AddRecorder would therefore be too late.
    r->SetEnabled(false);
    Recorder* raw = r.get();
    g->Attach(std::move(r));
    Frames(2);
    EXPECT_EQ(Trace(), (Strings{"g.Awake"}));
    raw->SetEnabled(true);
    // The callback is noted inside SetEnabled, before another frame has run.
    EXPECT_EQ(Trace().back(), "g.OnEnable");
    Frames(1);
    // The prefix "g.S" matches Start and none of the recorder's other callbacks.
    EXPECT_EQ(TraceOf("g.S"), (Strings{"g.Start"}));
    Trace().clear();
    raw->SetEnabled(false);
    raw->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Trace(), (Strings{"g.OnDisable", "g.OnEnable", "g.Update", "g.LateUpdate"}));  // no second Start
}

TEST_F(Lifecycle, ReactivationCallsEnableAgainButNeverAwakeOrStart) {
    auto* g = GameObject::Create("g");
    AddRecorder(*g, "g");
    Frames(1);
    Trace().clear();
    // Off and on again within one frame still gives one OnDisable and one OnEnable, as both calls
    // act at once.
    g->SetActive(false);
    g->SetActive(true);
    Frames(1);
    EXPECT_EQ(Trace(), (Strings{"g.OnDisable", "g.OnEnable", "g.Update", "g.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingAParentKeepsChildFlagsAndSkipsTheSubtree) {
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c", &p->GetTransform());
    AddRecorder(*c, "c");
    Frames(1);
    p->SetActive(false);
    // The child's own flag is untouched; it is inactive only through its parent, so turning the
    // parent on restores it.
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_FALSE(c->ActiveInHierarchy());
    Trace().clear();
    Frames(1);
    EXPECT_TRUE(Trace().empty());
    p->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(Lifecycle, InstantiateRunsAwakeAndEnableInsideTheCallStartLater) {
    auto tmpl = GameObject::NewDetached("ball");
    AddRecorder(*tmpl, "ball");
    // The world runs a frame while the template exists, to show that the frame does not reach
    // detached objects.
    Frames(1);
    EXPECT_TRUE(Trace().empty()) << "a detached template has no lifecycle";
    GameObject* copy = World::Get().Instantiate(*tmpl);
    EXPECT_EQ(Trace(), (Strings{"ball.Awake", "ball.OnEnable"}));
    // The caller can still write settings before Start.
    copy->GetComponent<Recorder>()->label = "copy";
    Frames(1);
    // Entries 0 and 1 were noted under the old label "ball", so index 2 is the first one after the
    // change. The label belongs to the component, which is why the object's name stays "ball".
    EXPECT_EQ(Trace()[2], "copy.Start");
    EXPECT_EQ(copy->Name(), "ball");
}

TEST_F(Lifecycle, StartRunsBeforeTheFirstFixedUpdate) {
    auto* g = GameObject::Create("g");
    AddRecorder(*g, "g")->traceFixed = true;
    // A frame of 0.02 s gives exactly one fixed step here. Start must come before it, although
    // fixed steps run ahead of Update.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(Trace(), (Strings{"g.Awake", "g.OnEnable", "g.Start", "g.FixedUpdate", "g.Update", "g.LateUpdate"}));
}

TEST_F(Lifecycle, AFaultInOneCallbackIsLoggedAndTheFrameGoesOn) {
    auto* a = GameObject::Create("a");
    AddRecorder(*a, "a")->throwInUpdate = true;
    auto* b = GameObject::Create("b");
    AddRecorder(*b, "b");
    Frames(1);
    EXPECT_TRUE(log_.Contains("Exception in Recorder.Update on a: boom"));
    EXPECT_EQ(TraceOf("b.Update").size(), 1u);
    // The fault costs a only the rest of that Update; its LateUpdate still runs in the same frame.
    EXPECT_EQ(TraceOf("a.LateUpdate").size(), 1u);
}

TEST_F(Lifecycle, BehaviourOrderWithinAPhaseIsSceneOrder) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    // b is given its recorder first, so that the order of attachment differs from the scene order.
    // Expected are a's components in the order they were added, then its child c, then b.
    AddRecorder(*b, "b1");
    AddRecorder(*a, "a1");
    AddRecorder(*a, "a2");
    auto* c = GameObject::Create("c", &a->GetTransform());
    AddRecorder(*c, "c1");
    Frames(1);
    EXPECT_EQ(TraceOf("a1.U").size() + TraceOf("a2.U").size(), 2u);
    Strings updates;
    // The search includes the dot, so ".LateUpdate" does not match.
    for (auto& s : Trace())
        if (s.find(".Update") != std::string::npos) updates.push_back(s);
    EXPECT_EQ(updates, (Strings{"a1.Update", "a2.Update", "c1.Update", "b1.Update"}));
}

}  // namespace
}  // namespace tw::test
