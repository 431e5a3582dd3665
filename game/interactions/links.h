// Where interactions reach the rest of the game: the level controller (score pop-ups,
// the action button, mission counting), the pet's animation driver, and components
// named by their registered type (achievement handlers, emotion triggers, the
// achievement catalogue). Everything here is optional: an unset hook or a missing
// component is skipped, so interactions run in scenes without a level controller.
#pragma once
#include <functional>
#include <string>

#include "engine/core/game_object.h"

namespace tw::game {

class ItemInteract;

// Hooks the level controller installs while it lives (and clears when it goes).
// "The level controller exists" means Present() is true.
struct LevelLink {
    static std::function<void(bool show)> ShowHideActionButton;
    // Rising "+{0} {1}" pop-up (points, then name); adds the points to the total score.
    static std::function<void(const std::string& itemName, int itemScore)> ShowScore;
    // Counts a scored object towards the place's progress by its group.
    static std::function<void(ItemInteract& item)> CountItemInteraction;
    static std::function<void()> PlayThudSound;
    // Opens the time-trial panel.
    static std::function<void()> ShowTimeTrialInfo;

    // True when the level controller installed its hooks (ShowScore is the marker).
    static bool Present() { return static_cast<bool>(ShowScore); }
    static void Clear();
};

// The pet actions the action button plays (see HandleObjectAction).
enum class PetAction { Scratch, EatDrink, Sleep, SwitchOnObject, HitWithPaw, JumpAt };

// Hook the pet's animation driver installs. Without it, the action is sent to the
// first component registered as "PetAnimationDriver" at or below the pet, as the
// registered operation of the same name with the target object as argument.
struct PetLink {
    static std::function<void(PetAction action, GameObject* target, float jumpSpeed)> Act;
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
