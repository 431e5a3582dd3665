// Movement kinds: an object walks or runs to a point or along points, the follow camera
// looks at something for a while, the pet jumps (a trampoline) or climbs onto a point, a
// door swings open, and a creature follows the pet until it is penned, lost or out of
// bounds. Timed motion is tweens; delayed steps are calls of the kind's own operations
// by name, so they die with the component.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"
#include "game/interactions/interaction.h"
#include "game/interactions/kind_support.h"

namespace tw::game {

// Tag of the trigger volumes that end a run at once (MoveToPoint, MoveToMultiPoint).
inline constexpr const char* kRunToPointTag = "RunToPoint";

// Moves the object to one of several points, picked at random.
// Scene settings: "MoveToPoints", "Speed" (10: base travel time in seconds, drawn once
// per move as Speed x (1 + r), r in [0, 0.5]), "DestroyOnArrival" (true: the whole
// object, also on reaching a "RunToPoint" volume), "DeactivateOnArrival" (false: remove
// this component), "AnimTrigger" (fired when leaving), "AnimOnArrival",
// "UseMovePointHeight" (false: keep the object's own height), "StopSplineAnimation"
// (false: stop the object's path timer), "LookToMovePoint" (true).
// State: "travelTime" (the last draw). Operation: "Arrived" (delayed step).
class MoveToPointInteraction : public Interaction {
    TW_TYPE(MoveToPointInteraction, Interaction)
public:
    std::vector<Ref<GameObject>> MoveToPoints;
    float Speed = 10.0f;
    bool DestroyOnArrival = true;
    bool DeactivateOnArrival = false;
    std::string AnimTrigger;
    std::string AnimOnArrival;
    bool UseMovePointHeight = false;
    bool StopSplineAnimation = false;
    bool LookToMovePoint = true;
    float travelTime = 0.0f;

    void HandleInteraction() override;
    void Arrived();
    void OnTriggerEnter(Collider& other) override;

private:
    Tween move_;
    MissingParts missing_;
};

// Walks the object through its points in order, then fires the arrival trigger on its
// own animation state machine and runs the follow-on. No sound.
// Scene settings: "MoveToPoints", "Speed" (10), "DestroyOnArrival" (true: only the
// "RunToPoint" rule), "AnimTrigger", "AnimOnArrival", "UseMovePointHeight" (false).
// Routine: "Walk".
class MoveToMultiPointInteraction : public Interaction {
    TW_TYPE(MoveToMultiPointInteraction, Interaction)
public:
    std::vector<Ref<GameObject>> MoveToPoints;
    float Speed = 10.0f;
    bool DestroyOnArrival = true;
    std::string AnimTrigger;
    std::string AnimOnArrival;
    bool UseMovePointHeight = false;

    void HandleInteraction() override;
    void OnTriggerEnter(Collider& other) override;
    Routine Walk();
};

// Points the follow camera at "AutoCamPoint" for "ResetTime" (3) seconds, then back at
// the pet and on to the follow-on (which runs without a point too). No sound.
// Operation: "SetCameraBack" (delayed step).
class MoveCameraInteraction : public Interaction {
    TW_TYPE(MoveCameraInteraction, Interaction)
public:
    Ref<GameObject> AutoCamPoint;
    float ResetTime = 3.0f;

    void HandleInteraction() override;
    void SetCameraBack();
};

// Makes the pet jump; with "BounceOnStay" it is triggered again on every physics step
// while the pet ("Player") stays in the volume, so the pet bounces each time it lands.
// State: "_controller" (the pet's only PetBodyController, found on first use).
class JumpInteraction : public Interaction {
    TW_TYPE(JumpInteraction, Interaction)
public:
    bool BounceOnStay = false;
    Ref<PetBodyController> _controller;

    void HandleInteraction() override;
    void OnTriggerStay(Collider& other) override;

private:
    MissingParts missing_;
};

// Carries the pet onto one of several points. While carried the pet's body is kinematic,
// so it builds up no fall speed and stands on the ledge it arrives at.
// Scene settings: "MoveToPoints", "Speed" (10: base travel time, also the action
// button's lock), "AnimTrigger", "AnimOnArrival" (fired on the pet model),
// "StopSplineAnimation", "DestroyAfter" (remove this component on arrival),
// "FaceArrivalPoint" (keep the pet's heading on arrival; else face the world's forward).
// State: "character" (the pet controller, found at start), "travelTime".
// Operation: "Arrived" (delayed step).
class ClimbObjectInteraction : public Interaction {
    TW_TYPE(ClimbObjectInteraction, Interaction)
public:
    std::vector<Ref<GameObject>> MoveToPoints;
    float Speed = 10.0f;
    std::string AnimTrigger;
    std::string AnimOnArrival;
    bool StopSplineAnimation = false;
    bool DestroyAfter = false;
    bool FaceArrivalPoint = false;
    Ref<GameObject> character;
    float travelTime = 0.0f;

