/*
 * Remembers the running place's controller together with its component, so Current() gives nullptr
 * once the component is gone.
 */
#include "game/state/place_controller.h"

namespace tw::game {

namespace {
Ref<Component> gOwner;
PlaceController* gController = nullptr;
}  // namespace

PlaceController* PlaceController::Current() { return gOwner.Get() ? gController : nullptr; }

void PlaceController::Register(Component& self, PlaceController& controller) {
    gOwner = Ref<Component>(&self);
    gController = &controller;
}

void PlaceController::Unregister(const PlaceController& controller) {
    // A controller that was already replaced must not remove its successor.
    if (gController != &controller) return;
    gOwner.Reset();
    gController = nullptr;
}

}  // namespace tw::game
