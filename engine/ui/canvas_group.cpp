/*
 * Finds the alpha, interactable and raycast state in effect at an object by walking from it up
 * through its parents. The three queries share ForEachGroup and differ in their callback: alphas
 * multiply, while a flag ends the walk at its first false. With no enabled group on the way, the
 * results are 1 and true.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"

namespace tw {

TW_REGISTER(CanvasGroup) {
    t.Field("alpha", &CanvasGroup::alpha_);
    t.Field("interactable", &CanvasGroup::interactable_);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
    t.Op("SetAlpha", &CanvasGroup::SetAlpha);
    t.Op("SetInteractable", &CanvasGroup::SetInteractable);
}

TW_REGISTER(RectMask) {}

float CanvasGroup::Alpha() const { return std::isnan(alpha_) ? 0.0f : Mathf::Clamp01(alpha_); }
void CanvasGroup::SetAlpha(float a) { alpha_ = std::isnan(a) ? 0.0f : Mathf::Clamp01(a); }

namespace {
// Visits the enabled groups from g upwards until one ignores its parents; fn returns false to stop.
template <class F>
void ForEachGroup(const GameObject& g, F&& fn) {
    for (const GameObject* o = &g; o; o = o->Parent()) {
        bool stop = false;
        for (CanvasGroup* cg : o->GetComponents<CanvasGroup>()) {
            if (!cg->Enabled()) continue;
            if (!fn(*cg)) return;
            // Acted on only after the loop, so the other groups on this object still count.
            stop = stop || cg->IgnoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::AlphaAt(const GameObject& g) {
    float a = 1.0f;
    ForEachGroup(g, [&](CanvasGroup& cg) {
        a *= cg.Alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject& g) {
    bool on = true;
    // The assigned value is also the return value, so false both sets the result and stops the
    // walk.
    ForEachGroup(g, [&](CanvasGroup& cg) { return on = cg.Interactable(); });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& g) {
    bool on = true;
    ForEachGroup(g, [&](CanvasGroup& cg) { return on = cg.BlocksRaycasts(); });
    return on;
}

}  // namespace tw
