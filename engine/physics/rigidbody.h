// Rigidbody: makes an object (and the colliders on it and below it) a simulated body.
// Dynamic bodies fall, collide and write their pose back to the transform after each
// step; kinematic bodies follow their transform (and their parents') every step and push
// dynamic bodies without being pushed. Code that writes a body's transform teleports it at
// the next step, keeping its velocity. The centre of mass is the object's origin.
//
// Settings: "mass" (kg, default 1), "drag", "angularDrag" (per second, defaults 0 and
// 0.05: v *= 1 / (1 + drag * dt) each step), "velocity", "angularVelocity" (world, m/s and
// rad/s), "isKinematic", "useGravity" (default true), "freezePositionX/Y/Z",
// "freezeRotationX/Y/Z" (world axes the body may not move along / turn about), "neverSleep"
// (a resting body normally sleeps until touched or pushed: one that moved slower than
// 0.15 m/s and turned slower than 0.15 rad/s for 1 s).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace tw {

namespace physics_detail {
struct BodyNative;
struct Access;
}  // namespace physics_detail

class Rigidbody : public Component {
    TW_TYPE(Rigidbody, Component)

public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float kg) { mass_ = kg; }
    float Drag() const { return drag_; }
    void SetDrag(float d) { drag_ = d; }
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d) { angularDrag_ = d; }
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool on) { isKinematic_ = on; }
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { useGravity_ = on; }
    bool NeverSleep() const { return neverSleep_; }
    void SetNeverSleep(bool on) { neverSleep_ = on; }
    // Freezes: axis 0 = x, 1 = y, 2 = z (world axes).
    void FreezePosition(int axis, bool on);
    void FreezeRotation(int axis, bool on);
    bool PositionFrozen(int axis) const;
    bool RotationFrozen(int axis) const;

    // World linear velocity (m/s); setting it wakes the body and takes effect at the next step.
    glm::vec3 Velocity() const { return velocity_; }
    void SetVelocity(glm::vec3 v);
    // World angular velocity (rad/s).
    glm::vec3 AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(glm::vec3 w);
    // Velocity of the body's material at a world point (linear plus angular part).
    glm::vec3 PointVelocity(glm::vec3 worldPoint) const;

    // Forces, applied at the next step (see ForceMode); kinematic bodies ignore them.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(glm::vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(glm::vec3 localTorque, ForceMode mode = ForceMode::Force);
    // A force at a world point: the force plus the torque it makes about the centre of mass.
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // Moves the body to a pose during the next step: a kinematic body sweeps there (pushing
    // what is in the way); a dynamic one is placed there keeping its velocity.
    void MovePosition(glm::vec3 worldPosition);
    void MoveRotation(glm::quat worldRotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

private:
    friend struct physics_detail::Access;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool neverSleep_ = false;
    bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
    bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    // What the world last saw; a difference means code (or a script) wrote the field.
    glm::vec3 syncedVelocity_{0.0f};
    glm::vec3 syncedAngularVelocity_{0.0f};
    // Force and torque waiting for the next step, one sum per ForceMode (world space).
    glm::vec3 pendingLinear_[4] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
    glm::vec3 pendingAngular_[4] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
    bool forcesPending_ = false;  // something was added to the sums above since the last step
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool wakeRequest_ = false, sleepRequest_ = false;
    physics_detail::BodyNative* native_ = nullptr;
};

}  // namespace tw
