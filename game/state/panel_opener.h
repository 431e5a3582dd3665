// The panel front end as the subsystems below it (the level controller, modes) see
// it: open a panel by its type name, find an open one. The panel manager provides it
// at start-up; with no front end linked, Current() is nullptr and callers skip panels.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace tw::game {

class PanelOpener {
public:
    virtual ~PanelOpener() = default;
    // Opens the panel of that registered type (or leaves the open one as it is).
    virtual void Show(const std::string& typeName) = 0;
    // The open panel of that type, or nullptr; never creates the front end.
    virtual Component* FindOpen(const std::string& typeName) = 0;

    static PanelOpener* Current();
    static void Set(PanelOpener* opener);
};

}  // namespace tw::game
