// GLSL programs of the backend: compiled from one source for both context kinds (a
// "330 core" or a "300 es" header is put in front), with uniform locations cached by name.
#pragma once
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/render/gl/gl_api.h"

namespace tw::RenderGl {

// Vertex attribute slots shared by every program.
enum Attrib : GLuint { kAttribPosition = 0, kAttribNormal = 1, kAttribUv = 2, kAttribColor = 3 };

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false with the compiler's message (and `name`) in err.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool es, std::string& err);
    bool Valid() const { return id_ != 0; }  // built and linked
    void Use() const;                        // binds it for the Set calls and draws

    // Setters for the bound program; unknown names (optimised away) are skipped. Names
    // are string literals: locations are cached by the literal's address.
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, glm::vec2 v);
    void Set(const char* name, glm::vec3 v);
    void Set(const char* name, glm::vec4 v);
    void Set(const char* name, const glm::mat3& m);
    void Set(const char* name, const glm::mat4& m);

private:
    GLint Location(const char* name);
    GLuint id_ = 0;
    std::unordered_map<const char*, GLint> locations_;
};

}  // namespace tw::RenderGl
