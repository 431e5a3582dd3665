// Transforms: world and local values, re-parenting (keep world / keep local),
// sibling order, look-at and the Euler read-back.
#include "core_fixture.h"

namespace tw::test {
namespace {

// Compares by straight-line distance, not per component. It also serves for Euler angles, where
// 359.99 and 0 count as far apart.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

class Transforms : public CoreTest {};

TEST_F(Transforms, WorldValuesComposeThroughTheParent) {
    auto* p = GameObject::Create("p");
    p->GetTransform().SetPosition({10, 0, 0});
    // Yaw 90 turns the child's local +z into world +x. With scale 2, local (0,0,1) becomes
    // (2,0,0), and adding the parent's (10,0,0) gives (12,0,0).
    p->GetTransform().SetEulerAngles({0, 90, 0});
    p->GetTransform().SetLocalScale({2, 2, 2});
    auto* c = GameObject::Create("c", &p->GetTransform());
    c->GetTransform().SetLocalPosition({0, 0, 1});
    EXPECT_TRUE(Near(c->GetTransform().Position(), {12, 0, 0})) << "forward of a yaw-90 parent is +x";
    EXPECT_TRUE(Near(c->GetTransform().Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(c->GetTransform().LossyScale(), {2, 2, 2}));
    // Setting a world position works backwards through the parent: (10,4,0) less (10,0,0) is
    // (0,4,0), the yaw leaves y alone, and dividing by scale 2 gives local (0,2,0).
    c->GetTransform().SetPosition({10, 4, 0});
    EXPECT_TRUE(Near(c->GetTransform().LocalPosition(), {0, 2, 0}));
    EXPECT_TRUE(Near(p->GetTransform().InverseTransformPoint(p->GetTransform().TransformPoint({1, 2, 3})), {1, 2, 3}));
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalValues) {
    auto* p = GameObject::Create("p");
    p->GetTransform().SetPosition({5, 0, 0});
    p->GetTransform().SetEulerAngles({0, 180, 0});
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld);
        auto* c = GameObject::Create("c");
        c->GetTransform().SetPosition({1, 1, 1});
        c->GetTransform().SetParent(&p->GetTransform(), keepWorld);
        if (keepWorld) {
            EXPECT_TRUE(Near(c->GetTransform().Position(), {1, 1, 1}));
            EXPECT_TRUE(Near(c->GetTransform().EulerAngles(), {0, 0, 0}));
        } else {
            EXPECT_TRUE(Near(c->GetTransform().LocalPosition(), {1, 1, 1}));
            // Keeping local values lets the parent move the child: yaw 180 turns (1,1,1) into
            // (-1,1,-1), and adding (5,0,0) gives (4,1,-1).
            EXPECT_TRUE(Near(c->GetTransform().Position(), {4, 1, -1}));
        }
        // Detaching returns the child to the root of the active scene, and leaves the parent
        // without children for the next round of the loop.
        c->GetTransform().SetParent(nullptr, true);
        EXPECT_EQ(c->Parent(), nullptr);
        EXPECT_EQ(c->GetScene(), &World::Get().ActiveScene());
    }
}

TEST_F(Transforms, ParentingUnderOwnDescendantIsRefused) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", &a->GetTransform());
    // Accepting this would close a loop, a under b under a. The call is refused with a log line
    // and a stays a root object.
    a->GetTransform().SetParent(&b->GetTransform());
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_TRUE(log_.Contains("cannot become a child of its own descendant"));
}

TEST_F(Transforms, SiblingOrderIsTheSceneOrder) {
    auto* p = GameObject::Create("p");
    auto* a = GameObject::Create("a", &p->GetTransform());
    auto* b = GameObject::Create("b", &p->GetTransform());
    auto* c = GameObject::Create("c", &p->GetTransform());
    // The order goes from a, b, c to c, a, b, which puts a at index 1.
    c->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(p->GetTransform().GetChild(0), &c->GetTransform());
    EXPECT_EQ(a->GetTransform().GetSiblingIndex(), 1);
    // Now the order is c, b, a: the others close the gap, so b moves from index 2 to 1.
    a->GetTransform().SetAsLastSibling();
    EXPECT_EQ(p->GetTransform().GetChild(2), &a->GetTransform());
    EXPECT_EQ(b->GetTransform().GetSiblingIndex(), 1);
}

TEST_F(Transforms, LookAtRotateAndEulerReadBack) {
    auto* g = GameObject::Create("g");
    Transform& t = g->GetTransform();
    // The object sits at the origin, so the target lies straight behind it and the yaw is 180. The
    // Euler checks allow a wider tolerance than the position checks.
    t.LookAt(glm::vec3{0, 0, -5});
    EXPECT_TRUE(Near(t.EulerAngles(), {0, 180, 0}, 1e-3f));
    t.SetEulerAngles({0, -90, 0});
    EXPECT_TRUE(Near(t.EulerAngles(), {0, 270, 0}, 1e-3f)) << "read back in [0, 360)";
    // 270 plus 90 is a full turn and must read back as 0, not 360.
    t.Rotate({0, 1, 0}, 90);
    EXPECT_TRUE(Near(t.EulerAngles(), {0, 0, 0}, 1e-3f));
    t.SetEulerAngles({30, 0, 0});
    // A pitch of 30 degrees gives y = -sin 30 = -0.5 and z = cos 30 = 0.866.
    EXPECT_TRUE(Near(t.Forward(), {0, -0.5f, 0.8660254f}, 1e-4f)) << "positive pitch looks down";
    // The stamp is compared for growth, not for a step of exactly one, so a change may raise it by
    // more.
    uint64_t stamp = t.ChangeStamp();
    t.Translate({0, 0, 1});
    EXPECT_GT(t.ChangeStamp(), stamp);
}

}  // namespace
}  // namespace tw::test
