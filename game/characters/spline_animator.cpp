/*
 * Turns frame time into a progress count and, once it reaches 1, calls whoever is bound to or
 * listening for the completed event.
 */
#include "game/characters/spline_animator.h"

#include "engine/core/time.h"

namespace tw::game {

TW_REGISTER(SplineAnimator) {
    t.Field("OnSplineCompleted", &SplineAnimator::OnSplineCompleted);
    t.Field("wrapMode", &SplineAnimator::wrapMode);
    t.Field("speed", &SplineAnimator::speed);
    t.Field("offSet", &SplineAnimator::offSet);
    t.State("passedTime", &SplineAnimator::passedTime);
}

bool SplineAnimator::HasSubscribers() const {
    return OnSplineCompleted.ListenerCount() > 0 || !OnSplineCompleted.Calls().empty();
}

void SplineAnimator::Update() {
    passedTime += Time::DeltaTime() * speed;
    // Asking first spares building the label string on every frame after the count has passed 1.
    if (passedTime >= 1.0f && HasSubscribers())
        OnSplineCompleted.Invoke("SplineAnimator OnSplineCompleted on " + Name());
}

}  // namespace tw::game
