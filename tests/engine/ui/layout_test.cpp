// Layout groups place their active children in child order when the layout pass runs.
#include "ui_fixture.h"

namespace tw::test {
namespace {

// The groups act during a frame, so each test adds its group and children first, runs Frame(), and
// then reads the screen rectangles.
class LayoutTest : public UiTest {
protected:
    // A 300 x 400 panel with its bottom-left corner at (100, 100): top edge at y 500.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        panel = MakeRect(&canvas->GetGameObject(), "Panel", {100, 100}, {300, 400}, {0, 0}, {0, 0}, {0, 0});
    }
    // Children start at the centre of the panel. The rectangles the tests expect lie elsewhere, so
    // a layout pass that did not run would show.
    RectTransform* Child(const std::string& name, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        return MakeRect(&panel->GetGameObject(), name, {0, 0}, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pivot);
    }
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
};

// Padding leaves x 110 to 390 and y 120 to 480. The stack is 30 + 5 + 60 = 95 high, so it tops out
// at 480, at 120 + 95 = 215 or at 300 + 47.5. Across, each child is aligned by its own width:
// centred, the 60-wide one starts at 110 + (280 - 60) / 2 = 220 and the 110-wide one at 195.
TEST_F(LayoutTest, VerticalStacksTopDownWithPaddingSpacingAndAlignment) {
    struct Case {
        TextAnchor align;
        float wantX[2];  // left edges of the two children
        float wantTop;   // top edge of the first child
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, {110, 110}, 480},
        {TextAnchor::UpperCenter, {220, 195}, 480},
        {TextAnchor::LowerRight, {330, 280}, 100 + 20 + 30 + 5 + 60},
        {TextAnchor::MiddleCenter, {220, 195}, 300 + (30 + 5 + 60) / 2.0f},  // centred on the padded area
    };
    for (const auto& c : cases) {
        // A new panel for each case, so that groups and children do not pile up on one object.
        SetUp();
        auto* group = panel->GetGameObject().AddComponent<VerticalLayoutGroup>();
        group->SetPadding({10, 10, 20, 20});
        group->SetSpacing(5);
        group->SetChildAlignment(c.align);
        RectTransform* a = Child("A", {60, 30});
        RectTransform* b = Child("B", {110, 60}, {0, 1});  // the pivot does not change the placement
        Frame();
        EXPECT_FLOAT_EQ(a->ScreenRect().x, c.wantX[0]) << int(c.align);
        EXPECT_FLOAT_EQ(b->ScreenRect().x, c.wantX[1]) << int(c.align);
        EXPECT_FLOAT_EQ(a->ScreenRect().Max().y, c.wantTop) << int(c.align);
        EXPECT_FLOAT_EQ(b->ScreenRect().Max().y, c.wantTop - 30 - 5) << int(c.align);
        EXPECT_EQ(b->ScreenRect().Size(), glm::vec2(110, 60)) << "children keep their size";
    }
}

// B starts at 100 + 50 + 10 = 160, which leaves neither room nor an extra gap for the hidden child
// or the plain one between A and B.
TEST_F(LayoutTest, HorizontalLinesUpLeftToRightAndSkipsInactiveChildren) {
    auto* group = panel->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    group->SetSpacing(10);
    group->SetChildAlignment(TextAnchor::MiddleLeft);
    RectTransform* a = Child("A", {50, 40});
    RectTransform* hidden = Child("Hidden", {500, 500});
    hidden->GetGameObject().SetActive(false);
    GameObject::Create("Plain", panel);  // no RectTransform: not laid out
    RectTransform* b = Child("B", {70, 20});
    Frame();
    EXPECT_EQ(a->ScreenRect(), (Rect{100, 280, 50, 40}));
    EXPECT_EQ(b->ScreenRect(), (Rect{160, 290, 70, 20}));

    // The activated child pushes B to 670, past the panel's right edge at 400: children are
    // neither shrunk nor wrapped to fit.
    hidden->GetGameObject().SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(b->ScreenRect().x, 100 + 50 + 10 + 500 + 10) << "an activated child takes its place in order";
}

