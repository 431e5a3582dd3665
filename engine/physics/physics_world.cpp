// The simulated world: keeps Bullet's objects in step with the scene (structure when the
// world's change epoch moves, settings and poses every step), runs one sub-step per fixed
// step, writes dynamic poses back and turns the contact manifolds into trigger and
// collision callbacks.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/controllers.h"

namespace tw::physics_detail {
namespace {

constexpr float kMinExtent = 1e-4f;
constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
// A body moving slower than kSleepSpeed m/s and turning slower than kSleepSpeed rad/s for
// kSleepAfterSeconds falls asleep.
constexpr float kSleepSpeed = 0.15f;
constexpr float kSleepAfterSeconds = 1.0f;

struct SideInfo {
    ColliderNative* col = nullptr;  // known when the object stands for one collider
    Rigidbody* attached = nullptr;
    bool dynamic = false;
    bool hasBody = false;
    bool trigger = false;
};

SideInfo Info(const btCollisionObject* o) {
    SideInfo s;
    if (o->getUserIndex() == kRoleBody) {
        auto* b = static_cast<BodyNative*>(o->getUserPointer());
        s.attached = b->owner;
        s.hasBody = true;
        s.dynamic = b->builtKinematic == 0;
        if (!b->compound || b->body->getCollisionShape() != b->compound.get())
            s.col = b->members.size() == 1 ? b->members[0] : nullptr;
    } else if (o->getUserIndex() == kRoleCollider) {
        auto* c = static_cast<ColliderNative*>(o->getUserPointer());
        s.col = c;
        s.attached = c->attached;
        s.hasBody = c->attached != nullptr || c->character;
        s.trigger = c->builtTrigger;
    }
    return s;
}

bool PairIgnored(const ColliderNative* a, const ColliderNative* b);

// Which pairs the broadphase keeps: parts of one body never meet; trigger pairs need a body
// (dynamic or kinematic) on one side; solid pairs need a dynamic body; then the layer matrix.
struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // A body without a solid collider has an empty shape: nothing to touch. (In the pair
        // cache a kinematic one would still wake every sleeping body around its origin.)
        if (o0->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE ||
            o1->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            return false;
        SideInfo a = Info(o0);
        SideInfo b = Info(o1);
        if (a.attached && a.attached == b.attached) return false;
        if (a.trigger || b.trigger) {
            if (!a.hasBody && !b.hasBody) return false;
        } else if (!a.dynamic && !b.dynamic) {
            return false;
        }
        if (a.col && b.col && (!LayersCollide(a.col->layer, b.col->layer) || PairIgnored(a.col, b.col))) return false;
        return true;
    }
};

// Compound children carry their own layers.
bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<ColliderNative*>(s0->getUserPointer());
    auto* c1 = static_cast<ColliderNative*>(s1->getUserPointer());
    return !(c0 && c1) || (LayersCollide(c0->layer, c1->layer) && !PairIgnored(c0, c1));
}

struct Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    Bullet() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        TriggerOverlap::Install(dispatcher);
        // Static objects get their bounds refreshed when code moves them; the rest by activity.
        world.setForceUpdateAllAabbs(false);
        // The solver stops iterating an island once it has settled: when no row of a pass
        // changed the velocity along it by more than about 3 mm/s (Bullet compares the
        // largest square, in m^2/s^2). Islands are solved one by one (not in batches) so
        // that a settled island does not iterate on for a tumbling one. Resting and landing
        // contacts settle in a few of the 10 passes; what this changes in the poses is less
        // than one pass more or less changes.
        world.getSolverInfo().m_leastSquaresResidualThreshold = 1e-5f;
        world.getSolverInfo().m_minimumSolverBatchSize = 1;
        // A body falls asleep after 1 s below the sleeping speeds (CreateBody), not Bullet's
        // 2 s: a landed crate stops costing a solver pass per step sooner, and what still
        // creeps that slowly moves at most a few centimetres in the second it no longer gets.
        gDeactivationTime = kSleepAfterSeconds;
    }
};

struct PairRec {
    uint64_t key;
    ColliderNative* a;  // earlier in scene order
    ColliderNative* b;
    bool trigger;
};
struct RawContact {
    uint64_t key;
    uint32_t seq;
    glm::vec3 point;
    glm::vec3 normalTowardA;
    float separation;
};
enum class EventKind { Enter, Stay, Exit };
struct Event {
    PairRec pair;
    EventKind kind;
    size_t firstContact, contactCount;
};

// Sorts records by their 64-bit `key` (two scene indices), stably. Every step sorts all
// touching pairs, and a comparison sort of a few thousand records cost a good part of a
// step in which everything rests. So each record becomes one word, its two indices above
// its position, and the words get one counting pass per byte of the indices that differs
// (usually four); the records are then gathered in that order.
template <class T>
void SortByKey(std::vector<T>& v, std::vector<T>& scratch, std::vector<uint64_t>& words, std::vector<uint64_t>& spare) {
    const size_t n = v.size();
    constexpr uint64_t kIndexLimit = 1u << 20, kPositionBits = 24;
    bool fits = n < (size_t(1) << kPositionBits);
    for (const T& x : v) fits = fits && (x.key >> 32) < kIndexLimit && (x.key & 0xffffffffu) < kIndexLimit;
    if (!fits || n < 64) {
        std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.key < b.key; });
        return;
    }
    words.resize(n);
    spare.resize(n);
    uint64_t differ = 0;
    for (size_t i = 0; i < n; ++i) {
        words[i] = ((v[i].key >> 32) << 44) | ((v[i].key & 0xfffffu) << kPositionBits) | i;
        differ |= words[i] ^ words[0];
    }
    for (unsigned shift = kPositionBits; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xff) == 0) continue;
        size_t start[257] = {};
        for (uint64_t w : words) ++start[((w >> shift) & 0xff) + 1];
        for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
        for (uint64_t w : words) spare[start[(w >> shift) & 0xff]++] = w;
        words.swap(spare);
    }
    scratch.resize(n);
    for (size_t i = 0; i < n; ++i) scratch[i] = v[words[i] & ((uint64_t(1) << kPositionBits) - 1)];
    v.swap(scratch);
}

