/*
 * Gives the outdoor and classroom people their reactions: returning to a stored pose, standing up
 * after a delay, letting a dog go, running to a point or hiding an item. A reaction first reports
 * itself, then does its own steps, and most missing parts are logged and skipped so that the
 * remaining steps still run. Runs to a point try the navigation agent first and fall back to a
 * straight tween. A separate helper fires one random animation trigger at start, at once or after
 * a random wait, so that people sharing a clip need not move in step.
 */
#include "game/characters/people_outdoor.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/nav/agent.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/interactions/interaction.h"

namespace tw::game {

// ---------------------------------------------------------------- BoyClassroomBehavior
TW_REGISTER(BoyClassroomBehavior) {}

// Puts him at world height 0 and keeps x and z, so (3, 1.2, 4) becomes (3, 0, 4). This is the
// world's zero, not the height of the floor below him.
void BoyClassroomBehavior::HandleInteraction() {
    BeginReaction();
    glm::vec3 p = GetTransform().Position();
    p.y = 0.0f;
    GetTransform().SetPosition(p);
}

// ---------------------------------------------------------------- GardenerBehavior
TW_REGISTER(GardenerBehavior) {
    t.State("initialPosition", &GardenerBehavior::initialPosition);
    t.State("initialRotation", &GardenerBehavior::initialRotation);
    t.Op("BackToWork", &GardenerBehavior::BackToWork);
}

// The pose is stored in local space and restored in local space, so it stays right if the parent
// has moved in between.
void GardenerBehavior::Start() {
    initialPosition = GetTransform().LocalPosition();
    initialRotation = GetTransform().LocalEulerAngles();
}

void GardenerBehavior::HandleInteraction() {
    BeginReaction();
    Invoke("BackToWork", kBackToWorkSeconds);
}

// Depends on Start having stored the pose. The pose is restored before the trigger, so the work
// clip begins at his own spot.
void GardenerBehavior::BackToWork() {
    GetTransform().SetLocalPosition(initialPosition);
    GetTransform().SetLocalEulerAngles(initialRotation);
    FireTrigger(kWorkTrigger);
}

// ---------------------------------------------------------------- SkateGirlBehavior
TW_REGISTER(SkateGirlBehavior) { t.Op("StandUp", &SkateGirlBehavior::StandUp); }

// The skating stops before the stand-up is scheduled, so she is not carried along the path while
// she waits. A missing SplineAnimator does not cancel the stand-up.
void SkateGirlBehavior::HandleInteraction() {
    BeginReaction();
    if (SplineAnimator* s = GetComponent<SplineAnimator>())
        s->SetEnabled(false);
    else
        Missing("SplineAnimator", "there is no skating timer to stop");
    Invoke("StandUp", kStandSeconds);
}

void SkateGirlBehavior::StandUp() { FireTrigger(kStandTrigger); }

// ---------------------------------------------------------------- DogWalkBehavior
TW_REGISTER(DogWalkBehavior) {
    t.Field("DogLead", &DogWalkBehavior::DogLead);
    t.Field("WalkSpline", &DogWalkBehavior::WalkSpline);
    t.Field("Dog", &DogWalkBehavior::Dog);
}

// The walk, the lead and the dog are handled one by one, so a missing one does not hold up the
// others. The tag is replaced in every case.
void DogWalkBehavior::HandleInteraction() {
    BeginReaction();
    if (SplineAnimator* s = WalkSpline.Get())
        s->SetEnabled(false);
    else
        Missing("WalkSpline", "there is no walk to stop");
    ShowProp(DogLead.Get(), false, "DogLead");
    if (GameObject* dog = Dog.Get())
        SendDogOff(*dog);
    else
        Missing("Dog", "no dog runs off");
    GetGameObject().SetTag(InteractionTags::Untagged);
}

// The run-away clip and the run itself are independent: a dog without an animator can still run,
// and a dog without the run component can still play the clip.
void DogWalkBehavior::SendDogOff(GameObject& dog) {
    if (Animator* a = dog.GetComponentInChildren<Animator>(true))
        a->SetTrigger(kDogRunTrigger);
    else
        Missing("Animator on the Dog", "the dog plays no run-away clip");
    // The dog's run is an interaction kind of its own, reached by its registered name.
    const TypeInfo* kind = TypeRegistry::Find(kDogRunKind);
    // Logged as information and not through Missing, so it is repeated at each reaction.
    if (!kind) {
        Log::Info(std::string("DogWalkBehavior: no ") + kDogRunKind + " kind is registered; " + dog.Name() +
                  " does not run to a point");
        return;
    }
    // The cast gives null both when the dog lacks the component and when the found one is not an
    // Interaction, so one check covers both.
    auto* run = dynamic_cast<Interaction*>(dog.GetComponent(*kind));
    if (!run) {
        Missing("MoveToPointInteraction on the Dog", "the dog does not run to a point");
        return;
    }
    World::Guard(run, "HandleInteraction", [run] { run->HandleInteraction(); });
}

// ---------------------------------------------------------------- MoveToPointBehavior
TW_REGISTER(MoveToPointBehavior) {
    t.Field("MoveToPoint", &MoveToPointBehavior::MoveToPoint);
    t.Field("MoveToPoints", &MoveToPointBehavior::MoveToPoints);
    t.Field("Speed", &MoveToPointBehavior::Speed);
    t.Field("DestroyOnArrival", &MoveToPointBehavior::DestroyOnArrival);
}

// Speed is a duration here: a larger value makes a slower run. Speed 4 with r = 0.25 gives 4 + 1 =
// 5 seconds, and with r up to 0.5 the run takes 4 to 6. A negative speed counts as 0 and gives 0
// seconds.
float MoveToPointBehavior::RunSeconds(float speed, float r) {
    const float s = speed < 0.0f ? 0.0f : speed;
    return s + r * s;
}

// The drawn point overwrites MoveToPoint, so it is also the fallback for the next call. An empty
// entry is not drawn again; the run then goes to the point set before, if there is one. The early
// return also keeps Pick from being called with 0.
void MoveToPointBehavior::ChoosePoint() {
    if (MoveToPoints.empty()) return;  // the previous point stays
    const Ref<GameObject>& pick = MoveToPoints[size_t(Pick(int(MoveToPoints.size())))];
    if (pick.Get())
        MoveToPoint = pick;
    else
        Log::Warning("MoveToPointBehavior: an empty entry of MoveToPoints on " + Name() +
                     " was drawn; the previous MoveToPoint stays");
}

void MoveToPointBehavior::HandleInteraction() {
    BeginReaction();
    ChoosePoint();
    GameObject* point = MoveToPoint.Get();
    if (!point) {
        Log::Warning("MoveToPointBehavior: " + Name() + " has no MoveToPoint and no point in MoveToPoints; it stays");
        return;
    }
    if (Speed < 0.0f)
        Log::Warning("MoveToPointBehavior: Speed " + std::to_string(Speed) + " on " + Name() +
                     " counts as 0; it arrives at once");
    const float seconds = RunSeconds(Speed, Random::Range(0.0f, 0.5f));
    Transform& self = GetTransform();
    const glm::vec3 from = self.Position();
    glm::vec3 target = point->GetTransform().Position();
    // Keeps the run level: a point set higher or lower than the person does not lift or sink them.
    target.y = from.y;
    // A true result means the agent has taken over; a tween started as well would move the same
    // transform against it.
    if (WalkWithAgent(target, seconds)) return;
    // With the target on the spot there is no direction to look in, so the present facing is kept.
    if (glm::length(target - from) > 1e-4f) self.LookAt(target);
    Tween::Move(self, target, seconds);
}

// Returns false when there is no active agent or it refuses the target, and the caller then moves
// the person itself.
bool MoveToPointBehavior::WalkWithAgent(glm::vec3 target, float seconds) {
    NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    if (!agent || !agent->IsActiveAndEnabled()) return false;
    const glm::vec3 from = GetTransform().Position();
    const float distance = glm::length(glm::vec2(target.x - from.x, target.z - from.z));
    // The straight run's pace: about as long a walk along the (longer) path.
    const float speed = seconds > 0.0f ? distance / seconds : 1e3f;
    const float before = agent->Speed();
    // The floor of 0.01 keeps the speed above zero when the person already stands on the target
    // and the distance is 0.
    agent->SetSpeed(std::max(speed, 0.01f));
    if (!agent->SetDestination(target)) {
        // Only a refused target puts the old speed back; after an accepted one the agent keeps the
        // new speed.
        agent->SetSpeed(before);
        return false;
    }
    return true;
}

// Both the setting and the tag have to match. The volume is not compared with MoveToPoint, so any
// volume with the arrival tag removes the person's whole object.
void MoveToPointBehavior::OnTriggerEnter(Collider& other) {
    if (!DestroyOnArrival || !other.GetGameObject().CompareTag(kArrivalTag)) return;
    Destroy(&GetGameObject());
}

// ---------------------------------------------------------------- RemoveItemBehavior
TW_REGISTER(RemoveItemBehavior) { t.Field("ItemToRemove", &RemoveItemBehavior::ItemToRemove); }

// Counts and logs separately instead of calling BeginReaction, because that would log the class
// name and this line uses a different one.
void RemoveItemBehavior::HandleInteraction() {
    CountBehaviourInteraction();
    Log::Info("RemoveItemInteraction HandleInteraction");
    ShowProp(ItemToRemove.Get(), false, "ItemToRemove");
}

// ---------------------------------------------------------------- AnimationRandomStart
TW_REGISTER(AnimationRandomStart) {
    t.Field("AnimTriggerNames", &AnimationRandomStart::AnimTriggerNames);
    t.Field("RandomStartDelay", &AnimationRandomStart::RandomStartDelay);
    t.Field("MaxRandomStartDelay", &AnimationRandomStart::MaxRandomStartDelay);
}

// The check for an empty list protects both paths below, since FireRandomTrigger indexes the list
// without looking at its size.
void AnimationRandomStart::Start() {
    if (AnimTriggerNames.empty()) {
        Log::Warning("AnimationRandomStart: no trigger names on " + Name());
        return;
    }
    if (!RandomStartDelay) {
        FireRandomTrigger();
        return;
    }
    StartRoutine(StartClip(), "StartClip");
}

Routine AnimationRandomStart::StartClip() {
    float most = MaxRandomStartDelay;
    if (most < 0.0f) {
        Log::Warning("AnimationRandomStart: MaxRandomStartDelay " + std::to_string(most) + " on " + Name() +
                     " counts as 0");
        most = 0.0f;
    }
    // A maximum of 3 gives a wait between 0 and 3 seconds. A maximum of 0 gives no wait, and the
    // trigger fires without the routine pausing.
    const float wait = Random::Range(0.0f, most);
    if (wait > 0.0f) co_await WaitForSeconds(wait);
    FireRandomTrigger();
}

void AnimationRandomStart::FireRandomTrigger() {
    // Needs at least one name. The name is drawn before the animator is looked up, so the warning
    // can say which trigger was lost.
    const std::string& trigger = AnimTriggerNames[size_t(Random::Range(0, int(AnimTriggerNames.size())))];
    Animator* a = GetGameObject().GetComponentInChildren<Animator>(true);
    if (!a) {
        Log::Warning("AnimationRandomStart: no Animator at or below " + Name() + " for \"" + trigger + "\"");
        return;
    }
    a->SetTrigger(trigger);
}

}  // namespace tw::game
