// The hand-off from the menu to a place: which pet to create, what it wears and
// whether it is a cat. The menu writes these game-wide values when it launches a
// place or mode; the level controller reads them when the place starts. They live
// for the whole run (a launch changes only the ones its path names):
//   Game::PetName           object name of the pet to play
//   Game::CurrentAccessory  object name of the accessory to wear; "" or "none": nothing
//   Game::CurrentPetType    Game::PetType::Cat until a launch path sets it
// The values are statics of the level controller class Game; this file defines their
// storage (handoff.cpp), so the menu and the places share one copy.
#pragma once
#include <string>

#if __has_include("game/level/game.h")
#include "game/level/game.h"
#else
#include "engine/reflect/registry.h"

namespace tw::game {

// Stand-in for the level controller while it is not part of the build: the same
// statics, registered as a record so scripts can read them ("Game.PetName").
class Game {
public:
    TW_RECORD_TYPE(Game)

    enum class PetType { Cat = 0, NotCat = 1 };

    static std::string PetName;
    static std::string CurrentAccessory;
    static PetType CurrentPetType;

    // Back to the values of a fresh run (World::Reset calls it).
    static void ResetStatics();
};

}  // namespace tw::game
#endif
