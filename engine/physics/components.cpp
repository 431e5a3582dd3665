// Registration and the component side of colliders and bodies: settings live on the
// components; the world reads them each step (physics_world.cpp).
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/controllers.h"

namespace tw {

using physics_detail::Access;
using physics_detail::ShapeDesc;
using physics_detail::ShapeKind;

// Holds the settings and queued requests of colliders and bodies until the physics world picks
// them up. Collider kinds copy their settings into a ShapeDesc through Describe, and a mesh
// collider also loads its triangles there when its path has changed. Rigidbody setters leave the
// Bullet body alone: forces add up per ForceMode, moves and sleep or wake requests wait beside
// flags, and a velocity write is marked by a NaN in the synced copy. The native objects hang off
// native_ and are released by the destructors.
TW_REGISTER(Collider) {
    t.Field("enabled", &Collider::enabled_);
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("center", &Collider::center_);
}
TW_REGISTER(BoxCollider) { t.Field("size", &BoxCollider::size_); }
TW_REGISTER(SphereCollider) { t.Field("radius", &SphereCollider::radius_); }
TW_REGISTER(CapsuleCollider) {
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
}
TW_REGISTER(MeshCollider) {
    t.Field("convex", &MeshCollider::convex_);
    t.Field("mesh", &MeshCollider::mesh_);
}
TW_REGISTER(Rigidbody) {
    t.Field("mass", &Rigidbody::mass_);
    t.Field("drag", &Rigidbody::drag_);
    t.Field("angularDrag", &Rigidbody::angularDrag_);
    t.Field("velocity", &Rigidbody::velocity_);
    t.Field("angularVelocity", &Rigidbody::angularVelocity_);
    t.Field("isKinematic", &Rigidbody::isKinematic_);
    t.Field("useGravity", &Rigidbody::useGravity_);
    t.Field("freezePositionX", &Rigidbody::freezePositionX_);
    t.Field("freezePositionY", &Rigidbody::freezePositionY_);
    t.Field("freezePositionZ", &Rigidbody::freezePositionZ_);
    t.Field("freezeRotationX", &Rigidbody::freezeRotationX_);
    t.Field("freezeRotationY", &Rigidbody::freezeRotationY_);
    t.Field("freezeRotationZ", &Rigidbody::freezeRotationZ_);
    t.Field("neverSleep", &Rigidbody::neverSleep_);
    t.Op("WakeUp", &Rigidbody::WakeUp);
    t.Op("Sleep", &Rigidbody::Sleep);
    t.Op("SetVelocity", &Rigidbody::SetVelocity);
    t.Op("MovePosition", &Rigidbody::MovePosition);
}

// ------------------------------------------------------------------ colliders
Collider::Collider() = default;
// A collider may die without a native object, so native_ is tested before it is released.
Collider::~Collider() {
    if (native_) physics_detail::Release(native_);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetGameObject().GetComponentInParent<Rigidbody>(); }

// Applies scale, then rotation, then translation. With center (0, 1, 0), scale 2, no rotation and
// position (5, 0, 0) the result is (5, 2, 0).
glm::vec3 Collider::WorldCenter() const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * (center_ * t.LossyScale());
}

void BoxCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeKind::Box;
    d.center = center_;
    d.size = size_;
}

void SphereCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeKind::Sphere;
    d.center = center_;
    d.radius = radius_;
}

void CapsuleCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeKind::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    if (direction_ < 0 || direction_ > 2) {
        Log::Warning("CapsuleCollider on " + GetGameObject().Name() + ": direction " + std::to_string(direction_) +
                     " is not 0, 1 or 2; using 1 (y)");
        // Writes the fallback into the component itself, despite the const method, so the next
        // Describe finds a valid direction and does not log again.
        const_cast<CapsuleCollider*>(this)->direction_ = 1;
    }
    d.axis = direction_;
}

