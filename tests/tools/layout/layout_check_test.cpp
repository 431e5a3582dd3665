// The screen layout check: each rule on a tiny screen built for it, then the whole
// check on fixture files (a scene and a panel template) at the standard sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/panels/ui_manager.h"
#include "tools/layout_check.h"

namespace tw::game {
// A panel type of the test's own, so a fixture template can be opened as a panel.
class LayoutProbePanel : public BasePanel {
    TW_TYPE(LayoutProbePanel, BasePanel)
};
// The class name has to agree with the fixture template UI/LayoutProbePanel. The tests below
// expect UI/Canvas to be refused because Canvas is no panel type.
TW_REGISTER(LayoutProbePanel) {}
}  // namespace tw::game

namespace tw::layout {
namespace {

const std::string kData = TAILWAG_TEST_DATA;

// ---------------------------------------------------------------- fixture pieces
Json Vec(glm::vec2 v) { return Json::array({v.x, v.y}); }

// A rectangle centred in its parent, moved by `pos`, `size` canvas units.
Json Box(const std::string& name, glm::vec2 pos, glm::vec2 size, Json components = Json::array(),
         Json children = Json::array()) {
    // Each inner pair begins with a string, so the braces build JSON objects. Lists have to be
    // written with Json::array, as the default arguments and Vec do.
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}, {"anchoredPosition", Vec(pos)}, {"sizeDelta", Vec(size)}}},
            {"components", components},
            {"children", children}};
}
// A rectangle over the whole of its parent.
Json Fill(const std::string& name, Json components, Json children = Json::array()) {
    Json j = Box(name, {0, 0}, {0, 0}, components, children);
    // With the anchors in opposite corners, the zero size passed to Box means no difference from
    // the parent's size. Without these two lines the rectangle would be empty.
    j["transform"]["anchorMin"] = Vec({0, 0});
    j["transform"]["anchorMax"] = Vec({1, 1});
    return j;
}
Json Button(const std::string& name, glm::vec2 pos, glm::vec2 size, Json children = Json::array()) {
    return Box(name, pos, size, Json::array({{{"type", "Image"}}, {{"type", "Button"}}}), children);
}
Json TextOf(const std::string& text) { return {{"type", "Text"}, {"text", text}}; }
// The label covers exactly its parent, so a label on a button that sticks out of the screen sticks
// out just as far. The "Edge" case relies on this to show that one fault is reported and not two.
Json Label(const std::string& text) { return Fill("Label", Json::array({TextOf(text)})); }
// The two arguments vary separately because either is enough to spoil a button below: an opaque
// picture hides it, and a pointer target takes its taps even when transparent. Only alpha 0 with
// `target` false is no cover.
Json Picture(float alpha, bool target) {
    return {{"type", "Image"}, {"color", Json::array({1, 1, 1, alpha})}, {"raycastTarget", target}};
}
// A root canvas designed for 1280 x 720 (scale 1 on a 1280 x 720 screen).
Json Canvas(const std::string& name, Json children, int sortingOrder = 0) {
    // On a 640 x 360 screen both the width and the height are half the reference, so the scale is
    // one half whatever the match value, and 44 canvas units become 22 pixels.
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}}},
            {"components", Json::array({{{"type", "Canvas"},
                                         {"referenceResolution", Json::array({1280, 720})},
                                         {"sortingOrder", sortingOrder}},
                                        {{"type", "CanvasScaler"}, {"matchWidthOrHeight", 0.5}}})},
            {"children", children}};
}

// The faults of `roots` laid out live at `size`, as lines of subject "T", sorted.
std::vector<std::string> FaultsOf(const Json& roots, ScreenSize size) {
    // Capture takes no arguments and sees whatever the world holds, so objects left by an earlier
    // case or test would be reported as part of this one.
    World::Reset();
    // The size must be set before Capture runs, because it is not passed to it. The size given to
    // Line below only goes into the text.
    Input::SetScreenSize(size.width, size.height);
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::string> errors;
    // The pieces pass through the scene reader as text, like a scene file. A failure is recorded
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(SceneFile::ReadScene(Json{{"objects", roots}}.dump(), "fixture", objects, errors))
        << (errors.empty() ? "" : errors.front());
    // Ownership moves to the world here, and the pointers left in `objects` are null afterwards.
    for (auto& o : objects) World::Get().AddToActiveScene(std::move(o));
    std::vector<std::string> lines;
    for (const Fault& f : FindFaults(Capture())) lines.push_back(f.Line("T", size));
    // Sorting keeps the expected lists independent of the order in which the rules find their
    // faults.
    std::sort(lines.begin(), lines.end());
    World::Reset();
    return lines;
}

