#include "game/interactions/bounce.h"

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"

namespace tw::game {

TW_REGISTER(Bounce) {
    t.Field("Scale", &Bounce::Scale);
    t.Field("Time", &Bounce::Time);
    t.Field("BounceOnStart", &Bounce::BounceOnStart);
    t.Field("BounceOnEnabled", &Bounce::BounceOnEnabled);
    t.Field("Delay", &Bounce::Delay);
    t.Op("DoBounce", &Bounce::DoBounce);
}

void Bounce::Start() {
    if (BounceOnStart) DoBounce();
}

void Bounce::OnEnable() {
    if (BounceOnEnabled) Invoke("DoBounce", Delay);
}

void Bounce::DoBounce() {
    // Progress updates bounce the star on every count; overlapping pops would fight
    // over the scale, so the newest one takes over.
    up_.Cancel();
    down_.Cancel();
    Ref<Bounce> self(this);
    up_ = Tween::Scale(GetTransform(), Vec3(Scale), Time);
    up_.OnComplete([self] {
        if (Bounce* b = self.Get()) b->down_ = Tween::Scale(b->GetTransform(), Vec3(1.0f), b->Time);
    });
}

}  // namespace tw::game
