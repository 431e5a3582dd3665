// Input: keys, mouse buttons, the pointer, touches, scroll and virtual axes, as the
// game reads them once per frame. Platforms and play scripts feed raw events (the
// Feed section); they are queued and applied in the frame loop's Input phase, so
// everything read during one frame describes the same instant.
//
// Index:
//   Key, KeyFromName, KeyName                 key codes and their names
//   Touch, TouchPhase                         one finger on the screen
//   PointerState, Pointers                    what the UI event system reads
//   Input::GetKey... GetAxis...               queries
//   Input::KeyEvent... TouchEvent             feed (platforms, scripted input)
//   Screen size
//
// Frame semantics:
// - "Down/Up this frame" flags hold from the Input phase that applied the event until
//   the next Input phase. A press and a release queued for the same frame give down
//   and up this frame (and not held).
// - Inside a fixed step (Time::InFixedStep) GetKeyDown/GetKeyUp/GetMouseButtonDown/
//   GetMouseButtonUp read a latch instead: true in the first fixed step that runs
//   after the event, even when the event's own frame ran no fixed step, and false in
//   the later fixed steps of that frame.
// - The first touch down is also the primary pointer: it drives mouse button 0 and
//   MousePosition until it lifts. A touch that begins and ends within one frame is
//   reported as Began in that frame and Ended in the next.
// - Positions are screen pixels, origin bottom-left.
// - Hooks at Phase::Input with order below kApplyOrder feed events that apply in the
//   same frame; the queue is applied at kApplyOrder.
// - World::Reset clears all input state and the queue; the screen size stays.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace tw {

// Every key the engine knows, in one list so names and codes cannot drift apart. The list
// is laid out by hand: clang-format cannot lay out a macro's calls.
// clang-format off
#define TW_INPUT_KEYS(X)                                                                            \
    X(Space) X(Escape) X(Return) X(Tab) X(Backspace) X(Delete) X(Insert) X(Home) X(End) X(PageUp) \
    X(PageDown) X(Left) X(Right) X(Up) X(Down) X(LeftShift) X(RightShift) X(LeftControl)          \
    X(RightControl) X(LeftAlt) X(RightAlt) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K)  \
    X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) X(Alpha0) X(Alpha1) \
    X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(F1) X(F2)   \
    X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(Minus) X(Equals) X(Comma)   \
    X(Period) X(Slash) X(Backslash) X(Semicolon) X(Quote) X(LeftBracket) X(RightBracket)          \
    X(Backquote)

enum class Key : int {
    None = 0,
#define TW_INPUT_KEY_ENUM(k) k,
    TW_INPUT_KEYS(TW_INPUT_KEY_ENUM)
#undef TW_INPUT_KEY_ENUM
    Count
};
// clang-format on

// Key for a name ("Space", "A", "Alpha0", "Left"); case does not matter; "Enter" and
// "Esc" are accepted too. Key::None for an unknown name (no log; callers decide).
Key KeyFromName(std::string_view name);
// Canonical name of a key ("None" for Key::None or out-of-range values).
const char* KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;              // platform finger id, stable while the finger is down
    glm::vec2 position{0.0f};       // pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

// One pointer as the UI event system sees it this frame. Ids follow PointerEvent:
// 0..2 mouse buttons (the primary touch drives 0), 100 + fingerId for further touches.
struct PointerState {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};          // movement since the previous frame
    glm::vec2 pressPosition{0.0f};  // where it last went down
    bool held = false;              // down now
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    bool isTouch = false;  // a further touch (the primary touch reads as the mouse)
};

namespace Input {

// Input hooks below this order feed events that apply in the same frame.
inline constexpr int kApplyOrder = 100;

// Keys ------------------------------------------------------------------------
bool GetKey(Key key);      // held
bool GetKeyDown(Key key);  // went down this frame (latched in fixed steps)
bool GetKeyUp(Key key);    // went up this frame (latched in fixed steps)
// By name; an unknown name reads false and logs once per name.
bool GetKey(std::string_view name);
bool GetKeyDown(std::string_view name);
bool GetKeyUp(std::string_view name);
bool AnyKey();      // any key or mouse button held
bool AnyKeyDown();  // any key or mouse button went down this frame (latched in fixed steps)

// Mouse and primary pointer --------------------------------------------------
// Buttons 0 (primary, also the first touch), 1 (secondary), 2 (middle); others read false.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
glm::vec2 MousePosition();  // pixels, origin bottom-left
glm::vec2 MouseDelta();     // pointer movement applied this frame, pixels
glm::vec2 ScrollDelta();    // wheel notches this frame (y up = away from the user)

// Touches, in the order they began ----------------------------------------------
int TouchCount();
// Touch i (0 <= i < TouchCount()); out of range gives a Canceled touch with fingerId -1 and a log line.
Touch GetTouch(int index);
const std::vector<Touch>& Touches();

// Every pointer that is held or changed this frame; pointer 0 is always present (hover).
std::vector<PointerState> Pointers();

// Virtual axes -------------------------------------------------------------------
// "Horizontal" (A/D, Left/Right) and "Vertical" (W/S, Up/Down): -1..1; GetAxis eases
// towards the keys at 3 units per real second and snaps to 0 when reversing;
// GetAxisRaw is -1, 0 or 1. "Mouse X", "Mouse Y": pointer movement this frame times
// 0.1 per pixel; "Mouse ScrollWheel": scroll y times 0.1. An unknown axis reads 0
// and logs once per name.
float GetAxis(std::string_view axis);
float GetAxisRaw(std::string_view axis);

// Screen --------------------------------------------------------------------------
int ScreenWidth();   // pixels; 1280 until the window or --size sets it
int ScreenHeight();  // pixels; 720 until set
// Sizes below 1 are refused with a log line (the old size stays).
void SetScreenSize(int width, int height);
// Reads "WxH" (as given to --size); false with a log line on anything else (w, h untouched).
bool ParseScreenSize(std::string_view text, int& width, int& height);

// Feed: platforms and scripted input ------------------------------------------------
// Queued; applied at the next Input phase in the order given. A down for a held key
// (key repeat) and an up for a released key are ignored.
void KeyEvent(Key key, bool down);
// False (with a log line once per name) for an unknown key name.
bool KeyEvent(std::string_view name, bool down);
void MouseButtonEvent(int button, bool down);  // buttons 0..2; others are refused with a log line
void MouseMove(glm::vec2 position);            // absolute position, pixels, origin bottom-left
void Scroll(glm::vec2 notches);
// Platforms feed touches as touches only; this module mirrors the primary touch onto the mouse.
void TouchEvent(int fingerId, TouchPhase phase, glm::vec2 position);
// Lets go of everything at that point of the queue: held keys and buttons go up, touches
// are canceled. Platforms feed it when the window loses focus or the app is backgrounded.
void ReleaseAll();
// Events queued and not yet applied (tests, scripted input).
size_t PendingEvents();

// Drops every queued event and all state (what World::Reset does); keeps the screen size.
void ResetState();

}  // namespace Input
}  // namespace tw
