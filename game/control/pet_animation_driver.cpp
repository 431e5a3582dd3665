/*
 * Turns joystick events, jumps and pet actions into animator parameters. Joystick subscriptions
 * last from enable to disable, and almost every call finds its animator through Anim(), which
 * switches to a visible model if the stored one is hidden. Jumps go both ways: the body controller
 * reports take-off through HandleJump and ground contact through StopJump, while SwitchOnObject
 * and JumpAt ask that controller to jump. Two short routines delay the airborne flag and the
 * freezing of the death pose.
 */
#include "game/control/pet_animation_driver.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/control/pet_body_controller.h"

namespace tw::game {

TW_REGISTER(PetAnimationDriver) {
    t.Field("pet", &PetAnimationDriver::pet);
    t.Field("PetAnimator", &PetAnimationDriver::PetAnimator);
    t.State("IsJumping", &PetAnimationDriver::isJumping_);
    t.Op("AnimIdle", &PetAnimationDriver::AnimIdle);
    t.Op("HandleJump", &PetAnimationDriver::HandleJump);
    t.Op("StopJump", &PetAnimationDriver::StopJump);
    t.Op("Scratch", &PetAnimationDriver::Scratch);
    t.Op("EatDrink", &PetAnimationDriver::EatDrink);
    t.Op("Sleep", &PetAnimationDriver::Sleep);
    t.Op("SwitchOnObject", &PetAnimationDriver::SwitchOnObject);
    t.Op("HitWithPaw", &PetAnimationDriver::HitWithPaw);
    t.Op("AnimateDead", &PetAnimationDriver::AnimateDead);
}

void PetAnimationDriver::Start() {
    if (Animator* found = Anim::FirstActiveAnimator(GetGameObject())) PetAnimator = found;
}

// The flag keeps a repeated enable from subscribing twice. The handlers capture this object's raw
// pointer, so the subscriptions must not outlive it; that is why both OnDisable and OnDestroy
// unsubscribe, the second call doing nothing.
void PetAnimationDriver::OnEnable() {
    if (subscribed_) return;
    subscribed_ = true;
    Ref<Object> self(this);
    OnScreenJoystick::OnMove().Subscribe(self, [this](const JoystickEvent& e) { OnJoystickMove(e); });
    OnScreenJoystick::OnMoveEnd().Subscribe(self, [this](const JoystickEvent& e) { OnJoystickMoveEnd(e); });
}

void PetAnimationDriver::OnDisable() { Unsubscribe(); }

void PetAnimationDriver::OnDestroy() { Unsubscribe(); }

void PetAnimationDriver::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    Ref<Object> self(this);
    OnScreenJoystick::OnMove().Unsubscribe(self);
    OnScreenJoystick::OnMoveEnd().Unsubscribe(self);
}

// May return a hidden animator when no active one is found, or null when none was ever set, so
// callers check the result.
Animator* PetAnimationDriver::Anim() {
    Animator* a = PetAnimator.Get();
    if (a && a->GetGameObject().ActiveInHierarchy()) return a;
    if (Animator* shown = Anim::FirstActiveAnimator(GetGameObject())) {
        PetAnimator = shown;
        return shown;
    }
    return a;
}

// A controller on the same object wins; otherwise the first one found in the world is used.
PetBodyController* PetAnimationDriver::Body() const {
    if (PetBodyController* body = GetComponent<PetBodyController>()) return body;
    return World::Get().FindFirst<PetBodyController>();
}

void PetAnimationDriver::OnJoystickMove(const JoystickEvent& e) {
    // In the air the stick leaves the speed parameter alone; StopJump sets it to 0 on landing.
    if (isJumping_) return;
    if (Animator* a = Anim()) a->SetFloat(PetAnim::MoveSpeed, e.axis.y);
}

void PetAnimationDriver::OnJoystickMoveEnd(const JoystickEvent& e) {
    // Releasing any other joystick must not interrupt the pet's current animation.
    if (e.joystickName == kMoveJoystickName) AnimIdle();
}