struct RuleCase {
    const char* rule;
    Json roots;
    std::vector<std::string> faults;  // sorted
    // Comes last so that a case can leave it out. The default equals the reference size of Canvas,
    // so canvas units are pixels in every case but the 640 x 360 one.
    ScreenSize size{1280, 720};
};

// In an expected line the first name is the one lying on top. High is listed before Low, yet it is
// drawn later because its sorting order is 5 against 0, so the line reads "High/B overlaps Low/A".
TEST(LayoutRules, EachRuleOnItsOwnScreen) {
    // Opaque and a pointer target, so stretched over the canvas it both hides and blocks
    // everything drawn before it.
    const Json full = Json::array({Picture(1, true)});
    // Positions are centres, measured from the middle of the parent. A spans -50 to 50 across; B
    // at 50 starts at 0 and overlaps it, while B at 100 starts at 50 and only touches. Edge
    // reaches 650 where the screen ends at 640, and Title reaches 370 where it ends at 360. Coins
    // ends at 100 and Shop starts at 60. In the row, both buttons are given position 0 and the
    // layout group places them, its spacing of -20 pushing the second 20 units into the first.
    const std::vector<RuleCase> cases = {
        {"two overlapping buttons",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}), Button("B", {50, 0}, {100, 100})})},
         {"T: Canvas/B overlaps Canvas/A at 1280x720"}},
        {"buttons side by side only touch",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}), Button("B", {100, 0}, {100, 100})})},
         {}},
        {"a button and its own label", {Canvas("Canvas", {Button("A", {0, 0}, {200, 80}, {Label("Play")})})}, {}},
        {"a button under a full-screen blocking panel, whose own button lies right over it",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}), Fill("Modal", full, {Button("Ok", {0, 0}, {120, 60})})})},
         {}},
        {"the screen under a modal panel is still checked on its own",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}), Button("B", {50, 0}, {100, 100}), Fill("Modal", full)})},
         {"T: Canvas/B overlaps Canvas/A at 1280x720"}},
        {"a tap catcher over the whole screen (and past its edges) under a pop-up",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}), Button("Catcher", {0, 0}, {1400, 800}),
                            Box("Popup", {0, 0}, {400, 300}, Json::array({Picture(1, true)}),
                                {Button("Close", {150, 100}, {60, 60})})})},
         {}},
        {"widgets of two canvases drawn together: the later canvas lies over",
         {Canvas("High", {Button("B", {20, 0}, {100, 100})}, 5), Canvas("Low", {Button("A", {0, 0}, {100, 100})})},
         {"T: High/B overlaps Low/A at 1280x720"}},
        {"a row placed by a layout group, its spacing negative",
         {Canvas("Canvas",
                 {Box("Row", {0, 0}, {300, 100}, Json::array({{{"type", "HorizontalLayoutGroup"}, {"spacing", -20}}}),
                      {Button("One", {0, 0}, {100, 100}), Button("Two", {0, 0}, {100, 100})})})},
         {"T: Canvas/Row/Two overlaps Canvas/Row/One at 1280x720"}},
        {"a 30x30 button",
         {Canvas("Canvas", {Button("Tiny", {0, 0}, {30, 30})})},
         {"T: Canvas/Tiny is smaller than 44x44 at 1280x720"}},
        {"an on-screen button is a widget too",
         {Canvas("Canvas",
                 {Box("Jump", {0, 0}, {30, 30}, Json::array({{{"type", "Image"}}, {{"type", "OnScreenButton"}}}))})},
         {"T: Canvas/Jump is smaller than 44x44 at 1280x720"}},
        {"44 canvas units are enough where the canvas scale halves them",
         {Canvas("Canvas", {Button("Small", {0, 0}, {44, 44})})},
         {},
         {640, 360}},
        {"a slider that is not interactable only shows progress",
         {Canvas("Canvas", {Box("Progress", {0, 0}, {400, 20},
                                Json::array({{{"type", "Image"}}, {{"type", "Slider"}, {"interactable", false}}}))})},
         {}},
        {"a button partly off screen, its label not reported again",
         {Canvas("Canvas", {Button("Edge", {600, 0}, {100, 100}, {Label("Go")})})},
         {"T: Canvas/Edge is off screen at 1280x720"}},
        {"a text cut off at the screen edge",
         {Canvas("Canvas", {Box("Title", {0, 340}, {400, 60}, Json::array({TextOf("Welcome")}))})},
         {"T: Canvas/Title text cut off at 1280x720"}},
        {"a text under a button runs into it",
         {Canvas("Canvas",
                 {Box("Coins", {0, 0}, {200, 50}, Json::array({TextOf("100")})), Button("Shop", {90, 0}, {60, 60})})},
         {"T: Canvas/Shop overlaps Canvas/Coins at 1280x720"}},
        {"an image drawn over a button hides it",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}),
                            Box("Banner", {0, 0}, {300, 40}, Json::array({Picture(1, false)}))})},
         {"T: Canvas/Banner overlaps Canvas/A at 1280x720"}},
        {"a transparent pointer target over a button takes its taps",
         {Canvas("Canvas",
                 {Button("A", {0, 0}, {100, 100}), Box("Banner", {0, 0}, {300, 40}, Json::array({Picture(0, true)}))})},
         {"T: Canvas/Banner overlaps Canvas/A at 1280x720"}},
        {"a transparent image the pointer passes through is no cover",
         {Canvas("Canvas",
                 {Button("A", {0, 0}, {100, 100}), Box("Frame", {0, 0}, {300, 40}, Json::array({Picture(0, false)}))})},
         {}},
        {"a slot over a button is named once, not by each part of it",
         {Canvas("Canvas", {Button("A", {0, 0}, {100, 100}),
                            Box("Slot", {0, 0}, {300, 50}, Json::array({Picture(1, false)}),
                                {Box("Text", {0, 0}, {280, 40}, Json::array({TextOf("Feed the cat")}))})})},
         {"T: Canvas/Slot overlaps Canvas/A at 1280x720"}},
        {"a row a mask hides is not checked",
         {Canvas("Canvas", {Box("View", {0, 0}, {200, 100}, Json::array({{{"type", "Image"}}, {{"type", "RectMask"}}}),
                                {Button("Hidden", {0, 400}, {30, 30})})})},
         {}},
    };
    // The rule text is the failure message, and EXPECT lets the remaining cases run after one
    // fails.
    for (const RuleCase& c : cases) EXPECT_EQ(FaultsOf(c.roots, c.size), c.faults) << c.rule;
}

