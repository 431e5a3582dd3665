// The screen layout check of the scene checker (tailwag_check_scenes --layout).
//
// Each subject (a scene of the build list, or a panel template "UI/" + panel type
// that the panel front end creates) runs in the game as a headless start would: a
// fresh world, a memory-only preference store, the scripted channel host, no network,
// English. The scene loads (or the panel opens on the front end's canvas) and the
// game runs for a few seconds so opening animations settle; loads of other scenes are
// refused, so the subject stays on screen. Then the engine's own layout pass and draw
// order (Ui::RefreshLayout, Ui::DrawOrder) give every rectangle on screen, canvas
// scaler, anchors, pivots, offsets, scales, layout groups and masks applied: what the
// renderer draws and the event system hits. This runs once per screen size. Only what
// a subject shows at its start is seen: pop-ups opened by a click are not.
//
// Rules, for every active interactive widget (Button, Toggle, Slider, InputField whose
// own interactable switch is on, the on-screen joystick and buttons) of every canvas
// drawn at the same time:
//   - it lies inside the screen (or covers all of it) "PATH is off screen at WxH"
//   - it is at least 44 x 44 canvas units          "PATH is smaller than 44x44 at WxH"
//   - no other widget overlaps it, nothing drawn above it covers any of it (a visible
//     graphic, or a pointer target even when transparent), and no visible text under
//     it runs into it                              "UPPER overlaps LOWER at WxH"
// and every visible text (its box and its glyphs) lies inside the screen
//                                                  "PATH text cut off at WxH".
// PATH is the object path from the scene root ("PlaceKit/PlaceCanvas/HUD/PauseButton");
// a part of another widget is named by that widget, a slot with texts by the slot. The
// labels of a widget off screen are not reported again as cut off.
//
// What may overlap, by rule (from how the event system picks the topmost raycast
// target along the draw order):
//   - a widget and its own descendants (a button's label or icon) or ancestors;
//   - anything below a screen-covering pointer target (a modal panel's backdrop, a
//     full-screen tap catcher) and anything drawn above it: the pointer cannot reach
//     what lies under it, so each such target starts a new layer of the screen and
//     overlaps count only inside one layer. A full-screen widget (a tap catcher) is
//     exempt from overlaps for the same reason.
//   - graphics drawn below a widget that are no text (a panel's background), and
//     anything covering the whole screen (a backdrop, a fade).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/ui/rect.h"

namespace tw::layout {

// ------------------------------------------------------------------ screen sizes
struct ScreenSize {
    int width = 0;
    int height = 0;
    std::string Label() const;  // "1280x720"
};
// 1280x720, 1920x1080, 2400x1080 (a long phone held sideways), 1024x768 and 800x1280
// (a phone held upright).
const std::vector<ScreenSize>& StandardSizes();
// "WxH" with positive sizes; false for anything else.
bool ParseSize(const std::string& text, ScreenSize& out);

// ------------------------------------------------------------------ one screen
// What the rules need of the live UI, copied out of the draw order.
struct Shot {
    struct Node {  // an object that draws or holds something that draws
        std::string path;
        int parent = -1;  // index into nodes; -1 at a root
    };
    struct Widget {
        int node = -1;
        Rect rect;                 // screen pixels, as laid out
        Rect visible;              // rect inside the masks above it (empty when masked away)
        float canvasScale = 1.0f;  // pixels per canvas unit of its root canvas
        int order = 0;             // draw index of its first item (its own graphic, else its first descendant's)
    };
    struct Item {  // one draw item, in draw order
        int node = -1;
        Rect rect;            // screen rect inside the masks above it
        bool target = false;  // the pointer can hit it (raycast target, not blocked by a group)
        bool seen = false;    // drawn visibly: not transparent (a text even while empty)
        bool text = false;    // a text that is seen
        // What it takes on screen inside the masks: a text's box together with its glyphs
        // where the renderer places them (glyphs may overflow the box; the box is the
        // room its changing contents take); the rectangle for anything else.
        Rect extent;
    };
    glm::vec2 screen{0.0f};
    std::vector<Node> nodes;
    std::vector<Widget> widgets;
    std::vector<Item> items;

    // True when node `a` is `b` or one of its ancestors.
    bool IsSelfOrAncestor(int a, int b) const;
};
// The UI of the live world now, at the current screen size (runs the layout pass first).
Shot Capture();

enum class FaultKind { Overlap, OffScreen, TooSmall, TextCutOff };
struct Fault {
    FaultKind kind = FaultKind::Overlap;
    std::string path;     // the widget or text at fault; for overlaps the upper one
    std::string other;    // overlaps: the lower one
    bool wholly = false;  // off screen or cut off: nothing of it lies on the screen
    // "SUBJECT: PATH overlaps OTHER at WxH" and the like.
    std::string Line(const std::string& subject, const ScreenSize& size) const;
};
// The faults of one screen, in a stable order (each at most once).
std::vector<Fault> FindFaults(const Shot& shot);

// ------------------------------------------------------------------ the whole check
struct Options {
    bool enabled = false;                // --layout
    std::vector<std::string> scenes;     // --layout-scene NAME (repeatable)
    std::vector<std::string> templates;  // --layout-template UI/TYPE (repeatable)
    std::vector<ScreenSize> sizes;       // --layout-size WxH (repeatable); empty = StandardSizes()
};
// Reads a layout option at argv[i] (and its value, advancing i); false when argv[i]
// is no layout option or its value is missing or bad.
bool ParseArgument(int argc, char** argv, int& i, Options& options);
// The layout options for the usage text.
const char* UsageText();

// Every panel template of the asset folders: "UI/X" for resources/UI/X.json where X
// is a registered panel type. Sorted.
std::vector<std::string> PanelTemplates();

// Runs the check: the given scenes and templates, or when neither is given every scene
// of the build list and every panel template, each at every size. Each fault goes to
// `report` as one line; `assets` are the folders to run with. Leaves the world reset.
// Returns the number of faults reported.
int Run(const Options& options, const AssetsOptions& assets, const std::function<void(const std::string&)>& report);

}  // namespace tw::layout
