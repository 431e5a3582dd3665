/*
 * Turns anchors, pivot and sizeDelta into rectangles on demand. Compute() recurses up the
 * RectTransform ancestors to the screen and combines their frames on the way back down; the size,
 * screen and conversion queries read its result. No frame is cached, so a setter's effect shows in
 * the next query. SyncTransform() carries the result the other way, into the inherited local
 * position, which the rectangle queries do not read.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace tw {

TW_REGISTER(RectTransform) {
    t.Field("anchorMin", &RectTransform::anchorMin_);
    t.Field("anchorMax", &RectTransform::anchorMax_);
    t.Field("pivot", &RectTransform::pivot_);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
    t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform* RectOf(const GameObject& g) { return dynamic_cast<RectTransform*>(&g.GetTransform()); }

void RectTransform::SetAnchorMin(glm::vec2 v) {
    anchorMin_ = v;
    Changed();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    anchorMax_ = v;
    Changed();
}
// Stores both anchors before the single Changed() call. Values are neither clamped nor ordered.
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}
void RectTransform::SetPivot(glm::vec2 v) {
    pivot_ = v;
    Changed();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    anchoredPosition_ = v;
    Changed();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    sizeDelta_ = v;
    Changed();
}

RectTransform* RectTransform::ParentRect() const {
    if (!gameObject_) return nullptr;
    for (GameObject* p = gameObject_->Parent(); p; p = p->Parent())
        if (RectTransform* r = RectOf(*p)) return r;
    return nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Does not stop at the first hit: a Canvas further up replaces the one found below it.
    for (const GameObject* g = gameObject_; g; g = g->Parent())
        if (Canvas* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    RectTransform* p = ParentRect();
    float parentSize;
    if (p) {
        parentSize = p->Size()[i];
    } else {
        Canvas* c = RootCanvas();
        parentSize = UiScreenSize()[i] / (c ? c->ScaleFactor() : 1.0f);
    }
    // Solves the size formula in Compute() for sizeDelta: parent 800, anchors 0.25 to 0.75 and a
    // wanted size of 300 give 300 - 800 * 0.5 = -100. If the anchors differ on this axis, a later
    // change of the parent's size changes the result again.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    Changed();
}

glm::vec2 RectTransform::PivotInParent(const tw::Rect& pr) const {
    glm::vec2 lo = pr.Min() + anchorMin_ * pr.Size();
    glm::vec2 hi = pr.Min() + anchorMax_ * pr.Size();
    // The pivot weights the span between the anchors: from -400 to 400, pivot 0.25 lands on -200
    // before the offset.
    return lo + (hi - lo) * pivot_ + anchoredPosition_;
}

RectTransform::Frame RectTransform::Compute() const {
    Frame parent;
    tw::Rect parentRect;
    if (RectTransform* p = ParentRect()) {
        parent = p->Compute();
        // Same rectangle as p->Rect(), built from the frame at hand to avoid running the parent's
        // Compute() twice.
        parentRect = {-p->pivot_.x * parent.size.x, -p->pivot_.y * parent.size.y, parent.size.x, parent.size.y};
    } else {
        glm::vec2 screen = UiScreenSize();
        Canvas* own = gameObject_ ? gameObject_->GetComponent<Canvas>() : nullptr;
        Canvas* canvas = own ? own : RootCanvas();
        float s = canvas ? canvas->ScaleFactor() : 1.0f;
        // Anchors, sizeDelta and local scale are ignored here. A 1920 x 1080 screen at scale 2
        // with pivot 0.5 gives origin (960, 540) and size 960 x 540. SyncTransform() stores the
        // canvas scale in localScale_, so multiplying by it here would count that scale twice.
        if (own) return Frame{pivot_ * screen, glm::vec2(s), screen / s};
        // No rectangle above: the screen of the canvas (if any) is the parent, origin bottom-left.
        parent = Frame{glm::vec2(0.0f), glm::vec2(s), screen / s};
        parentRect = {0.0f, 0.0f, parent.size.x, parent.size.y};
    }
    glm::vec2 size = parentRect.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    glm::vec2 pos = PivotInParent(parentRect);
    // The size stays unscaled; localScale_ goes into the frame's scale and so reaches the
    // descendants.
    return Frame{parent.origin + parent.scale * pos, parent.scale * glm::vec2(localScale_), size};
}

tw::Rect RectTransform::Rect() const {
    glm::vec2 size = Compute().size;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

tw::Rect RectTransform::RectInParent() const {
    glm::vec2 size = Compute().size;
    tw::Rect parentRect;
    if (RectTransform* p = ParentRect()) {
        parentRect = p->Rect();
    } else {
        Canvas* canvas = RootCanvas();
        glm::vec2 screenUnits = UiScreenSize() / (canvas ? canvas->ScaleFactor() : 1.0f);
        parentRect = {0.0f, 0.0f, screenUnits.x, screenUnits.y};
    }
    glm::vec2 pos = PivotInParent(parentRect);
    glm::vec2 scaled = size * glm::vec2(localScale_);
    // FromMinMax sorts the corners, so a negative local scale still gives a positive width and
    // height.
    return tw::Rect::FromMinMax(pos - pivot_ * scaled, pos + (glm::vec2(1.0f) - pivot_) * scaled);
}

tw::Rect RectTransform::ScreenRect() const {
    Frame f = Compute();
    glm::vec2 lo = -pivot_ * f.size, hi = (glm::vec2(1.0f) - pivot_) * f.size;
    return tw::Rect::FromMinMax(f.origin + f.scale * lo, f.origin + f.scale * hi);
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 local) const {
    Frame f = Compute();
    return f.origin + f.scale * local;
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const {
    Frame f = Compute();
    glm::vec2 d = screen - f.origin;
    // An axis scaled to zero has no inverse; it reads 0 instead of dividing by zero.
    return {f.scale.x != 0.0f ? d.x / f.scale.x : 0.0f, f.scale.y != 0.0f ? d.y / f.scale.y : 0.0f};
}

bool RectTransform::SyncTransform() {
    if (!gameObject_) return false;
    glm::vec3 pos = localPosition_, scale = localScale_;
    GameObject* parent = gameObject_->Parent();
    Canvas* own = gameObject_->GetComponent<Canvas>();
    if (own && !ParentRect()) {
        Frame f = Compute();
        pos = glm::vec3(f.origin, localPosition_.z);
        scale = glm::vec3(f.scale.x);
    } else if (parent && RectOf(*parent)) {
        RectTransform* p = RectOf(*parent);
        // Only x and y come from the layout; z and the local scale stay as set.
        pos = glm::vec3(PivotInParent(p->Rect()), localPosition_.z);
    } else {
        return false;
    }
    // Touch() is skipped when the layout pass finds nothing new.
    if (pos == localPosition_ && scale == localScale_) return false;
    localPosition_ = pos;
    localScale_ = scale;
    Touch();
    return true;
}

}  // namespace tw