// ---------------------------------------------------------------- the whole check
std::vector<std::string> RunLines(Options o, const std::string& extraFolder) {
    o.enabled = true;
    AssetsOptions assets;
    assets.builtInFolder = Assets::DefaultBuiltInFolder("");
    // The fixture folder is added to the built-in one and does not replace it, so the built-in
    // assets stay available to the run.
    assets.extraFolders.emplace_back(kData + "/tools/" + extraFolder);
    std::vector<std::string> lines;
    int n = Run(o, assets, [&](const std::string& l) { lines.push_back(l); });
    // The returned count has to agree with the lines handed to the callback, so a caller may rely
    // on either one.
    EXPECT_EQ(n, int(lines.size()));
    return lines;
}

TEST(LayoutRun, ASceneAtEveryStandardSize) {
    // No sizes are set, which stands for the standard ones. The exact one-line result also shows
    // that no other size gives a fault.
    Options o;
    o.scenes = {"LayoutRules"};
    EXPECT_EQ(RunLines(o, "assets"), std::vector<std::string>{"LayoutRules: Canvas/FarRight is off screen at 800x1280"})
        << "the button fits every size but the phone held upright";
}

TEST(LayoutRun, APanelTemplateOpensOnThePanelCanvas) {
    Options o;
    o.templates = {"UI/LayoutProbePanel"};
    // Two fixed sizes keep the expected list short. The same small button is reported once for
    // each size, in the order the sizes are given, and is not merged into one line.
    o.sizes = {{1280, 720}, {800, 1280}};
    EXPECT_EQ(RunLines(o, "panel_assets"),
              (std::vector<std::string>{
                  "UI/LayoutProbePanel: Canvas/LayoutProbePanel/Tiny is smaller than 44x44 at 1280x720",
                  "UI/LayoutProbePanel: Canvas/LayoutProbePanel/Tiny is smaller than 44x44 at 800x1280"}));
}

