// Mouse, touches and the pointer list the UI event system reads: the first touch is
// also the primary pointer.
#include "input_fixture.h"

namespace tw::test {
namespace {

// Drives Input with mouse, touch and scroll events and checks the result through both the direct
// calls and the list from Input::Pointers(). Events are queued and applied by Frame(), so state is
// read after a frame. Ids link the two views: a mouse button uses its own number, the primary
// touch reads as pointer 0, and a further touch such as finger 2 reads as 102. Fingers, positions
// and held buttons carry over between frames, so the order of events and frames inside a test
// matters.
class Pointer : public InputTest {};

// Returns a pointer into the caller's vector, or null when the id is absent. Keep the list in a
// local and search again after reassigning it, because the old pointer does not survive either
// change.
const PointerState* FindPointer(const std::vector<PointerState>& ps, int id) {
    for (auto& p : ps)
        if (p.pointerId == id) return &p;
    return nullptr;
}

TEST_F(Pointer, MouseMovesAccumulatePerFrameAndButtonsKeepTheirPressPosition) {
    Input::MouseMove({10, 20});
    Frame();
    Input::MouseMove({15, 20});
    // The delta spans the whole frame, not the last move: from (10, 20) through (15, 20) to (25,
    // 30) gives (15, 10).
    Input::MouseMove({25, 30});
    Input::MouseButtonEvent(0, true);
    Frame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(25, 30));
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(15, 10));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Moving while held changes the position and delta, but pressPosition has to stay at (25, 30),
    // where the button went down.
    Input::MouseMove({40, 30});
    Frame();
    auto ps = Input::Pointers();
    const PointerState* p0 = FindPointer(ps, 0);
    ASSERT_NE(p0, nullptr);
    EXPECT_TRUE(p0->held);
    EXPECT_FALSE(p0->pressedThisFrame);
    EXPECT_EQ(p0->pressPosition, glm::vec2(25, 30));
    EXPECT_EQ(p0->delta, glm::vec2(15, 0));
    Frame();
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(0, 0)) << "no movement, no delta";
}

TEST_F(Pointer, PointerListHasHoverAndOnlyButtonsInUse) {
    Frame();
    auto ps = Input::Pointers();
    ASSERT_EQ(ps.size(), 1u) << "pointer 0 is always there for hover";
    EXPECT_FALSE(ps[0].held);
    Input::MouseButtonEvent(2, true);
    Input::MouseButtonEvent(2, false);
    Frame();
    ps = Input::Pointers();
    const PointerState* p2 = FindPointer(ps, 2);
    ASSERT_NE(p2, nullptr) << "a click within one frame is still reported";
    EXPECT_TRUE(p2->pressedThisFrame && p2->releasedThisFrame && !p2->held);
    EXPECT_EQ(FindPointer(ps, 1), nullptr);
    // Button 2 was listed just for the frame of its click; one frame later the hover pointer is
    // alone again.
    Frame();
    EXPECT_EQ(Input::Pointers().size(), 1u);
}

TEST_F(Pointer, BadMouseButtonsAreRefusedAndReadFalse) {
    // 3 and -1 sit just outside the buttons 0 to 2 used by these tests. They are refused when fed,
    // so the queue stays empty.
    Input::MouseButtonEvent(3, true);
    Input::MouseButtonEvent(-1, true);
    EXPECT_EQ(Input::PendingEvents(), 0u);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(3));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    EXPECT_TRUE(log_.Contains("button 3"));
    EXPECT_TRUE(log_.Contains("button -1"));
}