void PetAnimationDriver::AnimIdle() {
    Animator* a = Anim();
    if (!a) return;
    a->SetFloat(PetAnim::MoveSpeed, 0.0f);
    a->SetTrigger(PetAnim::TriggerIdle);
}

void PetAnimationDriver::HandleJump() {
    Animator* a = Anim();
    if (!a) return;
    a->SetBool(PetAnim::Jumping, true);
    // The flag is delayed because StopJump may still be called around take-off; were it set at
    // once, such a call would count as a landing and trigger idle.
    StartRoutine(SetJumpingLater(), "SetJumpingLater");
}

Routine PetAnimationDriver::SetJumpingLater() {
    co_await WaitForSeconds(kJumpingDelay);
    isJumping_ = true;
}

// The body controller calls this on every grounded physics step. Testing the flag makes the idle
// trigger fire once per landing; fired on each step, it would keep pulling the pet out of other
// animations.
void PetAnimationDriver::StopJump() {
    Animator* a = Anim();
    if (!a) return;
    a->SetBool(PetAnim::Jumping, false);
    if (isJumping_) {
        AnimIdle();
        isJumping_ = false;
    }
}

void PetAnimationDriver::FaceObject(const GameObject* object) {
    if (!object) return;
    Transform& self = GetTransform();
    glm::vec3 at = object->GetTransform().Position();
    glm::vec3 from = self.Position();
    // Levelling the point with the pet limits the turn to yaw, so a low bowl or a high shelf does
    // not tilt it.
    at.y = from.y;
    // Standing on the object's spot there is no direction to face.
    if (glm::length(at - from) < 1e-4f) return;
    self.LookAt(at);
}

void PetAnimationDriver::Scratch(Ref<GameObject> object) {
    Animator* a = Anim();
    if (!a) return;
    FaceObject(object.Get());
    a->SetTrigger(PetAnim::TriggerScratch);
}

void PetAnimationDriver::EatDrink(Ref<GameObject> object) {
    Animator* a = Anim();
    if (!a) return;
    FaceObject(object.Get());
    a->SetTrigger(PetAnim::TriggerEat);
}

void PetAnimationDriver::Sleep(Ref<GameObject>) {
    if (Animator* a = Anim()) a->SetTrigger(PetAnim::TriggerSleep);
}

void PetAnimationDriver::HitWithPaw(Ref<GameObject>) {
    if (Animator* a = Anim()) a->SetTrigger(PetAnim::TriggerPunch);
}

float PetAnimationDriver::SwitchOnObject(Ref<GameObject> object) {
    // The result of JumpAt, 2, is dropped; this action reports its own value of 1.
    JumpAt(object, kSwitchOnJumpSpeed);
    return 1.0f;
}

float PetAnimationDriver::JumpAt(Ref<GameObject>, float jumpSpeed) {
    if (PetBodyController* body = Body())
        body->JumpWithSpeed(jumpSpeed);
    else
        Log::Warning("PetAnimationDriver JumpAt: no PetBodyController; " + Name() + " stays put");
    return 2.0f;
}

void PetAnimationDriver::AnimateDead() {
    Animator* a = Anim();
    if (!a) {
        Log::Warning("PetAnimationDriver AnimateDead: " + Name() + " has no animator to show the death pose");
        return;
    }
    a->SetBool(PetAnim::Dead, true);
    // The wait gives the animator time to reach the death pose before it is switched off.
    StartRoutine(FreezeAnimatorLater(), "FreezeAnimatorLater");
}

Routine PetAnimationDriver::FreezeAnimatorLater() {
    co_await WaitForSeconds(kDeadFreezeDelay);
    // The reference is read again after the wait, since the animator may have been replaced or
    // cleared meanwhile.
    if (Animator* a = PetAnimator.Get()) a->SetEnabled(false);
}

}  // namespace tw::game
