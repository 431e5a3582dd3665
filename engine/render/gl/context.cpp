/*
 * Creates an OpenGL context without a window through EGL, makes it current and describes whichever
 * context is current. The first call of MakeOffscreenCurrent runs Create, which chooses a display,
 * then a context, then a way to bind it, and afterwards loads the GL functions; later calls only
 * rebind that context and reload the functions. The outcome lives in one Offscreen shared by the
 * whole process. QueryContext calls through the loaded functions, so it needs a current context
 * and a successful gl::Load first.
 */
#include "engine/render/gl/context.h"

#include <cstdlib>
#include <cstring>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/core/log.h"

namespace tw::RenderGl {

namespace {

// `tried` tells "not attempted yet" from "failed": a failed setup is final, and its error is
// reported again on each later call. `surface` stays EGL_NO_SURFACE unless the pbuffer fallback is
// used.
struct Offscreen {
    bool tried = false;
    bool ok = false;
    std::string error;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    bool es = false;
};

Offscreen& State() {
    static Offscreen s;
    return s;
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    // Accepts whole names only. Looking for "EGL_a" in "EGL_a_b EGL_a", the first hit is followed
    // by '_' and rejected, the second ends the list and matches. The test for the list start must
    // come first, as p[-1] would otherwise read before the string.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

std::string EglError(const char* step) {
    char buf[96];
    // eglGetError reports the latest EGL call on this thread and resets the code, so call this
    // right after the failing step.
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", step, unsigned(eglGetError()));
    return buf;
}

EGLDisplay SurfacelessDisplay() {
    // Querying without a display asks for client extensions; where EGL does not support that, the
    // result is null, which HasExtension treats as not found.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// Creates a context of the given API on `d`; the config is chosen for pbuffers so the
// same one serves the pbuffer fallback.
bool CreateContext(Offscreen& s, EGLConfig& config, bool es) {
    // eglCreateContext makes a context for the API bound on this thread, so the bind has to come
    // first.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return false;
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};
    EGLint count = 0;
    config = nullptr;
    // Finding no config is not fatal here: context creation is still tried with a null config, and
    // Create then skips the pbuffer fallback.
    if (!eglChooseConfig(s.display, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint glAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, es ? esAttribs : glAttribs);
    s.es = es;
    return s.context != EGL_NO_CONTEXT;
}

bool Create(Offscreen& s) {
    bool surfaceless = true;
    s.display = SurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
        surfaceless = false;
        s.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor))
            return s.error = EglError("eglInitialize (surfaceless and default display)"), false;
    }
    // TAILWAG_GL=es asks for the phone-style context, so GLES shaders can be checked on a desktop.
    const char* want = std::getenv("TAILWAG_GL");
    const bool esFirst = want && std::strcmp(want, "es") == 0;
    EGLConfig config = nullptr;
    // The second API is tried only when the first fails, so config and s.es describe the context
    // that was created.
    if (!CreateContext(s, config, esFirst) && !CreateContext(s, config, !esFirst))
        return s.error = EglError("eglCreateContext (GL 3.3 core and GLES 3)"), false;

    const char* ext = eglQueryString(s.display, EGL_EXTENSIONS);
    if (surfaceless || HasExtension(ext, "EGL_KHR_surfaceless_context")) {
        if (eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) return true;
    }
    if (config) {
        // The tiny pbuffer only gives eglMakeCurrent a surface to bind where binding without one
        // is unsupported or failed.
        const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        s.surface = eglCreatePbufferSurface(s.display, config, pb);
        if (s.surface != EGL_NO_SURFACE && eglMakeCurrent(s.display, s.surface, s.surface, s.context)) return true;
    }
    return s.error = EglError("eglMakeCurrent (surfaceless and pbuffer)"), false;
}

}  // namespace

void* EglProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

bool MakeOffscreenCurrent(std::string& err) {
    Offscreen& s = State();
    if (!s.tried) {
        s.tried = true;
        s.ok = Create(s);
        // Loading comes after Create because the entry points are resolved with the new context
        // current.
        if (s.ok && !gl::Load(&EglProcAddress)) {
            s.ok = false;
            s.error = "the offscreen context lacks GL entry points";
        }
        if (s.ok) {
            const ContextInfo info = QueryContext();
            Log::Info("RenderGl: offscreen context " + info.version + " on " + info.renderer);
        }
    } else if (s.ok) {
        // A failure here leaves s.ok set, so the next call tries to bind again, unlike a failed
        // first setup.
        if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
            err = EglError("eglMakeCurrent");
            return false;
        }
        // Another context (a window) may have loaded its own entry points since.
        if (!gl::Load(&EglProcAddress)) return err = "the offscreen context lacks GL entry points", false;
    }
    if (!s.ok) err = "no offscreen GL context: " + s.error;
    return s.ok;
}

ContextInfo QueryContext() {
    ContextInfo info;
    auto str = [](GLenum e) {
        const GLubyte* s = gl::GetString(e);
        // GetString can return null, for example without a current context; the field is then
        // empty and es comes out false.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.version = str(GL_VERSION);
    info.renderer = str(GL_RENDERER);
    // Tests for a prefix: "OpenGL ES 3.2" counts as ES, while desktop version strings start with
    // the number, as in "4.6".
    info.es = info.version.rfind("OpenGL ES", 0) == 0;
    return info;
}

}  // namespace tw::RenderGl
