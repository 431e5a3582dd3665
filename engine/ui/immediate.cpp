/*
 * Keeps the immediate-mode draw list and the state of the primary press. BeginFrame empties the
 * list and notes a new press, the widget calls then append items and test against that press, and
 * EndFrame forgets it once released.
 */
#include "engine/ui/immediate.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace tw::Gui {

namespace {
// After the event system: the list is cleared before this frame's OnGUI pass.
constexpr int kFrameStartOrder = 100;

std::vector<Item> gItems;
bool gPressed = false;           // primary pointer went down and is not yet released
glm::vec2 gPressPosition{0.0f};  // bottom-left screen pixels

void BeginFrame() {
    gItems.clear();
    if (Input::GetMouseButtonDown(0)) {
        gPressed = true;
        gPressPosition = Input::MousePosition();
    }
}

// Waits for the end of the frame because Button still needs gPressed in the release frame to
// report a click.
void EndFrame() {
    if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) gPressed = false;
}

const bool kInstalled = [] {
    World::Get().AddHook(Phase::UiEvents, BeginFrame, kFrameStartOrder);
    World::Get().AddHook(Phase::EndOfFrame, EndFrame);
    World::AddResetHandler([] {
        // gPressPosition needs no reset, being read only while gPressed is set.
        gItems.clear();
        gPressed = false;
    });
    return true;
}();
}  // namespace

// Flips y and moves the reference from the top edge to the bottom one: on a screen 1080 high, y 20
// with height 50 becomes 1010.
Rect ToScreen(Rect r) { return {r.x, float(Input::ScreenHeight()) - r.y - r.height, r.width, r.height}; }

bool Button(Rect pixelRect, std::string label) {
    Rect screen = ToScreen(pixelRect);
    glm::vec2 pointer = Input::MousePosition();
    // The press must have started inside, so dragging onto a button and releasing there does not
    // click it.
    bool pressedInside = gPressed && screen.Contains(gPressPosition);
    bool clicked = pressedInside && Input::GetMouseButtonUp(0) && screen.Contains(pointer);
    bool holding = pressedInside && Input::GetMouseButton(0) && screen.Contains(pointer);
    gItems.push_back(Item{ItemKind::Button, pixelRect, screen, std::move(label), holding});
    return clicked;
}

void Label(Rect pixelRect, std::string text) {
    gItems.push_back(Item{ItemKind::Label, pixelRect, ToScreen(pixelRect), std::move(text), false});
}

// Refers to the live list, whose contents last until the next BeginFrame.
const std::vector<Item>& Items() { return gItems; }

}  // namespace tw::Gui
