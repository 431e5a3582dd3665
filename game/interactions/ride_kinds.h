// Riding and driving: a ride seats the pet on an object for a while and puts it back
// where it was (RideObjectInteraction; PathSplineInteraction for objects that follow a
// path); a drive hands the on-screen joystick over to a vehicle until the pet gets out
// (DriveObjectInteraction; DriveToObjectInteraction drives to a goal and retires).
// DisembarkCollider ends a drive when the vehicle enters its volume.
//
// While seated, the pet's body is kinematic and it and the body it sits on ignore each
// other's contacts (a kinematic capsule inside a dynamic vehicle would shove it). A
// driven vehicle's body is dynamic and the joystick writes its transform, as it does the
// pet's: the body resolves contacts, so the vehicle stops at walls and knocks objects. A
// trigger while a ride or drive runs does nothing (logged); so does a Disembark without a
// drive. A ride or drive removed while the pet sits there puts the pet back first.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "engine/ui/graphic.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/interaction.h"
#include "game/interactions/kind_support.h"

namespace tw {
class Collider;
class Rigidbody;
}  // namespace tw

namespace tw::game {

// The pet on a seat: where it came from, and the collider pairs it ignores meanwhile.
class SeatedPet {
public:
    // Puts `pet` at `seat`'s position and Euler angles, under `parent`, with a kinematic
    // body that ignores the solid colliders of the body the seat belongs to.
    void Seat(GameObject& pet, GameObject& seat, Transform* parent);
    // Back under the parent it had before, the pairs restored and its body dynamic and
    // at rest; it stays where it is (callers place it).
    void Release();
    bool Seated() const { return seated_; }
    GameObject* Pet() const { return pet_.Get(); }

private:
    Ref<GameObject> pet_;
    Ref<Transform> parentBefore_;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignored_;
    bool seated_ = false;
};

// Shared by the ride and its path twin (each registered on its own): the settings, the
// seating, the shake and the way back.
//
// Scene settings: "RideOnPoint" (where the pet sits), "AutoCamPoint" (camera point while
// riding), "AnimateSpline" (start the path motion with the ride), "StartWithAnimtedSpline"
// (path motion from the start of the place), "RandomShake", "InteractTime" (15: seconds
// of the ride, also the action button's lock), "AnimationTrigger" (fired on the object's
// animation state machine, which is on only while riding), "StopSplineOnFinish" (true).
// State: "startPoint", "startRotation", "charController", "spineAnimator", "shadowFollow".
// Operation: "ReturnToStart" (delayed step).
class RideCore : public Interaction {
public:
    static constexpr float kShakeFactor = 0.3f * 0.2f;
    Ref<GameObject> RideOnPoint;
    Ref<GameObject> AutoCamPoint;
    bool AnimateSpline = false;
    bool StartWithAnimtedSpline = false;
    bool RandomShake = false;
    float InteractTime = 15.0f;
    std::string AnimationTrigger;
    bool StopSplineOnFinish = true;
    glm::vec3 startPoint{0.0f};
    glm::vec3 startRotation{0.0f};
    Ref<GameObject> charController;
    Ref<Behaviour> spineAnimator;
    Ref<GameObject> shadowFollow;

    void Start() override;
    void HandleInteraction() override;
    void ReturnToStart();
    void OnDestroy() override;
    bool Riding() const { return seat_.Seated(); }
    bool Shaking() const { return shake_.Running(); }

