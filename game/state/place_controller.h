// What the subsystems below the level controller (achievements, interactions,
// characters) ask of the place being played: score pop-ups, the action button,
// mission counting, the people's reactions and the mission pop-up. The level controller implements it and
// registers itself for as long as it lives; with no place running Current() is
// nullptr and callers skip the call, so those subsystems also run without a level.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "game/state/seam.h"

namespace tw::game {

class PlaceController : public Seam<PlaceController> {
public:
    virtual ~PlaceController() = default;

    // Rising "+{0} {1}" pop-up (points, then name); adds the points to the visit's score.
    virtual void ShowScore(const std::string& itemName, int itemScore) = 0;
    virtual void ShowHideActionButton(bool show) = 0;
    // A scored object of `group` ("" = ungrouped) was used: the item points.
    virtual void CountItemGroup(const std::string& group) = 0;
    // An achievement handler of `group` fired: the achievement points.
    virtual void CountAchievementGroup(const std::string& group) = 0;
    // A character's behaviour reacted (people report every reaction); no points.
    virtual void CountBehaviourInteraction(const Component* behaviour) = 0;
    // The catalogue reports a newly completed achievement (name without the prefix).
    virtual void ShowMissionCompletePopup(const std::string& achievementName) = 0;
    virtual void PlayThudSound() = 0;
    virtual void ShowTimeTrialInfo() = 0;
    // The place's "!" label that reacting characters show, or nullptr.
    virtual GameObject* ExclamationLabelObject() = 0;
    // Plays a sound clip (resource path) once on the controller's own audio source.
    virtual void PlayAudioClip(const std::string& clipPath) = 0;
    // The pet model in use (the rig below the pet controller), or nullptr.
    virtual GameObject* PetModel() = 0;
};

}  // namespace tw::game
