// 2D physics: one world in the x-y plane for the loaded scene, made when the first 2D
// body or collider needs it and thrown away when the scene unloads (World::Reset too).
// It steps once per engine fixed step (0.02 s) while it holds a body, from a FixedStep
// hook after every FixedUpdate of that step, then delivers the step's callbacks.
//
// Index:
//   ContactPoint2D, Collision2D, RaycastHit2D     value types
//   Physics2D::Gravity / SetGravity                world settings
//   Physics2D::Raycast, OverlapPoint, OverlapCircle queries
//
// Callbacks (OnCollisionEnter2D/Stay2D/Exit2D, OnTriggerEnter2D/Stay2D/Exit2D) go to
// every behaviour of the collider's object, enabled or not, and also to its body's object
// when that is another one; never to inactive objects. Stay comes every step while the
// pair touches or overlaps, sleeping bodies included. Order within a step: collisions,
// then triggers; pairs sorted by the scene order of the pair's earlier collider, then of
// the later one; the earlier collider's side is told first.
// Contacts need at least one dynamic body; trigger overlaps need at least one body that
// is not static (a kinematic body moved through a static trigger reports it). Boxes carry
// a 1 cm skin, so shapes less than about 2 cm apart already touch or overlap. Colliders
// of one body never meet each other.
// No exit is sent for a pair that ends because a collider was removed or destroyed, its
// object deactivated or its body stopped simulating: the pair is simply forgotten, and
// it enters again if it comes back.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/2d/collider2d.h"
#include "engine/physics/2d/rigidbody2d.h"

namespace tw {

struct ContactPoint2D {
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};   // unit, from the other collider towards this one
    float separation = 0.0f;  // negative while the shapes overlap
};

// What a collision callback receives. The pointers are valid during the call; keep a
// Ref to hold on to them.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    GameObject* gameObject = nullptr;     // the other collider's object
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body, nullptr when static
    Collider2D* ownCollider = nullptr;    // this side's collider
    Rigidbody2D* ownRigidbody = nullptr;  // this side's body, nullptr when static
    // Enter and stay: the touching points (one or two). Exit: none.
    std::vector<ContactPoint2D> contacts;
    // Other body's velocity minus this body's (m/s). On enter: just before the impact.
    glm::vec2 relativeVelocity{0.0f};
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;    // nullptr: nothing was hit
    Rigidbody2D* rigidbody = nullptr;  // the collider's body, nullptr for a static collider
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};  // unit surface normal, facing the ray
    float distance = 0.0f;   // metres from the origin
    float fraction = 0.0f;   // distance / the ray's length
    explicit operator bool() const { return collider != nullptr; }
};

namespace Physics2D {

inline constexpr uint32_t kAllLayers = 0xffffffffu;

// World gravity in m/s^2; (0, -9.81) at start and after World::Reset. It outlives
// scene loads. Changing it wakes every body.
glm::vec2 Gravity();
void SetGravity(glm::vec2 g);

// Queries see the world with transform writes and collider edits made since the last
// step already applied. Colliders of inactive objects are never reported; a ray that
// starts inside a collider does not hit that collider. Layers come from the collider's
// object (bit 1 << layer of layerMask). Bad input (zero direction, non-finite numbers,
// negative distance or radius) logs a warning once per kind and finds nothing.

// First hit along the ray within `distance` metres (direction need not be unit).
RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float distance = 1e30f, uint32_t layerMask = kAllLayers,
                     bool includeTriggers = false);
// A collider containing the point; of several, the first in scene order.
Collider2D* OverlapPoint(glm::vec2 point, uint32_t layerMask = kAllLayers, bool includeTriggers = true);
// A collider touching the circle; of several, the first in scene order.
Collider2D* OverlapCircle(glm::vec2 centre, float radius, uint32_t layerMask = kAllLayers, bool includeTriggers = true);
// Every collider touching the circle, in scene order.
std::vector<Collider2D*> OverlapCircleAll(glm::vec2 centre, float radius, uint32_t layerMask = kAllLayers,
                                          bool includeTriggers = true);

// State for tests and tools -------------------------------------------------------------
bool WorldExists();
int BodyCount();      // bodies in the world: one per Rigidbody2D, one per collider without one
int ColliderCount();  // shapes in the world
int StepCount();      // steps taken by the current world

}  // namespace Physics2D
}  // namespace tw