    template <class C>
    static void RegisterRide(TypeBuilder<C>& t);

protected:
    // The path twin: its mover is the engine's PathFollower, it seats the pet under
    // RideOnPoint itself, plays the sound and keeps the sparkle.
    virtual bool PathTwin() const = 0;
    // The path component on this object (a PathTimer's behaviour or a PathFollower).
    virtual Behaviour* FindPathComponent() = 0;
    void SetPathRunning(bool on);

private:
    SeatedPet seat_;
    DyingShake shake_;
    MissingParts missing_;
};

// Seats the pet on the object for InteractTime seconds, optionally shaking it; the path
// component is the object's path timer (SplineAnimator). No sound.
class RideObjectInteraction : public RideCore {
    TW_TYPE(RideObjectInteraction, Interaction)
public:
    std::optional<ActionButtonLock> ActionButtonLockFor(std::string_view tag) const override;

protected:
    bool PathTwin() const override { return false; }
    Behaviour* FindPathComponent() override;
};

// As riding, on an object that follows a path (PathFollower).
class PathSplineInteraction : public RideCore {
    TW_TYPE(PathSplineInteraction, Interaction)
public:
    std::optional<ActionButtonLock> ActionButtonLockFor(std::string_view tag) const override;

protected:
    bool PathTwin() const override { return true; }
    Behaviour* FindPathComponent() override;
};

// What both drives do with the controls: the joystick's transforms and speeds handed to
// the vehicle and back, the buttons, the animation driver and the shadow.
struct DriveControls {
    Ref<Transform> turnBefore, moveBefore;
    glm::vec2 speedBefore{0.0f};
    bool taken = false;
};

// The pet drives the object with the joystick until Disembark (the stop button, a
// DisembarkCollider).
// Scene settings: "RideOnPoint" (the driver's seat), "AutoCamPoint", "ActionStopButton"
// (shown while driving; its receiver becomes this object), "DriveController" (the
// transform the joystick moves and turns), "JumpButton", "PunchButton" (hidden while
// driving), "DriveParticles" (shown while driving), "LimitSpeed" (joystick move speed
// while driving; 0 = unchanged), "ReturnDriveObjectToPosition", "EnabledObjects" (their
// scripts are on only while driving).
// State: "joystick" (looked up as "Move_Turn_Joystick" on trigger), "charStartPoint",
// "charStartRotation", "charController", "joystickEvent", "shadowFollow", "initialSpeed",
// "driveStartPoint", "driveStartRotation". Operation: "Disembark".
class DriveObjectInteraction : public Interaction {
    TW_TYPE(DriveObjectInteraction, Interaction)
public:
    Ref<OnScreenJoystick> joystick;
    Ref<GameObject> RideOnPoint;
    Ref<GameObject> AutoCamPoint;
    Ref<OnScreenButton> ActionStopButton;
    Ref<Transform> DriveController;
    Ref<GameObject> JumpButton;
    Ref<GameObject> PunchButton;
    Ref<GameObject> DriveParticles;
    float LimitSpeed = 0.0f;
    bool ReturnDriveObjectToPosition = false;
    std::vector<Ref<GameObject>> EnabledObjects;
    glm::vec3 charStartPoint{0.0f};
    glm::vec3 charStartRotation{0.0f};
    Ref<GameObject> charController;
    Ref<PetAnimationDriver> joystickEvent;
    Ref<GameObject> shadowFollow;
    float initialSpeed = 0.0f;
    glm::vec3 driveStartPoint{0.0f};
    glm::vec3 driveStartRotation{0.0f};

