// The UI event system: once per frame (World hook at Phase::UiEvents, after the layout
// pass) it reads the pointers (Input::Pointers: the mouse, which the first touch also
// drives, and further touches), finds the topmost UI object under each and delivers
// pointer callbacks to behaviours (Behaviour::OnPointerDown ... OnEndDrag).
//
// Hit-testing goes through the draw order (ui_draw.h) from the top: the first item
// that is a raycast target, not under a CanvasGroup with blocksRaycasts off, inside
// its rectangle and inside every RectMask above it is hit. A non-interactable widget
// (Selectable::interactable, CanvasGroup::interactable) still blocks the pointer but
// does nothing with it.
//
// Delivery, for one pointer:
// - enter / exit: to every object from the hit object up to the scene root that
//   overrides the callback, as the hovered chain changes (exits deepest first, then
//   enters outermost first). Touches hover only while down.
// - down: bubbles from the hit object to the nearest object with a behaviour that
//   overrides OnPointerDown; every such behaviour of that object gets it.
// - up: to the object that got the down, wherever the pointer is now.
// - click: when released, to the nearest click receiver above the object hit at the
//   press, if the nearest click receiver above the object hit at the release is the
//   same object and no drag started.
// - begin-drag / drag / end-drag: the nearest drag receiver (OnBeginDrag, OnDrag or
//   OnEndDrag) above the press gets begin-drag once the pointer has moved
//   dragThreshold pixels from the press, then drag on every move, then end-drag on release.
// Pressing outside the focused InputField ends its edit. Mouse buttons 1 and 2 are not
// delivered (only the primary pointer and further touches are).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

class GameObject;

// The component scene files place for the UI event system; the system runs without
// one too. Settings: dragThreshold (pixels, default 5), applied while it is enabled.
class EventSystem : public Behaviour {
    TW_TYPE(EventSystem, Behaviour)

public:
    void OnEnable() override;
    void OnDisable() override;

    // The topmost UI object a pointer at `screenPos` (pixels, origin bottom-left)
    // would hit now, or nullptr. A play script's "click PATH" compares it with PATH.
    // Layout groups are as of the last layout pass (Ui::RefreshLayout updates them).
    static GameObject* HitTest(glm::vec2 screenPos);
    // True while the mouse or any touch is over a UI object.
    static bool IsPointerOverUI();
    // The object pointer `pointerId` hovers (nullptr when none).
    static GameObject* Hovered(int pointerId = 0);
    static float DragThreshold();
    static void SetDragThreshold(float pixels);  // negative reads as 0

private:
    float dragThreshold_ = 5.0f;
};

}  // namespace tw