struct State {
    Bullet* bullet = nullptr;
    std::vector<ColliderNative*> colliders;  // every native, any order
    std::vector<BodyNative*> bodies;
    std::vector<ColliderNative*> order;  // scanned colliders in scene order
    uint64_t epoch = 0;
    bool scanned = false;
    bool garbage = false;
    bool delivering = false;
    glm::vec3 gravity = kDefaultGravity;
    uint32_t ignore[32] = {};
    // Collider pairs kept apart by IgnoreCollision, by their packed ids (smaller first).
    std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;
    std::vector<PairRec> prev, cur, curScratch;
    std::vector<PairRec> quiet, quietPrev;  // touching pairs without listeners (GatherPairs)
    std::vector<RawContact> contacts, contactScratch;
    std::vector<uint64_t> sortWords, sortSpare;
    std::vector<Event> events;
    std::vector<size_t> oldCounts;
    std::vector<ColliderNative*> oldFlat;
    Collision collision;
};

State& S() {
    static State* s = new State();  // never destroyed: components may outlive static teardown
    return *s;
}

Bullet& B() {
    State& s = S();
    if (!s.bullet) {
        s.bullet = new Bullet();
        s.bullet->world.setGravity(ToBt(s.gravity));
        gCompoundChildShapePairCallback = ChildShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = ChildShapesMayTouch;
    }
    return *s.bullet;
}

std::pair<uint64_t, uint64_t> IgnoreKey(ObjectId a, ObjectId b) {
    uint64_t x = a.Packed(), y = b.Packed();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

bool PairIgnored(const ColliderNative* a, const ColliderNative* b) {
    const auto& pairs = S().ignoredPairs;
    return !pairs.empty() && pairs.count(IgnoreKey(a->ownerId, b->ownerId)) != 0;
}

uint64_t PairKey(const ColliderNative* a, const ColliderNative* b) {
    return (uint64_t(uint32_t(a->sceneOrder)) << 32) | uint32_t(b->sceneOrder);
}

void ListBehaviours(const GameObject& g, std::vector<Behaviour*>& out) {
    out.clear();
    for (auto& c : g.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
}

// World::DeliverToBehaviours without walking the object's components per event: while the
// world's change epoch is the one of the last rescan, no component was added or removed
// and no object (de)activated or destroyed since, so the behaviours listed then are the
// object's behaviours, and none has been deleted (deletion waits for the end of the frame).
// The checks per call are the ones the world makes; after a change, the world delivers.
template <class F>
void DeliverTo(GameObject& g, const std::vector<Behaviour*>& listed, const char* what, F&& fn) {
    if (World::Get().ChangeEpoch() != S().epoch) {
        World::DeliverToBehaviours(g, what, fn);
        return;
    }
    if (!g.ActiveInHierarchy()) return;
    for (Behaviour* b : listed) {
        if (b->IsPendingDestroy() || !g.ActiveInHierarchy()) continue;
        World::Guard(b, what, [&] { fn(*b); });
    }
}

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

// World pose of a collider's shape: its transform plus the rotated, scaled centre.
btTransform ShapePose(const ColliderNative& n, const Transform& t) {
    glm::quat r = t.Rotation();
    glm::vec3 p = t.Position() + r * (n.desc.center * n.scale);
    return btTransform(ToBt(r), ToBt(p));
}

void PurgePairs(ColliderNative* n) {
    State& s = S();
    auto gone = [n](const PairRec& p) { return p.a == n || p.b == n; };
    s.prev.erase(std::remove_if(s.prev.begin(), s.prev.end(), gone), s.prev.end());
    s.quietPrev.erase(std::remove_if(s.quietPrev.begin(), s.quietPrev.end(), gone), s.quietPrev.end());
}

void RemoveOwnObject(ColliderNative* n) {
    if (n->objectInWorld) {
        B().world.removeCollisionObject(n->object.get());
        n->objectInWorld = false;
    }
}

void RemoveBody(BodyNative* b) {
    if (b->inWorld) {
        B().world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
}

// ------------------------------------------------------------------ shapes
void BuildShape(ColliderNative& n, const ShapeDesc& d, glm::vec3 scale, bool hullOnly) {
    n.shape.reset();
    n.meshInterface.reset();
    n.builtConvexOnly = hullOnly;
    auto big = [](float a, float b) { return std::max(std::fabs(a), std::fabs(b)); };
    switch (d.kind) {
        case ShapeKind::None: return;
        case ShapeKind::Box: {
            glm::vec3 h = glm::max(glm::abs(d.size * scale) * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // Bullet keeps the margin inside the box; small boxes need a smaller one.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            n.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            n.shape = std::make_unique<btSphereShape>(std::max(kMinExtent, std::fabs(d.radius) * s));
            break;
        }
        case ShapeKind::Capsule:
        case ShapeKind::Character: {
            int axis = std::clamp(d.axis, 0, 2);
            float radial = axis == 0   ? big(scale.y, scale.z)
                           : axis == 1 ? big(scale.x, scale.z)
                                       : big(scale.x, scale.y);
            float r = std::max(kMinExtent, std::fabs(d.radius) * radial);
            float h = std::fabs(d.height * scale[axis]);
            float cyl = std::max(0.0f, h - 2.0f * r);
            if (cyl <= 0.0f)
                n.shape = std::make_unique<btSphereShape>(r);
            else if (axis == 0)
                n.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1)
                n.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else
                n.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ShapeKind::Mesh:
        case ShapeKind::ConvexMesh: {
            if (!d.vertices || d.vertices->empty()) return;
            const auto& v = *d.vertices;
            if (d.kind == ShapeKind::ConvexMesh || hullOnly) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& p : v) hull->addPoint(ToBt(p * scale), false);
                hull->recalcLocalAabb();
                n.shape = std::move(hull);
                break;
            }
            const auto& idx = *d.indices;
            n.meshVertices.clear();
            n.meshIndices.clear();
            for (const glm::vec3& p : v) {
                glm::vec3 q = p * scale;
                n.meshVertices.insert(n.meshVertices.end(), {q.x, q.y, q.z});
            }
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
                n.meshIndices.insert(n.meshIndices.end(), {int(idx[i]), int(idx[i + 1]), int(idx[i + 2])});
            }
            if (n.meshIndices.empty()) return;
            n.meshInterface = std::make_unique<btTriangleIndexVertexArray>(int(n.meshIndices.size() / 3),
                                                                           n.meshIndices.data(), int(3 * sizeof(int)),
                                                                           int(v.size()), n.meshVertices.data(),
                                                                           int(3 * sizeof(btScalar)));
            n.shape = std::make_unique<btBvhTriangleMeshShape>(n.meshInterface.get(), true);
            break;
        }
    }
    n.shape->setUserPointer(&n);
}

// Builds the body's shape from its members: one collider on the body's own object with no
// centre offset is used directly; anything else becomes a compound.
void RebuildBodyShape(BodyNative& b) {
    b.shapeDirty = false;
    btCollisionShape* use = &b.empty;
    b.compound.reset();
    GameObject& bodyObj = b.owner->GetGameObject();
    if (b.members.size() == 1 && b.members[0]->shape && &b.members[0]->owner->GetGameObject() == &bodyObj &&
        b.members[0]->desc.center == glm::vec3(0.0f)) {
        use = b.members[0]->shape.get();
        b.members[0]->childIndex = 0;
    } else if (!b.members.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, int(b.members.size()));
        btTransform inv = PoseOf(b.owner->GetTransform()).inverse();
        for (ColliderNative* m : b.members) {
            m->childIndex = -1;
            if (!m->shape) continue;
            m->childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(inv * ShapePose(*m, m->owner->GetTransform()), m->shape.get());
        }
        use = b.compound.get();
    }
    bool wasIn = b.inWorld;
    RemoveBody(&b);
    b.body->setCollisionShape(use);
    b.builtMass = -1.0f;  // inertia follows the shape
    if (wasIn) {
        B().world.addRigidBody(b.body.get());
        b.inWorld = true;
        b.reshaped = true;
    }
}

