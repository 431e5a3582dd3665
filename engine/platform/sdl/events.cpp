/*
 * Turns SDL events into engine input and into quit, pause and full-screen requests. Poll drains
 * SDL's queue through Handle, which deals with simple events itself and sends window, key, finger
 * and gamepad events to their own helpers. Positions are converted with the sizes last given to
 * SetSizes, and input fed to the engine is then reported to the observer through Tell. Pause is a
 * set of reason bits: when the first one appears everything held is let go, and until the last one
 * clears new touches and gamepad presses are dropped.
 */
#include "engine/platform/sdl/events.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/widgets.h"

namespace tw::sdl {

namespace {

// One engine key with both of its SDL codes, so the same table serves the lookup by key code and
// the one by scan code. Two rows may share an engine key, as the keypad's Enter and Return do.
struct KeyRow {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    Key key;
};

// Letters and digits follow from their ranges; this lists the rest.
const KeyRow kKeyRows[] = {
    {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Return},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Return},
    {SDLK_TAB, SDL_SCANCODE_TAB, Key::Tab},
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, Key::Delete},
    {SDLK_INSERT, SDL_SCANCODE_INSERT, Key::Insert},
    {SDLK_HOME, SDL_SCANCODE_HOME, Key::Home},
    {SDLK_END, SDL_SCANCODE_END, Key::End},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::Left},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, Key::Right},
    {SDLK_UP, SDL_SCANCODE_UP, Key::Up},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, Key::Down},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, Key::LeftControl},
    {SDLK_RCTRL, SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDLK_LALT, SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDLK_RALT, SDL_SCANCODE_RALT, Key::RightAlt},
    {SDLK_F1, SDL_SCANCODE_F1, Key::F1},
    {SDLK_F2, SDL_SCANCODE_F2, Key::F2},
    {SDLK_F3, SDL_SCANCODE_F3, Key::F3},
    {SDLK_F4, SDL_SCANCODE_F4, Key::F4},
    {SDLK_F5, SDL_SCANCODE_F5, Key::F5},
    {SDLK_F6, SDL_SCANCODE_F6, Key::F6},
    {SDLK_F7, SDL_SCANCODE_F7, Key::F7},
    {SDLK_F8, SDL_SCANCODE_F8, Key::F8},
    {SDLK_F9, SDL_SCANCODE_F9, Key::F9},
    {SDLK_F10, SDL_SCANCODE_F10, Key::F10},
    {SDLK_F11, SDL_SCANCODE_F11, Key::F11},
    {SDLK_F12, SDL_SCANCODE_F12, Key::F12},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, Key::Minus},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, Key::Equals},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, Key::Comma},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, Key::Period},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, Key::Slash},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, Key::Backslash},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, Key::Semicolon},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, Key::Backquote},
};

Key KeyFromKeycode(SDL_Keycode k) {
    // Relies on the engine's Key values for A to Z and for Alpha0 to Alpha9 being consecutive and
    // in order, as SDL's are: SDLK_c lies 2 past SDLK_a and gives the key 2 past Key::A.
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Alpha0) + (k - SDLK_0));
    for (const KeyRow& r : kKeyRows)
        if (r.keycode == k) return r.key;
    return Key::None;
}

Key KeyFromScancode(int s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Key(int(Key::A) + (s - SDL_SCANCODE_A));
    // The digit row runs 1..9 then 0.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Key(int(Key::Alpha1) + (s - SDL_SCANCODE_1));
    // Zero needs its own line because its scan code follows that of 9; the arithmetic above would
    // put it one past Alpha9.
    if (s == SDL_SCANCODE_0) return Key::Alpha0;
    for (const KeyRow& r : kKeyRows)
        if (r.scancode == s) return r.key;
    return Key::None;
}

// SDL numbers the middle button before the right one, while the input module has right as 1 and
// middle as 2, so subtracting one from SDL's number would swap them.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;  // side buttons: the input module knows three
    }
}

