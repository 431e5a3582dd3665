// The game state that outlives a scene, in one record with one reset: the menu's
// hand-off to a place (pet, accessory, mode, chosen place), the current visit's scores
// and flags, and the menu's start switches. The classes that own these values by name
// (Game::PetName, StartUI::GameType, ...) keep them as references into this record,
// so code and scene data reach them as before while a restart or a test resets the
// whole record with ResetRunState().
#pragma once
#include <string>

namespace tw::game {

// Whether the pet played is a cat (cats scratch; other pets do not).
enum class PetType { Cat = 0, NotCat = 1 };
// The mode chosen in the menu.
enum class GameTypeMode { SinglePlayer = 0, Multiplayer = 1, Survival = 2 };

struct RunState {
    // ---- the menu's hand-off to a place (Game::PetName, StartUI::GameType, ...)
    std::string petName;           // object name of the pet to play; "" = the place's default
    std::string currentAccessory;  // object name of the accessory; "" or "none": nothing worn
    PetType currentPetType = PetType::Cat;
    GameTypeMode gameType = GameTypeMode::SinglePlayer;
    std::string lastLevelLoadName;  // scene name of the place chosen last; "" = none
    std::string rateURL;            // store page of the rating prompt, once the menu copied it
    bool skipStartPanel = false;    // the menu reopens the pet chooser once at start
    bool placeStarted = false;      // a place (not a mini-game) is being loaded or played

    // ---- the visit (Game::TotalScore, ...)
    int totalScore = 0;
    int timeTrialScore = 0;
    bool gameStarted = false;  // a level controller has started in this run
    bool timeTrialMode = false;
    bool googlePlayInited = false;
};

// The record of this run. Constant-initialised, so static references into it are
// valid before any dynamic initialisation runs.
extern constinit RunState gRunState;

// Everything back to a fresh start (restart, test fixtures; World::Reset does it too).
void ResetRunState();

}  // namespace tw::game
