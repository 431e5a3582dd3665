// Queries against the simulated world (rays, sphere casts, overlaps) and the pointer
// callbacks on colliders, which are built on the ray query.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/bullet_world.h"

namespace tw {
namespace {

using namespace physics_detail;

// Only colliders that pass the mask and trigger rule are reported.
bool Accepts(const ColliderNative* c, uint32_t mask, bool triggers) {
    // A null collider comes from a lookup that found nothing, and one without an owner has no
    // component to report. Passing this test is what lets MakeHit and OverlapSphere use owner
    // without checking it again.
    if (!c || !c->owner) return false;
    // The range test has to come before the shift, because shifting by a negative count or by 32
    // and more is undefined. Layer 3 gives the bit 8, so a mask of 9 accepts it and a mask of 7
    // does not.
    if (c->layer < 0 || c->layer > 31 || !(mask & (1u << c->layer))) return false;
    return triggers || !c->builtTrigger;
}

// Broadphase pre-filter for a query: own objects are judged whole; bodies by child later.
bool ObjectMayPass(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kRoleCollider)
        return Accepts(static_cast<ColliderNative*>(o->getUserPointer()), mask, triggers);
    // A body can carry colliders on different layers, so it passes here and addSingleResult
    // applies the mask to the child that was struck. Objects with other roles are dropped.
    return o->getUserIndex() == kRoleBody;
}

RaycastHit MakeHit(ColliderNative* c, glm::vec3 point, glm::vec3 normal, float distance) {
    RaycastHit h;
    h.point = point;
    // A zero normal is passed on as it is, since normalizing it would divide by zero and give NaN.
    h.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
    h.distance = distance;
    h.collider = c->owner;
    h.rigidbody = c->attached;
    return h;
}

// Collects every accepted hit (nearest per collider); the closest-hit use keeps the first.
struct RayCollector : btCollisionWorld::RayResultCallback {
    glm::vec3 origin, dir;  // dir is unit
    float length;
    uint32_t mask;
    bool triggers;
    std::vector<std::pair<ColliderNative*, RaycastHit>> hits;
    bool closestOnly = false;

