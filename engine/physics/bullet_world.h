// Internal to tw_physics (3D): the Bullet side of colliders and bodies and the one
// simulated world. Nothing outside engine/physics includes this header.
#pragma once
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace tw::physics_detail {

enum class ShapeKind { None, Box, Sphere, Capsule, Mesh, ConvexMesh, Character };

// What a collider asks for, before scale. Compared each step to notice edits.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::None;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int axis = 1;
    const std::vector<glm::vec3>* vertices = nullptr;
    const std::vector<uint32_t>* indices = nullptr;
    uint64_t meshVersion = 0;
    bool SameShape(const ShapeDesc& o) const {
        return kind == o.kind && size == o.size && radius == o.radius && height == o.height && axis == o.axis &&
               meshVersion == o.meshVersion && vertices == o.vertices;
    }
};

struct BodyNative;

// Shapes closer than this count as touching (Bullet keeps resting contacts a little apart).
inline constexpr float kTouchDistance = 0.005f;

// Bullet user-index values telling what a collision object stands for.
enum ObjectRole : int { kRoleBody = 1, kRoleCollider = 2 };

struct ColliderNative {
    Collider* owner = nullptr;  // nullptr once the collider is destroyed
    ObjectId ownerId;
    ShapeDesc desc;         // as built
    glm::vec3 scale{1.0f};  // lossy scale the shape was built with
    bool builtTrigger = false;
    bool builtConvexOnly = false;  // a mesh forced to its hull (dynamic body)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // own object: static, trigger or character
    bool objectInWorld = false;
    BodyNative* member = nullptr;   // the body whose shape holds this collider
    Rigidbody* attached = nullptr;  // nearest body (any role), as of the last scan
    GameObject* bodyObject = nullptr;
    int childIndex = -1;
    uint64_t stamp = ~0ull;
    int sceneOrder = 0;
    int layer = 0;
    bool wanted = false;
    bool enabledSeen = false;
    bool receivers = false;                 // some behaviour would hear its events
    std::vector<Behaviour*> listeners;      // behaviours of its object, as of the last scan
    std::vector<Behaviour*> bodyListeners;  // of its body's object when that differs
    bool movedByCode = false;               // a static collider code has moved: treated as kinematic
    bool character = false;
    bool dead = false;
    bool warnedHull = false;
    bool mark = false;
};

struct BodyNative {
    Rigidbody* owner = nullptr;
    ObjectId ownerId;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderNative*> members;  // scene order
    bool inWorld = false;
    bool wanted = false;
    bool shapeDirty = true;
    bool reshaped = false;  // since the last sync: added again (new shape or role) or a compound child moved
    bool dead = false;
    uint64_t stamp = ~0ull;
    float builtMass = -1.0f;
    int builtKinematic = -1;
    int builtGravity = -1;
    int builtSleep = -1;
    glm::vec3 builtLinearFactor{-1.0f};
    glm::vec3 builtAngularFactor{-1.0f};
    glm::vec3 preStepVelocity{0.0f};
    int sceneOrder = 0;
    bool mark = false;
};

// Reaches the private parts of Collider and Rigidbody for the world.
struct Access {
    static ColliderNative*& Native(const Collider& c) { return const_cast<Collider&>(c).native_; }
    static BodyNative*& Native(const Rigidbody& b) { return const_cast<Rigidbody&>(b).native_; }
    // Before the step: velocity edits, drag, pending forces, freezes, pose requests.
    static void PreStep(BodyNative& n, float dt);
    // After the step: pose and velocity back to the component.
    static void PostStep(BodyNative& n);
    static glm::vec3 LinearFactor(const Rigidbody& b);
    static glm::vec3 AngularFactor(const Rigidbody& b);
    // A MovePosition or MoveRotation waits for the next step.
    static bool MoveRequested(const Rigidbody& b) { return b.hasMovePosition_ || b.hasMoveRotation_; }
};

// The overlap state of one trigger pair whose shapes are all convex, kept in the pair
// cache's algorithm slot instead of a contact algorithm (trigger_overlap.cpp).
class TriggerOverlap : public btCollisionAlgorithm {
public:
    TriggerOverlap(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a,
                   const btCollisionObject* b);
    ~TriggerOverlap() override;
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
    // Tests the two objects at their present poses.
    void Test();

    // Every live pair, in no particular order.
    static const std::vector<TriggerOverlap*>& All();
    // Makes the dispatcher hand trigger pairs of convex shapes to these objects.
    static void Install(btCollisionDispatcher& d);

    const btCollisionObject* o0;
    const btCollisionObject* o1;
    // Leaf pairs touching as of the last test: compound child indices, -1 for a plain shape.
    std::vector<std::pair<int, int>> touching;

private:
    size_t slot_;
};

// The world (created on first use, rebuilt by World::Reset).
btDiscreteDynamicsWorld& DynamicsWorld();
// Brings structure, settings and poses up to date (before a step, or before a query
// when objects changed); `full` also checks every transform.
void Sync(bool full);
// The collider a collision object (and compound child index) stands for; nullptr if gone.
ColliderNative* ResolveCollider(const btCollisionObject* o, int childIndex);
// Whether colliders on these layers may touch.
bool LayersCollide(int a, int b);
// A Collider's component is going away: its Bullet objects leave the world now.
void Release(ColliderNative* n);
void Release(BodyNative* n);
// Queries from controllers: the collider (own object or body member) whose objects to skip.
ColliderNative* NativeOf(const Collider& c);
// First solid hit of `shape` swept from `from` to `to` (no rotation), skipping `self` and
// layers that do not collide with selfLayer; fraction of the way travelled.
bool SweepShape(const btConvexShape& shape, glm::vec3 from, glm::vec3 to, const ColliderNative* self, int selfLayer,
                RaycastHit& hit, float& fraction);

inline btVector3 ToBt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace tw::physics_detail
