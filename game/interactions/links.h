// Where interactions reach the rest of the game: the level controller (score pop-ups,
// the action button, mission counting, its audio source and the pet model in use), the pet's animation driver, the
// object's achievement handler and the characters' emotion trigger. Calls go to the running place's PlaceController and
// the pet's PetAnimationDriver unless a hook below replaces them (tests, tools). Everything is optional: a missing
// receiver is skipped, so interactions run without a level.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"

namespace tw::game {

class ItemInteract;

// The level controller as the framework sees it. Each call goes to the hook when one
// is set, else to `Game::Instance` when a level controller exists, else nowhere.
struct LevelLink {
    static std::function<void(bool show)> ShowHideActionButton;
    // Rising "+{0} {1}" pop-up (points, then name); adds the points to the total score.
    static std::function<void(const std::string& itemName, int itemScore)> ShowScore;
    // Counts a scored object towards the place's progress by its group.
    static std::function<void(ItemInteract& item)> CountItemInteraction;
    static std::function<void()> PlayThudSound;
    // Opens the time-trial panel.
    static std::function<void()> ShowTimeTrialInfo;
    // Plays a clip (resource path) once on the level controller's audio source.
    static std::function<void(const std::string& clipPath)> PlayAudioClip;
    // The pet model in use (Game::PetPlayer, the rig below "CharController").
    static std::function<GameObject*()> PetPlayer;

    // Whether score calls reach anyone (a ShowScore hook or a live level controller).
    static bool Present();
    static void ActionButton(bool show);
    static void Score(const std::string& itemName, int itemScore);
    static void Count(ItemInteract& item);
    static void Thud();
    static void TimeTrialInfo();
    static void PlayClip(const std::string& clipPath);
    // The hook's answer, else the level controller's, else nullptr.
    static GameObject* PetModel();
    // Removes every hook (World::Reset does it too).
    static void Clear();
};

class PetAnimationDriver;

// A pet action the action button plays (see action_kinds.h): the name of the
// PetAnimationDriver operation it is and the call of that operation.
struct PetAction {
    const char* name = nullptr;  // "Scratch", "EatDrink", ...; nullptr: no pet action
    void (*play)(PetAnimationDriver& driver, Ref<GameObject> target, float jumpSpeed) = nullptr;
};

// Replaces the pet's animation driver for the action button's pet actions; without
// it they go to the first PetAnimationDriver at or below the pet.
struct PetLink {
    static std::function<void(const PetAction& action, GameObject* target, float jumpSpeed)> Act;
    // Plays `action` on `pet` (hook, else its driver); false when nobody received it.
    static bool Play(GameObject& pet, const PetAction& action, GameObject& target, float jumpSpeed);
};

// What reacts when an object is knocked or used: the characters' emotion trigger
// implements it, and interactions find it among the object's components.
class EmoteReceiver {
public:
    virtual void Emote() = 0;

protected:
    ~EmoteReceiver() = default;
};

// Sets off the first live EmoteReceiver among g's components; false when it has none.
bool EmoteOn(GameObject& g);
// Fires the first live AchievementHandler of g; false when it has none.
bool FireAchievementOn(GameObject& g);

// First object named `name` in the loaded scenes, inactive ones included.
GameObject* FindObjectAnywhere(const std::string& name);

}  // namespace tw::game
