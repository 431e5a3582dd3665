/*
 * Scrolls by changing the content's anchoredPosition. Positions are compared as screen rectangles
 * in pixels, and MoveContent() converts the resulting pixel offset to the content's units. A drag
 * records its start in OnBeginDrag(), and each OnDrag() applies the whole pointer travel from
 * there, then clamps. Setting a normalized position goes through the same move and clamp.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/core/game_object.h"
#include "engine/input/pointer_event.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace tw {

TW_REGISTER(ScrollRect) {
    t.Field("content", &ScrollRect::content_);
    t.Field("viewport", &ScrollRect::viewport_);
    t.Field("horizontal", &ScrollRect::horizontal_);
    t.Field("vertical", &ScrollRect::vertical_);
    t.Field("onValueChanged", &ScrollRect::onValueChanged_);
}

RectTransform* ScrollRect::Content() const { return content_.Get(); }
void ScrollRect::SetContent(RectTransform* content) { content_ = content; }

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return gameObject_ ? RectOf(*gameObject_) : nullptr;
}

namespace {
// Pixels per anchored-position unit of `rt` (its parent's screen scale).
glm::vec2 ParentScale(const RectTransform& rt) {
    RectTransform* p = rt.ParentRect();
    glm::vec2 s = p ? p->ScreenScale() : rt.ScreenScale() / glm::vec2(rt.LocalScale());
    // MoveContent() divides by this, so a zero scale is replaced by 1.
    return {s.x != 0.0f ? s.x : 1.0f, s.y != 0.0f ? s.y : 1.0f};
}

// The screen offset that brings the content back inside the viewport along one axis.
// Larger content may not leave a gap; smaller content sticks to `smallEdgeAtMax`'s edge.
float ClampOffset(float cMin, float cMax, float vMin, float vMax, bool smallEdgeAtMax) {
    // Viewport 0 to 300 and content 50 to 150: the result is -50 for the min edge, or 150 for the
    // max edge.
    if (cMax - cMin <= vMax - vMin) return smallEdgeAtMax ? vMax - cMax : vMin - cMin;
    // Larger content can have a gap on one side only, so the order of these two tests does not
    // matter. Content 20 to 520 in a viewport 0 to 300 moves by -20.
    if (cMin > vMin) return vMin - cMin;
    if (cMax < vMax) return vMax - cMax;
    return 0.0f;
}
}  // namespace

void ScrollRect::MoveContent(glm::vec2 pixels) {
    RectTransform* c = Content();
    if (!c) return;
    // ClampContent() also moves through here, so a disabled axis is not clamped either.
    if (!horizontal_) pixels.x = 0.0f;
    if (!vertical_) pixels.y = 0.0f;
    if (pixels == glm::vec2(0.0f)) return;
    // With a parent scale of 2, 30 pixels become 15 units.
    c->SetAnchoredPosition(c->AnchoredPosition() + pixels / ParentScale(*c));
}

void ScrollRect::ClampContent() {
    RectTransform* c = Content();
    RectTransform* v = Viewport();
    if (!c || !v || c == v) return;
    // ScreenRect() is computed afresh, so a move made just before this call is already included.
    Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    glm::vec2 offset{ClampOffset(cr.x, cr.Max().x, vr.x, vr.Max().x, false),
                     ClampOffset(cr.y, cr.Max().y, vr.y, vr.Max().y, true)};
    MoveContent(offset);
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    RectTransform* c = Content();
    RectTransform* v = Viewport();
    if (!c || !v) return {0.0f, 1.0f};
    Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    glm::vec2 room = cr.Size() - vr.Size();
    glm::vec2 n{0.0f, 1.0f};
    // Content 1000 wide in a viewport of 400 has 600 of room; with its left edge 150 pixels left
    // of the viewport's, this reads 0.25.
    if (room.x > 0.0f) n.x = Mathf::Clamp01((vr.x - cr.x) / room.x);
    if (room.y > 0.0f) n.y = Mathf::Clamp01((vr.y - cr.y) / room.y);
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 n) {
    RectTransform* c = Content();
    RectTransform* v = Viewport();
    if (!c || !v) return;
    Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    glm::vec2 room = cr.Size() - vr.Size();
    n = glm::clamp(n, glm::vec2(0.0f), glm::vec2(1.0f));
    // The inverse of NormalizedPosition(): 0.25 of 600 pixels of room puts the content's left edge
    // 150 pixels left of the viewport's.
    glm::vec2 wantMin = vr.Min() - n * glm::max(room, glm::vec2(0.0f));
    glm::vec2 move = wantMin - cr.Min();
    // An axis without room is left to ClampContent(), which picks the edge.
    if (room.x <= 0.0f) move.x = 0.0f;
    if (room.y <= 0.0f) move.y = 0.0f;
    MoveContent(move);
    ClampContent();
    onValueChanged_.Invoke("ScrollRect onValueChanged on " + Name());
}

void ScrollRect::OnBeginDrag(PointerEvent& e) {
    RectTransform* c = Content();
    if (!c || !CanvasGroup::InteractableAt(GetGameObject())) return;
    dragging_ = true;
    dragStartPointer_ = e.pressPosition;  // the content follows the finger from where it went down
    dragStartContent_ = c->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEvent& e) {
    RectTransform* c = Content();
    if (!dragging_ || !c) return;
    glm::vec2 before = c->AnchoredPosition();
    // Starting again from the recorded position keeps clamped travel from adding up: after
    // overshooting an edge, the content moves again only once the pointer is back in range.
    c->SetAnchoredPosition(dragStartContent_);
    MoveContent(e.position - dragStartPointer_);
    ClampContent();
    // No event is sent while the content is held at an edge.
    if (c->AnchoredPosition() != before) onValueChanged_.Invoke("ScrollRect onValueChanged on " + Name());
}

void ScrollRect::OnEndDrag(PointerEvent&) { dragging_ = false; }

}  // namespace tw
