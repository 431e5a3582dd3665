#include "game/scene/trigger_events.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace tw::game {

TW_REGISTER(TriggerEvents) {
    t.Field("Tags", &TriggerEvents::Tags);
    t.Field("OnEnter", &TriggerEvents::OnEnter);
    t.Field("OnExit", &TriggerEvents::OnExit);
    t.Field("Once", &TriggerEvents::Once);
    t.State("entered", &TriggerEvents::entered);
}

std::string TriggerEvents::Problem(const BoundCall& call) {
    GameObject* g = call.target.Get();
    if (!g) return "has no target";
    const std::string what = (call.type.empty() ? std::string("?") : call.type) + "." + call.operation;
    if (call.type.empty()) {
        for (auto& c : g->Components())
            if (c->Type().FindOp(call.operation)) return "";
        return what + ": no component of " + g->Name() + " has the operation " + call.operation;
    }
    const TypeInfo* type = TypeRegistry::Find(call.type);
    if (!type) return what + ": no type is registered as " + call.type;
    if (!type->FindOp(call.operation)) return what + ": " + call.type + " has no operation " + call.operation;
    if (!g->GetComponent(*type)) return what + ": " + g->Name() + " has no " + call.type;
    return "";
}

void TriggerEvents::DropBroken(UiEvent<>& event, const char* which) {
    auto& calls = event.Calls();
    std::erase_if(calls, [&](const BoundCall& c) {
        const std::string problem = Problem(c);
        if (problem.empty()) return false;
        Log::Error("TriggerEvents on " + Name() + ": " + which + " call " + problem + "; it is left out");
        return true;
    });
}

void TriggerEvents::CheckCalls() {
    if (checked_) return;
    checked_ = true;
    DropBroken(OnEnter, "OnEnter");
    DropBroken(OnExit, "OnExit");
}

void TriggerEvents::Start() { CheckCalls(); }

bool TriggerEvents::Counts(const std::string& tag) const {
    return Tags.empty() || std::find(Tags.begin(), Tags.end(), tag) != Tags.end();
}

void TriggerEvents::OnTriggerEnter(Collider& other) {
    if (!Enabled() || !Counts(other.GetGameObject().Tag())) return;
    if (Once && entered) return;
    entered = true;
    CheckCalls();  // a volume can be entered in the physics step before its Start
    OnEnter.Invoke("TriggerEvents OnEnter on " + Name());
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    if (!Enabled() || !Counts(other.GetGameObject().Tag())) return;
    CheckCalls();
    OnExit.Invoke("TriggerEvents OnExit on " + Name());
}

}  // namespace tw::game
