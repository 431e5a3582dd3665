// The OpenGL entry points the backend uses, loaded at run time from whichever context
// is current (EGL offscreen or the window's), so no loader library is needed. Calls
// read gl::Clear(...) instead of glClear(...); types and constants come from
// glcorearb.h. Only functions that exist in both GL 3.3 core and GLES 3.0 are listed,
// so one code path serves desktop and phone contexts.
#pragma once
#include <GL/glcorearb.h>

namespace tw::gl {

// Returns the address of a GL function by name (eglGetProcAddress, SDL_GL_GetProcAddress).
using GetProcFn = void* (*)(const char* name);

// The single list behind the declarations, definitions and loading code. Each row gives the
// pointer type, the name inside tw::gl and the GL name to look up, and whoever expands the list
// passes a macro as X to say what a row becomes. A new function therefore needs just one row. The
// type must match the function, because Load casts the address with reinterpret_cast and the
// compiler cannot notice a mismatch. Load also fails on the first name it cannot find, so a row
// missing from one kind of context stops rendering there altogether.
#define TW_GL_FUNCTIONS(X)                                                                     \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                                 \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                              \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                                        \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                       \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                    \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                                 \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                    \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                           \
    X(PFNGLCLEARPROC, Clear, glClear)                                                          \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                      \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                              \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                              \
    X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                                              \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                                 \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                              \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                           \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                                  \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                                  \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                               \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                           \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)    \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)                \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f)                               \
    X(PFNGLVERTEXATTRIB2FPROC, VertexAttrib2f, glVertexAttrib2f)                               \
    X(PFNGLVERTEXATTRIB3FPROC, VertexAttrib3f, glVertexAttrib3f)                               \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                     \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                   \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                              \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                              \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                                              \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                                              \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                              \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)                         \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer)    \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)                         \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)                \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)                         \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)                \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)                            \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, glDrawBuffers)                                        \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                           \
    X(PFNGLGENSAMPLERSPROC, GenSamplers, glGenSamplers)                                        \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, glDeleteSamplers)                               \
    X(PFNGLBINDSAMPLERPROC, BindSampler, glBindSampler)                                        \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, glSamplerParameteri)

// Turns a row into a declaration: X(PFNGLCLEARPROC, Clear, glClear) becomes `extern PFNGLCLEARPROC
// Clear;`. The third argument is unused here and matters only to the loader. With extern, the
// including files share the one set of pointers defined in gl_api.cpp instead of each getting its
// own.
#define TW_GL_DECLARE(type, name, glname) extern type name;
// These are variables rather than functions, null until Load has filled them, so a call made
// earlier goes through a null pointer. The helper macro is undefined right after use, while
// TW_GL_FUNCTIONS stays defined because gl_api.cpp expands it again.
TW_GL_FUNCTIONS(TW_GL_DECLARE)
#undef TW_GL_DECLARE

// Loads every entry point through `getProc`; false (with a log line naming the first
// missing function) when any is absent, and then nothing may be called.
bool Load(GetProcFn getProc);
// True after a successful Load.
bool Loaded();

}  // namespace tw::gl
