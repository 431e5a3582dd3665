// Lookups: find by name/tag (active only), child search (inactive included),
// enumeration in scene order, component lookups, messages, event delivery.
#include "core_fixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class Finding : public CoreTest {
protected:
    // root { a { a1 (inactive) { deep } }, b }, other
    GameObject *root, *a, *a1, *deep, *b, *other;
    // The base set-up goes first because it resets the world; objects created before it would be
    // lost.
    void SetUp() override {
        CoreTest::SetUp();
        root = GameObject::Create("root");
        a = GameObject::Create("a", &root->GetTransform());
        a1 = GameObject::Create("a1", &a->GetTransform());
        deep = GameObject::Create("deep", &a1->GetTransform());
        b = GameObject::Create("b", &root->GetTransform());
        other = GameObject::Create("other");
        // Done last, this makes deep inactive through its parent while deep's own flag stays set,
        // so the tests cover both ways of being inactive.
        a1->SetActive(false);
    }
};

TEST_F(Finding, FindByNameSeesActiveObjectsOnlyChildSearchSeesAll) {
    struct Case {
        const char* name;
        bool global, child;
    };
    // The first flag is for the global search and the second for the search from root. Thus root
    // finds itself, deep is seen only from root, and other, which lies outside root's tree, only
    // globally.
    const Case cases[] = {{"root", true, true},  {"a", true, true},      {"a1", false, true},
                          {"deep", false, true}, {"other", true, false}, {"nope", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameObject::Find(c.name) != nullptr, c.global);
        EXPECT_EQ(root->FindChildByName(c.name) != nullptr, c.child);
    }
    EXPECT_EQ(GameObject::Find("root/a"), a);
    // The path is right, but its last object is inactive, so the global search gives null. The
    // transform search below starts at root and passes through the same inactive object.
    EXPECT_EQ(GameObject::Find("root/a/a1"), nullptr);
    EXPECT_EQ(root->GetTransform().Find("a/a1/deep"), &deep->GetTransform());
}

TEST_F(Finding, ChildSearchIsTheObjectFirstThenDepthFirstInOrder) {
    // dup1 lies deeper than the other x and under an inactive object, yet it wins, because the
    // whole subtree of a is walked before b.
    auto* dup1 = GameObject::Create("x", &a1->GetTransform());
    GameObject::Create("x", &b->GetTransform());
    EXPECT_EQ(root->FindChildByName("x"), dup1);
    root->SetName("x");
    EXPECT_EQ(root->FindChildByName("x"), root);
}

TEST_F(Finding, TagsSeeActiveObjectsOnly) {
    a->SetTag("Player");
    // deep carries the tag but sits under the inactive a1, so both tag searches must pass over it.
    deep->SetTag("Player");
    other->SetTag("Player");
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{a, other}));
    EXPECT_EQ(GameObject::FindWithTag("NotATag"), nullptr);
    EXPECT_EQ(root->Tag(), "Untagged");
}

TEST_F(Finding, EnumerationIsInSceneOrderAndCanIncludeInactive) {
    // Markers are attached in scrambled order, so the results below can match only if they follow
    // the scene and not the order of attachment. The object a gets none and is missing from both
    // lists.
    for (GameObject* g : {other, deep, b, root, a1}) g->AddComponent<Marker>()->value = int(g->Name().size());
    auto names = [](const std::vector<Marker*>& ms) {
        Strings out;
        for (auto* m : ms) out.push_back(m->GetGameObject().Name());
        return out;
    };
    EXPECT_EQ(names(World::Get().FindAll<Marker>()), (Strings{"root", "b", "other"}));
    EXPECT_EQ(names(World::Get().FindAll<Marker>(true)), (Strings{"root", "a1", "deep", "b", "other"}));
    EXPECT_EQ(World::Get().FindFirst<Marker>()->GetGameObject().Name(), "root");
    // The lookup by run-time type gives the same three active markers as the template form.
    EXPECT_EQ(World::Get().FindAll(Marker::StaticType()).size(), 3u);
}

