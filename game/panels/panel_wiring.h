// Small helpers the panels share: a button wired to a member operation through a handle
// (a press after the panel is gone does nothing), and showing a button's object.
#pragma once
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

namespace tw::game::panel_detail {

template <class P>
void Wire(const Ref<Button>& button, P* self, void (P::*fn)()) {
    Button* b = button.Get();
    if (!b) return;
    Ref<P> ref(self);
    b->OnClick().AddListener([ref, fn] {
        if (P* p = ref.Get()) (p->*fn)();
    });
}

inline void Show(const Ref<Button>& button, bool on) {
    if (Button* b = button.Get()) b->GetGameObject().SetActive(on);
}

}  // namespace tw::game::panel_detail
