// The people of the places: every person carries one behaviour derived from
// PeopleBehavior. When enabled, a person picks one of its activities at random (the
// engine's seedable generator) and plays it with its props; its reaction to the pet,
// HandleInteraction, is bound by scene data (TriggerEvents), never called by code.
// Emotional reactions (sound, exclamation mark) come from EmotionHandler, apart from
// these behaviours. This file holds the base, the house family (dad with his golf
// balls, mom, boy, girl) and the small helpers they share; people_outdoor.h holds the
// others.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/reflect/registry.h"

namespace tw::game {

// A template named by its path ("House/GolfBall" -> assets/templates/House/GolfBall.json).
// Scene files give it as that text; a path that does not load is a load error there.
struct TemplateAsset {
    std::string path;  // "" = none
    // The cached template root, or nullptr (logged) when the path is empty or does not load.
    const GameObject* Load() const;
    bool Empty() const { return path.empty(); }
};

}  // namespace tw::game

namespace tw {
template <>
struct FieldTraits<game::TemplateAsset> {
    static constexpr const char* kName = "template";
    static bool FromJson(const Json& j, game::TemplateAsset& v, ResolveContext*, std::string& e);
    static Json ToJson(const game::TemplateAsset& v) { return v.path; }
    static void Remap(game::TemplateAsset&, const RemapFn&) {}
};
}  // namespace tw

namespace tw::game {

// Activities, one picked uniformly each time the person is enabled. Scene data and play
// scripts name them by these value names.
enum class DadActivity { Putting = 0 };
enum class MomActivity { MobilePhone = 0, iPad = 1 };
enum class BoyActivity { RemoteControlTank = 0, ReadingBook = 1 };
enum class GirlActivitiy { Dance = 0, Guitar = 1 };

// Base of every person's behaviour. Operation "HandleInteraction" (the reaction; scene
// bindings and play scripts may name it on this base or on the concrete class).
class PeopleBehavior : public Behaviour {
    TW_TYPE(PeopleBehavior, Behaviour)
public:
    // The person's reaction to being disturbed.
    virtual void HandleInteraction() = 0;
    // Every animation trigger this behaviour fires on the person's animator (scene
    // content is checked against the person's controller with it).
    virtual std::vector<std::string> AnimationTriggers() const { return {}; }

protected:
    // Reports this behaviour to the level controller, when a place is running.
    void CountBehaviourInteraction();
    // What every reaction starts with: the report, then "<Class> HandleInteraction".
    void BeginReaction();
    // The person's own animation state machine: the first at or below it.
    Animator* OwnAnimator() const;
    // Fires `trigger` on the person's own animator (skipped, once logged, without one).
    void FireTrigger(const std::string& trigger);
    // Shows or hides a prop; an empty setting logs once (naming the class and `setting`).
    void ShowProp(GameObject* prop, bool shown, const char* setting);
    // One log line per setting and behaviour: "<Class>: no <setting> on <object>; ...".
    void Missing(const char* setting, const std::string& consequence = "that step is skipped");
    // A uniform pick of one of `count` values.
    static int Pick(int count);

private:
    std::set<std::string> told_;
};

class DadBehavior;

// On each golf ball the dad creates: it destroys itself destoryInSeconds (10) after
// its start and logs the name of every trigger volume it enters; "golf_cup_collider"
// makes its dad cheer. Settings: "DadBehavior" (the owning dad). State:
// "destoryInSeconds". Operation: "DestroyBall".
class GolfBall : public Behaviour {
    TW_TYPE(GolfBall, Behaviour)
public:
    static constexpr const char* kCupName = "golf_cup_collider";
    Ref<DadBehavior> dad;
    float destoryInSeconds = 10.0f;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void DestroyBall();
};

// The dad putting golf balls along the world's left (-x) towards a cup, one putt every
// 12 s: a new ball under RoomObject at BallStartPoint, "putter_trigger" 1 s later, the
// push 1 s after that (a force for one physics step, so the ball's mass sets its speed),
// then timeToNextPut. A reaction stops the putts for good, hides the club and removes
// the behaviour.
// Settings: "GolfBallPrefab" (template path), "RoomObject" (parent of new balls; empty:
//   the scene root), "GolfClub", "BallStartPoint".
// State: "currentActivity", "currentGolfBall", "timeToNextPut" (10), "puttStrength"
//   (2000), "StopPutting", "startPos".
// Operations: "HandleInteraction", "HandleGoodPutt"; routine "GolfRoutine".
class DadBehavior : public PeopleBehavior {
    TW_TYPE(DadBehavior, PeopleBehavior)
public:
    TemplateAsset GolfBallPrefab;
    Ref<GameObject> RoomObject;
    Ref<GameObject> GolfClub;
    Ref<GameObject> BallStartPoint;
    DadActivity currentActivity = DadActivity::Putting;
    Ref<GameObject> currentGolfBall;
    float timeToNextPut = 10.0f;
    float puttStrength = 2000.0f;
    bool StopPutting = false;
    glm::vec3 startPos{0.0f};

