// Rigidbody2D: a body of the 2D world (the x-y plane, y up). Its object's position x, y
// and rotation about z follow the simulation; code that writes the transform moves the
// body at the next step. Colliders on the object and on its children (down to the next
// Rigidbody2D) make up its shape.
//
// Transform sync: before each step a body whose transform was written since the last
// step is put there (velocity kept, the body woken). After the step every dynamic or
// kinematic body that moved writes back world x, y and the z angle; the world z position
// and the x, y angles stay as they were.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

// Dynamic: moved by forces, gravity and contacts. Kinematic: moved by velocity or
// transform writes only, pushes dynamic bodies, ignores forces. Static: never moves
// except by transform writes.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// How AddForce / AddTorque values are read.
enum class ForceMode2D {
    Force,    // newtons (newton-metres for torque), for the next step only: delta-v = F * dt / m
    Impulse,  // newton-seconds: delta-v = J / m at once
};

class Rigidbody2D : public Component {
    TW_TYPE(Rigidbody2D, Component)

public:
    ~Rigidbody2D() override;

    // Settings take effect at once when the body exists, else when it is made (next step).
    RigidbodyType2D BodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    // Kilograms, whatever the collider sizes; must be positive (bad values log and read as 1).
    float Mass() const { return mass_; }
    void SetMass(float kg);
    // Multiplies world gravity for this body; 0 floats.
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);
    // Linear and angular damping per second (0 = none).
    float LinearDrag() const { return linearDrag_; }
    void SetLinearDrag(float d);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    // No rotation from contacts or torque.
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool on);
    // Off: the body and its colliders leave the world (no contacts, no queries, no exit
    // callbacks for what they touched); on again: they come back where the transform is.
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool on);

    // Linear velocity in m/s; setting it wakes the body.
    glm::vec2 Velocity() const;
    void SetVelocity(glm::vec2 v);
    // Degrees per second, counter-clockwise (from +x towards +y) positive.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // Force or impulse at the centre of mass; dynamic bodies only, wakes the body.
    void AddForce(glm::vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // Torque (N m) or angular impulse (N m s), counter-clockwise positive.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    // The body's pose in the world as the simulation has it (metres, degrees).
    glm::vec2 Position() const;
    float Rotation() const;
    // False once the body has come to rest and sleeps; contacts, forces and velocity wake it.
    bool IsAwake() const;
    void WakeUp();

private:
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    // Initial velocity in scene files; while the body lives it mirrors the simulation.
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;  // degrees per second
    bool freezeRotation_ = false;
    bool simulated_ = true;

    friend struct Body2DAccess;
};

}  // namespace tw
