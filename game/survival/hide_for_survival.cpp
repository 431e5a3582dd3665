/*
 * Removes the whole object, not just this component, at its start when the run is a Survival one.
 */
#include "game/survival/hide_for_survival.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/state/run_state.h"

namespace tw::game {

TW_REGISTER(HideForSurvivalMode) {}

void HideForSurvivalMode::Start() {
    if (gRunState.gameType == GameTypeMode::Survival) Destroy(&GetGameObject());
}

}  // namespace tw::game
