/*
 * Seats the pet on timed rides and on vehicles steered with the joystick, and puts it back
 * afterwards. A ride is on a clock: HandleInteraction saves the pet's place, seats it and
 * schedules ReturnToStart. A drive lasts until Disembark: HandleInteraction also lends the
 * joystick to the vehicle, and EndDrive takes it back, for Disembark and OnDestroy alike. Rides
 * and drives share SeatedPet, which holds the pet's former parent and the ignored collisions while
 * it is seated. DisembarkCollider ends a drive from outside.
 */
#include "game/interactions/ride_kinds.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/path_follower.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/links.h"

namespace tw::game {

// Both ride kinds register through RideCore, so a setting added there appears under the same name
// in both.
TW_REGISTER(RideObjectInteraction) { RideCore::RegisterRide(t); }
TW_REGISTER(PathSplineInteraction) { RideCore::RegisterRide(t); }

TW_REGISTER(DriveObjectInteraction) {
    using K = DriveObjectInteraction;
    t.State("joystick", &K::joystick);
    t.Field("RideOnPoint", &K::RideOnPoint);
    t.Field("AutoCamPoint", &K::AutoCamPoint);
    t.Field("ActionStopButton", &K::ActionStopButton);
    t.Field("DriveController", &K::DriveController);
    t.Field("JumpButton", &K::JumpButton);
    t.Field("PunchButton", &K::PunchButton);
    t.Field("DriveParticles", &K::DriveParticles);
    t.Field("LimitSpeed", &K::LimitSpeed);
    t.Field("ReturnDriveObjectToPosition", &K::ReturnDriveObjectToPosition);
    t.Field("EnabledObjects", &K::EnabledObjects);
    t.State("charStartPoint", &K::charStartPoint);
    t.State("charStartRotation", &K::charStartRotation);
    t.State("charController", &K::charController);
    t.State("joystickEvent", &K::joystickEvent);
    t.State("shadowFollow", &K::shadowFollow);
    t.State("initialSpeed", &K::initialSpeed);
    t.State("driveStartPoint", &K::driveStartPoint);
    t.State("driveStartRotation", &K::driveStartRotation);
    t.Op("Disembark", &K::Disembark);
}

TW_REGISTER(DriveToObjectInteraction) {
    using K = DriveToObjectInteraction;
    t.Field("DriveToPoint", &K::DriveToPoint);
    t.Field("MessageText", &K::MessageText);
    t.Field("MessageTextCh", &K::MessageTextCh);
    t.State("SpeedBubbleLabel", &K::SpeedBubbleLabel);
    t.Field("DirectionalArrow", &K::DirectionalArrow);
    t.State("joystick", &K::joystick);
    t.Field("RideOnPoint", &K::RideOnPoint);
    t.Field("AutoCamPoint", &K::AutoCamPoint);
    t.Field("ActionStopButton", &K::ActionStopButton);
    t.Field("DriveController", &K::DriveController);
    t.Field("JumpButton", &K::JumpButton);
    t.Field("DriveParticles", &K::DriveParticles);
    t.Field("LimitSpeed", &K::LimitSpeed);
    t.Field("LimitTurnSpeed", &K::LimitTurnSpeed);
    t.Field("ReturnDriveObjectToPosition", &K::ReturnDriveObjectToPosition);
    t.Field("WheelAnimation", &K::WheelAnimation);
    t.State("charController", &K::charController);
    t.State("joystickEvent", &K::joystickEvent);
    t.State("shadowFollow", &K::shadowFollow);
    t.State("initialSpeed", &K::initialSpeed);
    t.State("initialTurnSpeed", &K::initialTurnSpeed);
    t.State("driveStartPoint", &K::driveStartPoint);
    t.State("driveStartRotation", &K::driveStartRotation);
    t.Op("Disembark", &K::Disembark);
    // Called by name five seconds after the start text appears, so this string and the one given
    // to Invoke have to match.
    t.Op("HideBubble", &K::HideBubble);
}

TW_REGISTER(DisembarkCollider) {}

namespace {

constexpr const char* kJoystickName = "Move_Turn_Joystick";
constexpr const char* kShadowName = "ShadowFollow";

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
void Show(const Ref<GameObject>& g, bool on) { Show(g.Get(), on); }

void SetDriverOn(const Ref<PetAnimationDriver>& driver, bool on) {
    if (PetAnimationDriver* d = driver.Get()) d->SetEnabled(on);
}

// Passing false lets physics move the vehicle during a drive, and true parks it afterwards. A null
// vehicle or one without a Rigidbody is skipped, so callers need no check of their own.
void SetBodyKinematic(Transform* vehicle, bool kinematic) {
    if (!vehicle) return;
    if (Rigidbody* rb = vehicle->GetGameObject().GetComponent<Rigidbody>()) {
        rb->SetKinematic(kinematic);
        if (!kinematic) rb->WakeUp();
    }
}

void PlaceAt(GameObject& g, glm::vec3 position, glm::vec3 euler) {
    g.GetTransform().SetPositionAndRotation(position, Rot::Euler(euler));
}

// Hands the joystick to a vehicle (both transforms, optional speed limits) and back.
void TakeControls(DriveControls& c, OnScreenJoystick* stick, Transform* vehicle, float moveLimit, float turnLimit) {
    // Without both a stick and a vehicle nothing is taken and the taken flag is not set, which
    // makes the later GiveControlsBack do nothing.
    if (!stick || !vehicle) return;
    c.turnBefore = stick->TurnTransform();
    c.moveBefore = stick->MoveTransform();
    c.speedBefore = stick->Speed();
    c.taken = true;
    stick->SetTurnTransform(vehicle);
    stick->SetMoveTransform(vehicle);
    glm::vec2 speed = c.speedBefore;
    // In the speed pair x is turning and y is moving, and a limit of 0 keeps the stick's own
    // value. With a stick at (120, 8), a move limit of 5 and a turn limit of 0, the vehicle drives
    // at (120, 5).
    if (moveLimit != 0.0f) speed.y = moveLimit;
    if (turnLimit != 0.0f) speed.x = turnLimit;
    stick->SetSpeed(speed);
}

// Undoes TakeControls once; a second call finds the flag cleared and returns. Only the limited
// speed axes are restored, so a change made to the other axis during the drive survives. Callers
// work out both flags from LimitSpeed and LimitTurnSpeed at the end of the drive, so these
// settings must not switch between zero and non-zero while it runs.
void GiveControlsBack(DriveControls& c, OnScreenJoystick* stick, GameObject* pet, bool moveLimited, bool turnLimited) {
    if (!c.taken) return;
    c.taken = false;
    if (!stick) return;
    // The transforms it had before, or the pet's when those are gone.
    Transform* fallback = pet ? &pet->GetTransform() : nullptr;
    stick->SetTurnTransform(c.turnBefore ? c.turnBefore.Get() : fallback);
    stick->SetMoveTransform(c.moveBefore ? c.moveBefore.Get() : fallback);
    glm::vec2 speed = stick->Speed();
    if (moveLimited) speed.y = c.speedBefore.y;
    if (turnLimited) speed.x = c.speedBefore.x;
    stick->SetSpeed(speed);
}

PetAnimationDriver* DriverOf(GameObject* pet) {
    return pet ? pet->GetComponentInChildren<PetAnimationDriver>(true) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ SeatedPet

void SeatedPet::Seat(GameObject& pet, GameObject& seat, Transform* parent) {
    // A pet that is still seated is released first. Otherwise parentBefore_ would record the
    // parent it has on the old seat, and Release could not return it to its real one.
    if (seated_) Release();
    pet_ = &pet;
    Transform& t = pet.GetTransform();
    parentBefore_ = t.Parent();
    t.SetPositionAndRotation(seat.GetTransform().Position(), seat.GetTransform().Rotation());
    t.SetParent(parent, true);
    Rigidbody* body = pet.GetComponent<Rigidbody>();
    if (body) {
        // Clearing the velocity keeps an earlier run or fall from carrying over into the ride.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetKinematic(true);
    }
    ignored_.clear();
    // The nearest body at or above the seat is what the pet sits on. Each solid collider of the
    // pet is paired with each one of that body, so 2 against 3 gives 6 ignored pairs; without this
    // the overlapping shapes would push against each other. The pairs are remembered so that
    // Release switches back exactly these.
    Rigidbody* under = seat.GetComponentInParent<Rigidbody>();
    if (body && under && under != body) {
        for (Collider* mine : SolidCollidersOf(*body))
            for (Collider* theirs : SolidCollidersOf(*under)) {
                Physics::IgnoreCollision(*mine, *theirs, true);
                ignored_.emplace_back(mine, theirs);
            }
    }
    seated_ = true;
}

void SeatedPet::Release() {
    // Safe to repeat, since only the first call after Seat does anything. It leaves pet_ set,
    // because ReturnToStart and OnDestroy ask for the pet after releasing it in order to place it.
    if (!seated_) return;
    seated_ = false;
    for (auto& [a, b] : ignored_)
        if (a && b) Physics::IgnoreCollision(*a.Get(), *b.Get(), false);
    ignored_.clear();
    GameObject* pet = pet_.Get();
    if (!pet) return;
    pet->GetTransform().SetParent(parentBefore_.Get(), true);
    if (Rigidbody* body = pet->GetComponent<Rigidbody>()) {
        // The body becomes dynamic before its velocity is cleared, and is then woken so that it
        // does not hang asleep where the seat left it.
        body->SetKinematic(false);
        body->SetVelocity(glm::vec3(0.0f));
        body->WakeUp();
    }
}

// ------------------------------------------------------------------ rides

void RideCore::SetPathRunning(bool on) {
    Behaviour* path = spineAnimator.Get();
    if (!path) return;
    // A PathTimer stays enabled and only its timer is started or stopped; another path component
    // is switched on or off as a whole.
    if (auto* timer = dynamic_cast<PathTimer*>(path))
        timer->SetTimerRunning(on);
    else
        path->SetEnabled(on);
}

void RideCore::Start() {
    spineAnimator = FindPathComponent();
    SetPathRunning(StartWithAnimtedSpline);
    charController = FindPet();
    shadowFollow = FindObjectAnywhere(kShadowName);
}

void RideCore::HandleInteraction() {
    const std::string kind = Type().name;
    Log::Info(kind + " HandleInteraction");
    // A second trigger during the ride would save the pet's place on the seat as its start point
    // and schedule another ReturnToStart, so it is dropped.
    if (Riding()) {
        Log::Info(kind + " HandleInteraction: the ride is running; ignored");
        return;
    }
    if (!charController) charController = FindPet();
    GameObject* pet = charController.Get();
    GameObject* seat = RideOnPoint.Get();
    if (!pet) {
        missing_.Report(*this, "HandleInteraction", "pet \"CharController\"");
        return;
    }
    if (!seat) {
        missing_.Report(*this, "HandleInteraction", "RideOnPoint");
        return;
    }
    // Has to be read before Seat moves the pet, because ReturnToStart and OnDestroy put the pet
    // back at exactly this pose.
    startPoint = pet->GetTransform().Position();
    startRotation = pet->GetTransform().EulerAngles();
    // A PathTwin ride hangs the pet under the seat itself. The other kind hangs it under the
    // seat's parent, so there RideOnPoint needs a parent that moves with the ride.
    seat_.Seat(*pet, *seat, PathTwin() ? &seat->GetTransform() : seat->GetTransform().Parent());
    FocusCamera(AutoCamPoint.Get());
    if (AnimateSpline) SetPathRunning(true);
    Invoke("ReturnToStart", InteractTime);
    Show(shadowFollow, false);
    if (!AnimationTrigger.empty()) {
        if (Animator* a = AnimatorOf(&GetGameObject())) {
            // The animator runs for the ride only: ReturnToStart disables it again when
            // AnimationTrigger is set.
            a->SetEnabled(true);
            a->SetTrigger(AnimationTrigger);
        } else {
            missing_.Report(*this, "HandleInteraction", "Animator for AnimationTrigger");
        }
    }
    if (RandomShake) shake_.Start(GetTransform(), Ref<Object>(this), DyingShake::Amplitude(kShakeFactor));
    if (PathTwin())
        StartAudio();
    else
        RemoveInteractionParticles();
}

void RideCore::ReturnToStart() {
    if (!Riding()) return;
    if (AutoCamPoint) ReturnCamera();
    // Releasing comes before placing, so the pet is back under its former parent and no longer
    // carried by the seat when it receives its start pose.
    seat_.Release();
    if (GameObject* pet = seat_.Pet()) {
        PlaceAt(*pet, startPoint, startRotation);
        if (PetAnimationDriver* d = DriverOf(pet)) d->AnimIdle();
    }
    if (StopSplineOnFinish) SetPathRunning(false);
    Show(shadowFollow, true);
    if (!AnimationTrigger.empty())
        if (Animator* a = AnimatorOf(&GetGameObject())) a->SetEnabled(false);
    if (PathTwin()) EndAudio();
    // Runs last, so the follow-on finds the pet, the camera and the path already restored.
    HandleFollowOnInteraction();
}

void RideCore::OnDestroy() {
    shake_.Stop();
    if (!Riding()) return;
    // Removed mid-ride: the pet goes back before its seat can take it along.
    seat_.Release();
    if (GameObject* pet = seat_.Pet()) PlaceAt(*pet, startPoint, startRotation);
    Show(shadowFollow, true);
    if (AutoCamPoint) ReturnCamera();
}

// The lock uses InteractTime, the same span after which ReturnToStart ends the ride. Objects with
// a tag other than RideObject get no lock from here.
std::optional<ActionButtonLock> RideObjectInteraction::ActionButtonLockFor(std::string_view tag) const {
    if (tag != "RideObject") return std::nullopt;
    return ActionButtonLock{InteractTime, 1};
}

std::optional<ActionButtonLock> PathSplineInteraction::ActionButtonLockFor(std::string_view tag) const {
    if (tag != "RideObject") return std::nullopt;
    return ActionButtonLock{InteractTime, 2};
}

// The kinds differ in what moves them: a path timer here, a PathFollower on the same object for
// PathSplineInteraction. Both are handed to RideCore as a Behaviour, and a null result simply
// leaves SetPathRunning with nothing to do.
Behaviour* RideObjectInteraction::FindPathComponent() { return dynamic_cast<Behaviour*>(PathTimerOf(GetGameObject())); }

Behaviour* PathSplineInteraction::FindPathComponent() { return GetComponent<PathFollower>(); }

// ------------------------------------------------------------------ DriveObjectInteraction

void DriveObjectInteraction::Start() {
    Show(DriveParticles, false);
    // These scripts are meant for the drive alone: off here, on in HandleInteraction and off again
    // in EndDrive.
    SetScriptsEnabled(EnabledObjects, false);
}

void DriveObjectInteraction::HandleInteraction() {
    Log::Info("DriveObjectInteraction HandleInteraction");
    if (driving_) {
        Log::Info("DriveObjectInteraction HandleInteraction: already driving; ignored");
        return;
    }
    // The scene is searched afresh for each drive. Only a missing pet stops the start; a missing
    // joystick, DriveController or RideOnPoint is reported and the remaining steps still run.
    charController = FindPet();
    joystick = OnScreenJoystick::Find(kJoystickName);
    GameObject* pet = charController.Get();
    joystickEvent = DriverOf(pet);
    shadowFollow = FindObjectAnywhere(kShadowName);
    if (!pet) {
        missing_.Report(*this, "HandleInteraction", "pet \"CharController\"");
        return;
    }
    if (!joystick) missing_.Report(*this, "HandleInteraction", std::string("joystick \"") + kJoystickName + "\"");
    SetScriptsEnabled(EnabledObjects, true);
    Show(JumpButton, false);
    Show(PunchButton, false);
    charStartPoint = pet->GetTransform().Position();
    charStartRotation = pet->GetTransform().EulerAngles();
    Transform* vehicle = DriveController.Get();
    if (vehicle) {
        driveStartPoint = vehicle->Position();
        driveStartRotation = vehicle->EulerAngles();
    } else {
        missing_.Report(*this, "HandleInteraction", "DriveController");
    }
    if (GameObject* seat = RideOnPoint.Get())
        seat_.Seat(*pet, *seat, seat->GetTransform().Parent());
    else
        missing_.Report(*this, "HandleInteraction", "RideOnPoint");
    FocusCamera(AutoCamPoint.Get());
    // Read before TakeControls, which may replace the moving speed with LimitSpeed.
    if (OnScreenJoystick* stick = joystick.Get()) initialSpeed = stick->Speed().y;
    TakeControls(controls_, joystick.Get(), vehicle, LimitSpeed, 0.0f);
    SetBodyKinematic(vehicle, false);
    if (OnScreenButton* stop = ActionStopButton.Get()) {
        stop->GetGameObject().SetActive(true);
        stop->SetReceiver(&GetGameObject());
    }
    SetDriverOn(joystickEvent, false);
    Show(shadowFollow, false);
    Show(DriveParticles, true);
    StartAudio();
    RemoveInteractionParticles();
    driving_ = true;
}

void DriveObjectInteraction::Disembark() {
    // DisembarkCollider calls this without knowing whether a drive is running. Without the guard a
    // stray call would send the pet to a start point left from an earlier drive.
    if (!driving_) {
        Log::Info("DriveObjectInteraction Disembark: no drive is running; nothing to do");
        return;
    }
    Log::Info("DriveObjectInteraction Disembark");
    EndDrive(true);
}

void DriveObjectInteraction::EndDrive(bool runFollowOn) {
    // Cleared before anything else, so that a Disembark or OnDestroy set off by a later step, such
    // as the follow-on, does not end the same drive twice.
    driving_ = false;
    SetScriptsEnabled(EnabledObjects, false);
    if (OnScreenButton* stop = ActionStopButton.Get()) stop->GetGameObject().SetActive(false);
    Transform* vehicle = DriveController.Get();
    if (ReturnDriveObjectToPosition && vehicle)
        vehicle->SetPositionAndRotation(driveStartPoint, Rot::Euler(driveStartRotation));
    if (AutoCamPoint) ReturnCamera();
    seat_.Release();
    GameObject* pet = charController.Get();
    // The pet goes back to where it stood when the drive began, wherever the vehicle is now.
    // DriveToObjectInteraction instead lets it out near the vehicle.
    if (pet) PlaceAt(*pet, charStartPoint, charStartRotation);
    GiveControlsBack(controls_, joystick.Get(), pet, LimitSpeed != 0.0f, false);
    Show(JumpButton, true);
    Show(PunchButton, true);
    SetDriverOn(joystickEvent, true);
    Show(shadowFollow, true);
    SetBodyKinematic(vehicle, true);
    Show(DriveParticles, false);
    EndAudio();
    if (runFollowOn) HandleFollowOnInteraction();
}

void DriveObjectInteraction::OnDestroy() {
    // Removal during a drive still hands everything back, but without the follow-on.
    if (driving_) EndDrive(false);
}

// ------------------------------------------------------------------ DriveToObjectInteraction

void DriveToObjectInteraction::Start() {
    SpeedBubbleLabel = FindTalkText();
    charController = FindPet();
    joystick = OnScreenJoystick::Find(kJoystickName);
    joystickEvent = DriverOf(charController.Get());
    shadowFollow = FindObjectAnywhere(kShadowName);
    Show(DriveParticles, false);
    Show(DirectionalArrow, false);
    SetWheelSpeed(0.0f);
}

void DriveToObjectInteraction::SetWheelSpeed(float speed) {
    // With no clip named there are no wheels to turn. The first Animation under this object is
    // used, and DriveController's children are searched only when there is none. The joystick
    // handler passes axis.y straight through, so 0.5 sets the clip's speed to 0.5, and letting go
    // sets it to 0.
    if (WheelAnimation.empty()) return;
    Animation* clips = GetGameObject().GetComponentInChildren<Animation>(true);
    if (!clips && DriveController) clips = DriveController->GetGameObject().GetComponentInChildren<Animation>(true);
    if (!clips) {
        missing_.Report(*this, "SetWheelSpeed", "Animation with the WheelAnimation clip");
        return;
    }
    clips->SetSpeed(WheelAnimation, speed);
}

void DriveToObjectInteraction::Unsubscribe() {
    OnScreenJoystick::OnMove().Unsubscribe(Ref<Object>(this));
    OnScreenJoystick::OnMoveEnd().Unsubscribe(Ref<Object>(this));
}

void DriveToObjectInteraction::HandleInteraction() {
    Log::Info("DriveToObjectInteraction HandleInteraction");
    if (driving_) {
        Log::Info("DriveToObjectInteraction HandleInteraction: already driving; ignored");
        return;
    }
    // Start has already searched for these; only references that are empty now are looked up
    // again.
    if (!charController) charController = FindPet();
    if (!joystick) joystick = OnScreenJoystick::Find(kJoystickName);
    if (!joystickEvent) joystickEvent = DriverOf(charController.Get());
    GameObject* pet = charController.Get();
    if (!pet) {
        missing_.Report(*this, "HandleInteraction", "pet \"CharController\"");
        return;
    }
    if (!joystick) missing_.Report(*this, "HandleInteraction", std::string("joystick \"") + kJoystickName + "\"");
    Show(JumpButton, false);
    Transform* vehicle = DriveController.Get();
    if (vehicle) {
        driveStartPoint = vehicle->Position();
        driveStartRotation = vehicle->EulerAngles();
        if (!vehicle->GetGameObject().GetComponent<Rigidbody>())
            missing_.Report(*this, "HandleInteraction", "Rigidbody on DriveController");
    } else {
        missing_.Report(*this, "HandleInteraction", "DriveController");
    }
    if (GameObject* seat = RideOnPoint.Get())
        seat_.Seat(*pet, *seat, seat->GetTransform().Parent());
    else
        missing_.Report(*this, "HandleInteraction", "RideOnPoint");
    FocusCamera(AutoCamPoint.Get());
    if (OnScreenJoystick* stick = joystick.Get()) {
        initialSpeed = stick->Speed().y;
        initialTurnSpeed = stick->Speed().x;
    }
    TakeControls(controls_, joystick.Get(), vehicle, LimitSpeed, LimitTurnSpeed);
    SetBodyKinematic(vehicle, false);
    if (OnScreenButton* stop = ActionStopButton.Get()) {
        stop->GetGameObject().SetActive(true);
        stop->SetReceiver(&GetGameObject());
    }
    SetDriverOn(joystickEvent, false);
    Show(shadowFollow, false);
    Show(DriveParticles, true);
    Show(DirectionalArrow, true);
    // The English text decides whether a bubble appears: with MessageText empty nothing is shown,
    // even if MessageTextCh is filled.
    if (SpeedBubbleLabel && !MessageText.empty()) {
        ShowBubble(SpeedBubbleLabel.Get(), PickText(MessageTextCh, MessageText));
        Invoke("HideBubble", 5.0f);
    }
    // The move events are shared by all joysticks and outlive a single drive. Unsubscribing first
    // keeps this component to one pair of handlers, and the name captured below filters out other
    // sticks. The handlers hold a Ref, so they can tell when the component is gone.
    Unsubscribe();
    std::string name = joystick ? joystick->JoystickName() : kJoystickName;
    Ref<DriveToObjectInteraction> self(this);
    OnScreenJoystick::OnMove().Subscribe(Ref<Object>(this), [self, name](const JoystickEvent& e) {
        if (e.joystickName == name)
            if (DriveToObjectInteraction* d = self.Get()) d->SetWheelSpeed(e.axis.y);
    });
    OnScreenJoystick::OnMoveEnd().Subscribe(Ref<Object>(this), [self, name](const JoystickEvent& e) {
        if (e.joystickName == name)
            if (DriveToObjectInteraction* d = self.Get()) d->SetWheelSpeed(0.0f);
    });
    StartAudio();
    driving_ = true;
}

void DriveToObjectInteraction::HideBubble() { game::HideBubble(SpeedBubbleLabel.Get()); }

void DriveToObjectInteraction::OnTriggerEnter(Collider& other) {
    GameObject* goal = DriveToPoint.Get();
    // The goal counts only when its own object carries the collider; a collider on a child of the
    // goal does not match.
    if (!driving_ || !goal || &other.GetGameObject() != goal) return;
    Disembark();
    // Switched off after Disembark, which still reads the goal's ItemInteract to give the score.
    goal->SetActive(false);
}

void DriveToObjectInteraction::Disembark() {
    if (!driving_) {
        Log::Info("DriveToObjectInteraction Disembark: no drive is running; nothing to do");
        return;
    }
    Log::Info("DriveToObjectInteraction Disembark");
    EndDrive(true);
}

void DriveToObjectInteraction::EndDrive(bool finished) {
    driving_ = false;
    if (OnScreenButton* stop = ActionStopButton.Get()) stop->GetGameObject().SetActive(false);
    Transform* vehicle = DriveController.Get();
    // The vehicle is moved before GetOutSpot is called, so with this setting the pet gets out near
    // the vehicle's starting place and not where the drive ended.
    if (ReturnDriveObjectToPosition && vehicle)
        vehicle->SetPositionAndRotation(driveStartPoint, Rot::Euler(driveStartRotation));
    if (AutoCamPoint) ReturnCamera();
    seat_.Release();
    GameObject* pet = charController.Get();
    GiveControlsBack(controls_, joystick.Get(), pet, LimitSpeed != 0.0f, LimitTurnSpeed != 0.0f);
    Show(JumpButton, true);
    SetDriverOn(joystickEvent, true);
    Show(shadowFollow, true);
    SetBodyKinematic(vehicle, true);
    Show(DriveParticles, false);
    Show(DirectionalArrow, false);
    Unsubscribe();
    SetWheelSpeed(0.0f);
    if (pet) {
        // Both the vehicle and the pet are wherever the last step left them; queries read that.
        glm::vec3 spot = GetOutSpot(*pet);
        pet->GetTransform().SetPosition(spot);
    }
    // Disembark passes true and OnDestroy false: the score, the untagging and the follow-on belong
    // to a finished drive only.
    if (!finished) return;
    if (GameObject* goal = DriveToPoint.Get())
        if (ItemInteract* item = goal->GetComponent<ItemInteract>()) item->HandleInteractionScore();
    GetGameObject().SetTag(InteractionTags::Untagged);
    EndAudio();
    HandleFollowOnInteraction();
}

void DriveToObjectInteraction::OnDestroy() {
    Unsubscribe();
    if (driving_) EndDrive(false);
}

glm::vec3 DriveToObjectInteraction::GetOutSpot(const GameObject& pet) const {
    // Finds a place for the pet's feet: the vehicle's own position if nothing solid is there, else
    // the nearest free, grounded spot in rings around it. This object stands in when
    // DriveController is not set.
    const Transform* vehicle = DriveController ? DriveController.Get() : &GetTransform();
    const glm::vec3 base = vehicle->Position();
    // EndDrive may have moved the vehicle and the pet just now, and the overlap and ray queries
    // below must see the new positions.
    Physics::SyncTransforms();
    const Rigidbody* petBody = pet.GetComponent<Rigidbody>();
    float radius = 0.4f, height = 1.2f;
    if (auto* capsule = pet.GetComponent<CapsuleCollider>()) {
        radius = capsule->Radius();
        // A capsule cannot be shorter than its two round ends, so a radius of 0.5 with a height of
        // 0.6 counts as 1.0 high.
        height = std::max(capsule->Height(), 2.0f * radius);
    }
    auto solidAt = [&](glm::vec3 feet) {
        // Two spheres stand in for the capsule. With radius 0.4 and height 1.2 their centres are
        // 0.45 and 0.8 above the feet, covering 0.05 to 1.2; the gap at the bottom keeps the floor
        // itself from counting as an obstacle. The pet's own colliders are left out, the vehicle's
        // are not.
        for (float y : {radius + 0.05f, height - radius})
            for (Collider* c :
                 Physics::OverlapSphere(feet + glm::vec3(0.0f, y, 0.0f), radius, Physics::kAllLayers, false))
                if (!petBody || c->AttachedRigidbody() != petBody) return true;
        return false;
    };
    if (!solidAt(base)) return base;
    const Rigidbody* vehicleBody = vehicle->GetGameObject().GetComponent<Rigidbody>();
    const glm::vec3 dirs[] = {vehicle->Right(), -vehicle->Right(), -vehicle->Forward(), vehicle->Forward()};
    // Tries right, left, back and front at each distance before going further out, from 0.5 to 6
    // in steps of 0.25. That makes 23 rings and at most 92 spots, with the sides preferred at
    // equal distance.
    for (float d = 0.5f; d <= 6.0f; d += 0.25f) {
        for (glm::vec3 dir : dirs) {
            // Flattened so that a tilted vehicle still gives level directions of full length. An
            // axis pointing straight up or down has nothing left after this and is skipped.
            dir.y = 0.0f;
            dir = Vec::Normalized(dir);
            if (dir == glm::vec3(0.0f)) continue;
            glm::vec3 spot = base + dir * d;
            // Down onto the ground there; the vehicle itself is no ground to stand on.
            bool grounded = false;
            // The ray starts 2 above the vehicle's height and is 6 long, so it finds ground from 2
            // above to 4 below. For a base at height 1 it runs from 3 to -3, and a hit at 0.2 puts
            // the feet at 0.25. The pet is looked through, while meeting the vehicle's body first
            // rejects the spot. The loop depends on hits arriving nearest first.
            for (const RaycastHit& hit : Physics::RaycastAll(spot + glm::vec3(0.0f, 2.0f, 0.0f), Vec::Down(), 6.0f)) {
                if (petBody && hit.rigidbody == petBody) continue;
                if (vehicleBody && hit.rigidbody == vehicleBody) break;
                spot.y = hit.point.y + 0.05f;
                grounded = true;
                break;
            }
            if (grounded && !solidAt(spot)) return spot;
        }
    }
    // With no free spot within reach the pet is put at the vehicle's position after all.
    return base;
}

// ------------------------------------------------------------------ DisembarkCollider

void DisembarkCollider::OnTriggerEnter(Collider& other) {
    // The collider may sit on a child of the vehicle, so the object that owns its body is tried
    // after the collider's own object.
    GameObject* candidates[] = {&other.GetGameObject(),
                                other.AttachedRigidbody() ? &other.AttachedRigidbody()->GetGameObject() : nullptr};
    for (GameObject* g : candidates) {
        if (!g) continue;
        bool found = false;
        if (auto* drive = g->GetComponent<DriveObjectInteraction>()) {
            found = true;
            drive->Disembark();
        }
        if (auto* driveTo = g->GetComponent<DriveToObjectInteraction>()) {
            found = true;
            driveTo->Disembark();
        }
        // Stops at the first object with a drive component, even if that drive was not running, so
        // one contact does not reach a second object.
        if (found) return;
    }
}

}  // namespace tw::game
