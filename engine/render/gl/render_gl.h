// The OpenGL backend of the renderer interface (engine/render/renderer.h): draws the
// live scene (cameras by depth with their viewports, lit and unlit materials, one
// directional light with hard shadows, fog, particles, lines, world text, camera
// effects) and then the UI in its draw order, into a framebuffer of the screen size
// (Input::ScreenWidth/Height). Headless runs draw into an EGL context with no window;
// a window's renderer copies each frame to the window's framebuffer.
//
//   RenderGl::CreateOffscreen()          headless: screenshots, pixel tests, benchmarks
//   RenderGl::CreateForCurrentContext()  the window's GL context (the platform calls it)
#pragma once
#include <memory>
#include <string>

#include "engine/render/gl/gl_api.h"
#include "engine/render/renderer.h"

namespace tw::RenderGl {

// A renderer on the process's offscreen EGL context, made on first use (surfaceless
// on Mesa, else a pbuffer). nullptr with a log line (and `err`) when no GL context can
// be made or the programs do not build.
std::unique_ptr<IRenderer> CreateOffscreen(std::string* err = nullptr);

// A renderer for the context current on this thread (the window's). Entry points are
// loaded through `getProc` (SDL_GL_GetProcAddress), else eglGetProcAddress. Each frame
// is drawn offscreen at the screen size and then copied to framebuffer 0, scaled to
// the screen size; the platform swaps buffers. nullptr with a log line (and `err`)
// when the context lacks what the backend needs.
std::unique_ptr<IRenderer> CreateForCurrentContext(gl::GetProcFn getProc = nullptr, std::string* err = nullptr);

// True when an offscreen context can be made here (tests skip without one); `why` says
// what failed otherwise.
bool OffscreenAvailable(std::string* why = nullptr);

}  // namespace tw::RenderGl