void ApplyBodySettings(BodyNative& b) {
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.body;
    int kin = rb.IsKinematic() ? 1 : 0;
    float mass = rb.Mass();
    if (!(mass > 1e-4f)) {
        if (b.builtMass != 1e-4f && !kin)
            Log::Warning("Rigidbody on " + rb.GetGameObject().Name() + ": mass must be positive; using 0.0001 kg");
        mass = 1e-4f;
    }
    if (kin != b.builtKinematic) {
        bool wasIn = b.inWorld;
        RemoveBody(&b);
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.forceActivationState(kin ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.builtKinematic = kin;
        b.builtMass = -1.0f;
        b.builtSleep = -1;
        b.builtGravity = -1;
        if (wasIn) {
            B().world.addRigidBody(&body);
            b.inWorld = true;
            b.reshaped = true;
        }
    }
    float wantMass = kin ? 0.0f : mass;
    if (wantMass != b.builtMass) {
        btVector3 inertia(0, 0, 0);
        if (!kin) {
            btCollisionShape* shape = body.getCollisionShape();
            if (shape != &b.empty) shape->calculateLocalInertia(wantMass, inertia);
            for (int i = 0; i < 3; ++i)
                if (!(inertia[i] > 0)) inertia[i] = 0.4f * wantMass * 0.25f;
        }
        body.setMassProps(wantMass, inertia);
        body.updateInertiaTensor();
        b.builtMass = wantMass;
    }
    int grav = rb.UseGravity() ? 1 : 0;
    if (grav != b.builtGravity) {
        if (grav) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(S().gravity));
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        b.builtGravity = grav;
    }
    int sleep = (!kin && !rb.NeverSleep()) ? 1 : 0;
    if (sleep != b.builtSleep) {
        if (!sleep)
            body.forceActivationState(DISABLE_DEACTIVATION);
        else if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        b.builtSleep = sleep;
    }
    glm::vec3 lf = Access::LinearFactor(rb), af = Access::AngularFactor(rb);
    if (lf != b.builtLinearFactor || af != b.builtAngularFactor) {
        body.setLinearFactor(ToBt(lf));
        body.setAngularFactor(ToBt(af));
        b.builtLinearFactor = lf;
        b.builtAngularFactor = af;
    }
}

void CreateBody(BodyNative& b) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty, btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    info.m_rollingFriction = 0.0f;
    info.m_restitution = 0.0f;
    info.m_linearSleepingThreshold = kSleepSpeed;
    info.m_angularSleepingThreshold = kSleepSpeed;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kRoleBody);
    b.body->setUserPointer(&b);
    btTransform pose = PoseOf(b.owner->GetTransform());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
}

// ------------------------------------------------------------------ structure
void GarbageCollect() {
    State& s = S();
    if (!s.garbage || s.delivering) return;
    s.garbage = false;
    for (BodyNative* b : s.bodies) {
        auto it = std::remove_if(b->members.begin(), b->members.end(), [](ColliderNative* m) { return m->dead; });
        if (it != b->members.end()) {
            b->members.erase(it, b->members.end());
            if (!b->dead && b->body) RebuildBodyShape(*b);
        }
    }
    for (ColliderNative* n : s.colliders)
        if (n->dead) PurgePairs(n);
    auto deadCol = [](ColliderNative* n) {
        if (!n->dead) return false;
        delete n;
        return true;
    };
    s.order.erase(std::remove_if(s.order.begin(), s.order.end(), [](ColliderNative* n) { return n->dead; }),
                  s.order.end());
    s.colliders.erase(std::remove_if(s.colliders.begin(), s.colliders.end(), deadCol), s.colliders.end());
    s.bodies.erase(std::remove_if(s.bodies.begin(), s.bodies.end(),
                                  [](BodyNative* b) {
                                      if (!b->dead) return false;
                                      delete b;
                                      return true;
                                  }),
                   s.bodies.end());
}

