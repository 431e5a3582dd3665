// 3D physics: the simulated world shared by every Rigidbody and Collider, its global
// settings (gravity, the layer collision matrix) and the queries game code asks of it
// (rays, sphere casts, overlaps), plus colliders under the pointer (OnMouseDown/Drag/Up).
//
// Index:
//   ForceMode, QueryTriggers, RaycastHit     value types
//   Physics::Gravity / IgnoreLayerCollision  world settings
//   Physics::IgnoreCollision                 one pair of colliders kept apart
//   Physics::Raycast ... OverlapSphere       queries
//   Physics::SetPointerRayProvider           pointer-on-collider hooks
//
// Step: one simulation sub-step per engine fixed step (0.02 s), run from a FixedStep hook
// after every FixedUpdate of that step; then the trigger and contact callbacks of the step.
// Callback order: pairs sorted by the scene order of the pair's earlier collider, then of
// the later one (scene order = depth-first order of World::FindAll); within a pair the
// earlier collider's side is told first, first its own object, then its body's object
// when that differs. World::Reset empties the world and restores every setting here.
//
// Queries see the colliders as of the last step (or the last SyncTransforms); colliders
// added since are included. A ray, line or cast that starts inside a collider does not
// hit that collider (a non-convex mesh is a surface and is hit from either side). Results
// never include colliders of inactive or disabled objects.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace tw {

class Collider;
class Rigidbody;

// How AddForce / AddTorque values are read.
enum class ForceMode {
    Force,           // newtons, for the next step only: delta-v = F * dt / m
    Impulse,         // newton-seconds: delta-v = J / m
    VelocityChange,  // metres per second, mass ignored
    Acceleration,    // metres per second squared for the next step: delta-v = a * dt
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit surface normal at the point, facing the ray
    float distance = 0.0f;   // metres from the origin along the direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, nullptr for a static collider
};

namespace Physics {

inline constexpr uint32_t kAllLayers = 0xffffffffu;

// World gravity in m/s^2; (0, -9.81, 0) after a reset.
glm::vec3 Gravity();
void SetGravity(glm::vec3 g);

// Layer collision matrix (32 x 32, symmetric): whether colliders on layers a and b ignore
// each other (no contacts, no trigger events). Out-of-range layers are refused with a log line.
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);

// Whether two colliders ignore each other: no contacts, no pushing and no trigger events
// between them, whatever their layers (a rider inside the vehicle it sits on). Colliders
// of one body never meet anyway. The setting lives until it is switched back or one of
// them is destroyed; World::Reset clears every pair. A pair touching now parts at the
// next step, with the exit callbacks of a contact that ended. A collider paired with
// itself is refused (logged).
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);

// Pushes transforms moved by code into the world now instead of at the next step.
void SyncTransforms();

// First hit along the ray within maxDistance (metres; direction need not be unit, a zero
// direction hits nothing). Colliders whose layer is not in layerMask are skipped.
bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
             uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// Every collider the ray hits (one hit each, the nearest), sorted by distance.
std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = 1e30f,
                                   uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// First hit on the segment from a to b.
bool Linecast(glm::vec3 a, glm::vec3 b, RaycastHit& hit, uint32_t layerMask = kAllLayers,
              QueryTriggers triggers = QueryTriggers::Ignore);
// First collider a sphere of `radius` touches when swept along the ray; colliders it already
// overlaps at the origin are not reported. hit.point is the contact point.
bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
// Colliders overlapping the sphere, in scene order of the colliders (depth first, components
// in order). Triggers are included unless includeTriggers is false.
std::vector<Collider*> OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask = kAllLayers,
                                     bool includeTriggers = true);

// Pointer on colliders ---------------------------------------------------------------
// Turns a screen position (pixels, origin bottom-left) into a world ray; false when there
// is no camera. The render module's main camera installs one; tests install their own.
using PointerRayProvider = std::function<bool(glm::vec2 screenPixels, glm::vec3& origin, glm::vec3& dir)>;
void SetPointerRayProvider(PointerRayProvider provider);
// True while the primary pointer is over UI (the UI event system's answer); a press there
// does not reach colliders.
void SetPointerOverUi(std::function<bool()> pointerOverUi);
// Each frame after the UI events: a primary-button press on a collider (triggers included)
// sends OnMouseDown to every behaviour of the collider's object; while held, OnMouseDrag
// every frame to that object; on release, OnMouseUp to it, wherever the pointer is.

// Statistics for tests and benchmarks ------------------------------------------------
int BodyCount();      // rigid bodies in the world
int ColliderCount();  // colliders in the world (compound children counted one by one)

}  // namespace Physics
}  // namespace tw
