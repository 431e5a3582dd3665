// RectTransform: the transform of UI objects. A rectangle placed by anchors inside
// its parent's rectangle, in canvas units; the canvas scale turns those into screen
// pixels (origin bottom-left). Attaching one replaces the object's plain Transform.
//
// Placement: the anchors are fractions of the parent rectangle (0,0 = its bottom-left
// corner, 1,1 = its top-right). Their horizontal and vertical spans plus sizeDelta
// give the size; the pivot (a fraction of the own rectangle) sits at the anchors'
// pivot-weighted reference point plus anchoredPosition. A rectangle with no
// RectTransform ancestor is placed the same way inside the screen of its canvas; a
// canvas's own rectangle is the whole screen.
//
// Settings (scene files): anchorMin, anchorMax, pivot (vec2, default 0.5, 0.5),
// anchoredPosition (vec2, default 0, 0), sizeDelta (vec2, default 100, 100); the
// Transform settings (localPosition z, localScale) apply as well. Rotation is not
// applied to rectangles. localScale x/y scale the rectangle about its pivot (and
// everything below it).
//
// After the layout pass (Ui::RefreshLayout, run before UI events and before drawing)
// each rectangle's local position holds its pivot in the parent's space and a root
// canvas's scale holds the canvas scale, so the world space of a root canvas is
// screen pixels: 3D objects placed under a UI rectangle with a plain Transform are
// drawn in pixels relative to that rectangle's pivot.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/transform.h"
#include "engine/ui/rect.h"

namespace tw {

class Canvas;

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Transform {
    TW_TYPE(RectTransform, Transform)

public:
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    // Sets sizeDelta so the rectangle is `size` canvas units along `axis` with the current anchors.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The rectangle in its own space: origin at the pivot, canvas units.
    tw::Rect Rect() const;
    // The rectangle in the parent's own space (origin at the parent's pivot).
    tw::Rect RectInParent() const;
    glm::vec2 Size() const { return Compute().size; }
    // The rectangle on screen: pixels, origin bottom-left.
    tw::Rect ScreenRect() const;
    glm::vec2 ScreenCenter() const { return ScreenRect().Center(); }
    // Pixels per own unit along x and y (canvas scale times the local scales above).
    glm::vec2 ScreenScale() const { return Compute().scale; }
    // Own space (pivot origin) <-> screen pixels.
    glm::vec2 LocalToScreen(glm::vec2 local) const;
    glm::vec2 ScreenToLocal(glm::vec2 screen) const;

    // Nearest RectTransform above this one (plain Transforms in between are skipped).
    RectTransform* ParentRect() const;
    // The outermost Canvas at or above this object; nullptr when there is none.
    Canvas* RootCanvas() const;

    // Writes the pivot into the local position and, on a root canvas, the canvas
    // scale into the local scale (see the layout pass above). Returns true if either changed.
    bool SyncTransform();

private:
    // Own space to screen: screen = origin + scale * local; size in own units.
    struct Frame {
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
        glm::vec2 size{0.0f};
    };
    Frame Compute() const;
    // Where the pivot sits in the parent's own space, given the parent's rectangle.
    glm::vec2 PivotInParent(const tw::Rect& parentRect) const;
    void Changed() { Touch(); }

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
};

// The RectTransform of an object, or nullptr when it has a plain Transform.
RectTransform* RectOf(const GameObject& g);

}  // namespace tw
