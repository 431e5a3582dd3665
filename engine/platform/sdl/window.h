// The game window: an SDL window with an OpenGL 3.3 core context (OpenGL ES 3.0 when
// the core profile cannot be had), vsync, high-DPI drawable and a full-screen switch.
// Each frame is drawn by the presenter the app installs (the renderer's frame shown
// in the window); without one the window is cleared to its clear colour.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"

struct SDL_Window;

namespace tw::sdl {

enum class GlApi { None, Core33, Es30 };

struct WindowSettings {
    std::string title = "Tailwag";
    int width = 1280, height = 720;  // window coordinates; high-DPI screens give more pixels
    bool fullscreen = false;         // desktop-sized full screen
    bool vsync = true;               // adaptive where the driver has it, else every refresh
    bool hidden = false;             // not shown (tests, offscreen drivers)
    GlApi api = GlApi::None;         // None: 3.3 core, else ES 3.0; otherwise only the one named
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Needs SDL video initialised. False with a log line when no window or no context
    // could be made; the window is then closed.
    bool Open(const WindowSettings& settings);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    SDL_Window* Handle() const { return window_; }
    uint32_t Id() const;
    GlApi Api() const { return api_; }
    // "OpenGL 3.3 core" or "OpenGL ES 3.0", with the driver's version and renderer strings.
    const std::string& ContextDescription() const { return description_; }

    glm::ivec2 Size() const;          // window coordinates
    glm::ivec2 DrawableSize() const;  // pixels

    bool IsFullscreen() const;
    // False with a log line when the system refuses.
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }

    // Draws one frame into the window's default framebuffer of that pixel size.
    using Presenter = std::function<void(glm::ivec2 drawable)>;
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    void SetClearColor(Color c) { clear_ = c; }
    // The presenter (or the clear), then the buffer swap.
    void Present();
    // The presenter (or the clear) without the swap.
    void DrawFrame();
    // RGBA8 pixels of the back buffer, rows top-down: what DrawFrame drew, read before a swap.
    std::vector<uint8_t> ReadPixels() const;

private:
    bool CreateWith(const WindowSettings& s, GlApi api);
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlApi api_ = GlApi::None;
    std::string description_;
    Presenter presenter_;
    Color clear_{0.16f, 0.2f, 0.28f, 1.0f};
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

}  // namespace tw::sdl
