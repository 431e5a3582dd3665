// The action kinds of the action button (HandleObjectAction), one row per action tag:
// the HandleObjectAction static that holds the tag, the name it is registered under
// and its value; the pet action a press plays; how long the controls stay locked.
// The statics' values and registration, IsActionTag, the lock times, the lock settings'
// registration and the pet actions all read this table: a new action kind is a row.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "game/control/pet_animation_driver.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

// How long a press locks the controls.
struct ActionLock {
    enum Source {
        None,             // no lock
        FromSetting,      // the HandleObjectAction setting `setting`, in seconds
        FromInteraction,  // what an interaction of the object imposes, else `fallback` seconds
    };
    Source source = None;
    float HandleObjectAction::*setting = nullptr;
    const char* settingName = nullptr;  // the setting's registered (scene) name
    float fallback = 0.0f;
};

constexpr ActionLock NoLock() { return {}; }
constexpr ActionLock LockSetting(float HandleObjectAction::*setting, const char* name) {
    return {ActionLock::FromSetting, setting, name, 0.0f};
}
constexpr ActionLock LockByInteraction(float fallback) {
    return {ActionLock::FromInteraction, nullptr, nullptr, fallback};
}

struct ActionKind {
    std::string* tag;        // the HandleObjectAction static holding the tag
    const char* staticName;  // its registered name ("HitTag")
    const char* value;       // the tag objects carry ("HitObject")
    PetAction pet{};         // played on a press; no name: none
    ActionLock lock{};
};

// The pet actions call the driver operation of the same name.
inline constexpr auto kActionKinds = [] {
    using H = HandleObjectAction;
    using Driver = PetAnimationDriver;
    using Target = Ref<GameObject>;
    return std::array{
        ActionKind{&H::HitTag, "HitTag", "HitObject"},
        ActionKind{&H::ScratchTag,
                   "ScratchTag",
                   "ScratchObject",
                   {"Scratch", [](Driver& d, Target t, float) { d.Scratch(t); }},
                   LockSetting(&H::NumSecsDelayScratch, "NumSecsDelayScratch")},
        ActionKind{&H::EatDrinkTag,
                   "EatDrinkTag",
                   "EatDrinkObject",
                   {"EatDrink", [](Driver& d, Target t, float) { d.EatDrink(t); }},
                   LockSetting(&H::NumSecsDelayEat, "NumSecsDelayEat")},
        ActionKind{&H::SleepTag,
                   "SleepTag",
                   "SleepObject",
                   {"Sleep", [](Driver& d, Target t, float) { d.Sleep(t); }},
                   LockSetting(&H::NumSecSleep, "NumSecSleep")},
        ActionKind{&H::SwitchOnTag,
                   "SwitchOnTag",
                   "SwitchOnObject",
                   {"SwitchOnObject", [](Driver& d, Target t, float) { d.SwitchOnObject(t); }},
                   LockSetting(&H::NumSecSwitchOn, "NumSecSwitchOn")},
        ActionKind{&H::HitWithPawTag,
                   "HitWithPawTag",
                   "HitWithPawObject",
                   {"HitWithPaw", [](Driver& d, Target t, float) { d.HitWithPaw(t); }},
                   LockSetting(&H::NumSecHit, "NumSecHit")},
        ActionKind{&H::JumpAtTag,
                   "JumpAtTag",
                   "JumpAtObject",
                   {"JumpAt", [](Driver& d, Target t, float jumpSpeed) { d.JumpAt(t, jumpSpeed); }},
                   LockSetting(&H::NumSecJump, "NumSecJump")},
        ActionKind{&H::RideOnTag, "RideOnTag", "RideObject", {}, LockByInteraction(H::kRideTimeDefault)},
        ActionKind{&H::DriveOnTag, "DriveOnTag", InteractionTags::DriveObject},
        ActionKind{&H::MoveAwayTag, "MoveAwayTag", "MoveAwayObject"},
        ActionKind{&H::GiveItemTag, "GiveItemTag", "GiveItemObject"},
        ActionKind{&H::DriveToTag, "DriveToTag", InteractionTags::DriveToObject},
        ActionKind{&H::ClimbObjectTag, "ClimbObjectTag", "ClimbObject", {}, LockByInteraction(H::kClimbTimeDefault)},
        ActionKind{&H::PopupObjectTag, "PopupObjectTag", "PopupObject"},
        // A press opens the time-trial panel and removes the object (HandleAction).
        ActionKind{&H::TimeTrialObject, "TimeTrialObject", "TimeTrialObject"},
        ActionKind{&H::WaitTimeTagObject,
                   "WaitTimeTagObject",
                   "WaitTimeObject",
                   {},
                   LockSetting(&H::NumSecWaitTimeDetault, "NumSecWaitTimeDetault")},
        ActionKind{&H::BuildObjectTagObject,
                   "BuildObjectTagObject",
                   "BuildObject",
                   {},
                   LockSetting(&H::NumSecBuildTimeDefault, "NumSecBuildTimeDefault")},
    };
}();

// The row whose tag (the static's current value) is `tag`; nullptr for none.
const ActionKind* FindActionKind(std::string_view tag);

namespace action_kinds_detail {
constexpr bool Same(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

// Every kind names its static and tag; a pet action has a name and a call; a setting
// lock names its setting; an interaction lock has a positive fallback.
constexpr bool RowsAreWhole() {
    for (const ActionKind& k : kActionKinds) {
        if (!k.tag || !k.staticName || !k.value || std::string_view(k.value).empty()) return false;
        if ((k.pet.name == nullptr) != (k.pet.play == nullptr)) return false;
        const ActionLock& l = k.lock;
        if ((l.source == ActionLock::FromSetting) != (l.setting != nullptr && l.settingName != nullptr)) return false;
        if (l.source == ActionLock::FromInteraction && l.fallback <= 0.0f) return false;
    }
    return true;
}

// Kinds differ in static, registered name and tag, and no two read one lock setting.
constexpr bool Distinct() {
    for (std::size_t i = 0; i < kActionKinds.size(); ++i)
        for (std::size_t j = i + 1; j < kActionKinds.size(); ++j) {
            const ActionKind& a = kActionKinds[i];
            const ActionKind& b = kActionKinds[j];
            if (a.tag == b.tag || Same(a.staticName, b.staticName) || Same(a.value, b.value)) return false;
            if (a.lock.setting && b.lock.setting &&
                (a.lock.setting == b.lock.setting || Same(a.lock.settingName, b.lock.settingName)))
                return false;
        }
    return true;
}
}  // namespace action_kinds_detail

// Both are checked by the table's tests rather than by static_assert: under the address
// sanitizer the statics' and functions' addresses are no constant expressions.
}  // namespace tw::game
