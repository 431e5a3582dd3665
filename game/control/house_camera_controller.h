// House building: the top-down view and its back button. At start and on "back" every
// switcher shows its objects again, the back button hides and the item list closes.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw::game {

class HouseCameraSwitcher;

// Settings: "BackButton" (shown while a slot is looked at). Statics: "Instance".
class HouseCameraController : public Behaviour {
    TW_TYPE(HouseCameraController, Behaviour)
public:
    static inline Ref<HouseCameraController> Instance;
    Ref<GameObject> BackButton;

    void Awake() override;
    void Start() override;
    void ShowTopDownView();
    // A switcher opened a slot: the way back shows.
    void ShowBackButton();

private:
    std::vector<Ref<HouseCameraSwitcher>> houseCameraSwitchers;
};

}  // namespace tw::game
