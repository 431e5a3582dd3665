/*
 * Defines the GL function pointers and fills them by name from the current context, expanding the
 * header's function list once for each job. Load must succeed before any pointer is called.
 */
#include "engine/render/gl/gl_api.h"

#include <string>

#include "engine/core/log.h"

namespace tw::gl {

#define TW_GL_DEFINE(type, name, glname) type name = nullptr;
TW_GL_FUNCTIONS(TW_GL_DEFINE)
#undef TW_GL_DEFINE

namespace {
bool loaded = false;
}

// The flag drops first and rises only after the last lookup, so a reload that fails partway leaves
// Loaded() false even though some pointers were already replaced.
bool Load(GetProcFn getProc) {
    loaded = false;
    if (!getProc) return false;
#define TW_GL_LOAD(type, name, glname)                                               \
    name = reinterpret_cast<type>(getProc(#glname));                                 \
    if (!name) {                                                                     \
        Log::Error("RenderGl: the GL context has no " #glname "; rendering is off"); \
        return false;                                                                \
    }
    TW_GL_FUNCTIONS(TW_GL_LOAD)
#undef TW_GL_LOAD
    loaded = true;
    return true;
}

bool Loaded() { return loaded; }

}  // namespace tw::gl