namespace {
// A function-local static is built on first use, so installing a source does not depend on the
// initialisation order of other globals. It stays empty until SetMeshSource fills it.
MeshCollider::MeshSource& MeshSourceSlot() {
    static MeshCollider::MeshSource source;
    return source;
}
// Shared by all mesh colliders, so two different loads never get the same number, even on
// different components.
uint64_t gMeshVersion = 0;
}  // namespace

void MeshCollider::SetMeshSource(MeshSource source) { MeshSourceSlot() = std::move(source); }

// Both checks log without repairing: the arrays are stored as given, so a reader of the ShapeDesc
// has to skip leftover and out-of-range indices. Seven indices make two triangles and one
// leftover.
void MeshCollider::SetTriangles(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    if (indices.size() % 3 != 0)
        Log::Warning("MeshCollider on " + GetGameObject().Name() + ": " + std::to_string(indices.size()) +
                     " indices is not a whole number of triangles; the rest is ignored");
    // Counts indices, not triangles: one triangle with three wrong indices adds 3.
    size_t bad = 0;
    for (uint32_t i : indices) bad += i >= vertices.size() ? 1 : 0;
    if (bad)
        Log::Warning("MeshCollider on " + GetGameObject().Name() + ": " + std::to_string(bad) +
                     " indices point past the vertices; those triangles are ignored");
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    loadedMesh_ = mesh_;  // code wins over the asset until the path changes
    // The vectors keep their addresses when their contents change, so the new version is what
    // tells a reader of the ShapeDesc that the triangles differ.
    version_ = ++gMeshVersion;
}

void MeshCollider::LoadFromSource() const {
    // Recorded before the read is tried, so a failing path is reported once and not retried on
    // each Describe; changing the path triggers a new attempt.
    loadedMesh_ = mesh_;
    vertices_.clear();
    indices_.clear();
    // Raised before the early returns, so a mesh that became empty or failed to load also counts
    // as a change.
    version_ = ++gMeshVersion;
    if (mesh_.empty()) return;
    auto& source = MeshSourceSlot();
    if (!source) {
        Log::Error("MeshCollider on " + GetGameObject().Name() + ": no mesh source installed to read '" + mesh_ + "'");
        return;
    }
    if (!source(mesh_, vertices_, indices_)) {
        Log::Error("MeshCollider on " + GetGameObject().Name() + ": cannot read mesh '" + mesh_ + "'");
        // The source may have filled part of the arrays before failing; a half-read mesh must not
        // reach the shape.
        vertices_.clear();
        indices_.clear();
    }
}

// The description borrows pointers to this collider's arrays. They are valid while the collider
// lives, and a later load or SetTriangles changes what they point to.
void MeshCollider::Describe(ShapeDesc& d) const {
    if (mesh_ != loadedMesh_) LoadFromSource();
    d.kind = convex_ ? ShapeKind::ConvexMesh : ShapeKind::Mesh;
    d.center = center_;
    d.vertices = &vertices_;
    d.indices = &indices_;
    d.meshVersion = version_;
}

// ------------------------------------------------------------------ Rigidbody
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
    if (native_) physics_detail::Release(native_);
}

