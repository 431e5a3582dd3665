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
// "pawCollider" (a solid collider below the controller, off at rest: the paw that reaches
// out while a punch lasts, so what it touches gets the pet's contact).
// Operations: "Jump" and "Punch" (the jump and punch buttons), "JumpWithSpeed".
//
// Walls: the joystick moves the controller's transform directly, which the physics step
// would only push back out of a wall bit by bit. So after every frame's moves the
// horizontal step is swept with the capsule; a static wall in the way (a collider without
// a moving body, steeper than kWallSlope) stops it there and the rest slides along the
// wall. Moving bodies are left to the physics (the pet still bumps and knocks them), and
// a jump further than kTeleportStep (a teleport) or a pet under another parent than at
// Start (a ride) is not swept.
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
    Ref<Collider> pawCollider;
    // Room left between the capsule and a wall it is stopped at; the steepest surface
    // (the up part of its normal) that still counts as a wall; the longest step swept.
    static constexpr float kWallSkin = 0.05f;
    static constexpr float kWallSlope = 0.7f;
    static constexpr float kTeleportStep = 2.0f;

    // Freezes the body's rotation and switches its own gravity off.
    void Awake() override;
    // Finds the driver and the capsule, remembers the capsule's rest shape, the start
    // position and the fall limit.
    void Start() override;
    // Landing frees the jump (and ends the jump animation), the "space" key jumps
    // while grounded, then gravity is pushed and grounded cleared for the next step.
    void FixedUpdate() override;
    void OnCollisionStay(Collision& c) override;
    // Stops this frame's horizontal step at the first static wall (see above).
    void LateUpdate() override;
    // Ends a running punch at once: the capsule gets its rest shape back, the paw goes in.
    void OnDisable() override;

    // Plays the jump animation call; when allowed, sets the vertical velocity to
    // sqrt(2 * jumpHeight * gravity) and forbids further jumps until the next landing
    // (grounded is cleared, and the take-off step's contacts do not count).
    void Jump();
    // Same with a given vertical speed; canJump stays as it is.
    void JumpWithSpeed(float verticalSpeed);
    // Paw animation and a longer capsule, shifted back, and the paw collider out, for
    // kPunchSeconds.
    void Punch();

    bool IsPunching() const { return punching_ > 0; }

private:
    Routine PunchRoutine();
    void SetVerticalVelocity(float vy);
    // Below the fall limit: back to the start, at rest.
    void CatchFall();
    void RestoreCapsule();
    // The sweep of one horizontal step from `from` (the capsule's centre) by `step`: how
    // far it may go, and the wall's horizontal normal when one stops it.
    float FreeStep(glm::vec3 from, glm::vec3 step, float radius, glm::vec3& wallNormal) const;
    void KeepOutOfWalls();
    PetAnimationDriver* Driver() const { return joystickEvent.Get(); }

    int punching_ = 0;                  // punches whose restore is still pending
    int64_t fixedSteps_ = 0;            // FixedUpdates so far
    int64_t ignoreContactsUntil_ = -1;  // contacts of steps up to this one are the take-off's
    bool hasLast_ = false;
    glm::vec3 lastPosition_{0.0f};  // where the last frame's moves ended
    Ref<Transform> restParent_;     // the parent at Start; under another one (a ride) no sweep
};

}  // namespace tw::game
