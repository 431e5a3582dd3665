/*
 * Holds the one run record and, during static initialisation, hooks its reset into World's
 * handlers.
 */
#include "game/state/run_state.h"

#include "engine/core/world.h"

namespace tw::game {

constinit RunState gRunState{};

void ResetRunState() { gRunState = RunState{}; }

namespace {
const bool kReset = [] {
    World::AddResetHandler(&ResetRunState);
    return true;
}();
}  // namespace

}  // namespace tw::game
