// A typed seam between game subsystems: an interface declared by the lower subsystem,
// implemented by a component of a higher one, which registers itself for as long as it
// lives. Current() reads nullptr once that component is destroyed (or World::Reset ran),
// so callers skip the call instead of reaching a dead object.
#pragma once
#include "engine/core/component.h"

namespace tw::game {

template <class Interface>
class Seam {
public:
    static Interface* Current() { return owner_.Get() ? impl_ : nullptr; }
    // `self` is the component that implements `impl`; it replaces any earlier one.
    static void Register(Component& self, Interface& impl) {
        owner_ = Ref<Component>(&self);
        impl_ = &impl;
    }
    // Only the registered implementation unregisters itself.
    static void Unregister(const Interface& impl) {
        if (impl_ != &impl) return;
        owner_.Reset();
        impl_ = nullptr;
    }

private:
    static inline Ref<Component> owner_;
    static inline Interface* impl_ = nullptr;
};

}  // namespace tw::game
