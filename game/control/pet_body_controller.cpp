/*
 * Moves the pet's body with its own gravity, jumps and punches, and keeps it from passing through
 * walls. Each FixedUpdate uses the ground contact recorded since the previous one, then clears it,
 * and OnCollisionStay records it anew. LateUpdate compares the position with that of the last
 * frame and corrects steps that cross a wall. A punch temporarily reshapes the capsule from sizes
 * remembered in Start, and both its normal end and a disable restore them. Jumps and punches also
 * notify the animation driver, if there is one.
 */
#include "game/control/pet_body_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_animation_driver.h"

namespace tw::game {

TW_REGISTER(PetBodyController) {
    t.Field("gravity", &PetBodyController::gravity);
    t.Field("canJump", &PetBodyController::canJump);
    t.Field("jumpHeight", &PetBodyController::jumpHeight);
    t.State("grounded", &PetBodyController::grounded);
    t.State("joystickEvent", &PetBodyController::joystickEvent);
    t.State("bodyCollider", &PetBodyController::bodyCollider);
    t.State("bodyColliderCenter", &PetBodyController::bodyColliderCenter);
    t.State("bodyBolliderHeight", &PetBodyController::bodyBolliderHeight);
    t.State("startPosition", &PetBodyController::startPosition);
    t.State("fallLimitY", &PetBodyController::fallLimitY);
    t.Field("pawCollider", &PetBodyController::pawCollider);
    t.Op("Jump", &PetBodyController::Jump);
    t.Op("JumpWithSpeed", &PetBodyController::JumpWithSpeed);
    t.Op("Punch", &PetBodyController::Punch);
}

void PetBodyController::Awake() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) {
        Log::Warning("PetBodyController Awake: " + Name() + " has no Rigidbody; it will neither fall nor jump");
        return;
    }
    // Keeps contacts from tipping the capsule over.
    for (int axis = 0; axis < 3; ++axis) body->FreezeRotation(axis, true);
    // FixedUpdate applies gravity itself; with the engine's left on, the pet would be pulled down
    // twice.
    body->SetUseGravity(false);
}

void PetBodyController::Start() {
    joystickEvent = GetComponent<PetAnimationDriver>();
    bodyCollider = GetComponent<CapsuleCollider>();
    if (CapsuleCollider* capsule = bodyCollider.Get()) {
        bodyColliderCenter = capsule->Center();
        bodyBolliderHeight = capsule->Height();
    } else {
        Log::Warning("PetBodyController Start: " + Name() + " has no CapsuleCollider; punches keep its shape");
    }
    startPosition = GetTransform().Position();
    restParent_ = GetTransform().Parent();
    // The limit lies below the lowest object tagged Floor, or below the start position if that is
    // lower or no floor is tagged, so walking on a lower storey does not count as falling out.
    float lowest = startPosition.y;
    for (GameObject* floor : GameObject::FindGameObjectsWithTag("Floor"))
        lowest = std::min(lowest, floor->GetTransform().Position().y);
    fallLimitY = lowest - kFallMargin;
    if (Collider* paw = pawCollider.Get()) paw->SetEnabled(false);
}

void PetBodyController::CatchFall() {
    Log::Warning("PetBodyController: " + Name() + " fell out of the place; back at its start");
    GetTransform().SetPosition(startPosition);
    hasLast_ = false;  // a jump back, not a step: no wall stops it
    // Otherwise the speed gained in the fall would carry on from the start position.
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
}

void PetBodyController::FixedUpdate() {
    ++fixedSteps_;
    if (GetTransform().Position().y < fallLimitY) CatchFall();
    if (grounded) {
        canJump = true;
        // StopJump comes before the key test: in the other order it would clear the jumping
        // parameter that Jump has just set.
        if (PetAnimationDriver* driver = Driver()) driver->StopJump();
        if (Input::GetKeyDown(Key::Space)) Jump();
    }
    // Multiplying by the mass makes the acceleration the same for every pet: mass 2 and gravity 10
    // give a force of -20 and an acceleration of -10.
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->AddForce(glm::vec3(0.0f, -gravity * body->Mass(), 0.0f));
    // Contact must be proven anew for each step, so walking off an edge ends the grounded state
    // without a separate exit event.
    grounded = false;
}

