// The desktop front end: SDL set up for the game (video, events, gamepads; touch and
// mouse kept apart so a touch arrives once), the window, the event pump and the frame
// loop on real time. The app owns what a frame means for the game (its session) and
// says what quit and pause do; this runs the loop around it.
//
// One turn of the loop (Step): window sizes, SDL events (input queued for the coming
// frame), one frame of the measured real time, the window's present. While the window
// is minimised or the app is in the background no frame runs: the loop waits for
// events and the clock restarts on return, so the first frame back is a short one.
// Vsync paces the loop; a frame cap stands in where the driver ignores it, and the
// game's frame-rate request lowers that cap.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/sdl/events.h"
#include "engine/platform/sdl/window.h"

namespace tw::sdl {

// DISPLAY or WAYLAND_DISPLAY is set: a window may be possible (SDL still has to agree).
bool DisplayPresent();

// Real time between frames, from SDL's performance counter.
class FrameTimer {
public:
    // Seconds since the previous Tick; the first one after a Restart reads 1/60.
    double Tick();
    // Seconds since the previous Tick without ticking (0 after a Restart).
    double Elapsed() const;
    void Restart() { last_ = 0; }

private:
    uint64_t last_ = 0;
};

class Desktop {
public:
    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // SDL video, events and game controllers. videoDriver "" lets SDL choose ("dummy" and
    // "offscreen" need no display). False with a log line when video cannot start.
    bool Init(const std::string& videoDriver = "");
    bool Initialised() const { return initialised_; }
    // Hands the engine what only the platform can do: opening links (SDL_OpenURL) and
    // the system language (the first of SDL's preferred locales that names a language).
    static void InstallServices();
    // Opens the window and sizes the input screen to its drawable. F11 toggles full
    // screen unless the handlers say otherwise.
    bool OpenWindow(const WindowSettings& settings);
    // Draws the game in the window: the OpenGL renderer on the window's context
    // (frames drawn at the screen size, copied into the window, then swapped), the
    // window marked as shown and the render screen sized from the input screen. False
    // with a log line when the backend refuses; the window then shows its clear colour.
    bool InstallRenderer();
    void SetHandlers(PlatformHandlers handlers);
    void SetControls(ControlBindings bindings) { pump_.Controls().SetBindings(std::move(bindings)); }
    // What one frame runs, given the real seconds it stands for; World::RunFrame by default.
    void SetFrameRunner(std::function<void(double)> run) { runFrame_ = std::move(run); }
    // Frames per second the loop never exceeds (0: no limit; default 240), so a driver
    // that ignores vsync does not spin a core; vsync normally paces it well below.
    void SetFrameCap(int fps) { frameCap_ = fps < 0 ? 0 : fps; }
    // The frames per second the loop paces to: the cap, lowered to the game's request
    // (Application::TargetFrameRate) when it asks for fewer; 0 means no limit.
    int PacedFrameRate() const;

    // One turn of the loop; false once a quit is asked (window closed, SIGINT, the
    // game's Application::Quit), and then no frame ran.
    bool Step();
    // Steps until Step returns false.
    void Run();
    // Closes gamepads, the renderer and the window, removes the link opener, stops SDL's video.
    void Shutdown();

    EventPump& Events() { return pump_; }
    Window& GetWindow() { return window_; }
    double LastFrameSeconds() const { return lastFrame_; }

private:
    EventPump pump_;
    Window window_;
    FrameTimer timer_;
    std::function<void(double)> runFrame_;
    PlatformHandlers handlers_;
    double lastFrame_ = 0;
    int frameCap_ = 240;
    bool initialised_ = false;
    bool rendererInstalled_ = false;
};

}  // namespace tw::sdl
