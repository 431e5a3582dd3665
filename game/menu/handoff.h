// The hand-off from the menu to a place: which pet to create, what it wears and
// whether it is a cat. The menu writes these game-wide values when it launches a
// place or mode; the level controller reads them when the place starts. They live
// for the whole run (a launch changes only the ones its path names):
//   Game::PetName           object name of the pet to play
//   Game::CurrentAccessory  object name of the accessory to wear; "" or "none": nothing
//   Game::CurrentPetType    Game::PetType::Cat until a launch path sets it
// The values are statics of the level controller class Game (which registers and
// resets them); their storage is defined in handoff.cpp, next to the menu that
// writes them.
#pragma once
#include "game/level/game.h"