void PetBodyController::OnCollisionStay(Collision&) {
    if (fixedSteps_ <= ignoreContactsUntil_) return;
    grounded = true;
}

void PetBodyController::LateUpdate() {
    KeepOutOfWalls();
    // Stored after the correction, so the next sweep starts from the allowed position and not from
    // inside a wall.
    lastPosition_ = GetTransform().Position();
    hasLast_ = true;
}

// Returns how much of the step a sphere can travel. The full length means nothing blocks it, and
// wallNormal is then left untouched, so callers compare the result with the length before using
// the normal.
float PetBodyController::FreeStep(glm::vec3 from, glm::vec3 step, float radius, glm::vec3& wallNormal) const {
    const float length = Vec::Magnitude(step);
    if (length < 1e-6f) return length;
    RaycastHit hit;
    if (!Physics::SphereCast(from, radius, step / length, hit, length)) return length;
    const Rigidbody* own = GetComponent<Rigidbody>();
    const bool moving = hit.rigidbody && !hit.rigidbody->IsKinematic();
    // Bodies that physics can push are left to physics, and surfaces whose normal points mostly up
    // or down are floors or ceilings, not walls.
    if (moving || hit.rigidbody == own || std::fabs(hit.normal.y) > kWallSlope) return length;
    wallNormal = Vec::Normalized(glm::vec3(hit.normal.x, 0.0f, hit.normal.z));
    // Stops a little short of the wall; a hit nearer than that margin gives 0, never a step
    // backwards.
    return std::max(0.0f, hit.distance - kWallSkin);
}

// Corrects sideways movement after the fact: it sweeps the step just made, cuts it at the first
// wall and lets the remainder slide along it.
void PetBodyController::KeepOutOfWalls() {
    Transform& t = GetTransform();
    const glm::vec3 now = t.Position();
    CapsuleCollider* capsule = bodyCollider.Get();
    const Rigidbody* body = GetComponent<Rigidbody>();
    // A pet hung under another parent, made kinematic or left without a solid capsule is being
    // moved by something else, and walls must not hold it back.
    if (!hasLast_ || !capsule || !capsule->Enabled() || capsule->IsTrigger() || t.Parent() != restParent_.Get() ||
        (body && body->IsKinematic()))
        return;
    glm::vec3 step = now - lastPosition_;
    step.y = 0.0f;
    const float length = Vec::Magnitude(step);
    // A very long step is taken as a deliberate relocation; sweeping it would drag the pet back to
    // a wall in between.
    if (length < 1e-6f || length > kTeleportStep) return;
    const glm::vec3 scale = t.LossyScale();
    // The wider horizontal scale sets the radius. Taking the margin off keeps a capsule that
    // already touches a wall from starting its sweep in contact.
    const float radius = capsule->Radius() * std::max(std::fabs(scale.x), std::fabs(scale.z)) - kWallSkin;
    if (!(radius > 0.0f)) return;
    // From where the capsule's centre stood, at the height it stands now (falls and jumps
    // are the physics' business).
    const glm::vec3 centre = t.TransformPoint(capsule->Center()) - step;
    glm::vec3 normal{0.0f};
    const float free = FreeStep(centre, step, radius, normal);
    if (free >= length) return;
    const glm::vec3 dir = step / length;
    glm::vec3 moved = dir * free;
    // The rest of the step along the wall, swept once more.
    glm::vec3 rest = dir * (length - free);
    // Removes the part pointing into the wall. For a step of (0.03, 0, 0.04) with 0.02 free, the
    // rest is (0.018, 0, 0.024); a wall normal of (-1, 0, 0) leaves (0, 0, 0.024), so the pet
    // moves (0.012, 0, 0.04) in all.
    rest -= normal * glm::dot(rest, normal);
    const float restLength = Vec::Magnitude(rest);
    if (restLength > 1e-6f) {
        glm::vec3 unused{0.0f};
        // A second wall, as in a corner, simply ends the slide.
        moved += rest / restLength * FreeStep(centre + moved, rest, radius, unused);
    }
    // Since step has no height, this keeps the present y and replaces only x and z.
    t.SetPosition(now - step + moved);
}