namespace {
bool ValidAxis(int axis, const char* what) {
    if (axis >= 0 && axis <= 2) return true;
    Log::Error(std::string("Rigidbody ") + what + ": axis must be 0, 1 or 2 (got " + std::to_string(axis) + ")");
    return false;
}
// Guards the setters and force sums: a single NaN added to a pending sum would stay there whatever
// is added afterwards.
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Rigidbody::FreezePosition(int axis, bool on) {
    if (!ValidAxis(axis, "FreezePosition")) return;
    (axis == 0 ? freezePositionX_ : axis == 1 ? freezePositionY_ : freezePositionZ_) = on;
}
void Rigidbody::FreezeRotation(int axis, bool on) {
    if (!ValidAxis(axis, "FreezeRotation")) return;
    (axis == 0 ? freezeRotationX_ : axis == 1 ? freezeRotationY_ : freezeRotationZ_) = on;
}
// Unlike the setters, the getters answer false for an axis outside 0 to 2 without logging.
bool Rigidbody::PositionFrozen(int axis) const {
    return axis == 0 ? freezePositionX_ : axis == 1 ? freezePositionY_ : axis == 2 ? freezePositionZ_ : false;
}
bool Rigidbody::RotationFrozen(int axis) const {
    return axis == 0 ? freezeRotationX_ : axis == 1 ? freezeRotationY_ : axis == 2 ? freezeRotationZ_ : false;
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    if (!Finite(v)) {
        Log::Error("Rigidbody SetVelocity on " + GetGameObject().Name() + ": not a finite vector; ignored");
        return;
    }
    velocity_ = v;
    wakeRequest_ = true;
    sleepRequest_ = false;
    // Marks the field as written even when it equals the mirrored value.
    syncedVelocity_ = glm::vec3(std::nanf(""));
}

// Same steps as SetVelocity. NaN compares unequal to everything, itself included, so comparing the
// field with its synced copy shows a change even if the same value was set again.
void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    if (!Finite(w)) {
        Log::Error("Rigidbody SetAngularVelocity on " + GetGameObject().Name() + ": not a finite vector; ignored");
        return;
    }
    angularVelocity_ = w;
    wakeRequest_ = true;
    sleepRequest_ = false;
    syncedAngularVelocity_ = glm::vec3(std::nanf(""));
}

// Adds the spin part, w x r, with r measured from the transform's position. For w = (0, 2, 0) and
// a point 1 m along +x, that part is (0, 0, -2).
glm::vec3 Rigidbody::PointVelocity(glm::vec3 p) const {
    return velocity_ + glm::cross(angularVelocity_, p - GetTransform().Position());
}

void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
    if (!Finite(f)) {
        Log::Error("Rigidbody AddForce on " + GetGameObject().Name() + ": not a finite vector; ignored");
        return;
    }
    // The enum value is the array index, so reordering or adding ForceMode entries affects this
    // array. Calls in one mode add up: (1, 0, 0) and (2, 0, 0) leave (3, 0, 0) pending.
    pendingLinear_[int(mode)] += f;
    forcesPending_ = true;
}
// The rotation is taken at the time of the call; turning the object afterwards does not redirect
// the pending force.
void Rigidbody::AddRelativeForce(glm::vec3 f, ForceMode mode) { AddForce(GetTransform().Rotation() * f, mode); }
void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
    if (!Finite(t)) {
        Log::Error("Rigidbody AddTorque on " + GetGameObject().Name() + ": not a finite vector; ignored");
        return;
    }
    pendingAngular_[int(mode)] += t;
    forcesPending_ = true;
}
void Rigidbody::AddRelativeTorque(glm::vec3 t, ForceMode mode) { AddTorque(GetTransform().Rotation() * t, mode); }
void Rigidbody::AddForceAtPosition(glm::vec3 f, glm::vec3 p, ForceMode mode) {
    AddForce(f, mode);
    // The lever arm turns the push into a torque r x f. Ten units along +y, applied 1 m along +x,
    // give (0, 0, 10).
    AddTorque(glm::cross(p - GetTransform().Position(), f), mode);
}

// A second call before the request is used replaces the first. The flag is separate because any
// position, the origin included, is a valid target.
void Rigidbody::MovePosition(glm::vec3 p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}
void Rigidbody::MoveRotation(glm::quat q) {
    moveRotation_ = glm::normalize(q);
    hasMoveRotation_ = true;
}

bool Rigidbody::IsSleeping() const {
    // A kinematic body standing still rests in Bullet too, but it is not asleep: it does
    // not wait to be woken by a touch.
    return native_ && native_->body && native_->inWorld && native_->builtKinematic != 1 && !native_->body->isActive();
}
// WakeUp and Sleep clear each other's request, so both are never pending and the later call wins.
// The velocity setters count as a wake.
void Rigidbody::WakeUp() {
    wakeRequest_ = true;
    sleepRequest_ = false;
}
void Rigidbody::Sleep() {
    sleepRequest_ = true;
    wakeRequest_ = false;
}

}  // namespace tw