TEST_F(Finding, ComponentLookupsMatchBaseTypesAndRespectActiveFlags) {
    auto* sub = deep->AddComponent<SubMarker>();
    b->AddComponent<Marker>();
    EXPECT_EQ(deep->GetComponent<Marker>(), sub) << "a derived type is found as its base";
    EXPECT_EQ(deep->GetComponent(*TypeRegistry::Find("Marker")), sub);
    // deep is inactive through a1, so the search needs the flag on the next line to reach its
    // SubMarker.
    EXPECT_EQ(root->GetComponentInChildren<SubMarker>(), nullptr) << "inactive subtree skipped";
    EXPECT_EQ(root->GetComponentInChildren<SubMarker>(true), sub);
    // The search upwards starts at the object itself: deep's own Transform is returned and not
    // a1's.
    EXPECT_EQ(deep->GetComponentInParent<Transform>(), &deep->GetTransform());
    // Without the flag only b's Marker counts; with it deep's SubMarker is added, since it matches
    // as a Marker.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr) << "absent is null, never a failure";
}

TEST_F(Finding, MessagesReachEveryBehaviourEnabledOrNotButNotInactiveObjects) {
    auto* r1 = AddRecorder(*b, "r1");
    auto* r2 = AddRecorder(*b, "r2");
    b->AddComponent<Marker>();  // no receiver: no error
    r2->SetEnabled(false);
    // The result is the number of behaviours that have the operation: the disabled r2 counts and
    // the Marker does not.
    EXPECT_EQ(b->SendMessage("Ping"), 2);
    EXPECT_EQ(b->SendMessage("Add", 5), 2);
    // One from Ping and five from Add.
    EXPECT_EQ(r1->count, 6);
    EXPECT_EQ(r2->count, 6);
    EXPECT_EQ(b->SendMessage("NoSuchOperation"), 0);
    // Both recorders have Add, so the result is still 2 although "five" cannot be read as an int.
    // The bad argument is logged and the counts stay at 6.
    EXPECT_EQ(b->SendMessage("Add", "five"), 2);
    EXPECT_TRUE(log_.Contains("bad message argument"));
    b->SetActive(false);
    EXPECT_EQ(b->SendMessage("Ping"), 0);
    EXPECT_EQ(r1->count, 6);
}

TEST_F(Finding, EventDeliveryReachesDisabledBehavioursButNotInactiveObjects) {
    auto* r = AddRecorder(*b, "r");
    r->SetEnabled(false);
    int calls = 0;
    World::DeliverToBehaviours(*b, "OnTriggerEnter", [&](Behaviour&) { ++calls; });
    EXPECT_EQ(calls, 1);
    b->SetActive(false);
    World::DeliverToBehaviours(*b, "OnTriggerEnter", [&](Behaviour&) { ++calls; });
    EXPECT_EQ(calls, 1);
    // The object must be active again for the third delivery to arrive. The exception thrown there
    // is caught and logged with the type, event and object names, and does not escape into the
    // test.
    b->SetActive(true);
    World::DeliverToBehaviours(*b, "OnTriggerEnter", [&](Behaviour&) { throw std::runtime_error("bad"); });
    EXPECT_TRUE(log_.Contains("Exception in Recorder.OnTriggerEnter on b: bad"));
}

TEST_F(Finding, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    auto tmpl = GameObject::NewDetached("tmpl");
    auto inner = GameObject::NewDetached("inner");
    // The raw pointer is taken before ownership passes to tmpl, and stays valid because AdoptChild
    // takes over the same object.
    GameObject* innerRaw = inner.get();
    tmpl->AdoptChild(std::move(inner));
    // tmpl is detached, so no Awake runs on the template here.
    auto* rec = AddRecorder(*tmpl, "t");
    rec->other = innerRaw;            // inside the copied tree: remapped
    rec->others = {innerRaw, other};  // outside: kept
    innerRaw->SetTag("Inner");
    innerRaw->SetActive(false);
    GameObject* copy = World::Get().Instantiate(*tmpl, &b->GetTransform());
    ASSERT_NE(copy, nullptr);
    auto* crec = copy->GetComponent<Recorder>();
    GameObject* cinner = copy->FindChildByName("inner");
    ASSERT_NE(cinner, nullptr);
    // The copy must have its own inner object; without this check, the handle tests below could
    // pass on a shared one.
    EXPECT_NE(cinner, innerRaw);
    EXPECT_EQ(crec->other.Get(), cinner);
    EXPECT_EQ(crec->others[0].Get(), cinner);
    // other is not part of the copied tree, so the copy keeps pointing at the original object.
    EXPECT_EQ(crec->others[1].Get(), other);
    EXPECT_EQ(crec->label, "t");
    EXPECT_EQ(cinner->Tag(), "Inner");
    EXPECT_FALSE(cinner->ActiveSelf());
    EXPECT_EQ(copy->Parent(), b);
}

}  // namespace
}  // namespace tw::test