void PetBodyController::OnDisable() {
    hasLast_ = false;  // switched on again, it may stand anywhere
    // Deactivation stops the punch routine before its restore step, so restore here.
    if (punching_ == 0) return;
    StopRoutine("Punch");
    RestoreCapsule();
}

void PetBodyController::SetVerticalVelocity(float vy) {
    // The floor is still reported during the take-off step (contacts are found before
    // the body moves), and a stale grounded would free canJump again in mid-air. So the
    // last contact is dropped and contacts of the coming step (the one after, when the
    // jump came from a physics step) are ignored.
    grounded = false;
    // A jump made in physics step 10 ignores contacts of steps 10 and 11; one made between steps
    // 10 and 11 ignores those of step 11.
    ignoreContactsUntil_ = fixedSteps_ + 1;
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) return;
    glm::vec3 v = body->Velocity();
    // Sideways speed is kept, so a running jump carries on forwards.
    body->SetVelocity(glm::vec3(v.x, vy, v.z));
}

void PetBodyController::Jump() {
    // Runs before the canJump test, so the jump animation starts even when the body may not leave
    // the ground.
    if (PetAnimationDriver* driver = Driver()) driver->HandleJump();
    if (!canJump) return;
    // The speed that reaches a height h against gravity g is the root of 2 * h * g: height 2 and
    // gravity 10 give the root of 40, about 6.3.
    float lift = 2.0f * jumpHeight * gravity;
    if (!(lift > 0.0f)) {
        // A negative height or gravity from scene data would give no real speed.
        Log::Warning("PetBodyController Jump: jumpHeight " + std::to_string(jumpHeight) + " and gravity " +
                     std::to_string(gravity) + " give no upward speed; jumping in place");
        lift = 0.0f;
    }
    SetVerticalVelocity(std::sqrt(lift));
    canJump = false;
}

void PetBodyController::JumpWithSpeed(float verticalSpeed) {
    Log::Info("PetBodyController JumpWithSpeed " + std::to_string(verticalSpeed));
    if (PetAnimationDriver* driver = Driver()) driver->HandleJump();
    if (!canJump) return;
    SetVerticalVelocity(verticalSpeed);
}

void PetBodyController::Punch() { StartRoutine(PunchRoutine(), "Punch"); }

Routine PetBodyController::PunchRoutine() {
    if (PetAnimationDriver* driver = Driver()) driver->HitWithPaw(Ref<GameObject>());
    ++punching_;
    if (CapsuleCollider* capsule = bodyCollider.Get()) {
        // Built from the remembered sizes, not the current ones, so overlapping punches do not
        // lengthen the capsule further.
        capsule->SetHeight(bodyBolliderHeight + kPunchExtraHeight);
        capsule->SetCenter(bodyColliderCenter - glm::vec3(0.0f, 0.0f, kPunchBackShift));
    }
    if (Collider* paw = pawCollider.Get()) paw->SetEnabled(true);
    co_await WaitForSeconds(kPunchSeconds);
    // Overlapping punches keep the long capsule until the last one ends.
    if (--punching_ == 0) RestoreCapsule();
}

// Also resets the counter, because after a disable the stopped routine never reaches its own
// decrement.
void PetBodyController::RestoreCapsule() {
    punching_ = 0;
    if (CapsuleCollider* capsule = bodyCollider.Get()) {
        capsule->SetHeight(bodyBolliderHeight);
        capsule->SetCenter(bodyColliderCenter);
    }
    if (Collider* paw = pawCollider.Get()) paw->SetEnabled(false);
}

}  // namespace tw::game