void Rescan() {
    State& s = S();
    World& w = World::Get();
    s.epoch = w.ChangeEpoch();
    s.scanned = true;
    for (BodyNative* b : s.bodies) b->mark = false;
    int bi = 0;
    for (Rigidbody* rb : w.FindAll<Rigidbody>(true)) {
        BodyNative*& n = Access::Native(*rb);
        if (!n) {
            n = new BodyNative();
            n->owner = rb;
            n->ownerId = rb->Id();
            s.bodies.push_back(n);
        }
        n->mark = true;
        n->sceneOrder = bi++;
        n->wanted = rb->GetGameObject().ActiveInHierarchy();
    }
    for (BodyNative* b : s.bodies)
        if (!b->mark) b->wanted = false;
    // Bodies in scene order, so poses are written parents first.
    std::sort(s.bodies.begin(), s.bodies.end(), [](BodyNative* a, BodyNative* b) {
        return a->mark != b->mark ? a->mark : a->sceneOrder < b->sceneOrder;
    });

    for (ColliderNative* n : s.colliders) n->mark = false;
    s.order.clear();
    int i = 0;
    for (Collider* c : w.FindAll<Collider>(true)) {
        ColliderNative*& n = Access::Native(*c);
        if (!n) {
            n = new ColliderNative();
            n->owner = c;
            n->ownerId = c->Id();
            s.colliders.push_back(n);
        }
        n->mark = true;
        n->sceneOrder = i++;
        s.order.push_back(n);
        GameObject& g = c->GetGameObject();
        n->enabledSeen = c->Enabled();
        n->wanted = c->Enabled() && g.ActiveInHierarchy();
        n->character = dynamic_cast<CharacterController*>(c) != nullptr;
        Rigidbody* rb = n->wanted && !n->character ? c->AttachedRigidbody() : nullptr;
        BodyNative* bn = rb ? Access::Native(*rb) : nullptr;
        n->attached = bn && bn->wanted ? rb : nullptr;
        n->bodyObject = n->attached ? &n->attached->GetGameObject() : &g;
        ListBehaviours(g, n->listeners);
        if (n->bodyObject != &g)
            ListBehaviours(*n->bodyObject, n->bodyListeners);
        else
            n->bodyListeners.clear();
        n->receivers = !n->listeners.empty() || !n->bodyListeners.empty();
    }
    for (ColliderNative* n : s.colliders)
        if (!n->mark) n->wanted = false;
    // Listeners may have come: the pairs nobody heard last step count as touching before,
    // so a new listener hears them stay, not enter (the ones still unheard get an exit
    // event nobody receives).
    s.prev.insert(s.prev.end(), s.quietPrev.begin(), s.quietPrev.end());
    s.quietPrev.clear();
    for (PairRec& p : s.prev) {
        if (p.a->sceneOrder > p.b->sceneOrder) std::swap(p.a, p.b);
        p.key = PairKey(p.a, p.b);
    }
    std::sort(s.prev.begin(), s.prev.end(), [](const PairRec& a, const PairRec& b) { return a.key < b.key; });
    s.prev.erase(std::unique(s.prev.begin(), s.prev.end(),
                             [](const PairRec& a, const PairRec& b) { return a.key == b.key; }),
                 s.prev.end());
}

