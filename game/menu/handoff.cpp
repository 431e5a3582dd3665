/*
 * Defines the static storage that carries the pet choice between scenes.
 */
#include "game/menu/handoff.h"

namespace tw::game {

std::string Game::PetName;
std::string Game::CurrentAccessory;
Game::PetType Game::CurrentPetType = Game::PetType::Cat;

}  // namespace tw::game
