// Immediate-mode buttons for OnGUI: top-left rectangles, clicks, and the drawn list.
#include "ui_fixture.h"

namespace tw::test {
namespace {

// Draws one button (top-left rectangle 10, 10, 100 x 40) and a label, and counts clicks per frame.
class GuiPanel : public Behaviour {
    TW_TYPE(GuiPanel, Behaviour)
public:
    // One entry for each OnGUI call. The number of true entries is the number of clicks seen, and
    // the last entry belongs to the latest frame.
    std::vector<bool> results;
    void OnGUI() override {
        results.push_back(Gui::Button(Rect{10, 10, 100, 40}, "Play"));
        Gui::Label(Rect{10, 60, 200, 20}, "Score 3");
    }
};
TW_REGISTER(GuiPanel) {}

class ImmediateTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        panel = GameObject::Create("Gui")->AddComponent<GuiPanel>();
    }
    // Screen positions (origin bottom-left) inside and outside the button.
    const glm::vec2 inside{50, 600 - 30}, outside{50, 300};
    GuiPanel* panel = nullptr;
};

// A click needs both the press and the release inside the button. The inside point is 30 below the
// top edge of the screen, within the button's 10 to 50.
TEST_F(ImmediateTest, ButtonIsTrueWhenPressedAndReleasedInside) {
    struct Case {
        const char* name;
        glm::vec2 press, release;
        bool sameFrame;
        bool want;
    };
    const Case cases[] = {
        {"press and release inside", inside, inside, false, true},
        {"both in one frame", inside, inside, true, true},
        {"pressed outside", outside, inside, false, false},
        {"released outside", inside, outside, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.sameFrame) {
            // Both button events are queued before a single frame runs, so the press and the
            // release must be noticed together.
            Input::MouseMove(c.press);
            Input::MouseButtonEvent(0, true);
            Input::MouseButtonEvent(0, false);
            Frame();
        } else {
            Press(c.press);
            Release(c.release);
        }
        // One more frame without input, so that the last result comes from after the release and
        // has to be false again.
        Frame();
        int clicks = 0;
        for (bool r : panel->results) clicks += r ? 1 : 0;
        EXPECT_EQ(clicks, c.want ? 1 : 0) << c.name;
        EXPECT_FALSE(panel->results.back()) << c.name << ": true only in the frame of the release";
    }
}

// Flipping uses the bottom edge of the rectangle: 600 - 10 - 40 = 550 for the button and 600 - 60
// - 20 = 520 for the label. The mouse is still held down, so the button is drawn pressed.
TEST_F(ImmediateTest, DrawnItemsUseTopLeftRectanglesAndAreKeptForOneFrame) {
    Press(inside);
    const auto& items = Gui::Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, Gui::ItemKind::Button);
    EXPECT_EQ(items[0].label, "Play");
    EXPECT_EQ(items[0].rect, (Rect{10, 10, 100, 40}));
    EXPECT_EQ(items[0].screenRect, (Rect{10, 550, 100, 40})) << "y flipped for the 600-pixel screen";
    EXPECT_TRUE(items[0].pressed);
    EXPECT_EQ(items[1].label, "Score 3");
    EXPECT_EQ(items[1].screenRect, (Rect{10, 520, 200, 20}));

    // A disabled panel gets no OnGUI call, so the list must come out empty instead of keeping the
    // items of the frame before.
    panel->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Gui::Items().empty()) << "nothing drawn this frame";
}

}  // namespace
}  // namespace tw::test