void SyncCollider(ColliderNative& n) {
    Collider& c = *n.owner;
    Transform& t = c.GetTransform();
    n.layer = c.GetGameObject().Layer();
    ShapeDesc d;
    c.Describe(d);
    uint64_t stamp = t.ChangeStamp();
    bool moved = stamp != n.stamp;
    n.stamp = stamp;
    glm::vec3 scale = moved ? t.LossyScale() : n.scale;
    BodyNative* member = nullptr;
    if (!c.IsTrigger() && !n.character && n.attached) member = Access::Native(*n.attached);
    bool hullOnly = member != nullptr && d.kind == ShapeKind::Mesh;
    bool rebuild = !d.SameShape(n.desc) || scale != n.scale || hullOnly != n.builtConvexOnly ||
                   (!n.shape && d.kind != ShapeKind::None && n.desc.kind == ShapeKind::None);
    if (d.center != n.desc.center) moved = true;
    bool roleChanged = member != n.member || c.IsTrigger() != n.builtTrigger;
    if (rebuild) {
        RemoveOwnObject(&n);
        if (n.member) n.member->shapeDirty = true;
        BuildShape(n, d, scale, hullOnly);
    }
    n.desc = d;
    n.scale = scale;
    if (roleChanged) {
        RemoveOwnObject(&n);
        if (n.member) n.member->shapeDirty = true;
        n.member = member;
        n.builtTrigger = c.IsTrigger();
        n.movedByCode = false;
    }
    if (member) {
        member->members.push_back(&n);
        if (moved && !member->shapeDirty) {
            if (member->compound && n.childIndex >= 0 && n.childIndex < member->compound->getNumChildShapes()) {
                btTransform inv = PoseOf(n.attached->GetTransform()).inverse();
                member->compound->updateChildTransform(n.childIndex, inv * ShapePose(n, t), true);
                member->reshaped = true;
            } else if (!member->compound && d.center != glm::vec3(0.0f)) {
                member->shapeDirty = true;
            }
        }
        return;
    }
    if (!n.shape) return;
    bool fresh = false;
    if (!n.object) {
        n.object = std::make_unique<btCollisionObject>();
        n.object->setUserIndex(kRoleCollider);
        n.object->setUserPointer(&n);
        n.object->setFriction(0.6f);
    }
    if (!n.objectInWorld) {
        n.object->setCollisionShape(n.shape.get());
        int flags = 0;
        bool follows = n.character || n.attached || n.movedByCode;
        if (n.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= follows ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        n.object->setCollisionFlags(flags);
        n.object->forceActivationState(follows ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        n.object->setWorldTransform(ShapePose(n, t));
        B().world.addCollisionObject(n.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        n.objectInWorld = true;
        fresh = true;
    }
    if (moved && !fresh) {
        n.object->setWorldTransform(ShapePose(n, t));
        if (!n.attached && !n.character && !n.movedByCode) {
            // A static collider that code moves (a door): from now on it is swept like a
            // kinematic object, so it wakes and blocks what it turns into.
            n.movedByCode = true;
            n.object->setCollisionFlags((n.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
            n.object->forceActivationState(DISABLE_DEACTIVATION);
        }
        B().world.updateSingleAabb(n.object.get());
    }
    // A trigger is awake on the steps it is new, reshaped or moved only: its pairs with
    // resting or static colliders keep their last answer instead of being tested again at
    // the same poses. Triggers push nothing, so nothing needs waking by them.
    if (n.builtTrigger) n.object->forceActivationState(moved || fresh ? ACTIVE_TAG : ISLAND_SLEEPING);
}

// A kinematic body is awake on the steps it moves: Bullet then derives its velocity from
// the move and it wakes the bodies it touches. Standing still it sleeps with the zero
// velocity Bullet would derive, so Bullet skips it and bodies resting on it may sleep.
void SetKinematicAwake(btRigidBody& body, bool awake) {
    const bool asleep = body.getActivationState() == ISLAND_SLEEPING;
    if (awake == !asleep) return;
    if (awake) {
        body.forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    body.forceActivationState(ISLAND_SLEEPING);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationWorldTransform(body.getWorldTransform());
}

void SyncBody(BodyNative& b) {
    Rigidbody& rb = *b.owner;
    if (!b.body) CreateBody(b);
    if (b.shapeDirty) RebuildBodyShape(b);
    ApplyBodySettings(b);
    if (!b.inWorld) {
        B().world.addRigidBody(b.body.get());
        b.inWorld = true;
        b.builtGravity = -1;  // adding resets gravity to the world's
        ApplyBodySettings(b);
        b.stamp = ~0ull;
    }
    // A body that (re)joined the world or whose compound changed is tested once even if it
    // stands still.
    const bool reshaped = b.reshaped;
    b.reshaped = false;
    Transform& t = rb.GetTransform();
    uint64_t stamp = t.ChangeStamp();
    const bool moved = stamp != b.stamp;
    if (moved) {
        btTransform pose = PoseOf(t);
        b.body->setWorldTransform(pose);
        if (b.builtKinematic != 1 || b.stamp == ~0ull) b.body->setInterpolationWorldTransform(pose);
        if (b.builtKinematic != 1) b.body->activate(true);
        B().world.updateSingleAabb(b.body.get());
    }
    b.stamp = stamp;
    if (b.builtKinematic == 1) SetKinematicAwake(*b.body, moved || reshaped || Access::MoveRequested(rb));
}

void Unbuild(ColliderNative& n) {
    bool was = n.objectInWorld || n.member;
    RemoveOwnObject(&n);
    if (n.member) n.member->shapeDirty = true;
    n.member = nullptr;
    n.stamp = ~0ull;
    if (was) PurgePairs(&n);
}

// ------------------------------------------------------------------ callbacks
glm::vec3 SideVelocity(const ColliderNative& n) {
    if (n.character && n.owner) return static_cast<CharacterController*>(n.owner)->Velocity();
    if (n.attached)
        if (BodyNative* b = Access::Native(*n.attached)) return b->preStepVelocity;
    return glm::vec3(0.0f);
}

// The broadphase drops pairs that came apart a few steps late, and their manifolds (or
// trigger answers) may still hold the last touch: bounds that no longer meet are not touching.
bool BoundsMeet(const btCollisionObject* o0, const btCollisionObject* o1) {
    const btBroadphaseProxy* h0 = o0->getBroadphaseHandle();
    const btBroadphaseProxy* h1 = o1->getBroadphaseHandle();
    return !h0 || !h1 || TestAabbAgainstAabb2(h0->m_aabbMin, h0->m_aabbMax, h1->m_aabbMin, h1->m_aabbMax);
}

// The pairs touching after a step: those with a listener on either side go to `cur`, to be
// sorted and compared with the last step's; the rest to `quiet`, kept unsorted only in
// case a listener comes (see Rescan). Resting bodies nobody listens to then cost no sort.
void GatherPairs() {
    State& s = S();
    s.cur.clear();
    s.quiet.clear();
    s.contacts.clear();
    auto keep = [&s](const PairRec& rec) { (rec.a->receivers || rec.b->receivers ? s.cur : s.quiet).push_back(rec); };
    // The pair of colliders behind two leaves, ordered by scene order; false when either is gone.
    auto resolve = [](const btCollisionObject* o0, int i0, const btCollisionObject* o1, int i1, PairRec& out,
                      bool& swap) {
        ColliderNative* c0 = ResolveCollider(o0, i0);
        ColliderNative* c1 = ResolveCollider(o1, i1);
        if (!c0 || !c1 || c0 == c1) return false;
        swap = c0->sceneOrder > c1->sceneOrder;
        out.a = swap ? c1 : c0;
        out.b = swap ? c0 : c1;
        out.key = PairKey(out.a, out.b);
        out.trigger = out.a->builtTrigger || out.b->builtTrigger;
        return true;
    };
    btCollisionDispatcher& d = B().dispatcher;
    uint32_t seq = 0;
    const int count = d.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!BoundsMeet(o0, o1)) continue;
        uint64_t lastKey = ~0ull;
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance) continue;
            PairRec rec;
            bool swap = false;
            if (!resolve(o0, p.m_index0, o1, p.m_index1, rec, swap)) continue;
            if (rec.key != lastKey) {
                keep(rec);
                lastKey = rec.key;
            }
            if (!rec.trigger && (rec.a->receivers || rec.b->receivers)) {
                glm::vec3 n = ToGlm(p.m_normalWorldOnB);  // from body1 towards body0
                glm::vec3 pt = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
                s.contacts.push_back({rec.key, seq++, pt, swap ? -n : n, p.getDistance()});
            }
        }
    }
    // A trigger answer is fresh whenever either side moved, and touching implies bounds that
    // meet, so it needs no bounds check.
    for (const TriggerOverlap* t : TriggerOverlap::All()) {
        for (auto [i0, i1] : t->touching) {
            PairRec rec;
            bool swap = false;
            if (resolve(t->o0, i0, t->o1, i1, rec, swap)) keep(rec);
        }
    }
    SortByKey(s.cur, s.curScratch, s.sortWords, s.sortSpare);
    s.cur.erase(std::unique(s.cur.begin(), s.cur.end(),
                            [](const PairRec& a, const PairRec& b) { return a.key == b.key; }),
                s.cur.end());
    SortByKey(s.contacts, s.contactScratch, s.sortWords,
              s.sortSpare);  // stable: a pair's contacts stay in the order found
}

void BuildEvents() {
    State& s = S();
    s.events.clear();
    size_t i = 0, j = 0, c = 0;
    auto contactsOf = [&](uint64_t key, size_t& first, size_t& n) {
        while (c < s.contacts.size() && s.contacts[c].key < key) ++c;
        first = c;
        while (c < s.contacts.size() && s.contacts[c].key == key) ++c;
        n = c - first;
    };
    while (i < s.prev.size() || j < s.cur.size()) {
        Event e{};
        if (j >= s.cur.size() || (i < s.prev.size() && s.prev[i].key < s.cur[j].key)) {
            e.pair = s.prev[i++];
            e.kind = EventKind::Exit;
        } else {
            bool stay = i < s.prev.size() && s.prev[i].key == s.cur[j].key;
            if (stay) ++i;
            e.pair = s.cur[j++];
            e.kind = stay ? EventKind::Stay : EventKind::Enter;
            contactsOf(e.pair.key, e.firstContact, e.contactCount);
        }
        s.events.push_back(e);
    }
}

void SendTrigger(ColliderNative& self, ColliderNative& other, EventKind kind) {
    if (!self.receivers || !self.owner || !other.owner) return;
    static const char* const kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    Collider& o = *other.owner;
    auto call = [kind, &o](Behaviour& b) {
        if (kind == EventKind::Enter)
            b.OnTriggerEnter(o);
        else if (kind == EventKind::Stay)
            b.OnTriggerStay(o);
        else
            b.OnTriggerExit(o);
    };
    GameObject& g = self.owner->GetGameObject();
    DeliverTo(g, self.listeners, kNames[int(kind)], call);
    if (self.bodyObject && self.bodyObject != &g)
        DeliverTo(*self.bodyObject, self.bodyListeners, kNames[int(kind)], call);
}

void SendCollision(ColliderNative& self, ColliderNative& other, const Event& e, float sign) {
    if (!self.receivers || !self.owner || !other.owner) return;
    static const char* const kNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    State& s = S();
    Collision& col = s.collision;
    col.collider = other.owner;
    col.thisCollider = self.owner;
    col.rigidbody = other.attached;
    col.gameObject = other.bodyObject ? other.bodyObject : &other.owner->GetGameObject();
    col.relativeVelocity = SideVelocity(self) - SideVelocity(other);
    col.contacts.clear();
    for (size_t k = 0; k < e.contactCount; ++k) {
        const RawContact& rc = s.contacts[e.firstContact + k];
        col.contacts.push_back({rc.point, rc.normalTowardA * sign, rc.separation});
    }
    EventKind kind = e.kind;
    auto call = [kind, &col](Behaviour& b) {
        if (kind == EventKind::Enter)
            b.OnCollisionEnter(col);
        else if (kind == EventKind::Stay)
            b.OnCollisionStay(col);
        else
            b.OnCollisionExit(col);
    };
    GameObject& g = self.owner->GetGameObject();
    DeliverTo(g, self.listeners, kNames[int(kind)], call);
    if (self.bodyObject && self.bodyObject != &g)
        DeliverTo(*self.bodyObject, self.bodyListeners, kNames[int(kind)], call);
}

void Deliver() {
    State& s = S();
    s.prev.swap(s.cur);
    s.quietPrev.swap(s.quiet);
    s.delivering = true;
    for (size_t i = 0; i < s.events.size(); ++i) {
        const Event& e = s.events[i];
        ColliderNative& a = *e.pair.a;
        ColliderNative& b = *e.pair.b;
        if (e.pair.trigger) {
            SendTrigger(a, b, e.kind);
            SendTrigger(b, a, e.kind);
        } else {
            SendCollision(a, b, e, 1.0f);
            SendCollision(b, a, e, -1.0f);
        }
    }
    s.delivering = false;
}

void Step() {
    State& s = S();
    const float dt = Time::FixedDeltaTime();
    Sync(true);
    std::vector<PhysicsWheel*> wheels = World::Get().FindAll<PhysicsWheel>();
    for (PhysicsWheel* w : wheels) World::Guard(w, "Step", [&] { w->Step(dt); });
    for (BodyNative* b : s.bodies)
        if (b->inWorld && b->owner) Access::PreStep(*b, dt);
    B().world.stepSimulation(dt, 0);
    for (BodyNative* b : s.bodies)
        if (b->inWorld && b->owner) Access::PostStep(*b);
    // Write-backs moved the body members' transforms; that was not code moving them (a
    // member's shape moves with its body). A trigger riding on a body has its own object,
    // which the next sync moves to where the body went.
    for (ColliderNative* n : s.order)
        if (n->wanted && n->member && n->owner) n->stamp = n->owner->GetTransform().ChangeStamp();
    GatherPairs();
    BuildEvents();
    Deliver();
    GarbageCollect();
}

void ResetAll() {
    State& s = S();
    s.delivering = false;
    for (ColliderNative* n : s.colliders) {
        RemoveOwnObject(n);
        if (n->owner) Access::Native(*n->owner) = nullptr;
        delete n;
    }
    for (BodyNative* b : s.bodies) {
        RemoveBody(b);
        if (b->owner) Access::Native(*b->owner) = nullptr;
        delete b;
    }
    s.colliders.clear();
    s.bodies.clear();
    s.order.clear();
    s.prev.clear();
    s.cur.clear();
    s.quiet.clear();
    s.quietPrev.clear();
    s.events.clear();
    s.contacts.clear();
    s.garbage = false;
    s.scanned = false;
    s.gravity = kDefaultGravity;
    std::fill(std::begin(s.ignore), std::end(s.ignore), 0u);
    s.ignoredPairs.clear();
    // A fresh Bullet world: runs after a reset repeat exactly.
    delete s.bullet;
    s.bullet = nullptr;
}

const bool kInstalled = [] {
    World::Get().AddHook(Phase::FixedStep, [] { Step(); });
    World::AddResetHandler([] { ResetAll(); });
    return true;
}();

}  // namespace

// ------------------------------------------------------------------ internal API
btDiscreteDynamicsWorld& DynamicsWorld() { return B().world; }

void Sync(bool full) {
    State& s = S();
    GarbageCollect();
    bool rescan = !s.scanned || s.epoch != World::Get().ChangeEpoch();
    if (!rescan)
        for (ColliderNative* n : s.order)
            if (n->owner && n->owner->Enabled() != n->enabledSeen) {
                rescan = true;
                break;
            }
    if (!rescan && !full) return;
    if (rescan) Rescan();
    for (ColliderNative* n : s.colliders)
        if (!n->dead && !n->wanted) Unbuild(*n);
    // Members are gathered afresh each sync; a changed list means a changed shape.
    auto& oldCounts = s.oldCounts;
    auto& oldFlat = s.oldFlat;
    oldCounts.clear();
    oldFlat.clear();
    for (BodyNative* b : s.bodies) {
        oldCounts.push_back(b->members.size());
        oldFlat.insert(oldFlat.end(), b->members.begin(), b->members.end());
        b->members.clear();
    }
    for (ColliderNative* n : s.order)
        if (n->wanted && n->owner) SyncCollider(*n);
    size_t at = 0;
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        BodyNative* b = s.bodies[i];
        size_t k = oldCounts[i];
        if (k != b->members.size() || !std::equal(b->members.begin(), b->members.end(), oldFlat.begin() + long(at)))
            b->shapeDirty = true;
        at += k;
    }
    for (BodyNative* b : s.bodies) {
        if (b->dead || !b->owner) continue;
        if (!b->wanted) {
            RemoveBody(b);
            continue;
        }
        SyncBody(*b);
    }
}

