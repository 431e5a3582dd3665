// The headless GL context: an EGL context with no window (Mesa's surfaceless platform,
// which runs on the software rasteriser where no GPU is present), else a small pbuffer
// on the default display. Desktop GL 3.3 core is tried first, then GLES 3 (the
// environment variable TAILWAG_GL=es turns the order round, to check the GLES shaders
// on a desktop). Made once per process on first use and kept: drivers dislike teardown.
#pragma once
#include <string>

#include "engine/render/gl/gl_api.h"

namespace tw::RenderGl {

// Makes (first call) or re-binds the process's offscreen context and loads the GL entry
// points from it. False with `err` naming the step that failed when no context can be
// made on this machine; later calls fail the same way without retrying.
bool MakeOffscreenCurrent(std::string& err);
// eglGetProcAddress, for contexts made by EGL (SDL's included).
void* EglProcAddress(const char* name);

// Facts about the current context, read after loading.
struct ContextInfo {
    bool es = false;       // a GLES context: shaders get the "300 es" header
    std::string renderer;  // GL_RENDERER ("llvmpipe (LLVM ...)")
    std::string version;   // GL_VERSION
};
// Reads them from the current context (entry points loaded).
ContextInfo QueryContext();

}  // namespace tw::RenderGl
