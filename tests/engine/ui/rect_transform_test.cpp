// Rectangle placement: anchors, pivot, size and canvas scale to screen pixels.
#include <cmath>

#include "ui_fixture.h"

namespace tw::test {
namespace {

// Compares each side on its own to within 0.01 of a pixel, and prints the whole rectangle on
// failure so that one wrong side can be seen in context.
void ExpectRectNear(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what << " got " << got;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what << " got " << got;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what << " got " << got;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what << " got " << got;
}

// One layout to check. The reference, position and size are in canvas units, while screen and want
// are in pixels with the origin at the bottom left.
struct ScreenRectCase {
    const char* name;
    glm::ivec2 screen;
    glm::vec2 reference;
    float match;  // 0 = width decides, 1 = height decides
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    Rect want;
};

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, ScreenRectFollowsAnchorsPivotAndCanvasScale) {
    // In the half match row the width ratio is 1600 / 800 = 2 and the height ratio 600 / 600 = 1.
    // Blending their logarithms gives 2^0.5 * 1^0.5 = 1.414, where a plain average would give 1.5.
    const float root2 = std::sqrt(2.0f);
    // In the second row the scale is 800 / 400 = 2. The anchor is at {400, 300}, the offset adds
    // {20, 40}, and half of the 200 x 100 size comes off, which gives {320, 290}. In the stretched
    // row the canvas is 400 x 300 units, so a sizeDelta of {-20, -40} leaves 380 x 260 units, or
    // 760 x 520 pixels.
    const ScreenRectCase cases[] = {
        {"centre at scale 1",
         {800, 600},
         {800, 600},
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {350, 275, 100, 50}},
        {"offset doubles with the scale",
         {800, 600},
         {400, 300},
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {10, 20},
         {100, 50},
         {320, 290, 200, 100}},
        {"wide screen matching width",
         {1600, 600},
         {800, 600},
         0,
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 10},
         {100, 100},
         {20, 20, 200, 200}},
        {"wide screen matching height",
         {1600, 600},
         {800, 600},
         1,
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 10},
         {100, 100},
         {10, 10, 100, 100}},
        {"half match blends logarithmically",
         {1600, 600},
         {800, 600},
         0.5f,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {1600 - 110 * root2, 600 - 60 * root2, 100 * root2, 50 * root2}},
        {"stretched anchors shrink by sizeDelta",
         {800, 600},
         {400, 300},
         0,
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {20, 40, 760, 520}},
        {"pivot moves the rectangle, not the anchor",
         {800, 600},
         {800, 600},
         0,
         {.5f, 0},
         {.5f, 0},
         {0, 1},
         {0, 100},
         {80, 40},
         {400, 60, 80, 40}},
    };
    for (const auto& c : cases) {
        // Each row needs its own screen size and canvas, so the canvas of the row before is
        // removed first.
        World::Reset();
        Input::SetScreenSize(c.screen.x, c.screen.y);
        Canvas* canvas = MakeCanvas();
        canvas->SetReferenceResolution(c.reference);
        canvas->GetGameObject().AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(c.match);
        RectTransform* r = MakeRect(&canvas->GetGameObject(), "R", c.position, c.size, c.anchorMin, c.anchorMax,
                                    c.pivot);
        // Read with no frame in between, so the rectangle must already reflect the settings made
        // just above.
        ExpectRectNear(r->ScreenRect(), c.want, c.name);
        EXPECT_NEAR(r->ScreenCenter().x, c.want.Center().x, 0.01f) << c.name;
        // Whatever the scale, the canvas itself covers exactly the whole screen; only its size in
        // units changes.
        ExpectRectNear(RectOf(canvas->GetGameObject())->ScreenRect(), {0, 0, float(c.screen.x), float(c.screen.y)},
                       std::string(c.name) + " (canvas)");
    }
}

// Expand takes the smaller ratio whatever the match: the canvas is at least the
// reference size both ways, so a corner-anchored layout is whole on every shape.
TEST_F(RectTransformTest, ExpandKeepsTheReferenceSizeInsideEveryScreen) {
    // The expected scales are the smaller of width / 1280 and height / 720. For 2400 x 1080 these
    // are 1.875 and 1.5, so 1.5; for 800 x 1280 they are 0.625 and 1.78, so 0.625.
    struct Case {
        glm::ivec2 screen;
        float scale;
    } cases[] = {{{1280, 720}, 1.0f}, {{2400, 1080}, 1.5f}, {{800, 1280}, 0.625f}, {{1024, 768}, 0.8f}};
    for (const auto& c : cases) {
        World::Reset();
        Input::SetScreenSize(c.screen.x, c.screen.y);
        Canvas* canvas = MakeCanvas();
        canvas->SetReferenceResolution({1280, 720});
        auto* scaler = canvas->GetGameObject().AddComponent<CanvasScaler>();
        // Set to a value that would matter if it were used: on 2400 x 1080 a half match gives
        // about 1.68 instead of 1.5.
        scaler->SetMatchWidthOrHeight(0.5f);
        scaler->SetExpand(true);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
        // A 1280x720 design centred on the canvas lies inside the screen.
        RectTransform* r = MakeRect(&canvas->GetGameObject(), "R", {0, 0}, {1280, 720}, {.5f, .5f}, {.5f, .5f},
                                    {.5f, .5f});
        // On 800 x 1280 the design becomes 800 x 450 pixels and starts at y 415, so it fills the
        // width and leaves room above and below.
        Rect s = r->ScreenRect();
        EXPECT_GE(s.x, -0.01f);
        EXPECT_GE(s.y, -0.01f);
        EXPECT_LE(s.x + s.width, float(c.screen.x) + 0.01f);
        EXPECT_LE(s.y + s.height, float(c.screen.y) + 0.01f);
    }
}

