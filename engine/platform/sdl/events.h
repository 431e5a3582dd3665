// SDL events into the engine: keys, mouse, wheel, touches and gamepads into the input
// module (positions in drawable pixels, origin bottom-left), typed text into the
// focused InputField, keys and gamepads through the control bindings, and window
// and application events into quit / pause / full-screen requests.
//
// Pause: the app counts as paused while its window is minimised, has lost the focus
// or the system has sent it to the background; the first of these pauses (input let
// go first), the last one to clear resumes. A quit event or SIGINT asks to quit.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include <glm/glm.hpp>

#include "engine/input/input.h"
#include "engine/platform/sdl/controls.h"

union SDL_Event;
struct _SDL_GameController;

namespace tw::sdl {

// What the app does about window and system events. Every member may be empty.
struct PlatformHandlers {
    std::function<void()> quit;              // window closed, SIGINT, system quit
    std::function<void(bool paused)> pause;  // true when paused (input already let go), false on return
    std::function<void()> toggleFullscreen;  // F11
};

// Engine key for an SDL key: by key code (the layout's letter), else by scan code
// (the key's place), so digits read as Alpha0..9 on layouts that shift them.
// Key::None for keys the engine does not know.
Key KeyFromSdl(int32_t keycode, int scancode);
// PadButton for an SDL_GameControllerButton value; None for the rest.
PadButton PadButtonFromSdl(int sdlButton);

class EventPump {
public:
    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    void SetHandlers(PlatformHandlers handlers) { handlers_ = std::move(handlers); }
    // Told of every piece of input this pump (and its control bindings) feeds the engine,
    // in order, so a session can be written down as it is played.
    void SetObserver(FedInputObserver observer);
    ControlMapper& Controls() { return controls_; }

    // The window's size in window coordinates and its drawable in pixels (they differ
    // on high-DPI screens); mouse positions are scaled by their ratio. Also sets the
    // input module's screen size to the drawable size.
    void SetSizes(glm::ivec2 window, glm::ivec2 drawable);
    // Reads the sizes of the window with that SDL id (0: keeps the current ones).
    void RefreshSizes(uint32_t windowId);
    glm::ivec2 DrawableSize() const { return drawable_; }

    // Handles every queued SDL event, then lets the control bindings push the
    // joystick for the coming frame.
    void Poll();
    // One event (what Poll does per event).
    void Handle(const SDL_Event& e);

    bool QuitRequested() const { return quitRequested_; }
    bool Paused() const { return pauseReasons_ != 0; }
    // Minimised or in the background: nothing on screen, frames may wait.
    bool Hidden() const { return (pauseReasons_ & (kMinimised | kBackground)) != 0; }
    // Open game controllers (for tests and the log).
    int PadCount() const { return int(pads_.size()); }
    // Closes every game controller (before SDL shuts down); their controls let go.
    void ClosePads();
    // Forgets a quit request, pause reasons and fingers (a new start of SDL); keeps
    // handlers, bindings and sizes.
    void ResetState();

    // Window coordinates to input pixels, origin bottom-left (mouse rows flip as
    // pixel rows: the top row is drawable height - 1).
    glm::vec2 MouseToPixels(float x, float y) const;
    // SDL's normalised touch position (0..1, from the top-left) to input pixels.
    glm::vec2 TouchToPixels(float x, float y) const;

private:
    enum : unsigned { kMinimised = 1, kUnfocused = 2, kBackground = 4 };
    void HandleWindow(const SDL_Event& e);
    void HandleKey(const SDL_Event& e, bool down);
    void HandleFinger(const SDL_Event& e);
    void HandlePadAdded(int deviceIndex);
    void HandlePadRemoved(int32_t instanceId);
    // Sets and clears pause reasons; pauses or resumes when that changes Paused().
    void ChangePauseReasons(unsigned set, unsigned clear);
    void LetGo();
    int FingerSlot(int64_t touchId, int64_t fingerId, bool create);
    void Tell(const FedInput& f) const {
        if (observer_) observer_(f);
    }

    PlatformHandlers handlers_;
    FedInputObserver observer_;
    ControlMapper controls_;
    glm::ivec2 window_{0};
    glm::ivec2 drawable_{0};
    bool quitRequested_ = false;
    unsigned pauseReasons_ = 0;
    // SDL finger ids are wide and per device; the input module gets small ids that
    // stay put while the finger is down.
    std::map<std::pair<int64_t, int64_t>, int> fingers_;
    std::map<int32_t, _SDL_GameController*> pads_;  // by joystick instance id
    std::map<int32_t, glm::vec2> sticks_;
};

}  // namespace tw::sdl
