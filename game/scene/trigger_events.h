// TriggerEvents: a trigger volume that runs calls bound in scene data when something
// enters or leaves it, so scenes wire reactions (props dropping in, people turning round)
// without code.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace tw::game {

// Scene settings: "Tags" (["Player"]: the tags of the colliders that count; empty: any
// collider), "OnEnter" and "OnExit" (bound calls, as a button's event list), "Once"
// (false; true: the enter calls run only on the first counted entry; the exit calls run
// on every counted exit). State: "entries" (counted entries so far).
class TriggerEvents : public Behaviour {
    TW_TYPE(TriggerEvents, Behaviour)
public:
    std::vector<std::string> Tags{"Player"};
    UiEvent<> OnEnter;
    UiEvent<> OnExit;
    bool Once = false;
    int entries = 0;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool Counts(const Collider& other) const;
    std::string Label(const char* event) const;
};

}  // namespace tw::game
