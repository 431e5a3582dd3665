// The back key in places and modes: Escape (and a gamepad's back button, which the
// desktop platform turns into Escape) leaves for the given scene, "Loading" by
// default, which leads back to the menu.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace tw::game {

class BackKey : public Behaviour {
    TW_TYPE(BackKey, Behaviour)
public:
    std::string sceneName = "Loading";  // where the back key goes
    void Update() override;
    // What the key does (also bound to on-screen back buttons).
    void GoBack();

private:
    bool leaving_ = false;
};

}  // namespace tw::game
