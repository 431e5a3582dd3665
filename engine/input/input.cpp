/*
 * Collects raw input events in a queue and applies them once per frame to a single state object
 * that the queries read. Feed functions check their arguments and push; the Input phase hook
 * clears the per-frame flags, applies the queue in order, then eases the two key axes. Touch
 * events that cannot apply yet are carried over to the next frame. A second hook late in each
 * fixed step clears the latches that down and up queries use there. Both hooks must be installed
 * exactly once, which a static initialiser and every push make sure of.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <set>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw {

namespace {

constexpr int kKeyCount = int(Key::Count);
constexpr int kMouseButtons = 3;
constexpr int kLatchConsumeOrder = 1000;  // after physics and contact callbacks of the step
constexpr float kAxisSensitivity = 3.0f;  // units per second towards a held direction
constexpr float kAxisGravity = 3.0f;      // units per second back to rest
constexpr float kMouseAxisScale = 0.1f;   // axis units per pixel
constexpr float kScrollAxisScale = 0.1f;  // axis units per wheel notch
// Keeps further touches apart from mouse pointer ids 0..2: finger 3 becomes pointer 103.
constexpr int kFurtherTouchBase = 100;

// Built from the same key list as the enum, so int(Key) indexes it directly; entry 0 stands for
// Key::None.
const char* const kKeyNames[] = {"None",
#define TW_INPUT_KEY_NAME(k) #k,
                                 TW_INPUT_KEYS(TW_INPUT_KEY_NAME)
#undef TW_INPUT_KEY_NAME
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(Key::Count));

// The flags have different lifetimes: held lasts until the release, down and up until the next
// BeginFrame, and the latches until ConsumeLatches runs.
struct ButtonState {
    bool held = false;
    bool down = false;       // this frame
    bool up = false;         // this frame
    bool latchDown = false;  // waiting for a fixed step
    bool latchUp = false;
    glm::vec2 pressPosition{0.0f};
};

struct TouchExtra {
    glm::vec2 pressPosition{0.0f};
    bool primary = false;
};

// One shape for all queued events. Only Finger events read phase; v is a position for moves and
// fingers, and notches for the wheel.
struct Event {
    enum Type { KeyChange, MouseButton, Move, Wheel, Finger, LetGo } type;
    int code = 0;  // key, button or finger id
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 v{0.0f};
};

struct State {
    std::array<ButtonState, kKeyCount> keys{};
    std::array<ButtonState, kMouseButtons> mouse{};
    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 scroll{0.0f};
    std::vector<Touch> touches;
    std::vector<TouchExtra> touchExtra;  // parallel to touches
    // A finger id, not an index into touches; -1 while no touch drives the mouse.
    int primaryFinger = -1;
    std::vector<Event> queue;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    std::set<std::string, std::less<>> warnedNames;
    bool warnedTouchIndex = false;
};

// Holds all that a reset must clear. The screen size and gInstalled stay outside it so that they
// survive.
State gState;
int gScreenWidth = 1280;
int gScreenHeight = 720;
bool gInstalled = false;

bool ValidKey(Key k) { return int(k) > 0 && int(k) < kKeyCount; }
bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }

// Logs `message` only the first time `name` is seen under `what` (until the next reset).
void WarnOnce(const std::string& what, std::string_view name, const std::string& message) {
    std::string key = what + "\n" + std::string(name);
    if (gState.warnedNames.insert(key).second) Log::Warning(message);
}

// ------------------------------------------------------------------ applying events
void ApplyButton(ButtonState& b, bool down, glm::vec2 where) {
    if (down) {
        // Key repeat ends here, so it cannot raise down again or move pressPosition.
        if (b.held) return;
        b.held = true;
        b.down = true;
        b.latchDown = true;
        b.pressPosition = where;
    } else {
        if (!b.held) return;
        b.held = false;
        // down is left alone: a press and release in one batch end with down and up true and held
        // false.
        b.up = true;
        b.latchUp = true;
    }
}

void ApplyMove(glm::vec2 p, bool warp) {
    // Adds up over the batch: from x 10, moves to 14 and then 11 give a delta of 4 - 3 = 1. A warp
    // sets the position without adding to it.
    if (!warp) gState.mouseDelta += p - gState.mousePosition;
    gState.mousePosition = p;
}

// Also finds touches that ended this frame, since they stay listed until the next BeginFrame.
int FindTouch(int fingerId) {
    for (size_t i = 0; i < gState.touches.size(); ++i)
        if (gState.touches[i].fingerId == fingerId) return int(i);
    return -1;
}

// Returns false when the event must wait for the next frame (an end right after a begin).
bool ApplyTouch(const Event& e) {
    State& s = gState;
    int i = FindTouch(e.code);
    switch (e.phase) {
        case TouchPhase::Began: {
            if (i >= 0 && s.touches[size_t(i)].phase != TouchPhase::Ended &&
                s.touches[size_t(i)].phase != TouchPhase::Canceled) {
                Log::Warning("Input TouchEvent: finger " + std::to_string(e.code) +
                             " began while already down; read as a move");
                Event m = e;
                m.phase = TouchPhase::Moved;
                return ApplyTouch(m);
            }
            if (i >= 0) return false;  // the same finger id ended this frame: begin again next frame
            // Decided once, when the touch begins. If the primary finger lifts while others stay
            // down, none of them takes over; the next finger to begin does.
            bool primary = s.primaryFinger < 0;
            s.touches.push_back(Touch{e.code, e.v, glm::vec2(0.0f), TouchPhase::Began});
            s.touchExtra.push_back(TouchExtra{e.v, primary});
            if (primary) {
                s.primaryFinger = e.code;
                ApplyMove(e.v, true);  // a finger landing elsewhere is not pointer movement
                ApplyButton(s.mouse[0], true, e.v);
            }
            return true;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            if (i < 0) {
                WarnOnce("touch", std::to_string(e.code),
                         "Input TouchEvent: finger " + std::to_string(e.code) + " moved without a begin; ignored");
                return true;
            }
            Touch& t = s.touches[size_t(i)];
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return false;
            // Several moves in one frame add up, and a touch that began this frame keeps its Began
            // phase while its delta grows.
            t.deltaPosition += e.v - t.position;
            t.position = e.v;
            if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.0f)) t.phase = TouchPhase::Moved;
            if (s.touchExtra[size_t(i)].primary) ApplyMove(e.v, false);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            if (i < 0) return true;  // nothing down: a stray end is harmless
            Touch& t = s.touches[size_t(i)];
            // A touch must show Began for a full frame, so its end waits: Began in frame 1, Ended
            // in frame 2, gone from the list in frame 3.
            if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                return false;
            t.deltaPosition += e.v - t.position;
            t.position = e.v;
            t.phase = e.phase;
            if (s.touchExtra[size_t(i)].primary) {
                ApplyMove(e.v, false);
                // Mouse button 0 goes up with the finger, and clearing primaryFinger lets the next
                // touch take over the pointer.
                ApplyButton(s.mouse[0], false, e.v);
                s.primaryFinger = -1;
            }
            return true;
        }
    }
    return true;
}

void BeginFrame() {
    State& s = gState;
    // held and the latches are not touched: a latch may still be waiting for a fixed step that
    // this frame did not run.
    for (auto& k : s.keys) k.down = k.up = false;
    for (auto& b : s.mouse) b.down = b.up = false;
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = glm::vec2(0.0f);
    // Walks backwards so an erase does not shift entries still to be visited. Both vectors lose
    // the same index, which keeps them parallel.
    for (size_t i = s.touches.size(); i-- > 0;) {
        TouchPhase p = s.touches[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
            s.touches.erase(s.touches.begin() + long(i));
            s.touchExtra.erase(s.touchExtra.begin() + long(i));
        }
    }
    for (auto& t : s.touches) {
        // Began and Moved last one frame; a finger that stays down without events reads as
        // Stationary with no delta.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

float RawHorizontal() {
    auto held = [](Key k) { return gState.keys[size_t(k)].held; };
    // Each side counts once however many of its keys are held: D with Right gives 1, and A with D
    // gives 0.
    return float(held(Key::D) || held(Key::Right)) - float(held(Key::A) || held(Key::Left));
}
float RawVertical() {
    auto held = [](Key k) { return gState.keys[size_t(k)].held; };
    return float(held(Key::W) || held(Key::Up)) - float(held(Key::S) || held(Key::Down));
}

void Ease(float& value, float target, float dt) {
    // At 0.6 with target -1 and dt 0.1, the value drops to 0 and then steps to -0.3 in the same
    // call.
    if (target != 0.0f && value != 0.0f && (target > 0) != (value > 0)) value = 0.0f;  // snap on reversal
    float rate = target == 0.0f ? kAxisGravity : kAxisSensitivity;
    float step = rate * dt;
    // Landing on the target when it is within one step prevents overshoot: with dt 0.1 the steps
    // to 1 are 0.3, 0.6, 0.9, 1.
    if (std::abs(target - value) <= step)
        value = target;
    else
        value += target > value ? step : -step;
}

// Touches that began this frame keep their Began and are canceled next frame, like any early end.
void LetGoOfEverything(std::vector<Event>& carry, std::set<int>& carriedFingers) {
    State& s = gState;
    // ApplyButton ignores whatever is not held, so only held keys and buttons report an up.
    for (auto& k : s.keys) ApplyButton(k, false, s.mousePosition);
    for (auto& b : s.mouse) ApplyButton(b, false, s.mousePosition);
    std::vector<Touch> fingers = s.touches;
    for (const Touch& t : fingers) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        Event e{Event::Finger, t.fingerId, false, TouchPhase::Canceled, t.position};
        // A finger with an event already waiting gets its cancel queued behind that one, which
        // keeps its events in order. The cancel uses the touch's last position, so it adds no
        // movement.
        if (carriedFingers.count(e.code) || !ApplyTouch(e)) {
            carriedFingers.insert(e.code);
            carry.push_back(e);
        }
    }
}

void ApplyQueue() {
    // Must come before the events, or the flags they set would be wiped in the same frame.
    BeginFrame();
    State& s = gState;
    std::vector<Event> batch;
    // The batch is detached first, so a push made while applying cannot disturb the loop over it.
    batch.swap(s.queue);
    std::vector<Event> carry;
    std::set<int> carriedFingers;  // once one event of a finger waits, the later ones wait too
    for (const Event& e : batch) {
        switch (e.type) {
            case Event::KeyChange: ApplyButton(s.keys[size_t(e.code)], e.down, s.mousePosition); break;
            case Event::MouseButton: ApplyButton(s.mouse[size_t(e.code)], e.down, s.mousePosition); break;
            case Event::Move: ApplyMove(e.v, false); break;
            case Event::Wheel: s.scroll += e.v; break;
            case Event::LetGo: LetGoOfEverything(carry, carriedFingers); break;
            case Event::Finger:
                // Began, Ended, Began for one finger in a single batch takes three frames: the
                // first Began applies now, Ended in the next frame, and the second Began in the
                // one after, once the old touch has been removed.
                if (carriedFingers.count(e.code) || !ApplyTouch(e)) {
                    carriedFingers.insert(e.code);
                    carry.push_back(e);
                }
                break;
        }
    }
    // Events fed while applying (none today) stay behind the carried ones.
    carry.insert(carry.end(), s.queue.begin(), s.queue.end());
    // Carried events now lead the queue, ahead of whatever is fed before the next Input phase.
    s.queue = std::move(carry);
    // Unscaled time lets the axes ease at the same real speed whatever the time scale. This runs
    // after the events, so the targets already reflect this frame's keys.
    float dt = Time::UnscaledDeltaTime();
    Ease(s.horizontal, RawHorizontal(), dt);
    Ease(s.vertical, RawVertical(), dt);
}

void ConsumeLatches() {
    // Clears every latch after a fixed step, so only the first step after an event sees it. If a
    // frame runs no fixed step, the latch stays set for a later frame although down has been
    // cleared.
    for (auto& k : gState.keys) k.latchDown = k.latchUp = false;
    for (auto& b : gState.mouse) b.latchDown = b.latchUp = false;
}

void EnsureInstalled() {
    if (gInstalled) return;
    // A second ApplyQueue hook would call BeginFrame again in the same frame and wipe the flags
    // the first one had just set, hence the guard.
    gInstalled = true;
    World::Get().AddHook(Phase::Input, ApplyQueue, Input::kApplyOrder);
    World::Get().AddHook(Phase::FixedStep, ConsumeLatches, kLatchConsumeOrder);
    World::AddResetHandler(Input::ResetState);
}

// Types and modules register from static initialisers; input does the same so its
// hooks exist before the first frame whatever touches it first.
struct Installer {
    Installer() { EnsureInstalled(); }
} gInstaller;

void Push(Event e) {
    EnsureInstalled();
    gState.queue.push_back(e);
}

// Inside a fixed step the per-frame flag would be wrong both ways: true in every step of the
// frame, and missed when the event's frame had no step.
bool Down(const ButtonState& b) { return Time::InFixedStep() ? b.latchDown : b.down; }
bool Up(const ButtonState& b) { return Time::InFixedStep() ? b.latchUp : b.up; }

// Null stands for an invalid key, and the queries turn it into false.
const ButtonState* KeyState(Key k) { return ValidKey(k) ? &gState.keys[size_t(k)] : nullptr; }
const ButtonState* KeyState(std::string_view name) {
    Key k = KeyFromName(name);
    if (k == Key::None) {
        WarnOnce("key", name, "Input GetKey: unknown key name '" + std::string(name) + "'");
        return nullptr;
    }
    return KeyState(k);
}
const ButtonState* MouseState(int b) { return ValidButton(b) ? &gState.mouse[size_t(b)] : nullptr; }

}  // namespace

// ------------------------------------------------------------------ names
Key KeyFromName(std::string_view name) {
    auto equalNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // tolower is undefined for negative values other than EOF, so the characters go
                   // through unsigned char first.
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    if (name.empty()) return Key::None;
    for (int i = 1; i < kKeyCount; ++i)
        if (equalNoCase(name, kKeyNames[i])) return Key(i);
    // Aliases are tried after the real names; KeyName still returns "Return" and "Escape" for
    // them.
    if (equalNoCase(name, "Enter")) return Key::Return;
    if (equalNoCase(name, "Esc")) return Key::Escape;
    return Key::None;
}

const char* KeyName(Key key) { return ValidKey(key) ? kKeyNames[int(key)] : kKeyNames[0]; }

namespace Input {

// ------------------------------------------------------------------ queries
bool GetKey(Key key) {
    auto* s = KeyState(key);
    return s && s->held;
}
bool GetKeyDown(Key key) {
    auto* s = KeyState(key);
    return s && Down(*s);
}
bool GetKeyUp(Key key) {
    auto* s = KeyState(key);
    return s && Up(*s);
}
bool GetKey(std::string_view name) {
    auto* s = KeyState(name);
    return s && s->held;
}
bool GetKeyDown(std::string_view name) {
    auto* s = KeyState(name);
    return s && Down(*s);
}
bool GetKeyUp(std::string_view name) {
    auto* s = KeyState(name);
    return s && Up(*s);
}

bool AnyKey() {
    auto held = [](const ButtonState& b) { return b.held; };
    return std::any_of(gState.keys.begin(), gState.keys.end(), held) ||
           std::any_of(gState.mouse.begin(), gState.mouse.end(), held);
}
bool AnyKeyDown() {
    // Passing Down rather than reading the flag applies the fixed step latch rule here too.
    return std::any_of(gState.keys.begin(), gState.keys.end(), Down) ||
           std::any_of(gState.mouse.begin(), gState.mouse.end(), Down);
}

bool GetMouseButton(int button) {
    auto* s = MouseState(button);
    return s && s->held;
}
bool GetMouseButtonDown(int button) {
    auto* s = MouseState(button);
    return s && Down(*s);
}
bool GetMouseButtonUp(int button) {
    auto* s = MouseState(button);
    return s && Up(*s);
}
glm::vec2 MousePosition() { return gState.mousePosition; }
glm::vec2 MouseDelta() { return gState.mouseDelta; }
glm::vec2 ScrollDelta() { return gState.scroll; }

int TouchCount() { return int(gState.touches.size()); }
Touch GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) {
        // One flag covers all bad indexes, so only the first is logged until the next reset.
        if (!gState.warnedTouchIndex) {
            gState.warnedTouchIndex = true;
            Log::Warning("Input GetTouch: index " + std::to_string(index) + " out of range (" +
                         std::to_string(TouchCount()) + " touches)");
        }
        return Touch{};
    }
    return gState.touches[size_t(index)];
}
// Refers to the live list, which the next Input phase changes; copy it to keep touches across
// frames.
const std::vector<Touch>& Touches() { return gState.touches; }

std::vector<PointerState> Pointers() {
    const State& s = gState;
    std::vector<PointerState> out;
    for (int b = 0; b < kMouseButtons; ++b) {
        const ButtonState& m = s.mouse[size_t(b)];
        // Button 0 is listed even when idle so that hovering works; the others appear only while
        // held or changed.
        if (b > 0 && !m.held && !m.down && !m.up) continue;
        out.push_back(PointerState{b, s.mousePosition, s.mouseDelta, m.pressPosition, m.held, m.down, m.up, false});
    }
    for (size_t i = 0; i < s.touches.size(); ++i) {
        // The primary touch is already reported as pointer 0. Its mark stays through the frame it
        // ends in, so the release is not reported twice.
        if (s.touchExtra[i].primary) continue;
        const Touch& t = s.touches[i];
        bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        out.push_back(PointerState{kFurtherTouchBase + t.fingerId, t.position, t.deltaPosition,
                                   s.touchExtra[i].pressPosition, !over, t.phase == TouchPhase::Began, over, true});
    }
    return out;
}

float GetAxisRaw(std::string_view axis) {
    if (axis == "Horizontal") return RawHorizontal();
    if (axis == "Vertical") return RawVertical();
    // A move of 25 pixels in one frame reads as 2.5; unlike the key axes, this is not limited to
    // -1..1.
    if (axis == "Mouse X") return gState.mouseDelta.x * kMouseAxisScale;
    if (axis == "Mouse Y") return gState.mouseDelta.y * kMouseAxisScale;
    if (axis == "Mouse ScrollWheel") return gState.scroll.y * kScrollAxisScale;
    WarnOnce("axis", axis, "Input GetAxis: unknown axis '" + std::string(axis) + "'; reads 0");
    return 0.0f;
}

float GetAxis(std::string_view axis) {
    if (axis == "Horizontal") return gState.horizontal;
    if (axis == "Vertical") return gState.vertical;
    // Mouse axes are not eased, so they share the raw path, as does the warning for unknown names.
    return GetAxisRaw(axis);
}

// ------------------------------------------------------------------ screen
int ScreenWidth() { return gScreenWidth; }
int ScreenHeight() { return gScreenHeight; }

void SetScreenSize(int width, int height) {
    // Both sides are checked before either is stored, so a refused size never changes just one of
    // them.
    if (width < 1 || height < 1) {
        Log::Error("Input SetScreenSize: refused " + std::to_string(width) + "x" + std::to_string(height) +
                   "; keeping " + std::to_string(gScreenWidth) + "x" + std::to_string(gScreenHeight));
        return;
    }
    gScreenWidth = width;
    gScreenHeight = height;
}

bool ParseScreenSize(std::string_view text, int& width, int& height) {
    auto fail = [&] {
        Log::Error("Input --size: expected WIDTHxHEIGHT in pixels (e.g. 1280x720), got '" + std::string(text) + "'");
        return false;
    };
    size_t x = text.find_first_of("xX");
    // Rejects a missing separator and an empty side, such as "x720" or "1280x".
    if (x == std::string_view::npos || x == 0 || x + 1 >= text.size()) return fail();
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Each number must use up its whole side: "1280x720p" stops at the p and fails. Numbers too
    // large for an int set ec and fail as well.
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size()) return fail();
    // from_chars accepts a minus sign, so negative sizes are caught here. The outputs are written
    // only after every check has passed.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return fail();
    width = w;
    height = h;
    return true;
}

// ------------------------------------------------------------------ feed
void KeyEvent(Key key, bool down) {
    // ApplyQueue indexes the key array without checking, so bad codes must be stopped before they
    // are queued.
    if (!ValidKey(key)) {
        Log::Warning("Input KeyEvent: invalid key code " + std::to_string(int(key)) + "; ignored");
        return;
    }
    Push(Event{Event::KeyChange, int(key), down});
}

bool KeyEvent(std::string_view name, bool down) {
    Key k = KeyFromName(name);
    if (k == Key::None) {
        // Shares the "key" group with the name queries, so a name they have already reported is
        // not logged again here.
        WarnOnce("key", name, "Input KeyEvent: unknown key name '" + std::string(name) + "'; ignored");
        return false;
    }
    KeyEvent(k, down);
    return true;
}

void MouseButtonEvent(int button, bool down) {
    // Guards the unchecked index into the mouse array when the event is applied.
    if (!ValidButton(button)) {
        WarnOnce("button", std::to_string(button),
                 "Input MouseButtonEvent: button " + std::to_string(button) + " is not 0..2; ignored");
        return;
    }
    Push(Event{Event::MouseButton, button, down});
}

void MouseMove(glm::vec2 position) { Push(Event{Event::Move, 0, false, TouchPhase::Began, position}); }
void Scroll(glm::vec2 notches) { Push(Event{Event::Wheel, 0, false, TouchPhase::Began, notches}); }
void TouchEvent(int fingerId, TouchPhase phase, glm::vec2 position) {
    Push(Event{Event::Finger, fingerId, false, phase, position});
}
// Takes its place in the queue: a key pressed before it goes up, and one pressed after it stays
// held.
void ReleaseAll() { Push(Event{Event::LetGo}); }
// Includes touch events carried over from the last Input phase, so it can be above zero with
// nothing newly fed.
size_t PendingEvents() { return gState.queue.size(); }

// Also forgets which warnings were logged, so each can appear once more. The hooks remain marked
// as installed.
void ResetState() { gState = State{}; }

}  // namespace Input
}  // namespace tw
