// Scene-bound reactions of a trigger volume: calls named in scene data (the same bound
// calls a button's onClick uses) run when a counted collider enters or leaves the
// volume of this object. Places bind people's reactions and prop switches this way, so
// no code calls them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace tw::game {

// Settings: "Tags" (tags of the colliders that count, default ["Player"]; an empty list
// counts every collider), "OnEnter", "OnExit" (bound calls, for example
// {"target": {"ref": "Hallway/Dad"}, "type": "DadBehavior", "operation":
// "HandleInteraction"}), "Once" (false; when set, the enter calls run on the first
// counted entry only). A call that names a missing target, type or operation is logged
// once, naming this object, when the volume starts, and is left out. A disabled
// TriggerEvents runs nothing. State: "entered" (a counted entry has run).
class TriggerEvents : public Behaviour {
    TW_TYPE(TriggerEvents, Behaviour)
public:
    std::vector<std::string> Tags{"Player"};
    UiEvent<> OnEnter;
    UiEvent<> OnExit;
    bool Once = false;
    bool entered = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Whether a collider on an object tagged `tag` counts.
    bool Counts(const std::string& tag) const;
    // What is wrong with a bound call ("" when it names an existing operation on a
    // component of its target): the check scenes are held to.
    static std::string Problem(const BoundCall& call);

private:
    void CheckCalls();
    void DropBroken(UiEvent<>& event, const char* which);
    bool checked_ = false;
};

}  // namespace tw::game
