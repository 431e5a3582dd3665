// Deferred destruction, delayed destruction, component removal and handles.
#include "core_fixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class Destroying : public CoreTest {};

// Destroys a named object from its Update and notes what the rest of the call sees.
class Killer : public Behaviour {
    TW_TYPE(Killer, Behaviour)
public:
    std::string victim;
    // Acts once in effect: after the first call Find returns null for the victim, so later frames
    // leave at the check.
    void Update() override {
        GameObject* v = GameObject::Find(victim);
        if (!v) return;
        tw::Destroy(v);
        Note(std::string("after destroy find=") + (GameObject::Find(victim) ? "yes" : "no"));
    }
};
TW_REGISTER(Killer) { t.Field("victim", &Killer::victim); }

TEST_F(Destroying, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* k = GameObject::Create("k");
    k->AddComponent<Killer>()->victim = "v";
    auto* v = GameObject::Create("v");
    AddRecorder(*v, "v");
    auto* child = GameObject::Create("vc", &v->GetTransform());
    AddRecorder(*child, "vc");
    // Handles, not the raw pointers, are tested after the frame, because v and child then point at
    // freed objects.
    Ref<GameObject> ref(v), childRef(child);
    Frames(1);  // Start then the Killer destroys v in Update; v still gets its Update? (it is pending)
    EXPECT_EQ(TraceOf("after"), (Strings{"after destroy find=no"}));
    EXPECT_FALSE(ref) << "gone after the frame";
    EXPECT_FALSE(childRef);
    // The prefix picks out both closing callbacks and leaves out v.OnEnable. The child gets the
    // same pair on the next line although only its parent was destroyed.
    EXPECT_EQ(TraceOf("v.OnD"), (Strings{"v.OnDisable", "v.OnDestroy"}));
    EXPECT_EQ(TraceOf("vc.OnD"), (Strings{"vc.OnDisable", "vc.OnDestroy"}));
    EXPECT_TRUE(TraceOf("v.LateUpdate").empty()) << "pending objects get no more callbacks";
}

TEST_F(Destroying, DelayedDestroyWaitsScaledTimeAndSurvivesDeactivation) {
    auto* g = GameObject::Create("ball");
    Ref<GameObject> ref(g);
    // The delay is counted in scaled time: 20 frames of 0.02 s make 0.4, the frames at scale 0 add
    // nothing, and 6 more make 0.52, which passes 0.5.
    World::Get().Destroy(g, 0.5f);
    // Deactivating the object must neither cancel nor pause the countdown.
    g->SetActive(false);
    Frames(20, 0.02);  // 0.4 s
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0);
    Frames(20, 0.02);
    EXPECT_TRUE(ref) << "scaled delay does not elapse at time scale 0";
    Time::SetTimeScale(1);
    Frames(6, 0.02);
    EXPECT_FALSE(ref);
}

TEST_F(Destroying, RemovedComponentGoesAtFrameEndAndIsSkippedByLookups) {
    auto* g = GameObject::Create("g");
    auto* r = AddRecorder(*g, "g");
    Ref<Recorder> ref(r);
    Frames(1);
    tw::Destroy(r);
    // The component is hidden from lookups as soon as it is pending, while the handle still
    // resolves until the frame ends.
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr) << "lookups skip pending removal";
    EXPECT_TRUE(ref) << "still exists until the end of the frame";
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(TraceOf("g.OnD"), (Strings{"g.OnDisable", "g.OnDestroy"}));
    // Removing one component leaves the object and its other components in place.
    EXPECT_NE(g->GetComponent<Transform>(), nullptr);
}

TEST_F(Destroying, HandlesReadEmptyEvenWhenTheSlotIsReused) {
    auto* a = GameObject::Create("a");
    Ref<GameObject> ra(a);
    // The id is copied out now, since a may not be read once the frame has destroyed it.
    ObjectId old = a->Id();
    tw::Destroy(a);
    Frames(1);
    // New objects give the table the chance to reuse the freed slot; neither the old handle nor
    // the old id may then resolve to one of them.
    for (int i = 0; i < 8; ++i) GameObject::Create("n" + std::to_string(i));
    EXPECT_FALSE(ra);
    EXPECT_EQ(ObjectTable::Lookup(old), nullptr);
}

TEST_F(Destroying, DestroyingTwiceOrNullIsHarmless) {
    auto* a = GameObject::Create("a");
    tw::Destroy(a);
    // The second call meets an object that is already pending.
    tw::Destroy(a);
    tw::Destroy(nullptr);
    Frames(1);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(Destroying, TransformCannotBeRemoved) {
    auto* a = GameObject::Create("a");
    tw::Destroy(&a->GetTransform());
    Frames(1);
    // The request is refused with a log line, and the owner must survive it as well.
    EXPECT_TRUE(log_.Contains("a Transform cannot be removed"));
    EXPECT_NE(GameObject::Find("a"), nullptr);
}

}  // namespace
}  // namespace tw::test
