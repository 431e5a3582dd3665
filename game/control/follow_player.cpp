/*
 * Looks its target up once by tag, then copies the target's position while following is on;
 * without a target it stays where it is.
 */
#include "game/control/follow_player.h"

#include "engine/core/log.h"

namespace tw::game {

TW_REGISTER(FollowPlayer) {
    t.Field("canFollowPlayer", &FollowPlayer::canFollowPlayer);
    t.State("player", &FollowPlayer::player);
}

void FollowPlayer::Start() {
    player = GameObject::FindWithTag("Player");
    if (!player) Log::Warning("FollowPlayer: no object tagged \"Player\"; " + GetGameObject().Name() + " stays put");
    // Overrides whatever the scene data set.
    canFollowPlayer = true;
}

void FollowPlayer::Update() {
    if (!canFollowPlayer) return;
    if (GameObject* p = player.Get()) GetTransform().SetPosition(p->GetTransform().Position());
}

}  // namespace tw::game
