// UI tweens on the tween runner: offsets, colours, alpha and fill, tied to their component.
#include "engine/core/time.h"
#include "ui_fixture.h"

namespace tw::test {
namespace {

// Starts tweens on a rectangle, images, a text and a canvas group, steps the world by hand, and
// reads the values back part way and after the end. SetUp gives each test a fresh canvas and a 100
// x 20 image at (10, 20). Run then advances the world in frames of 0.1 s, so a check can name the
// exact progress a tween should have reached.
class UiTweensTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        image = MakeImage(&canvas->GetGameObject(), "Bar", {10, 20}, {100, 20});
    }
    // Runs `seconds` of frames of 0.1 s.
    static void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count, so a product that lands
        // just under a whole number does not lose a frame.
        for (int i = 0; i < int(seconds * 10 + 0.5); ++i) World::Get().RunFrame(0.1);
    }
    Canvas* canvas = nullptr;
    Image* image = nullptr;
};

TEST_F(UiTweensTest, EachTweenReachesItsEndValue) {
    RectTransform* rect = image->Rect();
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    image->SetFillAmount(0);
    UiTween::MoveBy(*rect, {100, -20}, 1.0f);
    UiTween::ColorTo(*image, Color{1, 0, 0, 1}, 1.0f);
    UiTween::FillTo(*image, 0.8f, 1.0f);
    UiTween::GroupAlphaTo(*group, 0.0f, 1.0f);
    Run(0.5);
    // The move is relative: from x = 10 by 100, half way is 10 + 50 = 60.
    EXPECT_NEAR(rect->AnchoredPosition().x, 60.0f, 1e-3f) << "half way";
    EXPECT_NEAR(image->FillAmount(), 0.4f, 1e-3f);
    EXPECT_NEAR(group->Alpha(), 0.5f, 1e-3f);
    // This brings the total to 1.1 s, one frame past the end, so the exact comparisons below see
    // finished tweens.
    Run(0.6);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(110, 0));
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
}

TEST_F(UiTweensTest, StartIsReadAfterTheDelayAndAlphaKeepsTheColour) {
    Text* text = MakeRect(&canvas->GetGameObject(), "Title", {0, 0}, {100, 30})->GetGameObject().AddComponent<Text>();
    text->SetColor(Color{0, 0, 1, 1});
    UiTween::AlphaTo(*text, 0.0f, 1.0f).SetDelay(1.0f);
    text->SetColor(Color{0, 1, 0, 0.5f});  // changed before the tween starts
    Run(1.5);
    // The delay ends at 1.0 s and the start alpha is read then: 0.5 going to 0 is 0.25 at 1.5 s. A
    // start read at creation would give 0.5 here.
    EXPECT_NEAR(text->GetColor().a, 0.25f, 0.02f) << "half way from the alpha it had when it started";
    EXPECT_EQ(text->GetColor().g, 1.0f);
}

TEST_F(UiTweensTest, OvershootingEaseStaysInsideClampedValues) {
    image->SetFillAmount(0.5f);
    UiTween::FillTo(*image, 1.0f, 1.0f).SetEase(Ease::OutBack);
    float highest = 0;
    for (int i = 0; i < 10; ++i) {
        World::Get().RunFrame(0.1);
        // OutBack passes its target before settling, so the highest value seen, not the last one,
        // shows whether the fill went above 1.
        highest = std::max(highest, image->FillAmount());
    }
    EXPECT_FLOAT_EQ(highest, 1.0f);
}

TEST_F(UiTweensTest, DestroyedTargetStopsSilently) {
    bool completed = false;
    UiTween::MoveBy(*image->Rect(), {50, 0}, 1.0f).OnComplete([&] { completed = true; });
    Run(0.3);
    Destroy(&image->GetGameObject());
    Run(1.0);
    EXPECT_FALSE(completed);
    // The count shows that the runner dropped the tween, and did not merely skip its callback.
    EXPECT_EQ(Tween::RunningCount(), 0);
}

}  // namespace
}  // namespace tw::test