    // This replaces Bullet's own group and mask test, so the layer mask and trigger rule alone
    // decide what the ray is tested against.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ObjectMayPass(proxy, mask, triggers); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Without shape info there is no child to name, and -1 tells ResolveCollider so.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderNative* c = ResolveCollider(r.m_collisionObject, child);
        // Returning the fraction unchanged keeps the ray at its present reach, so a rejected
        // collider does not hide accepted ones behind it.
        if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
        // A local normal is only rotated by the basis, never translated, because it is a
        // direction.
        glm::vec3 n = ToGlm(normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        // A ray that starts inside a solid reports it at fraction 0 or from behind: not a hit.
        if (r.m_hitFraction <= 1e-6f || glm::dot(n, dir) > 0.0f) return m_closestHitFraction;
        // The fraction runs from 0 to 1 along the ray, so 0.25 on a ray of length 40 is a distance
        // of 10.
        float dist = r.m_hitFraction * length;
        RaycastHit h = MakeHit(c, origin + dir * dist, n, dist);
        // One collider can report several hits, for example from separate triangles. If it reports
        // 12 and then 9, its entry is replaced and 9 remains.
        auto it = std::find_if(hits.begin(), hits.end(), [c](auto& p) { return p.first == c; });
        if (it == hits.end())
            hits.emplace_back(c, h);
        else if (dist < it->second.distance)
            it->second = h;
        m_collisionObject = r.m_collisionObject;
        if (closestOnly) {
            // Lowering the fraction makes Bullet ignore anything farther away. Farther hits found
            // earlier stay in the list, which is why RunRay still sorts and trims.
            m_closestHitFraction = std::min(m_closestHitFraction, r.m_hitFraction);
            return m_closestHitFraction;
        }
        return m_closestHitFraction;  // keep searching the whole ray
    }
};

// Normalizes dir and clamps maxDistance in place, so callers must use the changed values
// afterwards. On false neither has been altered.
bool PrepareRay(glm::vec3 origin, glm::vec3& dir, float& maxDistance) {
    float len = glm::length(dir);
    // The comparisons are negated so that NaN fails them too. An infinite maxDistance passes and
    // is then clamped.
    if (!(len > 1e-8f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    dir /= len;
    maxDistance = std::min(maxDistance, 1e6f);  // Bullet's AABB maths overflows past this
    return true;
}

std::vector<RaycastHit> RunRay(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t mask, bool triggers,
                               bool closestOnly) {
    std::vector<RaycastHit> out;
    if (!PrepareRay(origin, dir, maxDistance)) return out;
    Sync(false);
    RayCollector cb;
    cb.origin = origin;
    cb.dir = dir;
    cb.length = maxDistance;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.closestOnly = closestOnly;
    DynamicsWorld().rayTest(ToBt(origin), ToBt(origin + dir * maxDistance), cb);
    // Hits arrive in the order Bullet visits objects, not by distance, so the sort below is needed
    // for both kinds of query.
    for (auto& [c, h] : cb.hits) out.push_back(h);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (closestOnly && out.size() > 1) out.resize(1);
    return out;
}

// Keeps only the nearest accepted hit of a moving convex shape, lowering the closest fraction as
// it goes. The caller must test found before reading best.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    glm::vec3 origin, dir;
    float length;
    uint32_t mask;
    bool triggers;
    const ColliderNative* skip = nullptr;
    bool found = false;
    RaycastHit best;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (skip && o == skip->object.get()) return false;
        return ObjectMayPass(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderNative* c = ResolveCollider(r.m_hitCollisionObject, child);
        // The broadphase test cannot drop skip when it is part of a body, so it is compared again
        // here after the child has been resolved.
        if (c == skip || !Accepts(c, mask, triggers)) return m_closestHitFraction;
        glm::vec3 n = ToGlm(normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        // A shape that already touches something at its start is not stopped by it, and the sweep
        // goes on to later hits.
        if (r.m_hitFraction <= 1e-6f) return m_closestHitFraction;  // overlapping at the start
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            // The distance is how far the shape travelled, not the gap from origin to the contact
            // point: fraction 0.5 of a length of 8 gives 4.
            best = MakeHit(c, ToGlm(r.m_hitPointLocal), n, r.m_hitFraction * length);
            found = true;
        }
        return m_closestHitFraction;
    }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderNative*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != probe && ObjectMayPass(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Contact points can have a positive distance, meaning a gap. Exact touching, at 0, counts
        // as overlap.
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may hand over the pair in either order, so both the other object and its child
        // index are chosen by where the probe is.
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderNative* c = ResolveCollider(other, probeFirst ? index1 : index0);
        // A pair can yield several contact points, so a collider already in the list is not added
        // twice.
        if (Accepts(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// ------------------------------------------------------------------ pointer
struct PointerHooks {
    Physics::PointerRayProvider provider;
    std::function<bool()> overUi;
    // The object that took the last press. It receives the drag and release callbacks even when
    // the pointer has moved off it.
    Ref<GameObject> target;
};
// A function-local static is built on first use, so the setters and the installer below can run
// during static initialization in any order.
PointerHooks& P() {
    static PointerHooks p;
    return p;
}

void Send(GameObject& g, const char* what, void (Behaviour::*fn)()) {
    World::DeliverToBehaviours(g, what, [fn](Behaviour& b) { (b.*fn)(); });
}

// Press and release are tested separately, so a click that begins and ends within one frame sends
// both callbacks. The frame of the press sends no drag.
void PointerFrame() {
    PointerHooks& p = P();
    if (Input::GetMouseButtonDown(0)) {
        // Clearing first means a press that is blocked or hits nothing leaves no earlier target to
        // receive drags or a release.
        p.target.Reset();
        bool blocked = p.overUi && p.overUi();
        glm::vec3 origin, dir;
        if (!blocked && p.provider && p.provider(Input::MousePosition(), origin, dir)) {
            RaycastHit hit;
            // PrepareRay cuts 1e30 down to 1e6. Only the nearest collider on any layer, triggers
            // included, gets the press.
            if (Physics::Raycast(origin, dir, hit, 1e30f, Physics::kAllLayers, QueryTriggers::Collide)) {
                p.target = &hit.collider->GetGameObject();
                Send(*p.target, "OnMouseDown", &Behaviour::OnMouseDown);
            }
        }
    } else if (Input::GetMouseButton(0)) {
        // Get may return null, either because the press found nothing or because the target is
        // gone.
        if (GameObject* g = p.target.Get()) Send(*g, "OnMouseDrag", &Behaviour::OnMouseDrag);
    }
    if (Input::GetMouseButtonUp(0)) {
        if (GameObject* g = p.target.Get()) Send(*g, "OnMouseUp", &Behaviour::OnMouseUp);
        p.target.Reset();
    }
}

// After the UI event system (order 0), which decides whether the pointer is over UI.
constexpr int kPointerOrder = 50;

// The initializer runs at program start and registers the frame hook, so nothing has to call it.
const bool kInstalled = [] {
    World::Get().AddHook(
        Phase::UiEvents, [] { PointerFrame(); }, kPointerOrder);
    // A reset also drops the ray provider and the UI test, so presses reach no collider until a
    // provider is set again.
    World::AddResetHandler([] { P() = PointerHooks{}; });
    return true;
}();

}  // namespace

namespace Physics {

// On false, hit keeps whatever the caller had in it.
bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggers triggers) {
    auto hits = RunRay(origin, direction, maxDistance, layerMask, triggers == QueryTriggers::Collide, true);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

// Results are ordered nearest first, with one entry per collider. An invalid ray gives an empty
// list.
std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                                   QueryTriggers triggers) {
    return RunRay(origin, direction, maxDistance, layerMask, triggers == QueryTriggers::Collide, false);
}

bool Linecast(glm::vec3 a, glm::vec3 b, RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    // The unnormalized b - a is fine because the ray code scales it to unit length. From (0,0,0)
    // to (0,3,4) the limit is 5, and equal points give false.
    return Raycast(a, b - a, hit, glm::length(b - a), layerMask, triggers);
}

bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggers triggers) {
    if (!(radius > 0) || !PrepareRay(origin, direction, maxDistance)) return false;
    Sync(false);
    btSphereShape sphere(radius);
    SweepCollector cb;
    cb.origin = origin;
    cb.dir = direction;
    cb.length = maxDistance;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    // PrepareRay has already made direction a unit vector and clamped maxDistance, so this end
    // point matches cb.length.
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction * maxDistance));
    DynamicsWorld().convexSweepTest(&sphere, from, to, cb);
    if (!cb.found) return false;
    hit = cb.best;
    return true;
}

std::vector<Collider*> OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    if (!(radius > 0) || !std::isfinite(radius)) return out;
    Sync(false);
    btSphereShape sphere(radius);
    // The probe is never added to the world. It only has to live, with its shape, until
    // contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCollector cb;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    DynamicsWorld().contactTest(&probe, cb);
    // Sorting by scene order makes the result independent of the order in which Bullet reports
    // contacts.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderNative* a, const ColliderNative* b) { return a->sceneOrder < b->sceneOrder; });
    for (ColliderNative* c : cb.found) out.push_back(c->owner);
    return out;
}

// An empty provider means no press hits anything, while an empty UI test means no press is
// blocked.
void SetPointerRayProvider(PointerRayProvider provider) { P().provider = std::move(provider); }
void SetPointerOverUi(std::function<bool()> pointerOverUi) { P().overUi = std::move(pointerOverUi); }

}  // namespace Physics