ColliderNative* ResolveCollider(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kRoleCollider) {
        auto* c = static_cast<ColliderNative*>(o->getUserPointer());
        return c->owner ? c : nullptr;
    }
    if (o->getUserIndex() != kRoleBody) return nullptr;
    auto* b = static_cast<BodyNative*>(o->getUserPointer());
    const btCollisionShape* shape = o->getCollisionShape();
    if (b->compound && shape == b->compound.get()) {
        if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
        auto* c = static_cast<ColliderNative*>(b->compound->getChildShape(childIndex)->getUserPointer());
        return c && c->owner ? c : nullptr;
    }
    auto* c = static_cast<ColliderNative*>(shape->getUserPointer());
    return c && c->owner ? c : nullptr;
}

bool LayersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return !(S().ignore[a] & (1u << b));
}

void Release(ColliderNative* n) {
    RemoveOwnObject(n);
    if (!S().ignoredPairs.empty()) {
        uint64_t id = n->ownerId.Packed();
        std::erase_if(S().ignoredPairs, [id](const auto& p) { return p.first == id || p.second == id; });
    }
    if (n->member) n->member->shapeDirty = true;
    n->owner = nullptr;
    n->dead = true;
    n->wanted = false;
    S().garbage = true;
}

void Release(BodyNative* b) {
    RemoveBody(b);
    b->owner = nullptr;
    b->dead = true;
    b->wanted = false;
    for (ColliderNative* n : S().colliders)
        if (n->member == b) n->member = nullptr;
    S().garbage = true;
}

