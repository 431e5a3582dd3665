// Ready-made physics parts: a wheel on a body (suspension ray, drive force, rpm), a
// capsule character controller that slides along what it hits, and a service that
// breaks an object into short-lived box fragments.
#pragma once
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace tw {

class Rigidbody;

// A wheel of the nearest ancestor Rigidbody (its object is where the wheel hub sits; its
// right axis is the axle, its forward the rolling direction before steering). Each step,
// before the simulation, it casts a ray down its up axis: on the ground it pushes the body
// with a spring-damper, drives it with motorTorque / radius along the steered forward,
// brakes, and cancels the sideways slip. rpm: when the wheel object has its own Rigidbody,
// that body's angular velocity about the axle; otherwise the ground speed along the wheel's
// forward divided by the circumference (airborne, the last value fades).
// Settings: "radius" (m, 0.3), "suspensionDistance" (m, 0.2), "suspensionSpring" (N/m,
// 2000), "suspensionDamper" (N s/m, 200), "motorTorque" (N m), "brakeTorque" (N m),
// "steerAngle" (degrees about the wheel's up), "sidewaysGrip" (0..1 of the slip removed
// per step, 1).
class PhysicsWheel : public Component {
    TW_TYPE(PhysicsWheel, Component)

public:
    float Rpm() const { return rpm_; }
    bool IsGrounded() const { return grounded_; }
    // The ground under the wheel as of the last step; false when airborne.
    bool GetGroundHit(RaycastHit& hit) const;
    // Where the wheel's visual sits (suspension applied) and how it is turned (steer and spin).
    void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;

    void SetMotorTorque(float t) { motorTorque_ = t; }
    float MotorTorque() const { return motorTorque_; }
    void SetBrakeTorque(float t) { brakeTorque_ = t; }
    void SetSteerAngle(float degrees) { steerAngle_ = degrees; }
    float SteerAngle() const { return steerAngle_; }
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    void SetSuspension(float distance, float spring, float damper);

    // Internal: one step of suspension and drive (the physics world calls it).
    void Step(float dt);

private:
    float radius_ = 0.3f;
    float suspensionDistance_ = 0.2f;
    float suspensionSpring_ = 2000.0f;
    float suspensionDamper_ = 200.0f;
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    float sidewaysGrip_ = 1.0f;
    float rpm_ = 0.0f;
    float spinDegrees_ = 0.0f;
    float compression_ = 0.0f;
    bool grounded_ = false;
    RaycastHit groundHit_;
};

// Which sides the last CharacterController::Move touched (bit mask).
enum CharacterCollision : int { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

// An upright capsule moved by code: Move(delta) sweeps it through the world, stopping at
// solid colliders and sliding along them (triggers are passed through and report events,
// as for a kinematic body; dynamic bodies in the way are pushed by the world). isGrounded
// holds when the last Move touched ground no steeper than slopeLimit. A disabled
// controller does not move (Move logs once) and its transform may be set freely.
// Settings (with "enabled", "center"): "radius" (0.5), "height" (2, end to end),
// "slopeLimit" (degrees, 45), "skinWidth" (m kept between the capsule and obstacles, 0.02).
class CharacterController : public Collider {
    TW_TYPE(CharacterController, Collider)

public:
    // Moves by a world delta (metres), sliding; returns CharacterCollision bits.
    int Move(glm::vec3 delta);
    bool IsGrounded() const { return grounded_; }
    int CollisionFlags() const { return flags_; }
    // The last Move's actual displacement divided by the time step (m/s).
    glm::vec3 Velocity() const { return velocity_; }

    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float Height() const { return height_; }
    void SetHeight(float h) { height_ = h; }
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float SkinWidth() const { return skinWidth_; }
    void Describe(physics_detail::ShapeDesc& out) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    bool grounded_ = false;
    int flags_ = kCollidedNone;
    glm::vec3 velocity_{0.0f};
    bool warnedDisabled_ = false;
};

// Breaks objects: Shatter(object) hides the object (deactivates it) and spawns
// fragmentCount box fragments (cubes of fragmentSize metres, fragmentMass kg each) spread
// over the object's bounds (its own solid box; else the world bounds of the solid boxes at
// and below it, so an action volume that is a trigger does not count; else its own box), each a root object on the
// object's layer with a BoxCollider and a Rigidbody pushed outwards from the object's centre by `impulse` (N s) plus
// the object's own velocity; fragments are destroyed `lifetime` seconds (scaled) later. Settings: "fragmentCount" (8,
// at most 512), "fragmentSize" (0.2), "fragmentMass" (0.1), "impulse" (0.5), "lifetime" (3).
class ShatterService : public Component {
    TW_TYPE(ShatterService, Component)

public:
    // Adds looks to a new fragment (the render module or the game installs it): called
    // with the fragment and the object it came from, before the fragment is pushed.
    using FragmentDecorator = std::function<void(GameObject& fragment, const GameObject& source)>;
    // A decorator for this run only (tests); World::Reset removes it.
    static void SetFragmentDecorator(FragmentDecorator decorator);
    // The looks a module gives every fragment (the render module: a cube drawn with the
    // source's first material); used when no run decorator is set, and kept across resets.
    static void SetDefaultFragmentDecorator(FragmentDecorator decorator);

    // Returns the number of fragments spawned (0 for an inactive object).
    int Shatter(GameObject& object);

    void SetFragmentCount(int n) { fragmentCount_ = n; }
    void SetLifetime(float seconds) { lifetime_ = seconds; }
    void SetImpulse(float ns) { impulse_ = ns; }
    void SetFragmentSize(float m) { fragmentSize_ = m; }

private:
    void ShatterRef(Ref<GameObject> object);
    int fragmentCount_ = 8;
    float fragmentSize_ = 0.2f;
    float fragmentMass_ = 0.1f;
    float impulse_ = 0.5f;
    float lifetime_ = 3.0f;
};

}  // namespace tw
