// The collection screen of the eighteen collectible animal heads: one picture per
// animal, named like the animal. A collected head (its "animal_unlocked_" preference
// true) shows in full colour without its question mark and wobbles; the others keep
// their scene look. AnimalHeadsMenu opens and closes the screen from the menu.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"

namespace tw::game {

// On a head picture (a UI Image) whose object name is the animal's name. Whenever it is
// shown it logs its key "animal_unlocked_" + the lower-cased name; when that is true it
// turns white, hides its descendant "QuestionMark" and wobbles about z: to +WiggleAngle
// over half of WiggleTime, a wait of half, to -WiggleAngle over half, a wait of half,
// again. Hiding it stops the wobble. A WiggleTime below 0 counts as 0 (logged).
// Settings: "WiggleTime" (0.25 s), "WiggleAngle" (10 degrees). Routine "Wobble".
class AnimalHeadImage : public Behaviour {
    TW_TYPE(AnimalHeadImage, Behaviour)
public:
    static constexpr const char* kQuestionMark = "QuestionMark";
    float WiggleTime = 0.25f;
    float WiggleAngle = 10.0f;

    void OnEnable() override;
    void OnDisable() override;
    Routine Wobble();

    // The preference key of a head picture named `objectName`.
    static std::string UnlockKey(const std::string& objectName);

private:
    void SetAngle(float degrees);
    float angle_ = 0.0f;
    Tween step_;  // the running half swing
};

// The picture of a head and its wobble settings, kept with the head for scene data;
// it does nothing itself. Settings: "AnimalSprite" (picture path), "WiggleTime" (0.25),
// "WiggleAngle" (10).
class AnimalHeadSprite : public Behaviour {
    TW_TYPE(AnimalHeadSprite, Behaviour)
public:
    std::string AnimalSprite;
    float WiggleTime = 0.25f;
    float WiggleAngle = 10.0f;
};

// The menu's opener of the collection screen (beside AchievementsMenu).
// Settings: "AnimalHeadsPanel". Operations: "ShowAnimalHeads", "HideAnimalHeads".
class AnimalHeadsMenu : public Behaviour {
    TW_TYPE(AnimalHeadsMenu, Behaviour)
public:
    Ref<GameObject> AnimalHeadsPanel;
    void ShowAnimalHeads();
    void HideAnimalHeads();
};

}  // namespace tw::game
