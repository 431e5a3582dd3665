// Pointer delivery: down, up, click, enter, exit and drags, with bubbling to receivers.
#include <stdexcept>

#include "ui_fixture.h"

namespace tw::test {
namespace {

// Each test gets a fresh canvas and an empty trace. The probes add "label.Callback" strings to the
// shared trace, so a test checks which callbacks ran, and in what order, by comparing strings.
class PointerEventsTest : public UiTest {
protected:
    // Two 100 x 100 images side by side, each with a probe: A left of the centre, B right of it.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        a = MakeImage(&canvas->GetGameObject(), "A", {-100, 0}, {100, 100});
        b = MakeImage(&canvas->GetGameObject(), "B", {100, 0}, {100, 100});
        probeA = Probe<PointerProbe>(&a->GetGameObject(), "a");
        probeB = Probe<PointerProbe>(&b->GetGameObject(), "b");
        // The pointer is parked off both images for one frame, and any hover callbacks that frame
        // causes are then dropped. Without this, a test could start with a stray enter or exit in
        // its trace.
        MoveTo(nowhere);
        Trace().clear();
    }
    // Screen positions in pixels, y upwards. The canvas centre is at {400, 300}, so A, offset by
    // -100, is centred on {300, 300} and spans 250 to 350 both ways; B spans 450 to 550 across.
    const glm::vec2 atA{300, 300}, atB{500, 300}, nowhere{20, 20};
    Canvas* canvas = nullptr;
    Image* a = nullptr;
    Image* b = nullptr;
    PointerProbe* probeA = nullptr;
    PointerProbe* probeB = nullptr;
};

struct ClickCase {
    const char* name;
    glm::vec2 press, release;
    bool wanderToB;                         // the pointer visits B between the press and the release
    std::vector<std::string> wantA, wantB;  // down/up/click callbacks per probe
};

// A click needs the press and the release to reach the same receiver. The up still goes to the
// object that took the down, so releasing over B gives "a.OnPointerUp" and nothing on B.
TEST_F(PointerEventsTest, ClickNeedsDownAndUpOnTheSameObject) {
    const ClickCase cases[] = {
        {"press and release on A", atA, atA, false, {"a.OnPointerDown", "a.OnPointerUp", "a.OnPointerClick"}, {}},
        {"released on B", atA, atB, false, {"a.OnPointerDown", "a.OnPointerUp"}, {}},
        {"released on nothing", atA, nowhere, false, {"a.OnPointerDown", "a.OnPointerUp"}, {}},
        {"pressed on nothing, released on B", nowhere, atB, false, {}, {}},
        {"moved off and back before the release",
         atA,
         atA,
         true,
         {"a.OnPointerDown", "a.OnPointerUp", "a.OnPointerClick"},
         {}},
    };
    for (const auto& c : cases) {
        // Rebuilds the scene for every row, since the framework calls SetUp only once per test.
        // The probes and the trace of the row before must not carry over.
        SetUp();
        Press(c.press);
        // Leaving A with the button held must not cancel the click, as long as the release is back
        // on A.
        if (c.wanderToB) MoveTo(atB);
        Release(c.release);
        // Drops the hover callbacks, which depend on the route the pointer took, so that the rows
        // list only down, up and click.
        auto only = [](const std::string& prefix) {
            std::vector<std::string> out;
            for (auto& s : TraceOf(prefix))
                if (s.find("Enter") == std::string::npos && s.find("Exit") == std::string::npos) out.push_back(s);
            return out;
        };
        EXPECT_EQ(only("a."), c.wantA) << c.name;
        EXPECT_EQ(only("b."), c.wantB) << c.name;
    }
}

TEST_F(PointerEventsTest, PressAndReleaseInOneFrameStillClicks) {
    Input::MouseMove(atB);
    // Both button changes arrive before a single Frame, so looking only at the button state at the
    // end of the frame would miss the press. The callbacks must still come in full order, with the
    // enter first.
    Input::MouseButtonEvent(0, true);
    Input::MouseButtonEvent(0, false);
    Frame();
    EXPECT_EQ(TraceOf("b."),
              (std::vector<std::string>{"b.OnPointerEnter", "b.OnPointerDown", "b.OnPointerUp", "b.OnPointerClick"}));
    EXPECT_EQ(probeB->last.target.Get(), &b->GetGameObject());
    EXPECT_EQ(probeB->last.pressTarget.Get(), &b->GetGameObject());
}

TEST_F(PointerEventsTest, EventsBubbleToTheNearestReceiver) {
    // A button whose label (with a behaviour that has no pointer callbacks) covers its middle.
    Button* button = b->GetGameObject().AddComponent<Button>();
    // Counts clicks through the listener, apart from the trace, so that the button and the probe
    // on the same object are checked separately.
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    Image* label = MakeImage(&b->GetGameObject(), "Label", {0, 0}, {40, 20});
    // Bystander overrides no pointer callback, so it must not count as a receiver and stop the
    // event on its way up to B.
    label->GetGameObject().AddComponent<Bystander>();
    Tap(atB);
    EXPECT_EQ(clicks, 1) << "the label is hit; the click bubbles to the button";
    EXPECT_EQ(TraceOf("b.OnPointerClick").size(), 1u) << "every receiver on the object gets it";
    // The target is the object that received the event, not the label that was hit.
    EXPECT_EQ(probeB->last.target.Get(), &b->GetGameObject());

    // Pressed on the label, released on the button's edge: the same receiver, so a click.
    Press(atB);
    // The label reaches 20 pixels to each side of B's centre and B reaches 50. At 45 the pointer
    // is off the label but still on B, so press and release hit different objects yet resolve to
    // one receiver.
    Release(atB + glm::vec2(45, 0));
    EXPECT_EQ(clicks, 2);
}

// The receiver is looked up per callback. Nothing here takes the down, yet the click still finds
// the card above the picture that was hit.
TEST_F(PointerEventsTest, ClickOnlyReceiverGetsTheClickWhileDownPassesBy) {
    RectTransform* card = MakeRect(&canvas->GetGameObject(), "Card", {0, -200}, {100, 100});
    Probe<ClickOnly>(&card->GetGameObject(), "card");
    MakeImage(&card->GetGameObject(), "Picture", {0, 0}, {100, 100});
    const glm::vec2 atCard{400, 100};
    Tap(atCard);
    EXPECT_EQ(TraceOf("card."), std::vector<std::string>{"card.OnPointerClick"});
    // HitTest gives the topmost object under the point, before any bubbling, so it is the picture
    // and not the card.
    EXPECT_EQ(EventSystem::HitTest(atCard)->Name(), "Picture");
}

// A press belongs to the nearest receiver alone. Releasing over its parent gives no click to
// either of them, though both lie under the press position.
TEST_F(PointerEventsTest, InnerReceiverOwnsThePress) {
    Image* inner = MakeImage(&a->GetGameObject(), "Inner", {0, 0}, {40, 40});
    Probe<PointerProbe>(&inner->GetGameObject(), "in");
    Press(atA);
    Release(atA + glm::vec2(45, 0));  // still on A, off Inner
    // Hover is brought up to date before the button, so the exit comes before the up. Inner still
    // gets the up because it took the down.
    EXPECT_EQ(TraceOf("in.O"), (std::vector<std::string>{"in.OnPointerEnter", "in.OnPointerDown", "in.OnPointerExit",
                                                         "in.OnPointerUp"}));
    EXPECT_TRUE(TraceOf("a.OnPointerClick").empty()) << "the press belonged to Inner";
    EXPECT_TRUE(TraceOf("a.OnPointerDown").empty());
}

// Hover covers the whole chain of parents, not just the object hit. Enter runs from the outside
// in, and A stays entered while the pointer is over its child.
TEST_F(PointerEventsTest, EnterAndExitFollowTheHoveredChain) {
    Image* inner = MakeImage(&a->GetGameObject(), "Inner", {0, 0}, {40, 40});
    Probe<PointerProbe>(&inner->GetGameObject(), "in");
    MoveTo(atA);
    // At x 345 the pointer is off Inner, which ends at 320, but still on A, which ends at 350.
    // Only Inner is exited.
    MoveTo(atA + glm::vec2(45, 0));
    MoveTo(atB);
    MoveTo(nowhere);
    std::vector<std::string> hover;
    // Reads the whole trace rather than one label's share of it, because the order between objects
    // is what is tested.
    for (auto& s : Trace())
        if (s.find("Enter") != std::string::npos || s.find("Exit") != std::string::npos) hover.push_back(s);
    EXPECT_EQ(hover, (std::vector<std::string>{"a.OnPointerEnter", "in.OnPointerEnter", "in.OnPointerExit",
                                               "a.OnPointerExit", "b.OnPointerEnter", "b.OnPointerExit"}));
}

TEST_F(PointerEventsTest, DragStartsPastTheThresholdAndCancelsTheClick) {
    DragProbe* drag = Probe<DragProbe>(&a->GetGameObject(), "d");
    EventSystem::SetDragThreshold(5);
    Press(atA);
    MoveTo(atA + glm::vec2(3, 0));
    EXPECT_TRUE(TraceOf("d.OnBeginDrag").empty()) << "3 pixels is below the threshold";
    MoveTo(atA + glm::vec2(8, 0));
    // The delta is counted from the last pointer position, 303 to 308, and not from the press,
    // which would give 8.
    EXPECT_EQ(drag->last.delta, glm::vec2(5, 0));
    EXPECT_TRUE(drag->last.dragging);
    MoveTo(atA + glm::vec2(20, 4));
    EXPECT_EQ(drag->last.pressPosition, atA);
    Release(atA + glm::vec2(20, 4));
    // Crossing the threshold gives the begin and the first drag in one frame; the move to {320,
    // 304} gives the second drag. The release is at that same position, so it adds no third. The
    // up comes before the end of the drag.
    std::vector<std::string> want{"d.OnPointerDown", "d.OnBeginDrag", "d.OnDrag",
                                  "d.OnDrag",        "d.OnPointerUp", "d.OnEndDrag"};
    std::vector<std::string> got;
    for (auto& s : TraceOf("d."))
        if (s.find("Enter") == std::string::npos && s.find("Exit") == std::string::npos) got.push_back(s);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(TraceOf("a.OnPointerClick").empty()) << "no click for any receiver of the object";
}

// The button takes the press but no drag callbacks, so the drag climbs on to the scroll view, and
// once it starts the button loses its click.
TEST_F(PointerEventsTest, DragBubblesPastAButtonToTheScrollView) {
    // A 200 x 200 scroll view with a 200 x 600 content column holding a button.
    RectTransform* view = MakeRect(&canvas->GetGameObject(), "View", {0, 0}, {200, 200});
    // The second drag presses at {400, 300}, where the item has scrolled away. The view needs a
    // graphic of its own there for the press to hit.
    view->GetGameObject().AddComponent<Image>();
    auto* scroll = view->GetGameObject().AddComponent<ScrollRect>();
    // Anchors and pivot are all top left, so anchoredPosition.y is how far the content has
    // scrolled up: 0 shows its top, and 600 - 200 = 400 shows its bottom.
    RectTransform* content = MakeRect(&view->GetGameObject(), "Content", {0, 0}, {200, 600}, {0, 1}, {0, 1}, {0, 1});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    Image* item = MakeImage(&content->GetGameObject(), "Item", {0, 0}, {200, 100});
    RectOf(item->GetGameObject())->SetAnchors({0.5f, 1}, {0.5f, 1});
    RectOf(item->GetGameObject())->SetAnchoredPosition({0, -50});
    int clicks = 0;
    item->GetGameObject().AddComponent<Button>()->OnClick().AddListener([&] { ++clicks; });
    const glm::vec2 onItem{400, 350};  // the item fills the top 100 pixels of the view
    EXPECT_EQ(EventSystem::HitTest(onItem), &item->GetGameObject());

    Press(onItem);
    MoveTo(onItem + glm::vec2(30, 120));  // up 120: the content scrolls up by 120
    Release(onItem + glm::vec2(30, 120));
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 120.0f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0.0f) << "horizontal scrolling is off";
    // The normalized position is 1 at the top and 0 at the bottom, out of 400 units of travel: 1 -
    // 120 / 400 = 0.7.
    EXPECT_NEAR(scroll->NormalizedPosition().y, 1.0f - 120.0f / 400.0f, 1e-4f);

