// The menu's 3D items (the pet and its accessory on the stage), as the views below the
// menu reach them: a rating or advertisement dialog hides them while it is open.
#pragma once
#include "game/state/seam.h"

namespace tw::game {

class MenuGameItems : public Seam<MenuGameItems> {
public:
    virtual ~MenuGameItems() = default;
    virtual void ShowHideGameItems(bool show) = 0;
};

}  // namespace tw::game