    void Start() override;
    void HandleInteraction() override;
    void Arrived();
    void OnDestroy() override;
    std::optional<ActionButtonLock> ActionButtonLockFor(std::string_view tag) const override;

private:
    void SetCarried(bool on);
    Tween move_;
    bool carried_ = false;
    bool wasKinematic_ = false;
    MissingParts missing_;
};

// Turns "OpenItem" about its local axis "OpenDoorFromPoint" ((0, 10, 0), normalised) by
// "OpenDoorAngle" (60) degrees over "OpenDoorSpeed" (2) seconds; each trigger adds the
// angle again. The follow-on runs "FollowOnWaitTime" (3) seconds later; with
// "RemoveInteraction" the object is untagged. Operation: "FollowOnInteraction" (the
// delayed step, distinct from the setting of that name).
class TurnObjectInteraction : public Interaction {
    TW_TYPE(TurnObjectInteraction, Interaction)
public:
    Ref<GameObject> OpenItem;
    float FollowOnWaitTime = 3.0f;
    float OpenDoorSpeed = 2.0f;
    float OpenDoorAngle = 60.0f;
    glm::vec3 OpenDoorFromPoint{0.0f, 10.0f, 0.0f};
    bool RemoveInteraction = false;

    void HandleInteraction() override;
    // The delayed follow-on (registered as "FollowOnInteraction").
    void RunFollowOn();

private:
    MissingParts missing_;
};

// A creature that follows the pet once triggered: it keeps "FollowDistance" (10) away,
// walks at "MoveSpeed" (20) turning by "RotationSpeed" (5) x frame time (at most all the
// way), gives up beyond "DisengageDistance" (30), stops at the edge of the area
// (OutOfBounds, from a StopFollowingCollider) and is penned by a volume tagged
// "PenColliderName": scored, follow-on started (sparkle kept), component removed.
// Bubbles (only when the English start text "MessageText" is set, for "SpeechTime" 6 s):
// "MessageText"/"MessageText_CN" on start, "DisengageMessage"/"DisengageMessage_CN",
// "OutOfBoundsMessage"/"OutOfBoundsMessage_CN". "AnimSpeedName": float parameter of its
// animation state machine, 1 while walking, else 0. "FollowCam": camera point while
// following. "DestroyAfter": not read. State: "SpeedBubbleLabel" (looked up as
// "GameTalkText" on trigger), "following", "target". Operation: "HideBubble", "OutOfBounds".
class FollowYouInteraction : public Interaction {
    TW_TYPE(FollowYouInteraction, Interaction)
public:
    std::string MessageText;
    std::string MessageText_CN;
    std::string DisengageMessage;
    std::string DisengageMessage_CN;
    std::string OutOfBoundsMessage;
    std::string OutOfBoundsMessage_CN;
    Ref<Text> SpeedBubbleLabel;
    bool DestroyAfter = false;
    float SpeechTime = 6.0f;
    float DisengageDistance = 30.0f;
    float FollowDistance = 10.0f;
    float MoveSpeed = 20.0f;
    float RotationSpeed = 5.0f;
    std::string AnimSpeedName;
    std::string PenColliderName;
    Ref<GameObject> FollowCam;
    bool following = false;
    Ref<GameObject> target;

    void Start() override;
    void Update() override;
    void HandleInteraction() override;
    void OnTriggerEnter(Collider& other) override;
    // The pet left the area: stop following, say so.
    void OutOfBounds();
    void HideBubble();

private:
    void StopFollowing();
    void ShowMessage(const std::string& chinese, const std::string& english);
    void SetWalking(bool on);
    bool penned_ = false;
    MissingParts missing_;
};

// The edge of the area creatures follow the pet in: the pet ("Player") entering it puts
// every follower in the scene out of bounds.
class StopFollowingCollider : public Behaviour {
    TW_TYPE(StopFollowingCollider, Behaviour)
public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace tw::game