    // Dragging far past either end stops at the edge.
    Press({400, 300});
    // The pointer goes up 600, which would put the content at 120 + 600 = 720, but it is held at
    // 400.
    MoveTo({400, 900});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 400.0f) << "bottom of the content at the bottom of the view";
    MoveTo({400, -600});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.0f) << "top of the content at the top of the view";
    Release({400, -600});
    EXPECT_FALSE(scroll->IsDragging());

    scroll->SetNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 400.0f);
}

TEST_F(PointerEventsTest, NonInteractableWidgetsIgnoreClicks) {
    Button* button = a->GetGameObject().AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    button->SetInteractable(false);
    Tap(atA);
    EXPECT_EQ(clicks, 0);
    // The button's own flag is back on, so from here only the group can block the click.
    button->SetInteractable(true);
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap(atA);
    EXPECT_EQ(clicks, 0) << "a group above turns interaction off";
    EXPECT_EQ(button->CurrentTint(), Color(0.78f, 0.78f, 0.78f, 0.5f));
    group->SetInteractable(true);
    Tap(atA);
    // The count is 1 and not 3: the blocked taps were dropped, not kept for later.
    EXPECT_EQ(clicks, 1);
}

// Each finger keeps its own press, so lifting the second one clicks its button while the first
// button stays pressed.
TEST_F(PointerEventsTest, FurtherTouchesAreSeparatePointers) {
    Button* left = a->GetGameObject().AddComponent<Button>();
    Button* right = b->GetGameObject().AddComponent<Button>();
    int leftClicks = 0, rightClicks = 0;
    left->OnClick().AddListener([&] { ++leftClicks; });
    right->OnClick().AddListener([&] { ++rightClicks; });
    Input::TouchEvent(1, TouchPhase::Began, atA);  // the primary pointer
    Frame();
    Input::TouchEvent(2, TouchPhase::Began, atB);
    Frame();
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    Input::TouchEvent(2, TouchPhase::Ended, atB);
    Frame();
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(leftClicks, 0) << "the first finger is still down";
    // The touch with id 2 is reported to receivers as pointer 102.
    EXPECT_EQ(probeB->last.pointerId, 102);
    Input::TouchEvent(1, TouchPhase::Ended, atA);
    Frame();
    Frame();
    EXPECT_EQ(leftClicks, 1);
}

