/*
 * Brings the game up on SDL, turns its frame loop and takes everything down again. Init has to
 * come first, then OpenWindow, then InstallRenderer; the last two log an error and return false
 * when the step before them is missing. Step then ties the members together: pump_ takes in
 * events, timer_ measures the frame, the frame runner or the World uses that time, and window_
 * shows the result. Flags record what was set up, so Shutdown undoes only that and returns at once
 * when nothing is running.
 */
#include "engine/platform/sdl/desktop.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/renderer.h"
#include "engine/services/application.h"

namespace tw::sdl {

namespace {

constexpr Uint32 kVideoSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr int kHiddenWaitMs = 100;  // how long a minimised loop sleeps between looks at its events

// A variable that exists but is empty counts as not set, so DISPLAY="" gives false.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool DisplayPresent() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

double FrameTimer::Tick() {
    uint64_t now = SDL_GetPerformanceCounter();
    // A last_ of 0 means there is no earlier tick to measure from, hence the nominal 1/60.
    // Otherwise counter steps are divided by steps per second: 160000 steps at 10000000 per second
    // give 0.016.
    double seconds = last_ ? double(now - last_) / double(SDL_GetPerformanceFrequency()) : 1.0 / 60.0;
    last_ = now;
    return seconds;
}

double FrameTimer::Elapsed() const {
    return last_ ? double(SDL_GetPerformanceCounter() - last_) / double(SDL_GetPerformanceFrequency()) : 0.0;
}

// Runs before the members are destroyed, so the pump and the window still exist while SDL is taken
// down under them.
Desktop::~Desktop() { Shutdown(); }

bool Desktop::Init(const std::string& videoDriver) {
    // A second call succeeds without looking at videoDriver; changing the driver needs a Shutdown
    // first.
    if (initialised_) return true;
    // A touch screen must not also click, and a mouse must not also touch: the input
    // module mirrors the primary touch onto the mouse itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL picks its video driver while the video subsystem starts, so the hint has to be in place
    // before that.
    if (!videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriver.c_str());
    if (SDL_InitSubSystem(kVideoSystems) != 0) {
        Log::Warning(std::string("Desktop: SDL video did not start: ") + SDL_GetError());
        return false;
    }
    // Gamepads are optional: a machine without them (or without access) still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Desktop: no gamepad support: ") + SDL_GetError());
    // A quit request left over from an earlier run would otherwise make the first Step return
    // false.
    pump_.ResetState();
    initialised_ = true;
    SetHandlers(handlers_);  // wires the default full-screen key
    return true;
}

void Desktop::InstallServices() {
    Application::SetUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::Warning("Application OpenURL: the system did not open " + url + ": " + SDL_GetError());
        return false;
    });
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return;
    // SDL ends the list with an entry whose language is null. An entry with language "pt" and
    // country "BR" becomes "pt-BR"; without a country it stays "pt".
    for (SDL_Locale* l = locales; l->language; ++l) {
        std::string language = l->language;
        if (language.empty() || language == "C" || language == "POSIX") continue;
        if (l->country && *l->country) language += std::string("-") + l->country;
        Application::SetSystemLanguage(language);
        break;
    }
    SDL_free(locales);
}

bool Desktop::OpenWindow(const WindowSettings& settings) {
    if (!initialised_) {
        Log::Error("Desktop: OpenWindow before Init");
        return false;
    }
    if (!window_.Open(settings)) return false;
    pump_.RefreshSizes(window_.Id());
    // Keeps the time spent opening the window out of the first frame.
    timer_.Restart();
    return true;
}

bool Desktop::InstallRenderer() {
    if (!window_.IsOpen()) {
        Log::Error("Desktop: InstallRenderer before OpenWindow");
        return false;
    }
    std::string why;
    std::unique_ptr<IRenderer> renderer = RenderGl::CreateForCurrentContext(&SDL_GL_GetProcAddress, &why);
    if (!renderer) {
        Log::Warning("Desktop: no renderer for the window (" + why + "); showing its clear colour");
        return false;
    }
    Render::SetRenderer(std::move(renderer));
    Render::SetWindowShown(true);
    // The size is read from Input at each call, so it follows window resizes without being set
    // again.
    Render::SetScreenSizeSource([] { return glm::vec2(Input::ScreenWidth(), Input::ScreenHeight()); });
    // The renderer has already copied its frame into the window by the time the loop
    // presents; the window must not clear over it.
    window_.SetPresenter([](glm::ivec2) {});
    rendererInstalled_ = true;
    return true;
}

void Desktop::SetHandlers(PlatformHandlers handlers) {
    handlers_ = std::move(handlers);
    // The default goes into a copy, so handlers_ keeps exactly what the caller gave and Init can
    // wire it again. The lambda holds this, which is one reason a Desktop must not be copied.
    PlatformHandlers wired = handlers_;
    if (!wired.toggleFullscreen) wired.toggleFullscreen = [this] { window_.ToggleFullscreen(); };
    pump_.SetHandlers(std::move(wired));
}

bool Desktop::Step() {
    if (window_.IsOpen()) pump_.RefreshSizes(window_.Id());
    pump_.Poll();
    if (pump_.QuitRequested() || Application::QuitRequested()) return false;
    if (pump_.Hidden()) {
        SDL_Event e;
        // The wait takes the event off the queue, so it must be handled here or it would be lost.
        // Others that are queued are left for the next Poll.
        if (SDL_WaitEventTimeout(&e, kHiddenWaitMs)) pump_.Handle(e);
        timer_.Restart();
        return true;
    }
    lastFrame_ = timer_.Tick();
    if (runFrame_)
        runFrame_(lastFrame_);
    else
        World::Get().RunFrame(lastFrame_);
    window_.Present();
    if (int fps = PacedFrameRate(); fps > 0) {
        // Elapsed counts from the Tick above, so the frame and its present are already part of it.
        // At 60 fps with 5 ms used, about 11.67 ms remain and the delay is cut to 11 whole
        // milliseconds; a rest of 1 ms or less is not slept.
        double wait = 1.0 / fps - timer_.Elapsed();
        if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
    }
    // A quit asked for by the frame itself ends the loop here, after that frame was presented.
    return !Application::QuitRequested();
}

int Desktop::PacedFrameRate() const {
    int requested = Application::TargetFrameRate();
    if (requested <= 0) return frameCap_;
    // The lower of two positive limits wins: cap 240 and request 30 give 30, cap 60 and request
    // 120 give 60. A cap of 0 is no limit, so it must not win the comparison: with request 30 the
    // result is 30.
    return frameCap_ > 0 && frameCap_ < requested ? frameCap_ : requested;
}

void Desktop::Run() {
    while (Step()) {
    }
}

void Desktop::Shutdown() {
    if (!initialised_) return;
    // Controller handles have to be closed while SDL's game controller subsystem is still up.
    pump_.ClosePads();
    if (rendererInstalled_) {
        // GL objects go while their context is still current.
        Render::SetRenderer(nullptr);
        Render::SetWindowShown(false);
        Render::SetScreenSizeSource(nullptr);
        window_.SetPresenter(nullptr);
        rendererInstalled_ = false;
    }
    window_.Close();
    Application::SetUrlOpener(nullptr);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(kVideoSystems);
    initialised_ = false;
}

}  // namespace tw::sdl