ColliderNative* NativeOf(const Collider& c) { return Access::Native(c); }

// ------------------------------------------------------------------ bodies
glm::vec3 Access::LinearFactor(const Rigidbody& b) {
    return {b.freezePositionX_ ? 0.0f : 1.0f, b.freezePositionY_ ? 0.0f : 1.0f, b.freezePositionZ_ ? 0.0f : 1.0f};
}
glm::vec3 Access::AngularFactor(const Rigidbody& b) {
    return {b.freezeRotationX_ ? 0.0f : 1.0f, b.freezeRotationY_ ? 0.0f : 1.0f, b.freezeRotationZ_ ? 0.0f : 1.0f};
}

void Access::PreStep(BodyNative& n, float dt) {
    Rigidbody& rb = *n.owner;
    btRigidBody& body = *n.body;
    // Force and torque sums waiting for this step; most bodies have none.
    glm::vec3 dv(0.0f), dw(0.0f);
    if (rb.forcesPending_) {
        const float inv = n.builtMass > 0 ? 1.0f / n.builtMass : 0.0f;
        const auto& L = rb.pendingLinear_;
        const auto& A = rb.pendingAngular_;
        dv = (L[int(ForceMode::Force)] * dt + L[int(ForceMode::Impulse)]) * inv + L[int(ForceMode::VelocityChange)] +
             L[int(ForceMode::Acceleration)] * dt;
        const glm::vec3 torque = A[int(ForceMode::Force)] * dt + A[int(ForceMode::Impulse)];
        dw = ToGlm(body.getInvInertiaTensorWorld() * ToBt(torque)) + A[int(ForceMode::VelocityChange)] +
             A[int(ForceMode::Acceleration)] * dt;
        for (int i = 0; i < 4; ++i) rb.pendingLinear_[i] = rb.pendingAngular_[i] = glm::vec3(0.0f);
        rb.forcesPending_ = false;
    }
    if (rb.sleepRequest_ && n.builtSleep == 1) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
        rb.velocity_ = rb.syncedVelocity_ = glm::vec3(0.0f);
        rb.angularVelocity_ = rb.syncedAngularVelocity_ = glm::vec3(0.0f);
    }
    rb.sleepRequest_ = false;
    if (rb.wakeRequest_) body.activate(true);
    rb.wakeRequest_ = false;
    if (n.builtKinematic == 1) {
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            btTransform tr = body.getWorldTransform();
            if (rb.hasMovePosition_) tr.setOrigin(ToBt(rb.movePosition_));
            if (rb.hasMoveRotation_) tr.setRotation(ToBt(rb.moveRotation_));
            body.setWorldTransform(tr);
        }
        n.preStepVelocity = rb.velocity_;
        return;
    }
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
        btTransform tr = body.getWorldTransform();
        if (rb.hasMovePosition_) tr.setOrigin(ToBt(rb.movePosition_));
        if (rb.hasMoveRotation_) tr.setRotation(ToBt(rb.moveRotation_));
        body.setWorldTransform(tr);
        body.setInterpolationWorldTransform(tr);
        body.activate(true);
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    }
    const glm::vec3 lf = n.builtLinearFactor, af = n.builtAngularFactor;
    if (rb.velocity_ != rb.syncedVelocity_) {
        body.setLinearVelocity(ToBt(rb.velocity_ * lf));
        body.activate(true);
    }
    if (rb.angularVelocity_ != rb.syncedAngularVelocity_) {
        body.setAngularVelocity(ToBt(rb.angularVelocity_ * af));
        body.activate(true);
    }
    if (dv != glm::vec3(0.0f) || dw != glm::vec3(0.0f)) body.activate(true);
    n.preStepVelocity = ToGlm(body.getLinearVelocity());
    if (!body.isActive()) return;
    glm::vec3 v = (ToGlm(body.getLinearVelocity()) + dv * lf) / (1.0f + std::max(0.0f, rb.drag_) * dt);
    glm::vec3 w = (ToGlm(body.getAngularVelocity()) + dw * af) / (1.0f + std::max(0.0f, rb.angularDrag_) * dt);
    body.setLinearVelocity(ToBt(v));
    body.setAngularVelocity(ToBt(w));
    n.preStepVelocity = v;
}

