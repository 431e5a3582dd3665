/*
 * Moves the object, the pet or the camera when an interaction is triggered. In the timed kinds
 * HandleInteraction starts the motion and queues a closing step by its registered name, and that
 * step starts the follow-on. MoveToMultiPointInteraction runs its legs in a coroutine instead, and
 * FollowYouInteraction steers frame by frame in Update while its following flag is set. A move and
 * its delayed Arrived share one drawn travelTime, which keeps them in step.
 */
#include "game/interactions/movement_kinds.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_body_controller.h"
#include "game/interactions/links.h"

namespace tw::game {

TW_REGISTER(MoveToPointInteraction) {
    using K = MoveToPointInteraction;
    t.Field("MoveToPoints", &K::MoveToPoints);
    t.Field("Speed", &K::Speed);
    t.Field("DestroyOnArrival", &K::DestroyOnArrival);
    t.Field("DeactivateOnArrival", &K::DeactivateOnArrival);
    t.Field("AnimTrigger", &K::AnimTrigger);
    t.Field("AnimOnArrival", &K::AnimOnArrival);
    t.Field("UseMovePointHeight", &K::UseMovePointHeight);
    t.Field("StopSplineAnimation", &K::StopSplineAnimation);
    t.Field("LookToMovePoint", &K::LookToMovePoint);
    t.State("travelTime", &K::travelTime);
    t.Op("Arrived", &K::Arrived);
}

TW_REGISTER(MoveToMultiPointInteraction) {
    using K = MoveToMultiPointInteraction;
    t.Field("MoveToPoints", &K::MoveToPoints);
    t.Field("Speed", &K::Speed);
    t.Field("DestroyOnArrival", &K::DestroyOnArrival);
    t.Field("AnimTrigger", &K::AnimTrigger);
    t.Field("AnimOnArrival", &K::AnimOnArrival);
    t.Field("UseMovePointHeight", &K::UseMovePointHeight);
    t.RoutineOp("Walk", &K::Walk);
}

TW_REGISTER(MoveCameraInteraction) {
    t.Field("AutoCamPoint", &MoveCameraInteraction::AutoCamPoint);
    t.Field("ResetTime", &MoveCameraInteraction::ResetTime);
    t.Op("SetCameraBack", &MoveCameraInteraction::SetCameraBack);
}

TW_REGISTER(JumpInteraction) {
    t.Field("BounceOnStay", &JumpInteraction::BounceOnStay);
    t.State("_controller", &JumpInteraction::_controller);
}

TW_REGISTER(ClimbObjectInteraction) {
    using K = ClimbObjectInteraction;
    t.Field("MoveToPoints", &K::MoveToPoints);
    t.Field("Speed", &K::Speed);
    t.Field("AnimTrigger", &K::AnimTrigger);
    t.Field("AnimOnArrival", &K::AnimOnArrival);
    t.Field("StopSplineAnimation", &K::StopSplineAnimation);
    t.Field("DestroyAfter", &K::DestroyAfter);
    t.Field("FaceArrivalPoint", &K::FaceArrivalPoint);
    t.State("character", &K::character);
    t.State("travelTime", &K::travelTime);
    t.Op("Arrived", &K::Arrived);
}

TW_REGISTER(TurnObjectInteraction) {
    using K = TurnObjectInteraction;
    t.Field("OpenItem", &K::OpenItem);
    t.Field("FollowOnWaitTime", &K::FollowOnWaitTime);
    t.Field("OpenDoorSpeed", &K::OpenDoorSpeed);
    t.Field("OpenDoorAngle", &K::OpenDoorAngle);
    t.Field("OpenDoorFromPoint", &K::OpenDoorFromPoint);
    t.Field("RemoveInteraction", &K::RemoveInteraction);
    // The registered name differs from the method's: Invoke("FollowOnInteraction") ends up in
    // RunFollowOn.
    t.Op("FollowOnInteraction", &K::RunFollowOn);
}

TW_REGISTER(FollowYouInteraction) {
    using K = FollowYouInteraction;
    t.Field("MessageText", &K::MessageText);
    t.Field("MessageText_CN", &K::MessageText_CN);
    t.Field("DisengageMessage", &K::DisengageMessage);
    t.Field("DisengageMessage_CN", &K::DisengageMessage_CN);
    t.Field("OutOfBoundsMessage", &K::OutOfBoundsMessage);
    t.Field("OutOfBoundsMessage_CN", &K::OutOfBoundsMessage_CN);
    t.State("SpeedBubbleLabel", &K::SpeedBubbleLabel);
    t.Field("DestroyAfter", &K::DestroyAfter);
    t.Field("SpeechTime", &K::SpeechTime);
    t.Field("DisengageDistance", &K::DisengageDistance);
    t.Field("FollowDistance", &K::FollowDistance);
    t.Field("MoveSpeed", &K::MoveSpeed);
    t.Field("RotationSpeed", &K::RotationSpeed);
    t.Field("AnimSpeedName", &K::AnimSpeedName);
    t.Field("PenColliderName", &K::PenColliderName);
    t.Field("FollowCam", &K::FollowCam);
    t.State("following", &K::following);
    t.State("target", &K::target);
    t.Op("HideBubble", &K::HideBubble);
    t.Op("OutOfBounds", &K::OutOfBounds);
}

TW_REGISTER(StopFollowingCollider) {}

namespace {

void FireTrigger(Animator* a, const std::string& trigger) {
    if (a && !trigger.empty()) a->SetTrigger(trigger);
}

// The point's position, at the mover's own height unless the point's height is wanted.
glm::vec3 Destination(const Transform& mover, const GameObject& point, bool pointHeight) {
    glm::vec3 p = point.GetTransform().Position();
    // A mover at height 1 sent to a point at (4, 3, 2) goes to (4, 1, 2), so it stays on its
    // level.
    if (!pointHeight) p.y = mover.Position().y;
    return p;
}

void StopPathTimer(GameObject& g) {
    if (PathTimer* timer = PathTimerOf(g)) timer->SetTimerRunning(false);
}

// A random live entry of a point list; nullptr when the list is empty or the pick is gone.
GameObject* PickPoint(const std::vector<Ref<GameObject>>& points) {
    // An empty list leaves no index to draw. A pick whose object is gone isn't drawn again, so
    // callers must test the result.
    if (points.empty()) return nullptr;
    return points[Random::Below(uint32_t(points.size()))].Get();
}

}  // namespace

// ------------------------------------------------------------------ MoveToPointInteraction

void MoveToPointInteraction::HandleInteraction() {
    Log::Info("MoveToPointInteraction HandleInteraction");
    if (MoveToPoints.empty()) return;
    GameObject* point = PickPoint(MoveToPoints);
    if (!point) {
        missing_.Report(*this, "HandleInteraction", "MoveToPoints entry (the picked point is gone)");
        return;
    }
    Transform& self = GetTransform();
    if (LookToMovePoint) self.LookAt(point->GetTransform().Position());
    travelTime = DrawTravelTime(Speed);
    // A second trigger during a move replaces the tween, as two would both set the position.
    move_.Cancel();
    move_ = Tween::Move(self, Destination(self, *point, UseMovePointHeight), travelTime);
    FireTrigger(AnimatorOf(&GetGameObject()), AnimTrigger);
    if (StopSplineAnimation) StopPathTimer(GetGameObject());
    StartAudio();
    Invoke("Arrived", travelTime);
}

void MoveToPointInteraction::Arrived() {
    FireTrigger(AnimatorOf(&GetGameObject()), AnimOnArrival);
    // Destruction waits for the end of the frame, so the follow-on still starts.
    if (DestroyOnArrival) Destroy(&GetGameObject());
    EndAudio();
    HandleFollowOnInteraction();
    if (DeactivateOnArrival) Retire(false, true);
}

void MoveToPointInteraction::OnTriggerEnter(Collider& other) {
    if (DestroyOnArrival && other.GetGameObject().CompareTag(kRunToPointTag)) Destroy(&GetGameObject());
}

// ------------------------------------------------------------------ MoveToMultiPointInteraction

void MoveToMultiPointInteraction::HandleInteraction() {
    Log::Info("MoveToMultiPointInteraction HandleInteraction");
    StartRoutine(Walk(), "Walk");
}

Routine MoveToMultiPointInteraction::Walk() {
    // An empty list ends here without a follow-on, while a list whose points are all gone runs
    // through and still starts it.
    if (MoveToPoints.empty()) co_return;
    FireTrigger(AnimatorOf(&GetGameObject()), AnimTrigger);
    for (size_t i = 0; i < MoveToPoints.size(); ++i) {
        GameObject* point = MoveToPoints[i].Get();
        if (!point) continue;
        Transform& self = GetTransform();
        self.LookAt(point->GetTransform().Position());
        float seconds = DrawTravelTime(Speed);
        Tween::Move(self, Destination(self, *point, UseMovePointHeight), seconds);
        // Waits as long as the tween runs, so the legs follow one another. The time is drawn
        // afresh for each live point, whatever the distance: three points at Speed 2 take 6 to 9
        // seconds.
        co_await WaitForSeconds(seconds);
    }
    if (!AnimOnArrival.empty()) {
        Log::Info("play idle " + AnimOnArrival);
        FireTrigger(GetComponent<Animator>(), AnimOnArrival);
    }
    HandleFollowOnInteraction();
}

void MoveToMultiPointInteraction::OnTriggerEnter(Collider& other) {
    if (DestroyOnArrival && other.GetGameObject().CompareTag(kRunToPointTag)) Destroy(&GetGameObject());
}

// ------------------------------------------------------------------ MoveCameraInteraction

void MoveCameraInteraction::HandleInteraction() {
    Log::Info("MoveCameraInteraction HandleInteraction");
    FocusCamera(AutoCamPoint.Get());
    Invoke("SetCameraBack", ResetTime);
}

void MoveCameraInteraction::SetCameraBack() {
    // Without a live AutoCamPoint there is no camera to return, but the follow-on still runs.
    if (AutoCamPoint) ReturnCamera();
    HandleFollowOnInteraction();
}

// ------------------------------------------------------------------ JumpInteraction

void JumpInteraction::HandleInteraction() {
    Log::Info("JumpInteraction HandleInteraction");
    // Looks the controller up on first use and again if the cached one is gone; with several in
    // the scene the first found is used.
    if (!_controller) {
        auto all = World::Get().FindAll<PetBodyController>();
        if (!all.empty()) _controller = all.front();
    }
    if (PetBodyController* c = _controller.Get())
        c->Jump();
    else
        missing_.Report(*this, "HandleInteraction", "PetBodyController in the scene");
    StartAudio();
}

void JumpInteraction::OnTriggerStay(Collider& other) {
    if (BounceOnStay && other.GetGameObject().CompareTag(InteractionTags::Player)) HandleInteraction();
}

// ------------------------------------------------------------------ ClimbObjectInteraction

void ClimbObjectInteraction::Start() { character = FindPet(); }

std::optional<ActionButtonLock> ClimbObjectInteraction::ActionButtonLockFor(std::string_view tag) const {
    if (tag != "ClimbObject") return std::nullopt;
    return ActionButtonLock{Speed, 0};
}

void ClimbObjectInteraction::SetCarried(bool on) {
    GameObject* pet = character.Get();
    Rigidbody* body = pet ? pet->GetComponent<Rigidbody>() : nullptr;
    // Acts just on a change, which protects the saved flag: a second trigger in mid-climb would
    // otherwise store the kinematic state set by the first, and the body would stay kinematic
    // after arrival.
    if (on == carried_) return;
    carried_ = on;
    if (!body) return;
    if (on) {
        wasKinematic_ = body->IsKinematic();
        // Gravity and contacts don't move a kinematic body, so physics can't pull against the
        // tween.
        body->SetKinematic(true);
    } else {
        body->SetKinematic(wasKinematic_);
        // Clears leftover speed, so the pet starts from rest when the simulation takes over again.
        body->SetVelocity(glm::vec3(0.0f));
    }
}

void ClimbObjectInteraction::HandleInteraction() {
    Log::Info("ClimbObjectInteraction HandleInteraction");
    if (MoveToPoints.empty()) return;
    if (!character) character = FindPet();
    GameObject* pet = character.Get();
    if (!pet) {
        missing_.Report(*this, "HandleInteraction", "pet \"CharController\"");
        return;
    }
    // The point is picked before the pet is touched, so a failed pick leaves its pose and body as
    // they were.
    GameObject* point = PickPoint(MoveToPoints);
    if (!point) {
        missing_.Report(*this, "HandleInteraction", "MoveToPoints entry (the picked point is gone)");
        return;
    }
    Transform& petTransform = pet->GetTransform();
    glm::vec3 to = point->GetTransform().Position();
    petTransform.LookAt(to);
    travelTime = DrawTravelTime(Speed);
    SetCarried(true);
    move_.Cancel();
    move_ = Tween::Move(petTransform, to, travelTime);
    FireTrigger(PetModelAnimator(), AnimTrigger);
    if (StopSplineAnimation) StopPathTimer(GetGameObject());
    // Drops the arrival of an earlier climb, which would end this one early: a 2 second climb
    // triggered again after 1 second with a 3 second draw arrives at 4, not at 2.
    CancelInvoke("Arrived");
    Invoke("Arrived", travelTime);
}

void ClimbObjectInteraction::Arrived() {
    FireTrigger(PetModelAnimator(), AnimOnArrival);
    if (GameObject* pet = character.Get()) {
        Transform& t = pet->GetTransform();
        // LookAt may have tilted the pet towards a higher or lower point, so this stands it
        // upright. FaceArrivalPoint keeps the heading, and otherwise all three angles are cleared:
        // (-30, 90, 0) becomes (0, 90, 0) or (0, 0, 0).
        t.SetEulerAngles(FaceArrivalPoint ? glm::vec3(0.0f, t.EulerAngles().y, 0.0f) : glm::vec3(0.0f));
    }
    // Releases the body before the follow-on, so that a follow-on which takes hold of the same
    // body isn't undone afterwards.
    SetCarried(false);
    HandleFollowOnInteraction();
    if (DestroyAfter) Retire(false, true);
}

void ClimbObjectInteraction::OnDestroy() {
    // The tween moves the pet, not this object, so it has to be stopped here. A pending Arrived
    // goes with the component, so the body is handed back here as well; after a finished climb
    // carried_ is false and that call changes nothing.
    move_.Cancel();
    SetCarried(false);
}

// ------------------------------------------------------------------ TurnObjectInteraction

void TurnObjectInteraction::HandleInteraction() {
    Log::Info("TurnObjectInteraction HandleInteraction");
    if (GameObject* item = OpenItem.Get()) {
        // The length of the setting doesn't matter: (0, 10, 0) gives (0, 1, 0). The turn is
        // relative, so each trigger adds OpenDoorAngle to the present rotation.
        glm::vec3 axis = AxisOf(OpenDoorFromPoint);
        if (axis == glm::vec3(0.0f))
            missing_.Report(*this, "HandleInteraction", "OpenDoorFromPoint axis (it is zero)");
        else
            Tween::RotateBy(item->GetTransform(), axis, OpenDoorAngle, OpenDoorSpeed, Space::Self);
    } else {
        missing_.Report(*this, "HandleInteraction", "OpenItem");
    }
    // Queued even when nothing could be turned, so a missing item doesn't block the chain. The
    // wait counts from the trigger, not from the end of the turn.
    Invoke("FollowOnInteraction", FollowOnWaitTime);
    StartAudio();
    if (RemoveInteraction) Retire(true, false);
}

void TurnObjectInteraction::RunFollowOn() { HandleFollowOnInteraction(); }

// ------------------------------------------------------------------ FollowYouInteraction

void FollowYouInteraction::Start() {
    if (PenColliderName.empty()) missing_.Report(*this, "Start", "PenColliderName (nothing can pen it)");
}

void FollowYouInteraction::HandleInteraction() {
    Log::Info("FollowYouInteraction HandleInteraction");
    SpeedBubbleLabel = FindTalkText();
    target = FindPet();
    ShowMessage(MessageText_CN, MessageText);
    following = true;
    FocusCamera(FollowCam.Get());
    StartAudio();
}

void FollowYouInteraction::ShowMessage(const std::string& chinese, const std::string& english) {
    // The English start text switches all three bubbles on or off.
    if (!SpeedBubbleLabel || MessageText.empty()) return;
    ShowBubble(SpeedBubbleLabel.Get(), PickText(chinese, english));
    // Restarts the countdown, so a hide left from an earlier message can't cut this one short:
    // with SpeechTime 5 and messages at 0 and 3 seconds, the bubble goes at 8.
    CancelInvoke("HideBubble");
    Invoke("HideBubble", SpeechTime);
}

// The game:: prefix is needed: inside the class, plain HideBubble finds this member, which takes
// no argument.
void FollowYouInteraction::HideBubble() { game::HideBubble(SpeedBubbleLabel.Get()); }

void FollowYouInteraction::SetWalking(bool on) {
    if (AnimSpeedName.empty()) return;
    if (Animator* a = AnimatorOf(&GetGameObject())) a->SetFloat(AnimSpeedName, on ? 1.0f : 0.0f);
}

void FollowYouInteraction::Update() {
    GameObject* pet = target.Get();
    if (!following || !pet) {
        SetWalking(false);
        return;
    }
    Transform& self = GetTransform();
    glm::vec3 here = self.Position();
    glm::vec3 p = pet->GetTransform().Position();
    // Drops the height difference, so the distance is horizontal and the turn below aims level:
    // from (0, 0, 0) a pet at (3, 2, 4) is 5 away.
    p.y = here.y;
    float d = Vec::Distance(here, p);
    if (d > DisengageDistance) {
        StopFollowing();
        SetWalking(false);
        return;
    }
    // Beyond this return the pet is farther than FollowDistance, so with a setting of 0 or more
    // the direction given to LookRotation isn't zero.
    if (d <= FollowDistance) {
        SetWalking(false);
        return;
    }
    SetWalking(true);
    float dt = Time::DeltaTime();
    // The share of the remaining turn made this frame: RotationSpeed 3 at 0.02 s gives 0.06. A
    // long frame of 0.5 s would give 1.5, and the clamp holds it at 1 so the turn can't overshoot.
    float turn = std::clamp(RotationSpeed * dt, 0.0f, 1.0f);
    self.SetRotation(Rot::Slerp(self.Rotation(), Rot::LookRotation(p - here), turn));
    // Walks along its new facing, not straight at the pet, so it curves in until the turn is
    // complete.
    self.SetPosition(here + self.Forward() * (MoveSpeed * dt));
}

void FollowYouInteraction::StopFollowing() {
    Log::Info("FollowYouInteraction StopFollowing");
    following = false;
    ReturnCamera();
    ShowMessage(DisengageMessage_CN, DisengageMessage);
    EndAudio();
}

void FollowYouInteraction::OutOfBounds() {
    // StopFollowingCollider calls this on each follower it finds in the world, so those that
    // aren't following must stay silent.
    if (!following) return;
    following = false;
    ReturnCamera();
    ShowMessage(OutOfBoundsMessage_CN, OutOfBoundsMessage);
}

void FollowYouInteraction::OnTriggerEnter(Collider& other) {
    // The setting is compared with the collider's tag, not its object name. penned_ lets this
    // happen once, and following isn't required: a character that gets in by other means is penned
    // too.
    if (penned_ || PenColliderName.empty() || !other.GetGameObject().CompareTag(PenColliderName)) return;
    Log::Info("FollowYouInteraction penned in " + other.GetGameObject().Name());
    penned_ = true;
    following = false;
    if (ItemInteract* item = GetComponent<ItemInteract>()) item->HandleInteractionScore();
    SetWalking(false);
    ReturnCamera();
    // This kind keeps the sparkle, so it starts the follow-on itself.
    if (Interaction* next = FollowOnInteraction.Get())
        World::Guard(next, "HandleInteraction", [next] { next->HandleInteraction(); });
    Retire(false, true);
}

// ------------------------------------------------------------------ StopFollowingCollider

void StopFollowingCollider::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag(InteractionTags::Player)) return;
    for (FollowYouInteraction* f : World::Get().FindAll<FollowYouInteraction>()) f->OutOfBounds();
}

}  // namespace tw::game
