// The hand-off from the menu to a place: which pet to create, what it wears and
// whether it is a cat. The menu writes these game-wide values when it launches a
// place or mode; the level controller reads them when the place starts. They live
// for the whole run (a launch changes only the ones its path names).
#pragma once
#include <string>

#include "engine/reflect/registry.h"

namespace tw::game {

// Game-wide hand-off values, read by the level controller (which will take this
// class over when it lands). Registered as a record so scripts can read the statics
// ("Game.PetName").
class Game {
public:
    TW_RECORD_TYPE(Game)

    enum class PetType { Cat = 0, NotCat = 1 };

    static std::string PetName;           // object name of the pet to play
    static std::string CurrentAccessory;  // object name of the accessory to wear; "" or "none": nothing
    static PetType CurrentPetType;        // Cat until a launch path sets it

    // Back to the values of a fresh run (World::Reset calls it).
    static void ResetStatics();
};

}  // namespace tw::game
