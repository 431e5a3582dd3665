// The error screen: what the player sees when a scene cannot be loaded (a damaged
// scene or template file) instead of a loading screen that waits for ever. Built in
// code over whatever is on screen, so it needs no asset that might be damaged too:
// a dark backdrop that takes every tap, a title, the error, and one button: "Back to
// the menu" (or "Quit" when the menu itself cannot be loaded).
#pragma once
#include <string>

namespace tw::app {

// Object names, for play scripts and tests.
inline constexpr const char* kErrorScreenName = "LoadErrorScreen";

// Shows the screen for `scene`, which failed with `error`; backScene is where its
// button goes ("" or the failed scene itself: the button quits). A screen already
// shown is replaced.
void ShowLoadErrorScreen(const std::string& scene, const std::string& error, const std::string& backScene);

}  // namespace tw::app
