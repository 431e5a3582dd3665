/*
 * Defines the run's one language value, which starts as English.
 */
#include "game/state/language_choice.h"

namespace tw::game {

constinit Language gLanguage = Language::English;

}  // namespace tw::game
