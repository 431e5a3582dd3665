/*
 * Turns a vertex and a fragment shader body into a linked GL program and writes its uniforms.
 * Build compiles both stages through Compile, fixes the attribute slots, links, and keeps the id
 * only on success. Each Set overload asks Location for the uniform's place and writes to whichever
 * program is bound, so Use has to come first.
 */
#include "engine/render/gl/program.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace tw::RenderGl {

namespace {
// Both headers declare precision so the bodies compile unchanged on phones.
constexpr const char* kDesktopHeader = "#version 330 core\nprecision highp float;\nprecision highp sampler2DShadow;\n";
constexpr const char* kEsHeader = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";

// GL joins the two strings, which puts the header's #version line first, as GLSL requires. On
// failure the shader is deleted, log gets the compiler's text and the result is 0.
GLuint Compile(GLenum kind, const char* header, const char* body, std::string& log) {
    GLuint s = gl::CreateShader(kind);
    const char* parts[] = {header, body};
    gl::ShaderSource(s, 2, parts, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so log is assigned from a terminated string even when GL has
        // no message.
        std::vector<char> text(size_t(len > 0 ? len : 1), '\0');
        gl::GetShaderInfoLog(s, GLsizei(text.size()), nullptr, text.data());
        log = text.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Program::~Program() {
    if (id_ && gl::Loaded()) gl::DeleteProgram(id_);
}

bool Program::Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool es,
                    std::string& err) {
    const char* header = es ? kEsHeader : kDesktopHeader;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, header, vertexBody, log);
    if (!vs) return err = name + " vertex shader: " + log, false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragmentBody, log);
    if (!fs) {
        gl::DeleteShader(vs);
        return err = name + " fragment shader: " + log, false;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, vs);
    gl::AttachShader(p, fs);
    // Slot bindings take effect at the next link, so they must precede LinkProgram. Naming an
    // attribute the shader lacks is no error, which lets one list serve all programs.
    gl::BindAttribLocation(p, kAttribPosition, "aPosition");
    gl::BindAttribLocation(p, kAttribNormal, "aNormal");
    gl::BindAttribLocation(p, kAttribUv, "aUv");
    gl::BindAttribLocation(p, kAttribColor, "aColor");
    gl::LinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with the program, whether
    // or not the link succeeds.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {0};
        gl::GetProgramInfoLog(p, sizeof text, nullptr, text);
        gl::DeleteProgram(p);
        return err = name + " link: " + text, false;
    }
    id_ = p;
    locations_.clear();
    return true;
}

void Program::Use() const { gl::UseProgram(id_); }

// A result of -1 is cached too, so a missing name costs one GL query, not one per call.
GLint Program::Location(const char* name) {
    auto it = locations_.find(name);
    if (it == locations_.end()) it = locations_.emplace(name, gl::GetUniformLocation(id_, name)).first;
    return it->second;
}

// Samplers go through this overload, since their value is a texture unit number. The argument's
// type picks the GL call: 1 lands here, 1.0f in the float overload, and it has to suit the
// uniform's declared type.
void Program::Set(const char* name, int v) {
    if (GLint l = Location(name); l >= 0) gl::Uniform1i(l, v);
}
void Program::Set(const char* name, float v) {
    if (GLint l = Location(name); l >= 0) gl::Uniform1f(l, v);
}
void Program::Set(const char* name, glm::vec2 v) {
    if (GLint l = Location(name); l >= 0) gl::Uniform2f(l, v.x, v.y);
}
void Program::Set(const char* name, glm::vec3 v) {
    if (GLint l = Location(name); l >= 0) gl::Uniform3f(l, v.x, v.y, v.z);
}
void Program::Set(const char* name, glm::vec4 v) {
    if (GLint l = Location(name); l >= 0) gl::Uniform4f(l, v.x, v.y, v.z, v.w);
}
// glm stores matrices by column, as GL expects, so no transpose is requested.
void Program::Set(const char* name, const glm::mat3& m) {
    if (GLint l = Location(name); l >= 0) gl::UniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void Program::Set(const char* name, const glm::mat4& m) {
    if (GLint l = Location(name); l >= 0) gl::UniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace tw::RenderGl
