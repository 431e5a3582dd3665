// Trigger pairs answered by an overlap test of our own instead of Bullet's contact
// generation. A trigger only needs to know whether it touches the other collider, not
// where or how deep, yet Bullet's convex algorithm runs GJK and then EPA for every
// overlapping pair on every step one side is awake, and builds a contact manifold nobody
// reads. Here a trigger pair whose shapes
// are all convex gets a small algorithm object in the pair cache's slot: it keeps the
// leaf pairs (compound child against compound child) that touch as of the last test,
// exactly as a persistent manifold keeps its points while neither side is awake.
// Spheres and boxes are tested in closed form; other convex shapes by a GJK distance.
// Pairs with a concave side (a static mesh trigger) keep Bullet's algorithm.
#include <algorithm>
#include <new>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/bullet_world.h"

namespace tw::physics_detail {
namespace {

std::vector<TriggerOverlap*>& Live() {
    static auto* live = new std::vector<TriggerOverlap*>();  // outlives static teardown, as the world does
    return *live;
}

bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kRoleCollider && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Whether every leaf of the shape is convex (the own test's domain).
bool AllConvex(const btCollisionShape* s) {
    if (s->isConvex()) return true;
    if (!s->isCompound()) return false;
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (!c->getChildShape(i)->isConvex()) return false;
    return true;
}

bool SpheresTouch(const btSphereShape& a, const btTransform& ta, const btSphereShape& b, const btTransform& tb) {
    const btScalar r = a.getRadius() + b.getRadius() + kTouchDistance;
    return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
}

// The sphere's centre against the box's closest point, in the box's frame.
bool SphereBoxTouch(const btSphereShape& s, const btTransform& ts, const btBoxShape& b, const btTransform& tb) {
    const btVector3 c = tb.invXform(ts.getOrigin());
    const btVector3 h = b.getHalfExtentsWithMargin();
    const btVector3 q(btClamped(c.x(), -h.x(), h.x()), btClamped(c.y(), -h.y(), h.y()),
                      btClamped(c.z(), -h.z(), h.z()));
    const btScalar r = s.getRadius() + kTouchDistance;
    return (c - q).length2() <= r * r;
}

// Any two convex shapes: GJK between the shapes without their margins, then the margins
// taken off the distance (how Bullet's own convex algorithm measures them).
bool ConvexTouch(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r))
        return r.distance - a.getMargin() - b.getMargin() <= kTouchDistance;
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

bool LeavesTouch(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb) {
    const int ka = a->getShapeType(), kb = b->getShapeType();
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)
        return SpheresTouch(*static_cast<const btSphereShape*>(a), ta, *static_cast<const btSphereShape*>(b), tb);
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return SphereBoxTouch(*static_cast<const btSphereShape*>(a), ta, *static_cast<const btBoxShape*>(b), tb);
    if (ka == BOX_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)
        return SphereBoxTouch(*static_cast<const btSphereShape*>(b), tb, *static_cast<const btBoxShape*>(a), ta);
    return ConvexTouch(*static_cast<const btConvexShape*>(a), ta, *static_cast<const btConvexShape*>(b), tb);
}

// Compound children carry their own layers (as in Bullet's compound algorithms).
bool LeafLayersMeet(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const ColliderNative*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderNative*>(b->getUserPointer());
    return !(ca && cb) || LayersCollide(ca->layer, cb->layer);
}

// Calls fn(leaf shape, world pose, child index) for each leaf of an object's shape;
// child index -1 for a shape that is not a compound.
template <class F>
void ForEachLeaf(const btCollisionObject* o, F&& fn) {
    const btCollisionShape* s = o->getCollisionShape();
    const btTransform& t = o->getWorldTransform();
    if (!s->isCompound()) {
        fn(s, t, -1);
        return;
    }
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i) fn(c->getChildShape(i), t * c->getChildTransform(i), i);
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Neither side awake: the last answer stands (Bullet's own callback asks the same first).
    if (!d.needsCollision(o0, o1)) return;
    // A pair keeps its shapes for its lifetime (a shape change takes the object out of the
    // world, which drops its pairs), so this choice is the same at every step of the pair.
    const bool own = (IsTriggerObject(o0) || IsTriggerObject(o1)) && AllConvex(o0->getCollisionShape()) &&
                     AllConvex(o1->getCollisionShape());
    if (!own) {
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    if (!pair.m_algorithm) {
        // Freed by the pair cache through the dispatcher, which frees memory that is not
        // from its pool with btAlignedFree.
        void* mem = btAlignedAlloc(sizeof(TriggerOverlap), 16);
        pair.m_algorithm = new (mem) TriggerOverlap(btCollisionAlgorithmConstructionInfo(&d, 0), o0, o1);
    }
    static_cast<TriggerOverlap*>(pair.m_algorithm)->Test();
}

}  // namespace

TriggerOverlap::TriggerOverlap(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a,
                               const btCollisionObject* b)
    : btCollisionAlgorithm(ci), o0(a), o1(b), slot_(Live().size()) {
    Live().push_back(this);
}

TriggerOverlap::~TriggerOverlap() {
    auto& live = Live();
    live[slot_] = live.back();
    live[slot_]->slot_ = slot_;
    live.pop_back();
}

void TriggerOverlap::Test() {
    touching.clear();
    ForEachLeaf(o0, [&](const btCollisionShape* s0, const btTransform& t0, int i0) {
        ForEachLeaf(o1, [&](const btCollisionShape* s1, const btTransform& t1, int i1) {
            if (LeafLayersMeet(s0, s1) && LeavesTouch(s0, t0, s1, t1)) touching.push_back({i0, i1});
        });
    });
}

const std::vector<TriggerOverlap*>& TriggerOverlap::All() { return Live(); }

void TriggerOverlap::Install(btCollisionDispatcher& d) { d.setNearCallback(NearCallback); }

}  // namespace tw::physics_detail
