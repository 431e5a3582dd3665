// What a survival round leaves out of its scene: an object carrying HideForSurvivalMode
// destroys itself at its start when the run's game type is Survival, and stays otherwise.
#pragma once
#include "engine/core/component.h"

namespace tw::game {

class HideForSurvivalMode : public Behaviour {
    TW_TYPE(HideForSurvivalMode, Behaviour)
public:
    void Start() override;
};

}  // namespace tw::game
