// The other people of the places (pupils, the gardener, the skating girl, the dog
// walker, people who run off to a point, a person who puts an item away) and
// AnimationRandomStart, which starts any animated character on a random clip. Their
// reactions are PeopleBehavior::HandleInteraction, bound by scene data.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/characters/people.h"
#include "game/characters/spline_animator.h"

namespace tw::game {

// A pupil who drops to the floor when disturbed: world height 0, x and z kept.
class BoyClassroomBehavior : public PeopleBehavior {
    TW_TYPE(BoyClassroomBehavior, PeopleBehavior)
public:
    void HandleInteraction() override;
};

// The gardener: each reaction puts him back at his post 20 s later (the local position
// and Euler angles he had at start) chopping wood again ("cutwood_trigger"), also when
// disturbed again meanwhile. State: "initialPosition", "initialRotation".
// Operation: "BackToWork" (the delayed step).
class GardenerBehavior : public PeopleBehavior {
    TW_TYPE(GardenerBehavior, PeopleBehavior)
public:
    static constexpr float kBackToWorkSeconds = 20.0f;
    static constexpr const char* kWorkTrigger = "cutwood_trigger";
    glm::vec3 initialPosition{0.0f};
    glm::vec3 initialRotation{0.0f};

    void Start() override;
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kWorkTrigger}; }
    void BackToWork();
};

// The skating girl: a reaction stops her skating timer (her SplineAnimator) and she
// stands up ("trigger_stand") 3 s later. Operation: "StandUp" (the delayed step).
class SkateGirlBehavior : public PeopleBehavior {
    TW_TYPE(SkateGirlBehavior, PeopleBehavior)
public:
    static constexpr float kStandSeconds = 3.0f;
    static constexpr const char* kStandTrigger = "trigger_stand";
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kStandTrigger}; }
    void StandUp();
};

// The dog walker: a reaction stops the walk (WalkSpline), drops the lead, makes the dog
// run away ("trigger_runaway" on the dog's animator and its MoveToPointInteraction) and
// retires the walker (tag "Untagged").
// Settings: "DogLead", "WalkSpline" (SplineAnimator), "Dog".
class DogWalkBehavior : public PeopleBehavior {
    TW_TYPE(DogWalkBehavior, PeopleBehavior)
public:
    static constexpr const char* kDogRunKind = "MoveToPointInteraction";
    static constexpr const char* kDogRunTrigger = "trigger_runaway";  // on the dog's animator
    Ref<GameObject> DogLead;
    Ref<SplineAnimator> WalkSpline;
    Ref<GameObject> Dog;

    void HandleInteraction() override;

private:
    void SendDogOff(GameObject& dog);
};

// A person who runs off to a point when disturbed: a random one of MoveToPoints (when
// the list is not empty) becomes MoveToPoint; the person turns to it and moves to its x
// and z at its own height over Speed + r x Speed seconds (r uniform in [0, 0.5]). With
// a NavMeshAgent on a baked surface the agent walks its path there instead (its speed
// set so the walk takes about as long, its turn its own). Entering a trigger volume
// tagged "RunToPoint" destroys the person while DestroyOnArrival.
// Settings: "MoveToPoint", "MoveToPoints", "Speed" (10, seconds), "DestroyOnArrival" (true).
class MoveToPointBehavior : public PeopleBehavior {
    TW_TYPE(MoveToPointBehavior, PeopleBehavior)
public:
    static constexpr const char* kArrivalTag = "RunToPoint";
    Ref<GameObject> MoveToPoint;
    std::vector<Ref<GameObject>> MoveToPoints;
    float Speed = 10.0f;
    bool DestroyOnArrival = true;

    void HandleInteraction() override;
    void OnTriggerEnter(Collider& other) override;

    // The time a run takes for Speed and a draw r in [0, 0.5]; Speed below 0 counts as 0.
    static float RunSeconds(float speed, float r);

private:
    void ChoosePoint();
    bool WalkWithAgent(glm::vec3 target, float seconds);
};

// A person who puts an item away: hides ItemToRemove. Settings: "ItemToRemove".
class RemoveItemBehavior : public PeopleBehavior {
    TW_TYPE(RemoveItemBehavior, PeopleBehavior)
public:
    Ref<GameObject> ItemToRemove;
    void HandleInteraction() override;
};

// Starts an animated character on one of several clips: at start, after a random wait
// in [0, MaxRandomStartDelay] when RandomStartDelay, one uniformly drawn trigger of
// AnimTriggerNames on the object's animator (the first at or below it).
// Settings: "AnimTriggerNames", "RandomStartDelay", "MaxRandomStartDelay" (seconds).
class AnimationRandomStart : public Behaviour {
    TW_TYPE(AnimationRandomStart, Behaviour)
public:
    std::vector<std::string> AnimTriggerNames;
    bool RandomStartDelay = false;
    float MaxRandomStartDelay = 0.0f;

    void Start() override;

private:
    Routine StartClip();
    void FireRandomTrigger();
};

}  // namespace tw::game
