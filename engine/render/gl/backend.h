// Internal to the OpenGL backend: the state one renderer shares between its passes
// (programs, GPU caches, streaming buffers, the glyph atlas texture, counters) and the
// passes themselves: the camera pass (scene_pass.cpp) and the UI painter (ui_painter.cpp).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/program.h"
#include "engine/render/renderer.h"

namespace tw {
class Camera;
class GameObject;
class Light;
class Material;
class Mesh;
class Renderer;
}  // namespace tw

namespace tw::RenderGl {

// A colour texture with a depth buffer to draw into.
struct RenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // (Re)creates the target at this size; false when the driver refuses the framebuffer.
    bool Resize(int w, int h, bool withDepth, std::string& err);
    void Release();
};

// The directional light's depth map for one camera.
struct ShadowMap {
    GLuint fbo = 0, depth = 0;
    int size = 0;
    bool Ensure(int size, std::string& err);
    void Release();
};

// What one lit draw needs to know about the light (computed once per pass).
struct LightSetup {
    const Light* light = nullptr;  // the main directional light, nullptr when none
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    glm::vec3 color{0.0f};         // colour times intensity
    bool shadows = false;          // a shadow map was drawn for this pass
    glm::mat4 shadowMatrix{1.0f};  // world -> light clip space
    float shadowStrength = 1.0f;
};

struct Backend {
    bool es = false;
    Program mesh, shadow, ui, sprite, post;
    MeshCache meshes;
    TextureCache textures;
    std::unique_ptr<StreamBuffer> uiStream;      // 2D position, uv, colour
    std::unique_ptr<StreamBuffer> spriteStream;  // 3D position, uv, colour
    GLuint emptyVao = 0;                         // for draws without vertex data
    GLuint clampSampler = 0;                     // bilinear, clamped: UI sprites never wrap at their edges
    GLuint atlas = 0;                            // glyph atlas texture
    uint64_t atlasVersion = 0;
    RenderTarget frame;    // what each frame is drawn into
    RenderTarget scratch;  // copy of a camera's image for its post effects
    ShadowMap shadowMap;
    int64_t frameNumber = 0;
    RenderStats stats;

    // Builds programs and buffers on the current context; false with err when a program fails.
    bool Init(bool esContext, std::string& err);
    void Release();
    // The glyph atlas, with new glyphs uploaded.
    GLuint AtlasTexture();
    // Counts one draw call of `vertices` vertices drawn as triangles.
    void CountDraw(int vertices) {
        ++stats.drawCalls;
        stats.triangles += vertices / 3;
    }
};

// Vertex of world-space batches (particles, lines, world text).
struct SpriteVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// The main directional light: the first enabled directional light in scene order.
const Light* MainDirectionalLight();

// Draws one camera into the bound frame target: clear, shadow map, items in draw
// order, particles, then its post effects. `screen` is the frame size in pixels.
void DrawCamera(Backend& b, Camera& camera, glm::vec2 screen);

// Draws every drawn mesh renderer at and below `root` with `viewProjection` (the UI's
// pixel projection for 3D objects under UI rectangles), lit by the main light, no fog
// or shadows.
void DrawMeshesUnder(Backend& b, const GameObject& root, const glm::mat4& viewProjection);

// Draws the UI draw list and the immediate-mode GUI items over the frame.
void DrawUi(Backend& b, glm::vec2 screen);

}  // namespace tw::RenderGl
