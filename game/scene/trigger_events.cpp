/*
 * Filters trigger contacts by the other object's tag and passes the counted ones to the bound
 * event calls. Entries are counted before the Once test, so that test sees the current entry.
 */
#include "game/scene/trigger_events.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace tw::game {

TW_REGISTER(TriggerEvents) {
    t.Field("Tags", &TriggerEvents::Tags);
    t.Field("OnEnter", &TriggerEvents::OnEnter);
    t.Field("OnExit", &TriggerEvents::OnExit);
    t.Field("Once", &TriggerEvents::Once);
    t.State("entries", &TriggerEvents::entries);
}

bool TriggerEvents::Counts(const Collider& other) const {
    if (Tags.empty()) return true;
    const std::string& tag = other.GetGameObject().Tag();
    return std::find(Tags.begin(), Tags.end(), tag) != Tags.end();
}

std::string TriggerEvents::Label(const char* event) const {
    return std::string("TriggerEvents ") + event + " on " + GetGameObject().Name();
}

void TriggerEvents::OnTriggerEnter(Collider& other) {
    if (!Counts(other)) return;
    ++entries;
    // With Once set, entry 1 runs the calls and entry 2 stops here; exits are not limited by it.
    if (Once && entries > 1) return;
    OnEnter.Invoke(Label("OnEnter"));
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    if (!Counts(other)) return;
    OnExit.Invoke(Label("OnExit"));
}

}  // namespace tw::game
