// A marker that shadows the pet or player: it finds the object tagged "Player" at start
// and copies that object's position to its own every frame while following is on.
// The swing mini-game turns following off to leave the marker where a landing or crash
// happened (the rope's end), and on again when play goes on.
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw::game {

// Settings: "canFollowPlayer" (bool, set true at start). State: "player".
class FollowPlayer : public Behaviour {
    TW_TYPE(FollowPlayer, Behaviour)
public:
    bool canFollowPlayer = false;
    Ref<GameObject> player;  // found by the tag "Player" at start

    void Start() override;
    void Update() override;
};

}  // namespace tw::game
