// Pet movement in a place: the body side of the pet controller ("CharController").
// The on-screen joystick turns and moves the controller itself; this adds gravity,
// jumping, grounding from contacts and the punch that stretches the capsule.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"

namespace tw::game {

class PetAnimationDriver;

// Scene settings: "gravity" (10, m/s^2 applied by this component; the body's own
// gravity is switched off), "canJump" (true), "jumpHeight" (2, metres of a normal
// jump). State: "grounded" (a contact persisted during the last physics step),
// "joystickEvent" (the PetAnimationDriver on the same object), "bodyCollider" (the
// CapsuleCollider on the same object), "bodyColliderCenter" and "bodyBolliderHeight"
// (the capsule's rest shape, read at Start), "startPosition" and "fallLimitY" (the
// safety net: a pet more than kFallMargin below the place's lowest floor is put back
// where it started).
// Operations: "Jump" and "Punch" (the jump and punch buttons), "JumpWithSpeed".
class PetBodyController : public Behaviour {
    TW_TYPE(PetBodyController, Behaviour)
public:
    float gravity = 10.0f;
    bool canJump = true;
    float jumpHeight = 2.0f;
    bool grounded = false;
    Ref<PetAnimationDriver> joystickEvent;
    Ref<CapsuleCollider> bodyCollider;
    glm::vec3 bodyColliderCenter{0.0f};
    float bodyBolliderHeight = 0.0f;

    // How much taller the capsule gets while punching, how far its centre moves back
    // along local z, and for how long.
    static constexpr float kPunchExtraHeight = 0.25f;
    static constexpr float kPunchBackShift = 0.1f;
    static constexpr float kPunchSeconds = 0.25f;
    // How far below the lowest floor (objects tagged "Floor"; else the start) a pet
    // counts as fallen out of the place.
    static constexpr float kFallMargin = 20.0f;
    glm::vec3 startPosition{0.0f};
    float fallLimitY = -kFallMargin;

    // Freezes the body's rotation and switches its own gravity off.
    void Awake() override;
    // Finds the driver and the capsule, remembers the capsule's rest shape, the start
    // position and the fall limit.
    void Start() override;
    // Landing frees the jump (and ends the jump animation), the "space" key jumps
    // while grounded, then gravity is pushed and grounded cleared for the next step.
    void FixedUpdate() override;
    void OnCollisionStay(Collision& c) override;
    // Ends a running punch at once: the capsule gets its rest shape back.
    void OnDisable() override;

    // Plays the jump animation call; when allowed, sets the vertical velocity to
    // sqrt(2 * jumpHeight * gravity) and forbids further jumps until the next landing
    // (grounded is cleared, and the take-off step's contacts do not count).
    void Jump();
    // Same with a given vertical speed; canJump stays as it is.
    void JumpWithSpeed(float verticalSpeed);
    // Paw animation and a longer capsule, shifted back, for kPunchSeconds.
    void Punch();

    bool IsPunching() const { return punching_ > 0; }

private:
    Routine PunchRoutine();
    void SetVerticalVelocity(float vy);
    // Below the fall limit: back to the start, at rest.
    void CatchFall();
    void RestoreCapsule();
    PetAnimationDriver* Driver() const { return joystickEvent.Get(); }

    int punching_ = 0;  // punches whose restore is still pending
    int64_t fixedSteps_ = 0;            // FixedUpdates so far
    int64_t ignoreContactsUntil_ = -1;  // contacts of steps up to this one are the take-off's
};

}  // namespace tw::game
