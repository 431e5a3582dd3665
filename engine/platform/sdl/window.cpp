/*
 * Opens an SDL window with a GL context, trying one API and then another, and draws, swaps and
 * reads back its frames. Open closes whatever was open and lets CreateWith build window, context
 * and GL function table together, so a non-null gl_ means there is a context to draw with. Present
 * runs DrawFrame and then swaps, while DrawFrame alone leaves the frame in the back buffer for
 * ReadPixels. The drawing calls don't make the context current themselves: they rely on CreateWith
 * having done so on the calling thread.
 */
#include "engine/platform/sdl/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

#include "engine/core/log.h"

namespace tw::sdl {

// The few GL calls the window makes itself, looked up from the context so that the
// same code serves a desktop and an ES context.
struct Window::Gl {
    void(APIENTRY* clearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void(APIENTRY* clear)(GLbitfield) = nullptr;
    void(APIENTRY* viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    const GLubyte*(APIENTRY* getString)(GLenum) = nullptr;
    void(APIENTRY* bindFramebuffer)(GLenum, GLuint) = nullptr;

    // Needs a current context, which is why CreateWith calls it after SDL_GL_MakeCurrent: on some
    // platforms the addresses belong to the context. One missing function fails the whole load, so
    // the callers never test single pointers.
    bool Load() {
        clearColor = reinterpret_cast<decltype(clearColor)>(SDL_GL_GetProcAddress("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(SDL_GL_GetProcAddress("glClear"));
        viewport = reinterpret_cast<decltype(viewport)>(SDL_GL_GetProcAddress("glViewport"));
        readPixels = reinterpret_cast<decltype(readPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
        getString = reinterpret_cast<decltype(getString)>(SDL_GL_GetProcAddress("glGetString"));
        bindFramebuffer = reinterpret_cast<decltype(bindFramebuffer)>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        return clearColor && clear && viewport && readPixels && getString && bindFramebuffer;
    }
    std::string String(GLenum name) const {
        // glGetString returns null on an error, and building a std::string from null is undefined.
        const GLubyte* s = getString(name);
        return s ? reinterpret_cast<const char*>(s) : "?";
    }
};

namespace {

void SetContextAttributes(GlApi api) {
    // SDL keeps these attributes globally between windows. Without the reset, the
    // forward-compatible flag of a failed core attempt would carry over into the ES attempt.
    SDL_GL_ResetAttributes();
    if (api == GlApi::Core33) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        // macOS grants a core profile only to forward-compatible contexts.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    // SDL picks the pixel format when it creates the window, so these must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

const char* ApiName(GlApi api) { return api == GlApi::Core33 ? "OpenGL 3.3 core" : "OpenGL ES 3.0"; }

}  // namespace

Window::Window() = default;
Window::~Window() { Close(); }

void Window::Close() {
    // The context goes before the window it was made for. Clearing the pointers afterwards makes a
    // second Close harmless; presenter_ and clear_ are kept, so they still apply after a reopen.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    gl_.reset();
    api_ = GlApi::None;
    description_.clear();
}

bool Window::CreateWith(const WindowSettings& s, GlApi api) {
    SetContextAttributes(api);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= s.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, s.width),
                               std::max(1, s.height), flags);
    if (!window_) {
        Log::Warning(std::string("Window: no window for ") + ApiName(api) + ": " + SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    auto gl = std::make_unique<Gl>();
    // The order matters: each step needs the one before it, and || stops at the first failure. The
    // error is logged before Close, whose own SDL calls could replace it.
    if (!context_ || SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0 || !gl->Load()) {
        Log::Warning(std::string("Window: no ") + ApiName(api) + " context: " + SDL_GetError());
        Close();
        return false;
    }
    gl_ = std::move(gl);
    api_ = api;
    description_ = std::string(ApiName(api)) + " (" + gl_->String(GL_VERSION) + ", " + gl_->String(GL_RENDERER) + ")";
    return true;
}

bool Window::Open(const WindowSettings& settings) {
    Close();
    // None sets both flags, Core33 only core, Es30 only es.
    bool core = settings.api != GlApi::Es30, es = settings.api != GlApi::Core33;
    // With None, ES is tried only after core has failed. With Es30, core is false, so the first
    // CreateWith is skipped.
    if (!(core && CreateWith(settings, GlApi::Core33)) && !(es && CreateWith(settings, GlApi::Es30))) {
        Log::Error(std::string("Window: cannot open a window with an ") +
                   (core && es ? "OpenGL 3.3 core or OpenGL ES 3.0" : ApiName(settings.api)) + " context");
        return false;
    }
    // Adaptive vsync skips the wait on a late frame; not every driver has it.
    if (settings.vsync) {
        // SDL returns nonzero when -1 (adaptive) is unsupported, and 1 then waits for every
        // refresh. The interval belongs to the current context, so it is set after CreateWith.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    Log::Info("Window: " + description_);
    return true;
}

uint32_t Window::Id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

glm::ivec2 Window::Size() const {
    glm::ivec2 s(0);
    if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 s(0);
    if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

// SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test also
// recognises the desktop mode set here.
bool Window::IsFullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool Window::SetFullscreen(bool on) {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: full screen ") + (on ? "on" : "off") + " refused: " + SDL_GetError());
        return false;
    }
    return true;
}

void Window::DrawFrame() {
    if (!gl_) return;
    // Asked anew each frame, so a resize or a move to a screen of another density reaches the
    // viewport and the presenter.
    glm::ivec2 size = DrawableSize();
    // Earlier rendering may have left another framebuffer bound.
    gl_->bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_->viewport(0, 0, size.x, size.y);
    // No clear happens on this path; the presenter has to cover or clear the frame itself.
    if (presenter_) {
        presenter_(size);
        return;
    }
    gl_->clearColor(clear_.r, clear_.g, clear_.b, clear_.a);
    gl_->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Window::Present() {
    if (!window_) return;
    DrawFrame();
    // After the swap the back buffer's contents are undefined, so ReadPixels has to come before
    // it.
    SDL_GL_SwapWindow(window_);
}

std::vector<uint8_t> Window::ReadPixels() const {
    if (!gl_) return {};
    glm::ivec2 size = DrawableSize();
    std::vector<uint8_t> bottomUp(size_t(size.x) * size_t(size.y) * 4);
    gl_->bindFramebuffer(GL_FRAMEBUFFER, 0);
    // RGBA rows are multiples of 4 bytes, so GL's default pack alignment of 4 adds no padding and
    // the buffer size fits exactly.
    gl_->readPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    size_t row = size_t(size.x) * 4;
    // GL's first row is the bottom one. With a height of 3, output rows 0, 1, 2 come from rows 2,
    // 1, 0.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(size.y - 1 - y) * row], row);
    return topDown;
}

}  // namespace tw::sdl
