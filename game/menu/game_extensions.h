// Small helpers over scene objects and names shared by the menu and the places:
// child search by name, the display form of an object name and a transform reset.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/transform.h"

namespace tw::game {

namespace GameExtensions {

// Depth first: the object itself, then each child in order (inactive ones included);
// the first exact name match, or nullptr.
Transform* FindChildByName(Transform& transform, std::string_view name);

// Display form of an object name: a blank goes before, and the character is
// lower-cased, at every position holding
//   - an upper-case letter right after a lower-case letter, or
//   - an upper-case letter after any character (not a line break) and before a
//     lower-case letter, or
//   - a digit after a non-digit and before any character (not a line break).
// Letters are ASCII A-Z / a-z; every other byte is kept as it is. Each condition is
// tested on the original text, so "TopHat" gives "Top hat", "Sunglasses2x" gives
// "Sunglasses 2x", "ABCDef" gives "ABC def".
std::string SpaceBeforeCapitals(std::string_view text);

// Local position zero, rotation identity, scale one.
void ResetTransformation(Transform& transform);

}  // namespace GameExtensions

}  // namespace tw::game
