// Immediate-mode GUI for Behaviour::OnGUI: widgets are functions called every frame
// that answer at once (did the button get clicked?) and record what they drew in a
// list the renderer draws after the frame (tests read it too).
// Rectangles here are pixels with the origin at the TOP-LEFT of the screen (y down);
// the list also keeps each one converted to the bottom-left screen origin.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/rect.h"

namespace tw::Gui {

enum class ItemKind { Button, Label };

// One thing drawn this frame, in call order.
struct Item {
    ItemKind kind = ItemKind::Label;
    Rect rect;        // as given: top-left origin, y down
    Rect screenRect;  // the same rectangle with the bottom-left origin the renderer uses
    std::string label;
    bool pressed = false;  // a button the primary pointer is holding down inside
};

// Draws a button; true in the frame the primary pointer is released inside `pixelRect`
// after it was pressed inside it (in this frame or an earlier one).
bool Button(Rect pixelRect, std::string label);
// Draws a line of text.
void Label(Rect pixelRect, std::string text);

// What OnGUI drew in the current frame (cleared when the frame's UI events run).
const std::vector<Item>& Items();
// Top-left pixel rectangle -> bottom-left screen rectangle (for the current screen height).
Rect ToScreen(Rect topLeftRect);

}  // namespace tw::Gui
