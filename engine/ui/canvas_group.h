// Subtree switches of the UI: CanvasGroup fades a subtree and turns its interaction
// and pointer hits off; RectMask clips the subtree below it to its rectangle (for
// drawing and for hit-testing).
#pragma once
#include "engine/core/component.h"

namespace tw {

// Applies to its own object and everything below it. Settings: alpha (0..1, default
// 1; multiplies the drawn alpha of every graphic below), interactable (default true;
// false makes buttons, toggles, sliders, input fields and scroll views below ignore
// the pointer, although they still block it), blocksRaycasts (default true; false
// makes every graphic below invisible to the pointer), ignoreParentGroups (default
// false; true stops the groups above from affecting this subtree).
// A disabled CanvasGroup has no effect.
class CanvasGroup : public Behaviour {
    TW_TYPE(CanvasGroup, Behaviour)

public:
    float Alpha() const;     // always 0..1
    void SetAlpha(float a);  // clamped to 0..1
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // Combined effect of the enabled groups on `g` and above it.
    static float AlphaAt(const GameObject& g);
    static bool InteractableAt(const GameObject& g);
    static bool BlocksRaycastsAt(const GameObject& g);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips the drawing and the pointer hits of everything below it to its own
// rectangle; its own graphics are not clipped by it. Masks nest (the clip is the
// overlap of every mask above). No settings; a disabled RectMask clips nothing.
class RectMask : public Behaviour {
    TW_TYPE(RectMask, Behaviour)
};

}  // namespace tw