    void Start() override;
    void HandleInteraction() override;
    // Ends the drive: the pet back where it got in, the controls back. Nothing without a drive.
    void Disembark();
    void OnDestroy() override;
    bool Driving() const { return driving_; }

private:
    void EndDrive(bool runFollowOn);
    SeatedPet seat_;
    DriveControls controls_;
    bool driving_ = false;
    MissingParts missing_;
};

// The pet drives the object to a goal: reaching "DriveToPoint" (its volume) ends the
// drive, scores the goal's item, hides the goal and untags the vehicle. The pet then
// stands where the vehicle is, or beside it on the ground when that spot is inside the
// vehicle's solid colliders (at the vehicle's start with "ReturnDriveObjectToPosition").
// Scene settings: "DriveToPoint", "MessageText", "MessageTextCh" (bubble at the start),
// "DirectionalArrow" (shown while driving), "RideOnPoint", "AutoCamPoint",
// "ActionStopButton", "DriveController", "JumpButton", "DriveParticles", "LimitSpeed",
// "LimitTurnSpeed" (joystick turning speed while driving; 0 = unchanged),
// "ReturnDriveObjectToPosition", "WheelAnimation" (a clip of the vehicle's legacy clip
// player whose speed follows the joystick's vertical axis).
// State: "SpeedBubbleLabel", "joystick" (found at start), "charController",
// "joystickEvent", "shadowFollow", "initialSpeed", "initialTurnSpeed", "driveStartPoint",
// "driveStartRotation". Operations: "Disembark", "HideBubble".
class DriveToObjectInteraction : public Interaction {
    TW_TYPE(DriveToObjectInteraction, Interaction)
public:
    Ref<GameObject> DriveToPoint;
    std::string MessageText;
    std::string MessageTextCh;
    Ref<Text> SpeedBubbleLabel;
    Ref<GameObject> DirectionalArrow;
    Ref<OnScreenJoystick> joystick;
    Ref<GameObject> RideOnPoint;
    Ref<GameObject> AutoCamPoint;
    Ref<OnScreenButton> ActionStopButton;
    Ref<Transform> DriveController;
    Ref<GameObject> JumpButton;
    Ref<GameObject> DriveParticles;
    float LimitSpeed = 0.0f;
    float LimitTurnSpeed = 0.0f;
    bool ReturnDriveObjectToPosition = false;
    std::string WheelAnimation;
    Ref<GameObject> charController;
    Ref<PetAnimationDriver> joystickEvent;
    Ref<GameObject> shadowFollow;
    float initialSpeed = 0.0f;
    float initialTurnSpeed = 0.0f;
    glm::vec3 driveStartPoint{0.0f};
    glm::vec3 driveStartRotation{0.0f};

    void Start() override;
    void HandleInteraction() override;
    void OnTriggerEnter(Collider& other) override;
    void Disembark();
    void HideBubble();
    void OnDestroy() override;
    bool Driving() const { return driving_; }

private:
    void SetWheelSpeed(float speed);
    void Unsubscribe();
    // Where the pet gets out: the vehicle's spot, or the nearest free one beside it.
    glm::vec3 GetOutSpot(const GameObject& pet) const;
    void EndDrive(bool atGoal);
    SeatedPet seat_;
    DriveControls controls_;
    bool driving_ = false;
    MissingParts missing_;
};

// Ends drives: a collider entering whose object drives (either kind) disembarks.
class DisembarkCollider : public Behaviour {
    TW_TYPE(DisembarkCollider, Behaviour)
public:
    void OnTriggerEnter(Collider& other) override;
};

// ------------------------------------------------------------------ registration

// The ride's fields and operation, registered on each of the two kinds.
template <class C>
void RideCore::RegisterRide(TypeBuilder<C>& t) {
    // The members live in RideCore; the builder takes them as members of C.
    auto field = [&t]<class V>(const char* name, V RideCore::*member) { t.Field(name, static_cast<V C::*>(member)); };
    auto state = [&t]<class V>(const char* name, V RideCore::*member) { t.State(name, static_cast<V C::*>(member)); };
    field("RideOnPoint", &RideCore::RideOnPoint);
    field("AutoCamPoint", &RideCore::AutoCamPoint);
    field("AnimateSpline", &RideCore::AnimateSpline);
    field("StartWithAnimtedSpline", &RideCore::StartWithAnimtedSpline);
    field("RandomShake", &RideCore::RandomShake);
    field("InteractTime", &RideCore::InteractTime);
    field("AnimationTrigger", &RideCore::AnimationTrigger);
    field("StopSplineOnFinish", &RideCore::StopSplineOnFinish);
    state("startPoint", &RideCore::startPoint);
    state("startRotation", &RideCore::startRotation);
    state("charController", &RideCore::charController);
    state("spineAnimator", &RideCore::spineAnimator);
    state("shadowFollow", &RideCore::shadowFollow);
    t.Op("ReturnToStart", static_cast<void (C::*)()>(&RideCore::ReturnToStart));
}

}  // namespace tw::game
