#include "game/menu/handoff.h"

#include "engine/core/world.h"

namespace tw::game {

std::string Game::PetName;
std::string Game::CurrentAccessory;
Game::PetType Game::CurrentPetType = Game::PetType::Cat;

#if !__has_include("game/level/game.h")
// The level controller registers these and resets them when it is in the build.

// The enum names first: the record's static field looks them up when it registers.
TW_REGISTER_ENUM(Game::PetType, {{"Cat", 0}, {"NotCat", 1}});

TW_REGISTER_RECORD(Game) {
    t.Static("PetName", &Game::PetName);
    t.Static("CurrentAccessory", &Game::CurrentAccessory);
    t.Static("CurrentPetType", &Game::CurrentPetType);
}

void Game::ResetStatics() {
    PetName.clear();
    CurrentAccessory.clear();
    CurrentPetType = PetType::Cat;
}

namespace {
const bool kReset = [] {
    World::AddResetHandler([] { Game::ResetStatics(); });
    return true;
}();
}  // namespace
#endif

}  // namespace tw::game
