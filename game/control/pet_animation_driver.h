// Pet animation in a place: the driver on the pet controller that turns joystick
// movement, jumps and actions into parameters of the shown pet model's animator.
#pragma once
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/input/joystick.h"

namespace tw::game {

class PetBodyController;

// Animator parameters every pet model's controller defines.
namespace PetAnim {
inline constexpr const char* MoveSpeed = "move_speed";  // float
inline constexpr const char* Jumping = "jumping";       // bool
inline constexpr const char* Dead = "dead";             // bool
inline constexpr const char* TriggerIdle = "trigger_idle";
inline constexpr const char* TriggerScratch = "trigger_scratch";
inline constexpr const char* TriggerEat = "trigger_eat";
inline constexpr const char* TriggerSleep = "trigger_sleep";
inline constexpr const char* TriggerPunch = "trigger_punch";
}  // namespace PetAnim

// The joystick whose release puts the pet back to idle.
inline constexpr const char* kMoveJoystickName = "Move_Turn_Joystick";

// Scene settings: "pet" (a transform, kept for scene data; unused), "PetAnimator"
// (the pet model's Animator; Start replaces it with the first active Animator among
// the controller's descendants when there is one). State: "IsJumping" (set 0.1 s
// after a jump starts; while set, joystick moves leave "move_speed" alone).
// Operations: AnimIdle, HandleJump, StopJump, Scratch, EatDrink, Sleep, SwitchOnObject,
// HitWithPaw, AnimateDead.
// Without an animator every animation call is ignored (AnimateDead logs a warning),
// so movement and jumps still work.
class PetAnimationDriver : public Behaviour {
    TW_TYPE(PetAnimationDriver, Behaviour)
public:
    Ref<Transform> pet;
    Ref<Animator> PetAnimator;

    static constexpr float kJumpingDelay = 0.1f;     // seconds from HandleJump to IsJumping
    static constexpr float kDeadFreezeDelay = 1.0f;  // seconds from AnimateDead to a frozen animator
    static constexpr float kSwitchOnJumpSpeed = 20.0f;

    void Start() override;
    // Subscribed to every joystick's move and move-end events only while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // "move_speed" 0 and "trigger_idle".
    void AnimIdle();
    // "jumping" true; IsJumping follows kJumpingDelay later.
    void HandleJump();
    // "jumping" false; after a jump that got airborne, back to idle.
    void StopJump();
    // Turn the controller (yaw only) towards the object, then the scratch / eat trigger.
    void Scratch(Ref<GameObject> object);
    void EatDrink(Ref<GameObject> object);
    void Sleep(Ref<GameObject> object);
    void HitWithPaw(Ref<GameObject> object);
    // A jump at vertical speed 20 through the PetBodyController; returns 1.
    float SwitchOnObject(Ref<GameObject> object);
    // A jump at `jumpSpeed` through the PetBodyController; returns 2.
    float JumpAt(Ref<GameObject> object, float jumpSpeed);
    // "dead" true; the animator is disabled kDeadFreezeDelay later, so the death pose stays.
    void AnimateDead();

    bool IsJumping() const { return isJumping_; }

private:
    // The animator to drive: PetAnimator while its model is shown; when the model was
    // hidden after Start (the level controller dresses the pet too), the first active one.
    Animator* Anim();
    PetBodyController* Body() const;
    void FaceObject(const GameObject* object);
    void OnJoystickMove(const JoystickEvent& e);
    void OnJoystickMoveEnd(const JoystickEvent& e);
    void Unsubscribe();
    Routine SetJumpingLater();
    Routine FreezeAnimatorLater();

    bool isJumping_ = false;
    bool subscribed_ = false;
};

}  // namespace tw::game
