// The action button's side of the pet: HandleObjectAction sits on "CharController",
// watches the trigger volumes the pet touches, shows the level controller's action
// button while the pet is inside the volume of an object with an action tag, and on a
// press scores the object, runs its interaction, plays the pet's action and locks the
// controls for the action's time.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/input/joystick.h"

namespace tw::game {

// Scene settings: "JoyStick" (default: the object "Move_Turn_Joystick"), "JumpButton",
// "HitButton" (default: the object "PunchButton"), and the lock times in seconds that
// the action kinds read (action_kinds.h): "NumSecsDelayScratch", "NumSecsDelayEat",
// "NumSecSleep", "NumSecSwitchOn", "NumSecHit", "NumSecJump" (4 each),
// "NumSecWaitTimeDetault" (10), "NumSecBuildTimeDefault" (15).
// State: "CurrentActionObject", "hidingAction" (controls locked), "joystickEvent",
// "_screenJoystick". Operations: "HandleAction" (bound to the action button),
// "LockControls", "ReturnControls" (its delayed steps).
// Statics: the action tags, one per action kind ("HitTag" ... "BuildObjectTagObject").
class HandleObjectAction : public Behaviour {
    TW_TYPE(HandleObjectAction, Behaviour)
public:
    // Their values come from the action kinds (set at start and on every World::Reset).
    static inline std::string HitTag, ScratchTag, EatDrinkTag, SleepTag, SwitchOnTag, HitWithPawTag, JumpAtTag,
        RideOnTag, DriveOnTag, MoveAwayTag, GiveItemTag, DriveToTag, ClimbObjectTag, PopupObjectTag, TimeTrialObject,
        WaitTimeTagObject, BuildObjectTagObject;
    // Whether `tag` is the tag of an action kind.
    static bool IsActionTag(std::string_view tag);

    // Seconds from the press to the lock; the controls return after the action's time.
    static constexpr float kLockDelay = 0.1f;
    static constexpr float kRideTimeDefault = 15.0f;
    static constexpr float kClimbTimeDefault = 10.0f;
    static constexpr float kActionJumpSpeed = 20.0f;

    Ref<GameObject> JoyStick;
    Ref<GameObject> JumpButton;
    Ref<GameObject> HitButton;
    float NumSecsDelayScratch = 4.0f;
    float NumSecsDelayEat = 4.0f;
    float NumSecSleep = 4.0f;
    float NumSecSwitchOn = 4.0f;
    float NumSecHit = 4.0f;
    float NumSecJump = 4.0f;
    float NumSecWaitTimeDetault = 10.0f;
    float NumSecBuildTimeDefault = 15.0f;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The action button: score, interaction, pet action and control lock.
    void HandleAction();
    // Joystick off, jump and punch buttons hidden, action button hidden.
    void LockControls();
    // Everything back on; a pet still inside an action volume sees the button again
    // at the next physics step.
    void ReturnControls();

    GameObject* CurrentObject() const { return CurrentActionObject.Get(); }
    bool ControlsLocked() const { return hidingAction; }

private:
    void Notice(Collider& other);
    // Control lock of the object's tag in seconds, or a negative value for none.
    float LockTimeFor(GameObject& target) const;
    void PlayPetAction(GameObject& target);
    OnScreenJoystick* ScreenJoystick();

    Ref<GameObject> CurrentActionObject;
    Ref<Component> joystickEvent;
    Ref<OnScreenJoystick> _screenJoystick;
    bool hidingAction = false;
};

}  // namespace tw::game