namespace physics_detail {
// Sweep used by the character controller: the first solid hit of `shape` moved from `from`
// to `to`, skipping `self` and layers that do not collide with selfLayer.
bool SweepShape(const btConvexShape& shape, glm::vec3 from, glm::vec3 to, const ColliderNative* self, int selfLayer,
                RaycastHit& hit, float& fraction) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // A move this short has no usable direction, and dividing by its length would be unstable. The
    // outputs are left untouched.
    if (!(len > 1e-7f)) return false;
    uint32_t mask = 0;
    // Turns the layer pair rule into the mask the collector expects: colliding with layers 0 and 3
    // gives 1 + 8 = 9.
    for (int l = 0; l < 32; ++l)
        if (LayersCollide(selfLayer, l)) mask |= 1u << l;
    SweepCollector cb;
    cb.origin = from;
    cb.dir = d / len;
    cb.length = len;
    cb.mask = mask;
    cb.triggers = false;
    cb.skip = self;
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    DynamicsWorld().convexSweepTest(&shape, a, b, cb, 0.0f);
    if (!cb.found) return false;
    hit = cb.best;
    // The fraction is the share of the move completed before contact. With a move of length 2,
    // 0.25 goes with a hit distance of 0.5.
    fraction = cb.m_closestHitFraction;
    return true;
}
}  // namespace physics_detail

}  // namespace tw
