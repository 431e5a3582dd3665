#include "game/control/pet_body_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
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
    for (int axis = 0; axis < 3; ++axis) body->FreezeRotation(axis, true);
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
    float lowest = startPosition.y;
    for (GameObject* floor : GameObject::FindGameObjectsWithTag("Floor"))
        lowest = std::min(lowest, floor->GetTransform().Position().y);
    fallLimitY = lowest - kFallMargin;
}

void PetBodyController::CatchFall() {
    Log::Warning("PetBodyController: " + Name() + " fell out of the place; back at its start");
    GetTransform().SetPosition(startPosition);
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
}

void PetBodyController::FixedUpdate() {
    ++fixedSteps_;
    if (GetTransform().Position().y < fallLimitY) CatchFall();
    if (grounded) {
        canJump = true;
        if (PetAnimationDriver* driver = Driver()) driver->StopJump();
        if (Input::GetKeyDown(Key::Space)) Jump();
    }
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->AddForce(glm::vec3(0.0f, -gravity * body->Mass(), 0.0f));
    grounded = false;
}

void PetBodyController::OnCollisionStay(Collision&) {
    if (fixedSteps_ <= ignoreContactsUntil_) return;
    grounded = true;
}

void PetBodyController::OnDisable() {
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
    ignoreContactsUntil_ = fixedSteps_ + 1;
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) return;
    glm::vec3 v = body->Velocity();
    body->SetVelocity(glm::vec3(v.x, vy, v.z));
}

void PetBodyController::Jump() {
    if (PetAnimationDriver* driver = Driver()) driver->HandleJump();
    if (!canJump) return;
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
        capsule->SetHeight(bodyBolliderHeight + kPunchExtraHeight);
        capsule->SetCenter(bodyColliderCenter - glm::vec3(0.0f, 0.0f, kPunchBackShift));
    }
    co_await WaitForSeconds(kPunchSeconds);
    // Overlapping punches keep the long capsule until the last one ends.
    if (--punching_ == 0) RestoreCapsule();
}

void PetBodyController::RestoreCapsule() {
    punching_ = 0;
    if (CapsuleCollider* capsule = bodyCollider.Get()) {
        capsule->SetHeight(bodyBolliderHeight);
        capsule->SetCenter(bodyColliderCenter);
    }
}

}  // namespace tw::game
