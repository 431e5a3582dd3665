/*
 * Runs scenes and panel templates without a display at several screen sizes and reports widgets
 * and texts that overlap, leave the screen, are too small or are cut off. Run gives each subject
 * and size a fresh Stage, lets the game run until it settles, then has Capture turn the UI draw
 * list into a Shot of plain nodes, items and widgets. FindFaults works on that Shot alone, relying
 * on items and widgets being in draw order. Faults wait in a pending list until every size of the
 * subject is done, because whether something counts as parked off screen depends on all sizes
 * together.
 */
#include "tools/layout_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/button.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/render/gl/font.h"
#include "engine/render/renderer.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/services/web.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"
#include "game/panels/language.h"
#include "game/panels/ui_manager.h"
#include "game/services/host_protocols.h"

namespace fs = std::filesystem;

namespace tw::layout {

namespace {
// The fault text in Fault::Line spells out 44x44 by hand, so a change here has to be made there
// too.
constexpr float kMinUnits = 44.0f;      // smallest widget side, canvas units
constexpr float kEdge = 0.5f;           // pixels a rectangle may pass the screen edge by (rounding)
constexpr float kMinOverlap = 1.0f;     // pixels both ways before two rectangles overlap
constexpr float kMinAlpha = 0.01f;      // a text drawn fainter than this is not seen
constexpr double kSettleSeconds = 3.0;  // opening animations and delayed buttons are done by then
constexpr int kFps = 30;

bool Empty(const Rect& r) { return r.width <= 0.0f || r.height <= 0.0f; }

// On a 1280 wide screen a right edge at 1280.5 still counts as inside, one at 1281 does not.
bool Inside(const Rect& r, glm::vec2 screen) {
    return r.x >= -kEdge && r.y >= -kEdge && r.x + r.width <= screen.x + kEdge && r.y + r.height <= screen.y + kEdge;
}

// The tolerance works the other way round here: a rectangle may fall half a pixel short of each
// edge and still count as covering the screen.
bool Covers(const Rect& r, glm::vec2 screen) {
    return r.x <= kEdge && r.y <= kEdge && r.x + r.width >= screen.x - kEdge && r.y + r.height >= screen.y - kEdge;
}

// Both sides of the common area must exceed the limit, so neighbours that share an edge, or a
// strip exactly one pixel wide, do not count.
bool Overlap(const Rect& a, const Rect& b) {
    Rect o = Rect::Intersect(a, b);
    return o.width > kMinOverlap && o.height > kMinOverlap;
}

// Nothing of the rectangle lies on the screen.
bool Outside(const Rect& r, glm::vec2 screen) {
    return r.x >= screen.x - kEdge || r.y >= screen.y - kEdge || r.x + r.width <= kEdge || r.y + r.height <= kEdge;
}

Rect Unite(const Rect& a, const Rect& b) {
    return Rect::FromMinMax(glm::min(a.Min(), b.Min()), glm::max(a.Max(), b.Max()));
}

// The widgets the player touches: every Selectable and the on-screen controls. A
// Selectable whose own interactable switch is off only shows something (a progress bar).
bool IsWidget(const GameObject& g) {
    // A disabled component or a Selectable that is not interactable does not settle the answer:
    // the loop goes on, and another component on the same object can still make it a widget.
    for (auto& c : g.Components()) {
        auto* b = dynamic_cast<const Behaviour*>(c.get());
        if (!b || !b->Enabled() || b->IsPendingDestroy()) continue;
        if (auto* s = dynamic_cast<const Selectable*>(b)) {
            if (s->Interactable()) return true;
        } else if (dynamic_cast<const OnScreenJoystick*>(b) || dynamic_cast<const OnScreenButton*>(b)) {
            return true;
        }
    }
    return false;
}

// The glyphs of a text where the UI painter places them; the box when no font loads.
bool InkOf(const Text& text, const UiDrawItem& item, Rect& ink) {
    // Returns false, with ink untouched, only when the layout yields no glyphs. The result can be
    // larger than the text's box, which is how Capture notices text running out of it.
    RenderGl::Font* font = RenderGl::FontFor(text.Font());
    if (!font) {
        ink = item.screenRect;
        return true;
    }
    const float scale = item.rect ? item.rect->ScreenScale().y : 1.0f;
    // Font size 24 on a canvas scaled by 1.5 is laid out at 36 pixels. The lower bound of 1 keeps
    // a very small scale from rounding to a size of zero.
    const int px = std::max(1, int(std::lround(float(text.FontSize()) * scale)));
    RenderGl::TextLayout layout = RenderGl::LayoutText(*font, text.GetText(), px, item.screenRect, text.Alignment(),
                                                       text.LineSpacing(), true);
    if (layout.glyphs.empty()) return false;
    ink = layout.glyphs.front().rect;
    for (const RenderGl::PlacedGlyph& g : layout.glyphs) ink = Unite(ink, g.rect);
    return true;
}
}  // namespace

// ---------------------------------------------------------------- screen sizes
std::string ScreenSize::Label() const { return std::to_string(width) + "x" + std::to_string(height); }

const std::vector<ScreenSize>& StandardSizes() {
    static const std::vector<ScreenSize> sizes{{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}, {800, 1280}};
    return sizes;
}

// Takes "1280x720" and refuses "x720", "1280x", "0x720" and "1280x720x2", whose second part holds
// a non-digit. On failure out keeps its old value.
bool ParseSize(const std::string& text, ScreenSize& out) {
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int& v) {
        // Five digits at most keeps std::stoi within range, so it cannot throw; the digit test
        // also rules out signs and spaces.
        if (s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(s);
        return v > 0;
    };
    ScreenSize s;
    if (!number(text.substr(0, x), s.width) || !number(text.substr(x + 1), s.height)) return false;
    out = s;
    return true;
}

// ---------------------------------------------------------------- one screen
bool Shot::IsSelfOrAncestor(int a, int b) const {
    // Climbs from b towards the root, where parent is -1. A negative a or b therefore gives false.
    for (int n = b; n >= 0; n = nodes[size_t(n)].parent)
        if (n == a) return true;
    return false;
}

// The layout is refreshed before the draw list is taken, so the rectangles belong to the current
// state. An item's index in the Shot is its place in the draw order, and a widget is found only
// through an item drawn at or below it.
Shot Capture() {
    Ui::RefreshLayout();
    const std::vector<UiDrawItem> items = Ui::DrawOrder();
    Shot shot;
    shot.screen = UiScreenSize();
    std::unordered_map<const GameObject*, int> nodes;
    // Adds the parent before the object itself, so a parent's index is smaller than its
    // children's. Siblings of the same name get separate nodes but the same path.
    std::function<int(const GameObject*)> node = [&](const GameObject* g) -> int {
        if (!g) return -1;
        if (auto it = nodes.find(g); it != nodes.end()) return it->second;
        int parent = node(g->Parent());
        Shot::Node n;
        n.parent = parent;
        n.path = parent >= 0 ? shot.nodes[size_t(parent)].path + "/" + g->Name() : g->Name();
        shot.nodes.push_back(std::move(n));
        return nodes[g] = int(shot.nodes.size()) - 1;
    };
    // The walk up from an item stops at the first object already in this set, since the walk that
    // added it went on through its ancestors as well. That keeps each widget to one entry, with
    // the order of the first item met.
    std::unordered_set<const GameObject*> looked;  // objects already asked whether they are widgets
    for (size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& d = items[i];
        Shot::Item item;
        item.node = node(d.object);
        // Clipped first, so an item scrolled out of its mask ends up empty and is neither seen nor
        // a target.
        item.rect = d.clipped ? Rect::Intersect(d.screenRect, d.clip) : d.screenRect;
        item.target = d.raycastTarget && d.blocksRaycasts && !Empty(item.rect);
        item.extent = item.rect;
        // The two alphas multiply: 0.1 from the item and 0.05 from the colour give 0.005, below
        // kMinAlpha, so the item is not seen. It can still be a pointer target.
        const float alpha = d.alpha * (d.graphic ? d.graphic->GetColor().a : 1.0f);
        item.seen = alpha >= kMinAlpha && !Empty(item.rect);
        if (auto* text = dynamic_cast<const Text*>(d.graphic)) {
            // Its box counts even while empty: that is the room the game fills in later.
            item.text = item.seen;
            Rect ink;
            if (item.text && !text->GetText().empty() && InkOf(*text, d, ink)) {
                // Starts from the unclipped box and clips last, so glyphs that overflow the box
                // count as far as the mask lets them show.
                Rect drawn = Unite(d.screenRect, ink);
                item.extent = d.clipped ? Rect::Intersect(drawn, d.clip) : drawn;
            }
        }
        shot.items.push_back(item);
        // The widgets at or above this object: the first item met is the first one drawn.
        for (const GameObject* g = d.object; g && looked.insert(g).second; g = g->Parent()) {
            RectTransform* rt = RectOf(*g);
            if (!rt || !IsWidget(*g)) continue;
            Shot::Widget w;
            w.node = node(g);
            // rect stays whole for the size test, while visible is cut by the clip of the item
            // that led here and serves the position and overlap tests.
            w.rect = rt->ScreenRect();
            w.visible = d.clipped ? Rect::Intersect(w.rect, d.clip) : w.rect;
            w.canvasScale = d.canvas ? d.canvas->ScaleFactor() : 1.0f;
            w.order = int(i);
            shot.widgets.push_back(w);
        }
    }
    // FindFaults takes a later widget to be drawn above an earlier one. Widgets with equal order
    // come from one walk up the tree, so they are ancestor and descendant, a pair the overlap test
    // skips anyway.
    std::sort(shot.widgets.begin(), shot.widgets.end(),
              [](const Shot::Widget& a, const Shot::Widget& b) { return a.order < b.order; });
    return shot;
}

std::string Fault::Line(const std::string& subject, const ScreenSize& size) const {
    std::string at = " at " + size.Label();
    switch (kind) {
        case FaultKind::Overlap: return subject + ": " + path + " overlaps " + other + at;
        case FaultKind::OffScreen: return subject + ": " + path + " is off screen" + at;
        case FaultKind::TooSmall: return subject + ": " + path + " is smaller than 44x44" + at;
        case FaultKind::TextCutOff: return subject + ": " + path + " text cut off" + at;
    }
    return subject + ": " + path + at;
}

// Works on the Shot only and touches no game state. Faults come out as widget position and size
// first, then overlaps, then cut off texts.
std::vector<Fault> FindFaults(const Shot& shot) {
    std::vector<Fault> out;
    // One fault per kind and pair of paths. The wholly flag is not part of the key, so when two
    // objects share a path the first one's flag stands.
    std::set<std::tuple<FaultKind, std::string, std::string>> seen;
    auto add = [&](FaultKind kind, const std::string& path, const std::string& other = "", bool wholly = false) {
        if (seen.emplace(kind, path, other).second) out.push_back({kind, path, other, wholly});
    };
    auto path = [&](int node) -> const std::string& { return shot.nodes[size_t(node)].path; };

    // A pointer target covering the screen starts a new layer: nothing under it is reachable.
    std::vector<int> layer(shot.items.size());
    // The counter rises before it is stored, so the covering item belongs to the layer it opens.
    // With a full-screen blocker as item 5, items 0 to 4 are in layer 0 and the dialog from item 5
    // on is in layer 1.
    int current = 0;
    for (size_t i = 0; i < shot.items.size(); ++i) {
        if (shot.items[i].target && Covers(shot.items[i].rect, shot.screen)) ++current;
        layer[i] = current;
    }
    // The nearest widget at or above each node.
    std::vector<int> owner(shot.nodes.size(), -1);
    for (size_t w = 0; w < shot.widgets.size(); ++w) owner[size_t(shot.widgets[w].node)] = int(w);
    // Parents come before children in nodes, so a parent's owner is already settled when a child
    // asks for it. A node with no widget above it keeps -1.
    for (size_t n = 0; n < shot.nodes.size(); ++n)
        for (int m = int(n); m >= 0 && owner[n] < 0; m = shot.nodes[size_t(m)].parent) owner[n] = owner[size_t(m)];

    // A part of another widget than `other` is named by that widget (its label is the button).
    auto widgetOf = [&](int node, int other) {
        // When the owning widget is `other` or contains it, the node keeps its own name; otherwise
        // the fault would say that a widget overlaps itself or its own part.
        int by = owner[size_t(node)];
        if (by < 0 || shot.IsSelfOrAncestor(shot.widgets[size_t(by)].node, other)) return node;
        return shot.widgets[size_t(by)].node;
    };

    // Remembered per widget so that the text pass at the end does not report a button's label on
    // top of the button.
    std::vector<char> offScreen(shot.widgets.size(), 0);
    for (size_t i = 0; i < shot.widgets.size(); ++i) {
        const Shot::Widget& w = shot.widgets[i];
        if (Empty(w.visible)) continue;  // masked away (a scroll view's row out of view)
        // A tap catcher larger than the screen is reachable everywhere on it.
        if (!Inside(w.visible, shot.screen) && !Covers(w.visible, shot.screen)) {
            offScreen[i] = 1;
            add(FaultKind::OffScreen, path(w.node), "", Outside(w.visible, shot.screen));
        }
        // Measured in canvas units on the unclipped rectangle: 66 pixels at scale 1.5 are 44 units
        // and pass, 60 pixels are 40 and fail. A row half scrolled out of view is not called small
        // for that. The slack of 0.001 absorbs the rounding of the division.
        glm::vec2 units = w.rect.Size() / w.canvasScale;
        if (units.x < kMinUnits - 1e-3f || units.y < kMinUnits - 1e-3f) add(FaultKind::TooSmall, path(w.node));
    }

    for (size_t a = 0; a < shot.widgets.size(); ++a) {
        const Shot::Widget& lower = shot.widgets[a];
        // A widget filling the screen, such as a tap catcher, would overlap everything in its
        // layer, so it takes no part on either side.
        if (Empty(lower.visible) || Covers(lower.visible, shot.screen)) continue;
        const int lowerLayer = layer[size_t(lower.order)];
        // Another widget over it.
        for (size_t b = a + 1; b < shot.widgets.size(); ++b) {
            const Shot::Widget& upper = shot.widgets[b];
            if (Empty(upper.visible) || Covers(upper.visible, shot.screen)) continue;
            // Widgets in different layers have a full-screen pointer target between them, so they
            // do not compete for the same tap.
            if (layer[size_t(upper.order)] != lowerLayer) continue;
            if (shot.IsSelfOrAncestor(lower.node, upper.node) || shot.IsSelfOrAncestor(upper.node, lower.node))
                continue;
            if (Overlap(lower.visible, upper.visible)) add(FaultKind::Overlap, path(upper.node), path(lower.node));
        }
        // What is drawn over it and hides it, or takes the pointer where it covers it.
        std::vector<char> over(shot.nodes.size(), 0);
        std::vector<int> overItems;
        for (size_t i = 0; i < shot.items.size(); ++i) {
            const Shot::Item& item = shot.items[i];
            // The widget's own parts, like its label and icon, are meant to lie on it.
            if (layer[i] != lowerLayer || shot.IsSelfOrAncestor(lower.node, item.node)) continue;
            if (Covers(item.extent, shot.screen) || !Overlap(item.extent, lower.visible)) continue;
            // Above the widget an invisible item counts too if it takes the pointer, since it
            // would swallow the tap. Below the widget only texts count, because a plain picture
            // there is just background.
            if (int(i) > lower.order && (item.seen || item.target)) {
                over[size_t(item.node)] = 1;
                overItems.push_back(int(i));
            } else if (int(i) < lower.order && item.text && !shot.IsSelfOrAncestor(item.node, lower.node)) {
                add(FaultKind::Overlap, path(lower.node), path(widgetOf(item.node, lower.node)));  // a text under it
            }
        }
        for (int i : overItems) {
            // Named by the outermost object that lies over it (a slot, not each of its texts).
            int named = shot.items[size_t(i)].node;
            // Climbs to the root and keeps the last marked node, passing over unmarked ones
            // between. If a slot, its icon and its count all cover the button, all three are named
            // as the slot and add() keeps a single fault.
            for (int n = named; n >= 0; n = shot.nodes[size_t(n)].parent)
                if (over[size_t(n)]) named = n;
            add(FaultKind::Overlap, path(widgetOf(named, lower.node)), path(lower.node));
        }
    }

    // Texts cut off, but not the labels of widgets already off screen.
    for (const Shot::Item& item : shot.items) {
        int by = owner[size_t(item.node)];
        // Uses extent, so a text whose box fits but whose glyphs run past the screen edge is
        // reported as well.
        if (item.text && !Inside(item.extent, shot.screen) && !(by >= 0 && offScreen[size_t(by)]))
            add(FaultKind::TextCutOff, path(item.node), "", Outside(item.extent, shot.screen));
    }
    return out;
}

// ---------------------------------------------------------------- options
bool ParseArgument(int argc, char** argv, int& i, Options& options) {
    // False means an unknown argument, a missing value or a bad one, and the caller answers with
    // the usage text. i moves only past a value that was used; the caller's loop steps over the
    // option itself.
    std::string a = argv[i];
    if (a == "--layout") {
        options.enabled = true;
        return true;
    }
    if (a != "--layout-scene" && a != "--layout-template" && a != "--layout-size") return false;
    if (i + 1 >= argc) return false;
    std::string value = argv[i + 1];
    if (a == "--layout-size") {
        ScreenSize s;
        if (!ParseSize(value, s)) return false;
        options.sizes.push_back(s);
    } else if (value.empty()) {
        return false;
    } else {
        (a == "--layout-scene" ? options.scenes : options.templates).push_back(value);
    }
    // Naming a scene, template or size switches the check on without a separate --layout.
    options.enabled = true;
    ++i;
    return true;
}

const char* UsageText() {
    return "       [--layout] [--layout-scene NAME]... [--layout-template UI/TYPE]... [--layout-size WxH]...\n";
}

std::vector<std::string> PanelTemplates() {
    // The set gives a sorted list and merges a template found in several asset folders into one
    // entry.
    std::set<std::string> out;
    const TypeInfo& panel = game::BasePanel::StaticType();
    for (const fs::path& folder : Assets::SearchFolders()) {
        std::error_code ec;
        // A folder without resources/UI sets ec, and the loop is then not entered. Subfolders are
        // not searched.
        for (auto it = fs::directory_iterator(folder / "resources" / "UI", ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
            std::u8string stem = it->path().stem().u8string();
            std::string name(stem.begin(), stem.end());
            // The file name must equal a registered type derived from BasePanel, because Run shows
            // the panel by that type; other templates are passed over.
            if (const TypeInfo* t = TypeRegistry::Find(name); t && t->IsA(panel)) out.insert("UI/" + name);
        }
    }
    return {out.begin(), out.end()};
}

// ---------------------------------------------------------------- the whole check
namespace {

// The game as a headless start runs it, one subject at a time.
class Stage {
public:
    explicit Stage(const AssetsOptions& assets) {
        std::error_code ec;
        // The process id keeps two checks running at the same time out of each other's data
        // folder, which the destructor deletes.
        data_ = fs::temp_directory_path(ec) / ("tailwag_layout_" + std::to_string(::getpid()));
        Assets::Init(assets);
        Audio::UseSilentBackend();
        Render::SetScreenSizeSource([] { return UiScreenSize(); });
        poll_ = World::Get().AddHook(
            Phase::Input,
            [] {
                WebClient::Poll();
                ChannelBridge::Poll();
            },
            -10);
    }
    ~Stage() {
        World::Get().RemoveHook(poll_);
        World::Reset();
        ChannelBridge::Reset();
        Application::Reset();
        // Begin installs a builder that refuses all scenes but one; this puts the ordinary one
        // back for whatever runs afterwards.
        SceneManager::SetBuilder(&Assets::BuildScene);
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    // A fresh start at `size` in which only `scene` can be loaded ("" = none).
    void Begin(const ScreenSize& size, const std::string& scene) {
        // State is reset before the new settings are made, so a subject does not start with what
        // the previous subject or size left behind. Offline, a fixed language and a scripted host
        // keep runs comparable.
        Application::Reset();
        Application::SetDataFolder(data_);
        Application::SetNetworkReachable(false);
        Application::SetSystemLanguage("en-US");
        World::Reset();
        ChannelBridge::Reset();
        Random::Reset();
        Prefs::Bind(nullptr);
        Prefs::Store().DeleteAll();
        ChannelBridge::SetHost(std::make_unique<ScriptedChannelHost>(game::ScriptedProtocol()));
        Time::SetTimeScale(1);
        Input::SetScreenSize(size.width, size.height);
        // Captures scene by value, since the builder stays installed after Begin returns.
        SceneManager::SetBuilder([scene](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                         std::string& err) {
            // A scene that tries to move on to another one fails to load it, so the capture shows
            // the subject asked for. With an empty scene any named scene is refused.
            if (name != scene) {
                err = "the layout check stays in " + (scene.empty() ? std::string("its panel") : scene);
                return false;
            }
            return Assets::BuildScene(name, roots, err);
        });
    }
    void Settle() {
        // 3 seconds at 30 frames a second are 90 frames of a fixed step, so the outcome does not
        // hang on how fast the machine is.
        for (int f = 0; f < int(kSettleSeconds * kFps); ++f) World::Get().RunFrame(1.0 / kFps);
    }

private:
    fs::path data_;
    int poll_ = -1;
};

}  // namespace

// Returns the number of lines reported, unknown subjects included.
int Run(const Options& options, const AssetsOptions& assets, const std::function<void(const std::string&)>& report) {
    const std::vector<ScreenSize>& sizes = options.sizes.empty() ? StandardSizes() : options.sizes;
    Stage stage(assets);
    std::vector<std::string> scenes = options.scenes, templates = options.templates;
    // The full lists are used only when neither kind was named: asking for one scene checks no
    // templates, and the other way round.
    if (scenes.empty() && templates.empty()) {
        scenes = SceneManager::BuildList();
        templates = PanelTemplates();
    }
    int faults = 0;
    // A subject's faults at every size, reported once all sizes are seen: a widget or text
    // that lies wholly outside the screen at every size is parked there by the game (a
    // board that slides in later), not laid out off the screen, and is no fault.
    std::vector<std::pair<ScreenSize, Fault>> pending;
    auto check = [&](const std::string&, const ScreenSize& size) {
        for (Fault& f : FindFaults(Capture())) pending.emplace_back(size, std::move(f));
    };
    auto flush = [&](const std::string& subject) {
        // With five sizes, a path wholly outside at all five reaches 5 and is dropped; at four of
        // them it stays at 4 and those four are reported. With a single size one sighting is
        // enough to drop it. Faults only partly off screen are always reported.
        std::map<std::string, size_t> whollyOff;
        for (const auto& [size, f] : pending)
            if (f.wholly) ++whollyOff[f.path];
        for (const auto& [size, f] : pending) {
            if (f.wholly && whollyOff[f.path] >= sizes.size()) continue;
            report(f.Line(subject, size));
            ++faults;
        }
        pending.clear();
    };
    for (const std::string& scene : scenes)
        for (const ScreenSize& size : sizes) {
            stage.Begin(size, scene);
            if (!SceneManager::SceneExists(scene)) {
                report(scene + ": no such scene to lay out");
                ++faults;
                // The name is as unknown at the next size, so one line is enough. This happens at
                // the first size, before anything is pending.
                break;
            }
            SceneManager::LoadScene(scene);
            stage.Settle();
            check(scene, size);
            // Compares addresses, not values, which works because size refers to an element of
            // sizes itself. A copy in the loop would never match and the faults would never be
            // flushed.
            if (&size == &sizes.back()) flush(scene);
        }
    for (const std::string& path : templates)
        for (const ScreenSize& size : sizes) {
            stage.Begin(size, "");
            // Both "UI/Shop" and "Shop" become "Shop", used as the type name and, with the prefix
            // put back, as the template path.
            const std::string name = path.rfind("UI/", 0) == 0 ? path.substr(3) : path;
            const TypeInfo* type = TypeRegistry::Find(name);
            // The type must be registered, be a panel and have a template that loads, all checked
            // before ShowPanel is asked to build it.
            if (!type || !type->IsA(game::BasePanel::StaticType()) || !Resources::LoadTemplate("UI/" + name)) {
                report(path + ": no panel template UI/" + name + " of a panel type " + name);
                ++faults;
                break;
            }
            game::UIManager::instance().ShowPanel(*type);
            stage.Settle();
            check("UI/" + name, size);
            if (&size == &sizes.back()) flush("UI/" + name);
        }
    return faults;
}

}  // namespace tw::layout