void Access::PostStep(BodyNative& n) {
    Rigidbody& rb = *n.owner;
    btRigidBody& body = *n.body;
    Transform& t = rb.GetTransform();
    if (n.builtKinematic == 1) {
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            const btTransform& tr = body.getWorldTransform();
            t.SetPositionAndRotation(ToGlm(tr.getOrigin()), ToGlm(tr.getRotation()));
            n.stamp = t.ChangeStamp();
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        }
    } else if (body.isActive() || body.getLinearVelocity() != btVector3(0, 0, 0) ||
               n.preStepVelocity != glm::vec3(0.0f)) {
        const btTransform& tr = body.getWorldTransform();
        t.SetPositionAndRotation(ToGlm(tr.getOrigin()), ToGlm(tr.getRotation()));
        n.stamp = t.ChangeStamp();
    }
    rb.velocity_ = rb.syncedVelocity_ = ToGlm(body.getLinearVelocity());
    rb.angularVelocity_ = rb.syncedAngularVelocity_ = ToGlm(body.getAngularVelocity());
}

}  // namespace tw::physics_detail

// ------------------------------------------------------------------ Physics settings
namespace tw::Physics {
using namespace physics_detail;

glm::vec3 Gravity() { return S().gravity; }
void SetGravity(glm::vec3 g) {
    S().gravity = g;
    B().world.setGravity(ToBt(g));  // bodies with world gravity follow
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics IgnoreLayerCollision: layers must be 0..31 (got " + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    State& s = S();
    bool was = !LayersCollide(a, b);
    if (ignore) {
        s.ignore[a] |= 1u << b;
        s.ignore[b] |= 1u << a;
    } else {
        s.ignore[a] &= ~(1u << b);
        s.ignore[b] &= ~(1u << a);
    }
    if (was == ignore || !s.bullet) return;
    // Pairs the matrix now refuses leave the pair cache (their manifolds with them).
    struct Drop : btOverlapCallback {
        bool processOverlap(btBroadphasePair& p) override {
            return !B().filter.needBroadphaseCollision(p.m_pProxy0, p.m_pProxy1);
        }
    } drop;
    B().world.getPairCache()->processAllOverlappingPairs(&drop, &B().dispatcher);
}

bool GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }

namespace {
// The Bullet object a collider's shape lives in: its body's, or its own.
const btCollisionObject* HolderOf(const ColliderNative* n) {
    if (!n) return nullptr;
    if (n->member && n->member->body) return n->member->body.get();
    return n->object.get();
}
}  // namespace

void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) {
        Log::Error("Physics IgnoreCollision: a collider cannot ignore itself (" + a.Name() + ")");
        return;
    }
    State& s = S();
    auto key = IgnoreKey(a.Id(), b.Id());
    bool was = s.ignoredPairs.count(key) != 0;
    if (ignore)
        s.ignoredPairs.insert(key);
    else
        s.ignoredPairs.erase(key);
    if (was == ignore || !s.bullet) return;
    // The two holders' pair leaves the cache (its manifolds and cached compound parts with
    // it); the broadphase finds it again at the next step and asks the filters afresh.
    const btCollisionObject* ha = HolderOf(Access::Native(a));
    const btCollisionObject* hb = HolderOf(Access::Native(b));
    if (!ha || !hb) return;
    struct Drop : btOverlapCallback {
        const btCollisionObject* x;
        const btCollisionObject* y;
        bool processOverlap(btBroadphasePair& p) override {
            auto* o0 = static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject);
            auto* o1 = static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject);
            return (o0 == x && o1 == y) || (o0 == y && o1 == x);
        }
    } drop;
    drop.x = ha;
    drop.y = hb;
    B().world.getPairCache()->processAllOverlappingPairs(&drop, &B().dispatcher);
}

bool GetIgnoreCollision(const Collider& a, const Collider& b) {
    return S().ignoredPairs.count(IgnoreKey(a.Id(), b.Id())) != 0;
}

void SyncTransforms() { Sync(true); }

int BodyCount() {
    int n = 0;
    for (BodyNative* b : S().bodies) n += b->inWorld ? 1 : 0;
    return n;
}

int ColliderCount() {
    int n = 0;
    for (ColliderNative* c : S().colliders) n += (c->objectInWorld || (c->member && c->member->inWorld)) ? 1 : 0;
    return n;
}

}  // namespace tw::Physics
