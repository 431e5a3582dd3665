// Where interactions reach the rest of the game: the level controller (score pop-ups,
// the action button, mission counting), the pet's animation driver, and components
// named by their registered type (achievement handlers, emotion triggers, the
// achievement catalogue). Calls go to the running place's PlaceController and the pet's
// PetAnimationDriver unless a hook below replaces them (tests, tools). Everything is
// optional: a missing receiver is skipped, so interactions run without a level.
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

    // Whether score calls reach anyone (a ShowScore hook or a live level controller).
    static bool Present();
    static void ActionButton(bool show);
    static void Score(const std::string& itemName, int itemScore);
    static void Count(ItemInteract& item);
    static void Thud();
    static void TimeTrialInfo();
    // Removes every hook (World::Reset does it too).
    static void Clear();
};

// The pet actions the action button plays (see HandleObjectAction).
enum class PetAction { Scratch, EatDrink, Sleep, SwitchOnObject, HitWithPaw, JumpAt };

// Replaces the pet's animation driver for the action button's pet actions; without
// it they go to the first PetAnimationDriver at or below the pet.
struct PetLink {
    static std::function<void(PetAction action, GameObject* target, float jumpSpeed)> Act;
    // Plays `action` on `pet` (hook, else its driver); false when nobody received it.
    static bool Play(GameObject& pet, PetAction action, GameObject& target, float jumpSpeed);
};

// Name of a pet action's operation ("Scratch", "EatDrink", ...).
const char* PetActionName(PetAction a);

// Calls the registered operation `op` on the first live component of `g` whose
// registered type is (or derives from) `typeName`. Returns whether one was found.
bool CallComponentOp(GameObject& g, const std::string& typeName, const std::string& op, const Json& arg = nullptr);
// The first live component of `g` registered as `typeName`, or nullptr.
Component* FindComponentByType(const GameObject& g, const std::string& typeName);
// A registered field of that component as JSON (null when either is missing).
Json ReadComponentField(const GameObject& g, const std::string& typeName, const std::string& field);
// Calls `op` of the registered type `typeName`: a static operation directly, else on
// the first live component of that type in the loaded scenes. Returns whether it ran.
bool CallTypeOp(const std::string& typeName, const std::string& op, const Json& arg = nullptr);

// First object named `name` in the loaded scenes, inactive ones included.
GameObject* FindObjectAnywhere(const std::string& name);

}  // namespace tw::game