TEST_F(Pointer, FirstTouchDrivesMouseButtonZeroAndPosition) {
    // Parks the mouse far from the touch: if landing counted as movement, the delta would read
    // (-400, -300) instead of zero.
    Input::MouseMove({500, 500});
    Frame();
    Input::TouchEvent(7, TouchPhase::Began, {100, 200});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100, 200));
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(0, 0)) << "a finger landing is not pointer movement";
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Input::TouchEvent(7, TouchPhase::Moved, {110, 190});
    Frame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(110, 190));
    EXPECT_EQ(Input::MouseDelta(), glm::vec2(10, -10));
    // Ten units of movement read as 1.0, so the axis scales the delta by 0.1.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.0f);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.deltaPosition, glm::vec2(10, -10));

    // A frame without events turns a resting finger Stationary, while button 0 stays held.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::TouchEvent(7, TouchPhase::Ended, {120, 190});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed in the frame that reports its end and is dropped by the next
    // one.
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(Pointer, FurtherTouchesAreOwnPointersAndDoNotTakeOverTheMouse) {
    // Finger 1 begins first and so becomes primary; swapping these two lines would change which
    // finger drives the mouse.
    Input::TouchEvent(1, TouchPhase::Began, {10, 10});
    Input::TouchEvent(2, TouchPhase::Began, {300, 300});
    Frame();
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 10));
    auto ps = Input::Pointers();
    const PointerState* second = FindPointer(ps, 102);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isTouch && second->pressedThisFrame && second->held);
    EXPECT_EQ(FindPointer(ps, 101), nullptr) << "the primary touch reads as pointer 0";

    Input::TouchEvent(1, TouchPhase::Ended, {10, 10});
    Input::TouchEvent(2, TouchPhase::Moved, {320, 300});
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 10)) << "the second finger is not promoted";
    Input::TouchEvent(3, TouchPhase::Began, {50, 60});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "a new finger becomes primary once the first has lifted";
    EXPECT_EQ(Input::MousePosition(), glm::vec2(50, 60));
    ASSERT_EQ(Input::TouchCount(), 2);
    // GetTouch takes a list index, not a finger id. Once finger 1 is gone, finger 2 moves to index
    // 0 and finger 3 follows at index 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
}

TEST_F(Pointer, TouchBeganAndEndedInOneFrameShowsBothPhases) {
    Input::TouchEvent(4, TouchPhase::Began, {30, 40});
    // A touch reports one phase per frame, so this event stays queued for the second frame. A
    // mouse click, by contrast, can show both edges in one frame.
    Input::TouchEvent(4, TouchPhase::Ended, {30, 40});
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::PendingEvents(), 1u) << "the end waits for the next frame";
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(Pointer, StrayAndBadTouchEventsAreSafe) {
    Input::TouchEvent(9, TouchPhase::Moved, {1, 1});  // never began
    Input::TouchEvent(9, TouchPhase::Ended, {1, 1});  // nothing to end
    Input::TouchEvent(5, TouchPhase::Began, {5, 5});
    // The second begin adds no second touch; it moves finger 5 from (5, 5) to (8, 5), and the
    // count stays 1.
    Input::TouchEvent(5, TouchPhase::Began, {8, 5});  // began twice: read as a move
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(8, 5));
    EXPECT_TRUE(log_.Contains("finger 9 moved without a begin"));
    EXPECT_TRUE(log_.Contains("finger 5 began while already down"));

    // An index outside the list gives a placeholder with finger id -1 and phase Canceled, so
    // callers can test the id.
    Touch none = Input::GetTouch(3);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
    // Indexes 3 and -1 were both refused, yet one line is logged: the limit covers the call, not
    // each index.
    EXPECT_EQ(log_.Count("Input GetTouch"), 1) << "logged once, not every frame";
}

TEST_F(Pointer, CanceledTouchReleasesThePrimaryPointer) {
    Input::TouchEvent(1, TouchPhase::Began, {10, 10});
    Frame();
    // Cancel lets go of button 0 just as a normal end does, but the touch keeps its own phase.
    Input::TouchEvent(1, TouchPhase::Canceled, {12, 10});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(Pointer, ScrollIsPerFrame) {
    Input::Scroll({0, 1});
    Input::Scroll({0, 2});
    Frame();
    EXPECT_EQ(Input::ScrollDelta(), glm::vec2(0, 3));
    // The scrolls add up to 3, and the axis scales that by 0.1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
    Frame();
    EXPECT_EQ(Input::ScrollDelta(), glm::vec2(0, 0));
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

TEST_F(Pointer, ReleaseAllLetsGoOfKeysButtonsAndTouches) {
    Input::KeyEvent(Key::W, true);
    Input::MouseButtonEvent(1, true);
    Input::TouchEvent(1, TouchPhase::Began, {10, 10});
    Frame();
    // Still queued when ReleaseAll runs, so the release has to cover a finger whose begin has not
    // been applied yet.
    Input::TouchEvent(2, TouchPhase::Began, {50, 50});
    Input::ReleaseAll();
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the primary touch let go of button 0";
    // Finger 2 has just begun, but finger 1 was primary when it landed, so it does not press
    // button 0.
    EXPECT_FALSE(Input::AnyKey());
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began) << "a touch that just began is canceled next frame";
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
}  // namespace tw::test
