// Which object the pointer hits: draw order, raycast switches, groups, masks, canvases.
#include "ui_fixture.h"

namespace tw::test {
namespace {

// Most tests here ask for the hit at a point directly, without sending input. Both images share
// one centre, so at that point the answer depends on order and switches and not on geometry.
class HitTestTest : public UiTest {
protected:
    // Two overlapping images: Back (200 x 200 at the centre) and Front (100 x 100 at the centre).
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        back = MakeImage(&canvas->GetGameObject(), "Back", {0, 0}, {200, 200});
        front = MakeImage(&canvas->GetGameObject(), "Front", {0, 0}, {100, 100});
    }
    // Turns a miss, which is a null object, into "none", so hits and misses can be compared as
    // plain text.
    static std::string HitName(glm::vec2 p) {
        GameObject* g = EventSystem::HitTest(p);
        return g ? g->Name() : "none";
    }
    const glm::vec2 centre{400, 300};
    const glm::vec2 backOnly{400 + 75, 300};  // inside Back, outside Front
    Canvas* canvas = nullptr;
    Image* back = nullptr;
    Image* front = nullptr;
};

// Back covers x 300 to 500 and Front x 350 to 450, so (475, 300) lies in Back alone and (10, 10)
// in neither. Moving Front changes its place among the siblings but not its rectangle.
TEST_F(HitTestTest, LaterSiblingIsOnTop) {
    EXPECT_EQ(HitName(centre), "Front");
    EXPECT_EQ(HitName(backOnly), "Back");
    EXPECT_EQ(HitName({10, 10}), "none");
    front->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(HitName(centre), "Back") << "moving Front first puts it below";
}

// The order is depth first: Back, then its child BackLabel, then Front. A child therefore beats
// its parent but not a later sibling of that parent, and shows up once Front is inactive.
TEST_F(HitTestTest, ChildrenAreDrawnOverTheirParent) {
    Image* label = MakeImage(&back->GetGameObject(), "BackLabel", {0, 0}, {20, 20});
    EXPECT_EQ(HitName(centre), "Front") << "a later sibling of the parent still covers the child";
    front->GetGameObject().SetActive(false);
    EXPECT_EQ(HitName(centre), "BackLabel");
    EXPECT_EQ(label->Rect()->ScreenCenter(), centre);
}

// The change is a plain function pointer, so the lambdas in the table cannot capture anything and
// get the front image passed in.
struct SwitchCase {
    const char* name;
    void (*apply)(Image& front);
    const char* wantAtCentre;
};

// "Back" means the pointer passes through Front, "Front" means the switch has no bearing on hits.
// Being invisible or non-interactable does not let the pointer through.
TEST_F(HitTestTest, SwitchesThatLetThePointerThrough) {
    const SwitchCase cases[] = {
        {"transparent image is still hit", [](Image& f) { f.SetColor(Color::Clear); }, "Front"},
        {"raycastTarget false", [](Image& f) { f.SetRaycastTarget(false); }, "Back"},
        {"inactive object", [](Image& f) { f.GetGameObject().SetActive(false); }, "Back"},
        {"disabled graphic", [](Image& f) { f.SetEnabled(false); }, "Back"},
        {"canvas group blocksRaycasts false",
         [](Image& f) { f.GetGameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "Back"},
        {"disabled canvas group has no effect",
         [](Image& f) {
             // The group would let the pointer through if it were enabled, so a hit on Front shows
             // that a disabled group is ignored.
             auto* g = f.GetGameObject().AddComponent<CanvasGroup>();
             g->SetBlocksRaycasts(false);
             g->SetEnabled(false);
         },
         "Front"},
        {"non-interactable group still blocks",
         [](Image& f) { f.GetGameObject().AddComponent<CanvasGroup>()->SetInteractable(false); }, "Front"},
        {"non-interactable button still blocks",
         [](Image& f) { f.GetGameObject().AddComponent<Button>()->SetInteractable(false); }, "Front"},
    };
    for (const auto& c : cases) {
        // Builds both images again, so that a switch thrown in one case is not still in force in
        // the next.
        SetUp();
        c.apply(*front);
        EXPECT_EQ(HitName(centre), c.wantAtCentre) << c.name;
    }
}

// Panel comes after Front, so Inner is on top at first. With the group on Panel not blocking, the
// hit falls through to Front instead of ending in a miss.
TEST_F(HitTestTest, CanvasGroupAboveAffectsTheWholeSubtree) {
    RectTransform* panel = MakeRect(&canvas->GetGameObject(), "Panel", {0, 0}, {300, 300});
    MakeImage(&panel->GetGameObject(), "Inner", {0, 0}, {50, 50});
    EXPECT_EQ(HitName(centre), "Inner");
    auto* group = panel->GetGameObject().AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitName(centre), "Front");
    // A group below that ignores its parents takes hits again.
    auto* inner = GameObject::Find("Inner")->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    EXPECT_EQ(HitName(centre), "Inner");
}

TEST_F(HitTestTest, RectMaskClipsItsChildrenButNotItself) {
    // A 100 x 100 mask at the bottom-left with a 300 x 300 child sticking out of it.
    RectTransform* mask = MakeRect(&canvas->GetGameObject(), "Mask", {50, 50}, {100, 100}, {0, 0}, {0, 0});
    // The mask covers 0 to 100 on both axes and its child -100 to 200, so (180, 180) is inside the
    // child but clipped away.
    mask->GetGameObject().AddComponent<RectMask>();
    MakeImage(&mask->GetGameObject(), "Wide", {0, 0}, {300, 300});
    EXPECT_EQ(HitName({60, 60}), "Wide") << "inside the mask";
    EXPECT_EQ(HitName({180, 180}), "none") << "outside the mask, inside the child";

    // Nested masks clip to their overlap: the inner one sits on the outer one's top-right corner.
    RectTransform* inner = MakeRect(&mask->GetGameObject(), "InnerMask", {0, 0}, {60, 60}, {1, 1}, {1, 1});
    // The inner mask is centred on (100, 100) and covers 70 to 130, so the overlap with the outer
    // one is 70 to 100. (95, 95) is in it, (120, 120) is not.
    inner->GetGameObject().AddComponent<RectMask>();
    MakeImage(&inner->GetGameObject(), "Deep", {0, 0}, {200, 200});
    EXPECT_EQ(HitName({95, 95}), "Deep") << "inside both masks";
    EXPECT_EQ(HitName({120, 120}), "none") << "inside the inner mask only";

    // With the outer mask off, Wide is hit at (180, 180). Deep reaches to 200 and would lie over
    // it there, but the inner mask still clips Deep at 130.
    GameObject::Find("Mask")->GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(HitName({180, 180}), "Wide") << "a disabled mask clips nothing";
}

// The sorting order decides between canvases before the order inside them counts: 5 puts Popup
// above the first canvas and -1 below it.
TEST_F(HitTestTest, HigherSortingOrderCanvasIsOnTop) {
    Canvas* popup = MakeCanvas("Popup", 5);
    MakeImage(&popup->GetGameObject(), "Dialog", {0, 0}, {20, 20});
    EXPECT_EQ(HitName(centre), "Dialog");
    popup->SetSortingOrder(-1);
    EXPECT_EQ(HitName(centre), "Front") << "now drawn below the first canvas";
    canvas->SetEnabled(false);
    EXPECT_EQ(HitName(centre), "Dialog") << "a disabled canvas is neither drawn nor hit";
}

TEST_F(HitTestTest, PlainSubtreeUnderARectangleCoversThatRectangle) {
    // A model shown in the Front panel: a plain Transform child with parts of its own.
    GameObject* model = GameObject::Create("Model", &front->GetTransform());
    // A part below the model. The hit must name Model, the direct child of the rectangle, and not
    // this deeper object.
    GameObject::Create("Tail", &model->GetTransform());
    EXPECT_EQ(HitName(centre), "Model") << "hit as one unit with its UI parent's rectangle";
    EXPECT_EQ(HitName(backOnly), "Back");
    // A later sibling of the model is drawn over it.
    MakeImage(&front->GetGameObject(), "Badge", {0, 0}, {10, 10});
    EXPECT_EQ(HitName(centre), "Badge");
    // 30 to the right is x 430, still inside Front but outside the 10-wide Badge, so the model is
    // hit again.
    EXPECT_EQ(HitName(centre + glm::vec2(30, 0)), "Model");
}

// The item's alpha is the group's share alone, 0.5. DrawColor() also multiplies in the image's own
// alpha: 0.5 x 0.5 = 0.25.
TEST_F(HitTestTest, DrawOrderListsGraphicsBottomFirstWithAlpha) {
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    front->SetColor(Color{1, 1, 1, 0.5f});
    auto items = Ui::DrawOrder();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, back);
    EXPECT_EQ(items[1].graphic, front);
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
    EXPECT_FLOAT_EQ(front->DrawColor().a, 0.25f);
}

// Hovering follows the same hit test, and leaving the images must clear the hovered object to null
// and not keep the last one.
TEST_F(HitTestTest, IsPointerOverUiFollowsTheMouse) {
    MoveTo(centre);
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    EXPECT_EQ(EventSystem::Hovered(), &front->GetGameObject());
    MoveTo({5, 5});
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    EXPECT_EQ(EventSystem::Hovered(), nullptr);
}

}  // namespace
}  // namespace tw::test