// Throws from a callback to show that a fault in one receiver does not stop delivery to the
// others.
class ThrowsOnClick : public Behaviour {
    TW_TYPE(ThrowsOnClick, Behaviour)
public:
    void OnPointerClick(PointerEvent&) override { throw std::runtime_error("tap failed"); }
};
TW_REGISTER(ThrowsOnClick) {}

TEST_F(PointerEventsTest, FaultInOneReceiverIsLoggedAndOthersStillRun) {
    LogCapture log;
    a->GetGameObject().AddComponent<ThrowsOnClick>();
    // Added after the throwing component, so it gets its click only if delivery goes on past the
    // exception.
    Probe<PointerProbe>(&a->GetGameObject(), "after");
    Tap(atA);
    EXPECT_TRUE(log.Contains("ThrowsOnClick.OnPointerClick")) << "names the class and the callback";
    EXPECT_EQ(TraceOf("after.OnPointerClick").size(), 1u);
}

TEST_F(PointerEventsTest, ReceiverDestroyedDuringThePressGetsNothingMore) {
    Press(atA);
    Destroy(&a->GetGameObject());
    Frame();
    Release(atA);
    // The trace holds plain strings, so it can still be read once the object and its probe are
    // gone. probeA must not be used here.
    EXPECT_EQ(TraceOf("a.OnPointerDown").size(), 1u);
    EXPECT_TRUE(TraceOf("a.OnPointerUp").empty());
    EXPECT_EQ(EventSystem::HitTest(atA), nullptr);
}

TEST_F(PointerEventsTest, RegistryKnowsWhichCallbacksATypeOverrides) {
    // One bit per callback: enter, exit, down, up and click fill the low five. DragProbe adds
    // begin, drag and end, which makes eight.
    EXPECT_EQ(PointerProbe::StaticType().pointerCallbacks, 0x1Fu);
    EXPECT_EQ(DragProbe::StaticType().pointerCallbacks, 0xFFu) << "a subclass adds its own to the inherited ones";
    EXPECT_EQ(ClickOnly::StaticType().pointerCallbacks, uint32_t(kOnPointerClick)) << "private overrides count";
    EXPECT_EQ(Bystander::StaticType().pointerCallbacks, 0u);
    EXPECT_EQ(Image::StaticType().pointerCallbacks, 0u);
    // Widgets are tested bit by bit, so overriding further callbacks does not break these checks.
    EXPECT_NE(Button::StaticType().pointerCallbacks & kOnPointerClick, 0u) << "inherited overrides count";
    EXPECT_NE(Button::StaticType().pointerCallbacks & kOnPointerDown, 0u);
    EXPECT_NE(ScrollRect::StaticType().pointerCallbacks & kOnDrag, 0u);
}

}  // namespace
}  // namespace tw::test