// The row is 50 + 10 + 70 = 130 wide, so centred it starts at 100 + (300 - 130) / 2 = 185 and at
// the right at 400 - 130 = 270. Vertically each child is aligned against the panel by its own
// height: at the top, A starts at 500 - 40 = 460 and B at 500 - 20 = 480.
TEST_F(LayoutTest, HorizontalPlacesTheRowByAlignmentAndEachChildAcrossIt) {
    struct Case {
        TextAnchor align;
        Rect wantA, wantB;  // screen rectangles of a 50 x 40 and a 70 x 20 child, 10 apart
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, {100, 460, 50, 40}, {160, 480, 70, 20}},
        {TextAnchor::MiddleCenter, {185, 280, 50, 40}, {245, 290, 70, 20}},
        {TextAnchor::LowerRight, {270, 100, 50, 40}, {330, 100, 70, 20}},
    };
    for (const auto& c : cases) {
        SetUp();
        auto* group = panel->GetGameObject().AddComponent<HorizontalLayoutGroup>();
        group->SetSpacing(10);
        group->SetChildAlignment(c.align);
        RectTransform* a = Child("A", {50, 40});
        RectTransform* b = Child("B", {70, 20});
        Frame();
        EXPECT_EQ(a->ScreenRect(), c.wantA) << int(c.align);
        EXPECT_EQ(b->ScreenRect(), c.wantB) << int(c.align);
    }
}

// The children are made 10 x 10, so the 80 x 50 rectangles below show that the grid resizes them,
// unlike the row and column groups.
TEST_F(LayoutTest, GridFillsRowsAndSetsCellSize) {
    auto* grid = panel->GetGameObject().AddComponent<GridLayoutGroup>();
    grid->SetCellSize({80, 50});
    grid->SetSpacing({10, 5});
    grid->SetPadding({5, 5, 5, 5});
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Child("C" + std::to_string(i), {10, 10}));
    Frame();
    EXPECT_EQ(grid->Columns(5), 3) << "3 cells of 80 with 10 between fit in 290";
    // Three columns take 260 of the 290, a fourth would need 350. The padded area starts at x 105
    // and ends at y 495, so the first row sits at 495 - 50 = 445 and the next at 445 - 5 - 50 =
    // 390.
    const Rect want[] = {
        {105, 445, 80, 50}, {195, 445, 80, 50}, {285, 445, 80, 50}, {105, 390, 80, 50}, {195, 390, 80, 50}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cells[size_t(i)]->ScreenRect(), want[i]) << "cell " << i;

    // A fixed count of two overrides the three that would fit. The third cell now opens the second
    // row, at 105 + (290 - 170) / 2 = 165.
    grid->SetConstraintCount(2);
    grid->SetChildAlignment(TextAnchor::UpperCenter);
    Frame();
    EXPECT_EQ(cells[2]->ScreenRect(), (Rect{165, 390, 80, 50})) << "two columns, the 170-wide block centred in 290";
}

// The inner group needs the final rectangle of its cell, so the grid must place and resize the
// cell first. Before any layout the icon is around (250, 300), so the tap at (235, 365) would miss
// it if events were handled ahead of the layout.
TEST_F(LayoutTest, NestedGroupsLayOutOuterFirstAndRunBeforeHitTesting) {
    auto* grid = panel->GetGameObject().AddComponent<GridLayoutGroup>();
    grid->SetCellSize({140, 140});
    RectTransform* cell = Child("Cell", {10, 10});
    cell->GetGameObject().AddComponent<VerticalLayoutGroup>()->SetChildAlignment(TextAnchor::LowerRight);
    RectTransform* icon = MakeRect(&cell->GetGameObject(), "Icon", {0, 0}, {20, 20});
    icon->GetGameObject().AddComponent<Image>();
    Probe<PointerProbe>(&icon->GetGameObject(), "icon");
    // The icon ends at the cell's bottom-right corner: cell (100..240, 360..500).
    Tap({235, 365});
    EXPECT_EQ(TraceOf("icon.OnPointerClick").size(), 1u) << "the layout ran before the events of the first frame";
    EXPECT_EQ(icon->ScreenRect(), (Rect{220, 360, 20, 20}));
}

}  // namespace
}  // namespace tw::test