TEST_F(RectTransformTest, NestedRectanglesAndLocalScale) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect(&canvas->GetGameObject(), "Parent", {100, 100}, {200, 200}, {0, 0}, {0, 0},
                                     {0, 0});
    // Anchor and pivot are both the top-right corner, so the child's corner sits on the parent's
    // at {300, 300} and the child extends down and left from it.
    RectTransform* child = MakeRect(&parent->GetGameObject(), "Child", {0, 0}, {50, 50}, {1, 1}, {1, 1}, {1, 1});

    ExpectRectNear(child->ScreenRect(), {250, 250, 50, 50}, "child in the parent's top-right corner");
    ExpectRectNear(child->RectInParent(), {150, 150, 50, 50}, "child in the parent's own space");
    ExpectRectNear(child->Rect(), {-50, -50, 50, 50}, "own space has the pivot at the origin");

    // Scaling the parent about its pivot (bottom-left) doubles everything inside it.
    parent->SetLocalScale({2, 2, 1});
    ExpectRectNear(parent->ScreenRect(), {100, 100, 400, 400}, "scaled parent");
    // The child starts 150 units from the parent's pivot. Doubled, that is 300, and with the pivot
    // at 100 it gives 400.
    ExpectRectNear(child->ScreenRect(), {400, 400, 100, 100}, "child of a scaled parent");
    EXPECT_EQ(child->ScreenScale(), glm::vec2(2.0f));
    // There and back: the child's pivot is at {500, 500} on screen, so {-10, 5} maps to {480, 510}
    // and must return to -10.
    EXPECT_NEAR(child->ScreenToLocal(child->LocalToScreen({-10, 5})).x, -10.0f, 1e-4f);
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsKeepsStretchAnchors) {
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2.0f);  // no scaler: the canvas is 400 x 300 units
    // The anchors span the full width, so sizeDelta.x is added to the canvas width: 400 + 0 = 400.
    // Vertically they meet, so sizeDelta.y is the height itself.
    RectTransform* bar = MakeRect(&canvas->GetGameObject(), "Bar", {0, 0}, {0, 40}, {0, .5f}, {1, .5f});
    EXPECT_FLOAT_EQ(bar->Size().x, 400.0f);

    bar->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 300.0f);
    EXPECT_FLOAT_EQ(bar->Size().x, 300.0f);
    // The anchors stay as they were, so the width of 300 is stored as 300 - 400 = -100.
    EXPECT_FLOAT_EQ(bar->SizeDelta().x, -100.0f);
    EXPECT_EQ(bar->AnchorMax(), glm::vec2(1, .5f));
    bar->SetSizeWithCurrentAnchors(RectAxis::Vertical, 10.0f);
    ExpectRectNear(bar->ScreenRect(), {100, 290, 600, 20}, "bar after both sizes");
}

TEST_F(RectTransformTest, AttachingReplacesThePlainTransformAndKeepsItsValues) {
    GameObject* g = GameObject::Create("Panel");
    g->GetTransform().SetLocalPosition({1, 2, 3});
    RectTransform* r = g->AddComponent<RectTransform>();
    EXPECT_EQ(&g->GetTransform(), r);
    EXPECT_EQ(r->LocalPosition(), glm::vec3(1, 2, 3));
    // A RectTransform is also a Transform, so a plain one left behind would make this 2.
    EXPECT_EQ(g->GetComponents<Transform>().size(), 1u);
}

// 3D objects under a UI rectangle: after the layout pass the canvas's world space is pixels.
TEST_F(RectTransformTest, PlainChildIsPlacedInPixelsRelativeToItsUiParent) {
    Canvas* canvas = MakeCanvas();
    canvas->SetReferenceResolution({400, 300});
    canvas->GetGameObject().AddComponent<CanvasScaler>();  // scale 2
    RectTransform* panel = MakeRect(&canvas->GetGameObject(), "Panel", {100, 0}, {50, 50});
    GameObject* model = GameObject::Create("Model", panel);
    model->GetTransform().SetLocalPosition({0, 10, -5});

    // A plain transform under a rectangle gets its world position from the layout pass, so a frame
    // must run before it is read.
    Frame();
    glm::vec3 p = model->GetTransform().Position();
    EXPECT_NEAR(p.x, 400 + 100 * 2, 1e-3f);
    EXPECT_NEAR(p.y, 300 + 10 * 2, 1e-3f);
    // The canvas scale applies to depth as well: -5 * 2 = -10.
    EXPECT_NEAR(p.z, -10, 1e-3f);
    EXPECT_NEAR(model->GetTransform().LossyScale().x, 2.0f, 1e-5f);
}

TEST_F(RectTransformTest, BadScaleSettingsFallBackWithALogLine) {
    LogCapture log;
    Canvas* canvas = MakeCanvas();
    // A zero width gives no usable width ratio, so the scale falls back to 1.
    canvas->SetReferenceResolution({0, 600});
    canvas->GetGameObject().AddComponent<CanvasScaler>();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    // Asked for a second time so that the count below can show that the warning is not repeated.
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_EQ(log.Count("reference resolution"), 1) << "reported once, not every frame";

    Canvas* plain = MakeCanvas("Plain");
    plain->SetScaleFactor(0.0f);
    EXPECT_GT(plain->ScaleFactor(), 0.0f) << "a zero scale would divide by zero";
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    plain->SetScaleFactor(std::nanf(""));
    EXPECT_FLOAT_EQ(plain->ScaleFactor(), 1.0f);
}

}  // namespace
}  // namespace tw::test
