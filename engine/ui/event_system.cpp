/*
 * Turns the frame's pointer states into callbacks on UI behaviours. A hook calls Process, which
 * takes one draw-order snapshot, finds the top object under each pointer and runs hover, press,
 * move and release in that order, so a press and its release may fall in one frame. What must
 * outlive the frame sits in gTracks, one Track per pointer id, and Deliver makes the actual calls.
 * The component only feeds its threshold into the shared gDragThreshold; the static queries read
 * the same state or hit-test afresh.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/pointer_event.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"

namespace tw {

TW_REGISTER(EventSystem) { t.Field("dragThreshold", &EventSystem::dragThreshold_); }

namespace {
constexpr float kDefaultDragThreshold = 5.0f;
// Delivered accepts id 0 and ids from this value up, so ids such as 1 and 2 are dropped.
constexpr int kFurtherTouchBase = 100;
constexpr uint32_t kDragBits = kOnBeginDrag | kOnDrag | kOnEndDrag;
constexpr uint32_t kHoverBits = kOnPointerEnter | kOnPointerExit;

// What the system remembers about one pointer between frames.
struct Track {
    Ref<GameObject> hovered;
    std::vector<Ref<GameObject>> hoverChain;  // entered receivers, deepest first
    // True from Press until Release; Move and Release run only while it is set.
    bool pressing = false;
    glm::vec2 pressPosition{0.0f};
    // The object under the press, kept even if it handles nothing, so that events can still name
    // it.
    Ref<GameObject> pressHit;
    Ref<GameObject> pressTarget;  // got the down
    Ref<GameObject> clickTarget;
    Ref<GameObject> dragTarget;
    bool dragging = false;
    // Set by a press, cleared when a drag starts or the pointer vanishes.
    bool eligibleForClick = false;
};

float gDragThreshold = kDefaultDragThreshold;
std::map<int, Track> gTracks;

void Process();

// Runs during static initialisation, so gTracks and gDragThreshold must stay declared above it.
// The reset handler drops presses and hovers, so none carries over a world reset.
const bool kInstalled = [] {
    World::Get().AddHook(Phase::UiEvents, [] { Process(); });
    World::AddResetHandler([] {
        gTracks.clear();
        gDragThreshold = kDefaultDragThreshold;
    });
    return true;
}();

// Later items are drawn over earlier ones, so the walk runs backwards and the first hit is the
// topmost. Returns nullptr when nothing is hit.
GameObject* TopHit(const std::vector<UiDrawItem>& items, glm::vec2 p) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->Hits(p)) return it->object;
    return nullptr;
}

// The type's pointerCallbacks mask tells which callbacks it overrides; one matching bit is enough.
// Disabled behaviours and those about to be destroyed do not count, so a search passes on to their
// ancestors.
bool Receives(const Component& c, uint32_t bits) {
    auto* b = dynamic_cast<const Behaviour*>(&c);
    return b && b->Enabled() && !b->IsPendingDestroy() && (b->Type().pointerCallbacks & bits) != 0;
}

bool HasReceiver(const GameObject& g, uint32_t bits) {
    for (auto& c : g.Components())
        if (Receives(*c, bits)) return true;
    return false;
}

// The object itself or the nearest ancestor with a behaviour that overrides one of `bits`.
GameObject* FindReceiver(GameObject* from, uint32_t bits) {
    for (GameObject* g = from; g; g = g->Parent())
        if (!g->IsPendingDestroy() && HasReceiver(*g, bits)) return g;
    return nullptr;
}

bool IsSelfOrAncestor(const GameObject& ancestor, const GameObject* g) {
    for (; g; g = g->Parent())
        if (g == &ancestor) return true;
    return false;
}

// Reads the track as it is now, so callers must update it before delivering. If no behaviour took
// the down, pressTarget falls back to the object hit.
PointerEvent MakeEvent(const Track& t, const PointerState& p) {
    PointerEvent e;
    e.pointerId = p.pointerId;
    e.position = p.position;
    e.delta = p.delta;
    e.pressPosition = t.pressPosition;
    e.pressTarget = t.pressTarget ? t.pressTarget : t.pressHit;
    e.dragging = t.dragging;
    return e;
}

// Calls `fn` on every enabled behaviour of g that overrides `bit`.
template <class Fn>
void Deliver(GameObject* g, uint32_t bit, const char* what, const Track& t, const PointerState& p, Fn fn) {
    if (!g || !g->ActiveInHierarchy()) return;
    // Collected first because a callback may add, remove or destroy components while the loop
    // runs. The refs are checked again before each call, so a behaviour that an earlier one
    // disabled is skipped.
    std::vector<Ref<Behaviour>> receivers;
    for (auto& c : g->Components())
        if (Receives(*c, bit)) receivers.emplace_back(static_cast<Behaviour*>(c.get()));
    // One event object serves all receivers, so a change one of them makes to it is seen by the
    // next.
    PointerEvent e = MakeEvent(t, p);
    e.target = g;
    for (auto& r : receivers) {
        Behaviour* b = r.Get();
        if (!b || b->IsPendingDestroy() || !b->Enabled()) continue;
        World::Guard(b, what, [&] { fn(*b, e); });
    }
}

// Compares the new chain of hover receivers with the stored one and notifies only the difference.
// Moving from one child to its sibling leaves their common parent entered: the parent gets neither
// exit nor enter.
void UpdateHover(Track& t, GameObject* hit, const PointerState& p) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = hit; g; g = g->Parent())
        if (HasReceiver(*g, kHoverBits)) chain.emplace_back(g);
    t.hovered = hit;
    if (chain == t.hoverChain) return;
    auto old = std::move(t.hoverChain);
    // Stored before any callback runs, so code called from here already sees the new hover state.
    t.hoverChain = chain;
    for (auto& o : old)
        if (std::find(chain.begin(), chain.end(), o) == chain.end())
            Deliver(o.Get(), kOnPointerExit, "OnPointerExit", t, p,
                    [](Behaviour& b, PointerEvent& e) { b.OnPointerExit(e); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (std::find(old.begin(), old.end(), *it) == old.end())
            Deliver(it->Get(), kOnPointerEnter, "OnPointerEnter", t, p,
                    [](Behaviour& b, PointerEvent& e) { b.OnPointerEnter(e); });
}

void Press(Track& t, GameObject* hit, const PointerState& p) {
    // A press on empty space has a null hit, which is inside no field, so it ends the edit too.
    if (InputField* f = InputField::Focused(); f && !IsSelfOrAncestor(f->GetGameObject(), hit))
        f->DeactivateInputField();
    t.pressing = true;
    t.pressPosition = p.position;
    t.pressHit = hit;
    // The three targets are looked up separately and may differ: a button inside a scrolling area
    // can take the down and click while an ancestor takes the drag. They stay fixed until the
    // release.
    t.pressTarget = FindReceiver(hit, kOnPointerDown);
    t.clickTarget = FindReceiver(hit, kOnPointerClick);
    t.dragTarget = FindReceiver(hit, kDragBits);
    t.dragging = false;
    t.eligibleForClick = true;
    Deliver(t.pressTarget.Get(), kOnPointerDown, "OnPointerDown", t, p,
            [](Behaviour& b, PointerEvent& e) { b.OnPointerDown(e); });
}

void Move(Track& t, const PointerState& p) {
    if (!t.dragging) {
        float moved = glm::length(p.position - t.pressPosition);
        // The test for zero movement matters when the threshold is 0, as otherwise a still pointer
        // would start a drag. With threshold 5, a press at (100, 100) and a pointer at (103, 104)
        // gives a distance of exactly 5, which starts one.
        if (!t.dragTarget || moved <= 0.0f || moved < gDragThreshold) return;
        t.dragging = true;
        // Reached only with a drag receiver, so without one a long movement can still end in a
        // click.
        t.eligibleForClick = false;
        Deliver(t.dragTarget.Get(), kOnBeginDrag, "OnBeginDrag", t, p,
                [](Behaviour& b, PointerEvent& e) { b.OnBeginDrag(e); });
    } else if (p.delta == glm::vec2(0.0f)) {
        return;
    }
    // Also reached in the frame the drag begins, so OnBeginDrag is followed at once by a first
    // OnDrag.
    Deliver(t.dragTarget.Get(), kOnDrag, "OnDrag", t, p, [](Behaviour& b, PointerEvent& e) { b.OnDrag(e); });
}

void Release(Track& t, GameObject* hit, const PointerState& p) {
    Deliver(t.pressTarget.Get(), kOnPointerUp, "OnPointerUp", t, p,
            [](Behaviour& b, PointerEvent& e) { b.OnPointerUp(e); });
    GameObject* click = t.clickTarget.Get();
    // Receivers are compared, not hit objects, so pressing a button's label and releasing on its
    // background still clicks the button.
    if (t.eligibleForClick && click && click == FindReceiver(hit, kOnPointerClick))
        Deliver(click, kOnPointerClick, "OnPointerClick", t, p,
                [](Behaviour& b, PointerEvent& e) { b.OnPointerClick(e); });
    if (t.dragging)
        Deliver(t.dragTarget.Get(), kOnEndDrag, "OnEndDrag", t, p,
                [](Behaviour& b, PointerEvent& e) { b.OnEndDrag(e); });
    // Cleared last: the up and end-drag events above must still report dragging and the press
    // target.
    t.pressing = t.dragging = t.eligibleForClick = false;
    t.pressHit.Reset();
    t.pressTarget.Reset();
    t.clickTarget.Reset();
    t.dragTarget.Reset();
}

bool Delivered(const PointerState& p) { return p.pointerId == 0 || p.pointerId >= kFurtherTouchBase; }

void Process() {
    // Taken once for all pointers, so layout or visibility changes made by a callback do not
    // affect hits until the next frame.
    std::vector<UiDrawItem> items = Ui::DrawOrder();
    std::set<int> seen;
    for (const PointerState& p : Input::Pointers()) {
        if (!Delivered(p)) continue;
        seen.insert(p.pointerId);
        Track& t = gTracks[p.pointerId];
        GameObject* hit = TopHit(items, p.position);
        // The mouse hovers at all times. A touch does so while held, and in the frame it lands
        // even if it is no longer held.
        bool hovers = !p.isTouch || p.held || p.pressedThisFrame;
        UpdateHover(t, hovers ? hit : nullptr, p);
        if (p.pressedThisFrame) Press(t, hit, p);
        if (t.pressing) Move(t, p);
        if (t.pressing && p.releasedThisFrame) Release(t, hit, p);
        // A lifted touch is no longer over anything, so its remaining hover chain gets its exits
        // after the up and click.
        if (p.isTouch && p.releasedThisFrame) UpdateHover(t, nullptr, p);
    }
    // A pointer that vanished (a cancelled touch) lets go where it was, without a click.
    for (auto it = gTracks.begin(); it != gTracks.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        Track& t = it->second;
        PointerState gone;
        gone.pointerId = it->first;
        // The track stores no later position, so these last events carry the press position.
        gone.position = t.pressPosition;
        t.eligibleForClick = false;
        if (t.pressing) Release(t, nullptr, gone);
        UpdateHover(t, nullptr, gone);
        // erase returns the next iterator; advancing the erased one would be undefined.
        it = gTracks.erase(it);
    }
}
}  // namespace

// Every enabling writes the component's own setting over a threshold set earlier through
// SetDragThreshold, which does not change the field.
void EventSystem::OnEnable() { SetDragThreshold(dragThreshold_); }
void EventSystem::OnDisable() { gDragThreshold = kDefaultDragThreshold; }

GameObject* EventSystem::HitTest(glm::vec2 screenPos) { return TopHit(Ui::DrawOrder(), screenPos); }

bool EventSystem::IsPointerOverUI() {
    std::vector<UiDrawItem> items = Ui::DrawOrder();
    for (const PointerState& p : Input::Pointers()) {
        if (!Delivered(p)) continue;
        // An idle touch is over nothing, but one released this frame still counts.
        if (p.isTouch && !p.held && !p.pressedThisFrame && !p.releasedThisFrame) continue;
        if (TopHit(items, p.position)) return true;
    }
    return false;
}

GameObject* EventSystem::Hovered(int pointerId) {
    // Uses find because operator[] would create a track for an unknown id.
    auto it = gTracks.find(pointerId);
    return it == gTracks.end() ? nullptr : it->second.hovered.Get();
}

float EventSystem::DragThreshold() { return gDragThreshold; }
void EventSystem::SetDragThreshold(float pixels) { gDragThreshold = std::max(0.0f, pixels); }

}  // namespace tw
