/*
 * Settles the UI layout and flattens the canvas trees into a list of draw items. Two hooks,
 * installed during static initialization, run RefreshLayout() ahead of UI events and rendering.
 * DrawOrder() then walks each root canvas with Visit(), which hands the current clip and nearest
 * rectangle down the tree. Hits() tests one item using only the values stored in it.
 */
#include "engine/ui/ui_draw.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace tw {

namespace {
// The layout pass runs before the event system (order 0) and before any renderer.
constexpr int kLayoutBeforeEventsOrder = -100;
constexpr int kLayoutBeforeDrawOrder = -1000;
// The constant exists only so that its initializer runs and adds the hooks.
const bool kHooksInstalled = [] {
    World::Get().AddHook(
        Phase::UiEvents, [] { Ui::RefreshLayout(); }, kLayoutBeforeEventsOrder);
    World::Get().AddHook(
        Phase::Render, [] { Ui::RefreshLayout(); }, kLayoutBeforeDrawOrder);
    return true;
}();

// Passed by value, so a clip or rectangle set in one subtree does not leak to its siblings.
struct VisitState {
    Canvas* canvas;
    RectTransform* nearest;
    Rect clip;
    bool clipped;
};

void Visit(const GameObject& g, VisitState s, std::vector<UiDrawItem>& out) {
    if (!g.ActiveInHierarchy()) return;
    // A disabled canvas drops its whole subtree, not just its own graphics.
    if (Canvas* c = g.GetComponent<Canvas>(); c && !c->Enabled()) return;
    RectTransform* own = RectOf(g);
    // A plain object with no rectangle above it yields no item, but its children are still
    // visited.
    if (!own && s.nearest) {
        UiDrawItem item;
        item.object = const_cast<GameObject*>(&g);
        item.rect = s.nearest;
        item.canvas = s.canvas;
        item.screenRect = s.nearest->ScreenRect();
        item.clip = s.clip;
        item.clipped = s.clipped;
        item.alpha = CanvasGroup::AlphaAt(g);
        item.blocksRaycasts = CanvasGroup::BlocksRaycastsAt(g);
        out.push_back(item);
        return;  // the 3D subtree is drawn and hit as one
    }
    if (own) {
        Rect screen = own->ScreenRect();
        // An object yields one item per enabled graphic, so it may appear several times or not at
        // all.
        for (Graphic* gr : g.GetComponents<Graphic>()) {
            if (!gr->Enabled()) continue;
            UiDrawItem item;
            item.object = const_cast<GameObject*>(&g);
            item.graphic = gr;
            item.rect = own;
            item.canvas = s.canvas;
            item.screenRect = screen;
            item.clip = s.clip;
            item.clipped = s.clipped;
            item.alpha = CanvasGroup::AlphaAt(g);
            item.raycastTarget = gr->RaycastTarget();
            item.blocksRaycasts = CanvasGroup::BlocksRaycastsAt(g);
            out.push_back(item);
        }
        // Comes after the object's own items, so a mask clips its descendants but not its own
        // graphics. Nested masks narrow the clip: 0 to 300 and 200 to 500 leave 200 to 300.
        if (RectMask* m = g.GetComponent<RectMask>(); m && m->Enabled()) {
            s.clip = s.clipped ? Rect::Intersect(s.clip, screen) : screen;
            s.clipped = true;
        }
        s.nearest = own;
    }
    for (auto& child : g.Children()) Visit(*child, s, out);
}
}  // namespace

bool UiDrawItem::Hits(glm::vec2 p) const {
    // Masks that do not overlap give an empty clip, which contains no point, so the item cannot be
    // hit though it is still listed.
    return raycastTarget && blocksRaycasts && screenRect.Contains(p) && (!clipped || clip.Contains(p));
}

namespace Ui {

void RefreshLayout() {
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        GameObject& root = canvas->GetGameObject();
        root.VisitDepthFirst(false, [](const GameObject& g) {
            for (LayoutGroup* lg : g.GetComponents<LayoutGroup>())
                if (lg->Enabled()) World::Guard(lg, "ApplyLayout", [&] { lg->ApplyLayout(); });
            return true;
        });
        // A separate pass, because a layout group can still change rectangles until the first pass
        // has ended. SyncTransform() works from anchors and sizes, not from the parent's synced
        // position.
        root.VisitDepthFirst(false, [](const GameObject& g) {
            if (RectTransform* r = RectOf(g)) r->SyncTransform();
            return true;
        });
    }
}

// The items hold plain pointers, so a list must not be used after its objects are destroyed.
std::vector<UiDrawItem> DrawOrder() {
    std::vector<UiDrawItem> out;
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder())
        Visit(canvas->GetGameObject(), VisitState{canvas, nullptr, Rect{}, false}, out);
    return out;
}

}  // namespace Ui
}  // namespace tw
