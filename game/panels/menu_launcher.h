// The 3D menu as the level list and the map signs see it: the chosen place and the
// launch. The menu implements it and registers itself while its scene is loaded; the
// panels skip the launch (with a log line) when no menu is there.
#pragma once
#include <string>

#include "game/state/seam.h"

namespace tw::game {

class MenuLauncher : public Seam<MenuLauncher> {
public:
    virtual ~MenuLauncher() = default;
    // Scene name of the chosen place; "" when none is chosen.
    virtual const std::string& ChosenPlace() const = 0;
    virtual void ChoosePlace(const std::string& sceneName) = 0;
    // Launches the chosen place with the chosen pet, accessory and mode.
    virtual void LaunchChosenPlace() = 0;
    // The map gives way to the multiplayer start panel (name and room).
    virtual void ShowMultiplayerStart() = 0;
};

}  // namespace tw::game
