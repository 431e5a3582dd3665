// ScrollRect: a scroll view. Dragging anywhere on it moves its content rectangle
// with the pointer, kept inside the viewport: content larger than the viewport
// cannot leave a gap at either edge, and content smaller than the viewport stays
// at its top (vertically) and left edge (horizontally).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace tw {

class RectTransform;

// Settings: content (the RectTransform that moves, usually a child of the viewport),
// viewport (the RectTransform that shows it; default the scroll view's own),
// horizontal and vertical (which axes follow the pointer; both default true),
// onValueChanged (bound calls, run when the content moved; receive nothing).
class ScrollRect : public Behaviour {
    TW_TYPE(ScrollRect, Behaviour)

public:
    RectTransform* Content() const;
    void SetContent(RectTransform* content);
    RectTransform* Viewport() const;  // the viewport setting, else the own rectangle
    bool Horizontal() const { return horizontal_; }
    bool Vertical() const { return vertical_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    void SetVertical(bool on) { vertical_ = on; }
    bool IsDragging() const { return dragging_; }

    // Scroll position per axis, 0..1: 0 = left / bottom edge of the content in view,
    // 1 = right / top edge. Content no larger than the viewport reads 0 horizontally and 1 vertically.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 n);
    // Moves the content back inside the viewport (dragging does it on every step).
    void ClampContent();
    UiEvent<>& OnValueChanged() { return onValueChanged_; }

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;

private:
    // Moves the content by `pixels` on screen along the enabled axes.
    void MoveContent(glm::vec2 pixels);
    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    UiEvent<> onValueChanged_;
    bool dragging_ = false;
    glm::vec2 dragStartPointer_{0.0f};
    glm::vec2 dragStartContent_{0.0f};
};

}  // namespace tw
