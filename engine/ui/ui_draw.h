// The UI as the renderer and the event system see it: every root canvas's graphics
// in draw order, each with its screen rectangle, clip and alpha, and the layout pass
// that settles rectangles before either reads them.
//
// Draw order: root canvases by sorting order (then scene order), and inside a canvas
// depth first in child order, an object's own graphics before its children's. Later
// items are drawn on top and hit first.
//
// 3D objects under UI: an object with a plain Transform directly below a UI
// rectangle (a model shown in a menu) is one draw item together with its whole
// subtree, placed at its sibling position; for hit-testing it covers its
// RectTransform ancestor's rectangle, so it is hit wherever that rectangle is and
// nothing drawn later covers it. Its pointer events go to the 3D object, then bubble
// up through the UI as usual.
#pragma once
#include <vector>

#include "engine/ui/rect.h"

namespace tw {

class Canvas;
class GameObject;
class Graphic;
class RectTransform;

struct UiDrawItem {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;     // nullptr for a 3D subtree drawn with its UI parent
    RectTransform* rect = nullptr;  // the object's rectangle (for a 3D subtree: its UI parent's)
    Canvas* canvas = nullptr;       // the root canvas
    Rect screenRect;                // pixels, origin bottom-left
    Rect clip;                      // overlap of the RectMasks above (valid when clipped)
    bool clipped = false;
    float alpha = 1.0f;          // product of the CanvasGroup alphas above
    bool raycastTarget = true;   // the graphic's switch (always true for a 3D subtree)
    bool blocksRaycasts = true;  // no CanvasGroup above turns pointer hits off

    // Would a pointer at `p` hit this item (switches, rectangle and clip)?
    bool Hits(glm::vec2 p) const;
};

namespace Ui {
// Runs every enabled layout group of the active canvases (outer before inner), then
// writes rectangle pivots into the local positions (see rect_transform.h). Runs by
// itself before UI events and before drawing each frame.
void RefreshLayout();
// Every drawn item of the active canvases, bottom first.
std::vector<UiDrawItem> DrawOrder();
}  // namespace Ui

}  // namespace tw