    static constexpr const char* kPutterTrigger = "putter_trigger";
    static constexpr const char* kCheerTrigger = "cheer_trigger";

    void OnEnable() override;
    void OnDisable() override;
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kPutterTrigger, kCheerTrigger}; }
    // A ball reached the cup.
    void HandleGoodPutt();
    Routine GolfRoutine();

    // The direction of a putt for a draw u in [0, 1] and r in [-0.1, 0.1]: straight
    // along world left for u > 0.75, else left with r along z.
    static glm::vec3 PuttDirection(float u, float r);

private:
    void SpawnBall();
    void Putt();
    bool startRemembered_ = false;
};

// The mom: on her mobile phone ("phone_trigger") or typing on the tablet in front of
// her (phone hidden, turned to y 180, "typing_trigger"). A reaction on the phone hides
// the phone; on the tablet nothing more happens.
// Settings: "MobilePhone". State: "currentActivity". Operation: "HandleInteraction".
class MomBehavior : public PeopleBehavior {
    TW_TYPE(MomBehavior, PeopleBehavior)
public:
    Ref<GameObject> MobilePhone;
    MomActivity currentActivity = MomActivity::MobilePhone;
    static constexpr const char* kPhoneTrigger = "phone_trigger";
    static constexpr const char* kTypingTrigger = "typing_trigger";

    void OnEnable() override;
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kPhoneTrigger, kTypingTrigger}; }
};

// The boy: reading a book on his chair ("read_trigger"; tank and remote hidden, the
// chair moved beside him) or driving his remote-controlled tank ("rc_trigger"; the
// tank's timer switched on). A reaction drops the book, or the remote and stops the tank.
// Settings: "RemoteControl", "Book", "Tank", "Chair" (transform), "ChairPosition"
//   (local position), "ChainAngles" (local Euler angles of the chair for reading).
// State: "currentActivity". Operation: "HandleInteraction".
class BoyBehavior : public PeopleBehavior {
    TW_TYPE(BoyBehavior, PeopleBehavior)
public:
    Ref<GameObject> RemoteControl;
    Ref<GameObject> Book;
    Ref<GameObject> Tank;
    Ref<Transform> Chair;
    glm::vec3 ChairPosition{0.0f};
    glm::vec3 ChainAngles{0.0f};
    BoyActivity currentActivity = BoyActivity::RemoteControlTank;
    static constexpr const char* kReadTrigger = "read_trigger";
    static constexpr const char* kRemoteTrigger = "rc_trigger";

    void OnEnable() override;
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kReadTrigger, kRemoteTrigger}; }

private:
    void SetTankTimer(bool on);
};

// The girl: dancing ("dance_trigger", guitar hidden) or playing her guitar
// ("guitar_trigger"). A reaction while playing hides the guitar.
// Settings: "Guitar". State: "currentActivity". Operation: "HandleInteraction".
class GirlBehavior : public PeopleBehavior {
    TW_TYPE(GirlBehavior, PeopleBehavior)
public:
    Ref<GameObject> Guitar;
    GirlActivitiy currentActivity = GirlActivitiy::Dance;
    static constexpr const char* kGuitarTrigger = "guitar_trigger";
    static constexpr const char* kDanceTrigger = "dance_trigger";

    void OnEnable() override;
    void HandleInteraction() override;
    std::vector<std::string> AnimationTriggers() const override { return {kGuitarTrigger, kDanceTrigger}; }
};

// A prop a person holds: when it wakes it moves under "Hand" (a part of the person's
// model, such as an arm's "Hand"), keeping its own local position and rotation, so it
// follows the arm's clips. Scene data can only add children at a model's root, hence
// this step.
class HeldProp : public Behaviour {
    TW_TYPE(HeldProp, Behaviour)
public:
    Ref<GameObject> Hand;
    void Awake() override;
};

}  // namespace tw::game