// A name that cannot be laid out must not pass as a screen without faults. Each gives a single
// line without a size, although no sizes were chosen and the standard ones would apply; scenes
// come before templates.
TEST(LayoutRun, SubjectsThatDoNotExistAreFaults) {
    Options o;
    o.scenes = {"Nowhere"};
    o.templates = {"UI/Canvas"};
    EXPECT_EQ(RunLines(o, "assets"),
              (std::vector<std::string>{"Nowhere: no such scene to lay out",
                                        "UI/Canvas: no panel template UI/Canvas of a panel type Canvas"}));
}

TEST(LayoutRun, PanelTemplatesAreTheOnesOfPanelTypes) {
    AssetsOptions assets;
    assets.builtInFolder = Assets::DefaultBuiltInFolder("");
    assets.extraFolders.emplace_back(kData + "/tools/panel_assets");
    // The other tests hand their asset folders to Run. PanelTemplates takes no arguments, so the
    // folders have to be set up before it is called.
    Assets::Init(assets);
    std::vector<std::string> found = PanelTemplates();
    auto has = [&](const char* t) { return std::find(found.begin(), found.end(), t) != found.end(); };
    // One template comes from the fixture folder and the next from the built-in assets, so both
    // kinds of folder are searched.
    EXPECT_TRUE(has("UI/LayoutProbePanel"));
    EXPECT_TRUE(has("UI/GamePanel"));
    EXPECT_FALSE(has("UI/Canvas")) << "the front end's canvas is no panel";
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

TEST(LayoutOptions, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        // The zeros in the refused cases are only placeholders, as the loop skips the comparison
        // for them.
        int consumed;  // arguments read when accepted
    };
    // A size needs two positive numbers with an x between them, and an option that takes a value
    // is refused when the value is missing. An option of another part of the program, such as
    // --assets, is not accepted either.
    const std::vector<Case> cases = {
        {{"--layout"}, true, 1},
        {{"--layout-scene", "Game"}, true, 2},
        {{"--layout-template", "UI/GamePanel"}, true, 2},
        {{"--layout-size", "800x1280"}, true, 2},
        {{"--layout-size", "800"}, false, 0},
        {{"--layout-size", "0x720"}, false, 0},
        {{"--layout-size", "axb"}, false, 0},
        {{"--layout-scene"}, false, 0},
        {{"--assets", "x"}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // The pointers borrow the text of `c.args`, which outlives the call. The cast is needed
        // because the case is const while argv holds plain char pointers.
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Options o;
        // These argument lists have no program name in front, so the option itself is at index 0.
        int i = 0;
        EXPECT_EQ(ParseArgument(int(argv.size()), argv.data(), i, o), c.accepted) << c.args.front();
        if (!c.accepted) continue;
        // The index is left on the last argument read, not past it: after "--layout-scene Game" it
        // is 1, which makes 2 consumed. A caller's loop can then step on as usual.
        EXPECT_EQ(i + 1, c.consumed) << c.args.front();
        // Any accepted option turns the check on, so --layout is not needed beside the others.
        EXPECT_TRUE(o.enabled) << c.args.front();
    }
    // The loop checks only acceptance; this part checks that the value is stored, by turning the
    // parsed size back into the same text.
    Options o;
    std::vector<std::string> args = {"--layout-size", "2400x1080"};
    std::vector<char*> argv = {args[0].data(), args[1].data()};
    int i = 0;
    ASSERT_TRUE(ParseArgument(2, argv.data(), i, o));
    // ASSERT stops the test here, since reading the first size of an empty list would be
    // undefined.
    ASSERT_EQ(o.sizes.size(), 1u);
    EXPECT_EQ(o.sizes[0].Label(), "2400x1080");
}

}  // namespace
}  // namespace tw::layout