// The negative side of a Sint16 reaches one step further: -32768 / 32767 is slightly below -1, and
// the clamp brings it back to -1.
float StickValue(Sint16 v) { return std::clamp(float(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// On a French layout the unshifted key in the place of 1 has the key code of "&", which the first
// lookup does not know; its scan code then gives Alpha1.
Key KeyFromSdl(int32_t keycode, int scancode) {
    Key k = KeyFromKeycode(keycode);
    return k != Key::None ? k : KeyFromScancode(scancode);
}

PadButton PadButtonFromSdl(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        default: return PadButton::None;
    }
}

EventPump::EventPump() {
    // Window and drawable start out equal, so mouse positions are scaled by 1 until the sizes of a
    // real window are read.
    SetSizes({Input::ScreenWidth(), Input::ScreenHeight()}, {Input::ScreenWidth(), Input::ScreenHeight()});
}

EventPump::~EventPump() { ClosePads(); }

// HandlePadRemoved erases the entry it is given, which is what ends this loop. Going through it
// also drops the stick and lets go of the controls that pad was holding.
void EventPump::ClosePads() {
    while (!pads_.empty()) HandlePadRemoved(pads_.begin()->first);
}

void EventPump::ResetState() {
    ClosePads();
    quitRequested_ = false;
    pauseReasons_ = 0;
    fingers_.clear();
    sticks_.clear();
    controls_.ReleaseAll();
}

void EventPump::SetObserver(FedInputObserver observer) {
    // Both the pump and the control bindings feed input, so each needs the observer; it is copied
    // here and moved only afterwards.
    observer_ = observer;
    controls_.SetObserver(std::move(observer));
}

void EventPump::SetSizes(glm::ivec2 window, glm::ivec2 drawable) {
    // MouseToPixels divides by the window size, so neither side may be 0.
    window_ = glm::max(window, glm::ivec2(1));
    drawable_ = glm::max(drawable, glm::ivec2(1));
    // Step refreshes the sizes on each turn; comparing with what the input module already has
    // keeps an unchanged size from being fed and reported again each time.
    if (drawable_.x != Input::ScreenWidth() || drawable_.y != Input::ScreenHeight()) {
        Input::SetScreenSize(drawable_.x, drawable_.y);
        Tell(FedInput::OfScreenSize(drawable_));
    }
}

void EventPump::RefreshSizes(uint32_t windowId) {
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    // An id SDL no longer knows is treated like 0: the last sizes stay in use.
    if (!w) return;
    glm::ivec2 size, pixels;
    SDL_GetWindowSize(w, &size.x, &size.y);
    SDL_GL_GetDrawableSize(w, &pixels.x, &pixels.y);
    SetSizes(size, pixels);
}

glm::vec2 EventPump::MouseToPixels(float x, float y) const {
    // With an 800x600 window and a 1600x1200 drawable the scale is 2, so the mouse at (400, 0)
    // becomes (800, 1199) and at (400, 599) becomes (800, 1).
    glm::vec2 scale = glm::vec2(drawable_) / glm::vec2(window_);
    return {x * scale.x, float(drawable_.y) - 1.0f - y * scale.y};
}

glm::vec2 EventPump::TouchToPixels(float x, float y) const {
    // A touch is a fraction of the height and not a pixel row, so no 1 is taken off: on a drawable
    // 1200 high, y 0 gives 1200 and y 1 gives 0.
    return {x * float(drawable_.x), (1.0f - y) * float(drawable_.y)};
}

void EventPump::Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    controls_.Update();
}

void EventPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Closing the last window can bring both a close event and SDL_QUIT; the flag makes
            // the quit handler run once. It stays set until ResetState.
            if (!quitRequested_) {
                quitRequested_ = true;
                if (handlers_.quit) handlers_.quit();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        // Both events set the same bit, so the second one changes nothing and does not pause
        // again.
        case SDL_APP_DIDENTERBACKGROUND: ChangePauseReasons(kBackground, 0); break;
        case SDL_APP_WILLENTERFOREGROUND: break;  // resumed once it is there
        case SDL_APP_DIDENTERFOREGROUND: ChangePauseReasons(0, kBackground); break;
        case SDL_WINDOWEVENT: HandleWindow(e); break;
        case SDL_KEYDOWN: HandleKey(e, true); break;
        case SDL_KEYUP: HandleKey(e, false); break;
        case SDL_TEXTINPUT:
            InputField::InsertText(e.text.text);
            Tell(FedInput::OfText(FedInput::Kind::Text, e.text.text));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                const glm::vec2 at = MouseToPixels(float(e.motion.x), float(e.motion.y));
                Input::MouseMove(at);
                Tell(FedInput::OfPoint(FedInput::Kind::MouseMove, at));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the touch itself arrives as a finger
            int button = MouseButtonIndex(e.button.button);
            if (button < 0) break;
            const glm::vec2 at = MouseToPixels(float(e.button.x), float(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The position goes in before the button, so a click counts where it happened even if
            // no motion event came first.
            Input::MouseMove(at);
            Tell(FedInput::OfPoint(FedInput::Kind::MouseMove, at));
            Input::MouseButtonEvent(button, down);
            Tell(FedInput::OfMouseButton(button, down));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With a flipped direction SDL reports the wheel values with the opposite sign;
            // multiplying by -1 turns them back, so a reported 1 becomes -1.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            const glm::vec2 notches = glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
            Input::Scroll(notches);
            Tell(FedInput::OfPoint(FedInput::Kind::Scroll, notches));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleFinger(e); break;
        // The two device events number pads differently: when added, which is a device index to
        // open; when removed, it is the joystick instance id that pads_ is keyed by.
        case SDL_CONTROLLERDEVICEADDED: HandlePadAdded(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: HandlePadRemoved(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Releases pass even while paused, so a button let go during a pause does not stay
            // held in the bindings.
            if (!Paused() || e.type == SDL_CONTROLLERBUTTONUP)
                controls_.OnPadButton(e.cbutton.which, PadButtonFromSdl(e.cbutton.button),
                                      e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            // An event carries one axis only, so the other is remembered here. After x at 0.5, a y
            // value of -32767 gives (0.5, 1). A pad's first event creates its entry at zero.
            glm::vec2& stick = sticks_[e.caxis.which];
            // SDL's stick y grows downwards; the joystick's forward is up.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stick.x = StickValue(e.caxis.value);
            else
                stick.y = -StickValue(e.caxis.value);
            // During a pause the real position is still stored but the bindings are given a
            // centred stick, so the next motion after the return sends both axes up to date.
            controls_.OnPadStick(e.caxis.which, Paused() ? glm::vec2(0.0f) : stick);
            break;
        }
        default: break;
    }
}

void EventPump::HandleWindow(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: {
            // Sent back through Handle as a quit event, so closing the window shares the once-only
            // quit handling.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Handle(quit);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: RefreshSizes(e.window.windowID); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: ChangePauseReasons(kMinimised, 0); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        // Clears kMinimised only. A window restored without the focus is no longer Hidden, so
        // frames run again, but kUnfocused keeps it paused.
        case SDL_WINDOWEVENT_SHOWN: ChangePauseReasons(0, kMinimised); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ChangePauseReasons(kUnfocused, 0); break;
        // Some window managers give the focus back without a restore event; a focused
        // window is on screen.
        case SDL_WINDOWEVENT_FOCUS_GAINED: ChangePauseReasons(0, kUnfocused | kMinimised); break;
        default: break;
    }
}

// Takes a key through three stages: text editing when a field has the focus, then the raw key
// state in Input, then the control bindings.
void EventPump::HandleKey(const SDL_Event& e, bool down) {
    Key key = KeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
    // Read before the editing keys act, so the Return that submits a field is still kept from the
    // bindings even if submitting drops the focus.
    InputField* field = InputField::Focused();
    if (down && field) {
        // Editing keys repeat while held, as in any text box.
        if (key == Key::Backspace) {
            InputField::DeleteBackward();
            Tell(FedInput::Of(FedInput::Kind::Backspace));
        }
        // Unlike Backspace, a held Return must not submit over and over.
        if (key == Key::Return && !e.key.repeat) {
            InputField::Submit();
            Tell(FedInput::Of(FedInput::Kind::Submit));
        }
    }
    // From here on a held key counts once: Input sees a single press, and holding F11 does not
    // flip full screen back and forth.
    if (e.key.repeat) return;
    if (down && key == Key::F11 && handlers_.toggleFullscreen) handlers_.toggleFullscreen();
    if (key == Key::None) return;
    // Input is told of the key even while a field has the focus; only the bindings below are
    // spared the press.
    Input::KeyEvent(key, down);
    Tell(FedInput::OfKey(key, down));
    // Typing into a field must not punch or walk; a release always goes through so
    // nothing stays held.
    if (down && field) return;
    controls_.OnKey(key, down);
}

// Gives the small id for a finger, or -1 if it is unknown and create is false. A new finger takes
// the lowest free number: with 0 and 1 down, lifting 0 leaves the other at 1, and the next finger
// gets 0.
int EventPump::FingerSlot(int64_t touchId, int64_t fingerId, bool create) {
    auto id = std::make_pair(touchId, fingerId);
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int slot = 0;
    for (bool taken = true; taken; ++slot) {
        taken = false;
        for (const auto& [k, v] : fingers_)
            if (v == slot) taken = true;
        // Leaves before the loop's ++slot, so slot still holds the free number. With n fingers
        // down the search ends at n at the latest.
        if (!taken) break;
    }
    fingers_[id] = slot;
    return slot;
}

void EventPump::HandleFinger(const SDL_Event& e) {
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse dressed as a touch
    glm::vec2 at = TouchToPixels(e.tfinger.x, e.tfinger.y);
    if (e.type == SDL_FINGERDOWN) {
        // No slot is made for a touch that starts during a pause, so its later motion and lift
        // find none and are ignored too, even after the app resumes.
        if (Paused()) return;
        const int slot = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, true);
        Input::TouchEvent(slot, TouchPhase::Began, at);
        Tell(FedInput::OfTouch(slot, TouchPhase::Began, at));
        return;
    }
    // A finger that went down before a let-go (or elsewhere) is not ours to move.
    int slot = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
    if (slot < 0) return;
    const TouchPhase phase = e.type == SDL_FINGERMOTION ? TouchPhase::Moved : TouchPhase::Ended;
    Input::TouchEvent(slot, phase, at);
    Tell(FedInput::OfTouch(slot, phase, at));
    // Erased only after the end was fed under its slot; from then on the number can go to another
    // finger.
    if (phase == TouchPhase::Ended) fingers_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
}

void EventPump::HandlePadAdded(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warning(std::string("Gamepad: cannot open device ") + std::to_string(deviceIndex) + ": " + SDL_GetError());
        return;
    }
    // A device index can shift as pads come and go. The instance id stays with the pad while it is
    // connected, and it is what button, axis and removal events carry.
    int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        // SDL counts opens of one device, so this close takes back only the second open and the
        // handle in pads_ stays usable.
        SDL_GameControllerClose(pad);  // opened twice (added at start and by event); one handle is enough
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

// Serves both the removal event and ClosePads. An id that was never opened, or is already gone, is
// ignored, so closing a pad twice cannot happen here.
void EventPump::HandlePadRemoved(int32_t instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    sticks_.erase(instanceId);
    controls_.RemovePad(instanceId);
    Log::Info("Gamepad disconnected");
}

// Releases whatever is held when a pause begins, since the matching key, button or finger releases
// may go to another window. Clearing fingers_ makes later motion of those fingers find no slot,
// and the sticks are centred in place, keeping their entries.
void EventPump::LetGo() {
    Input::ReleaseAll();
    Tell(FedInput::Of(FedInput::Kind::LetGo));
    controls_.ReleaseAll();
    fingers_.clear();
    for (auto& [id, stick] : sticks_) stick = glm::vec2(0.0f);
}

void EventPump::ChangePauseReasons(unsigned set, unsigned clear) {
    bool was = Paused();
    // Clearing is applied after setting, so a bit given in both ends up clear.
    pauseReasons_ = (pauseReasons_ | set) & ~clear;
    // Handlers hear only of a change between no reason and some reason. Losing the focus (2) and
    // then being minimised (1) gives 3 but one pause; a restore leaves 2, still paused, and
    // regaining the focus gives 0 and resumes.
    if (was == Paused()) return;
    if (Paused()) {
        LetGo();
        if (handlers_.pause) handlers_.pause(true);
    } else if (handlers_.pause) {
        handlers_.pause(false);
    }
}

}  // namespace tw::sdl
