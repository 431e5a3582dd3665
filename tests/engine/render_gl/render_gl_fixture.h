// Shared pieces of the OpenGL backend tests: one offscreen renderer for the whole run
// (tests skip, saying why, when this machine can make no EGL context), a 320 x 180
// screen, scenes built in a few lines, and pixel probes on captured frames.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/assets/texture.h"
#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/ui/rect.h"

namespace tw {
class Camera;
class Light;
class MeshRenderer;
class RectTransform;
}  // namespace tw

namespace tw::test {

// A pixel box of a capture: x right, y DOWN from the top row.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};
// The box of a screen rectangle (pixels, origin bottom-left) on a capture of height
// `screenHeight`, shrunk by `inset` pixels on every side (stay clear of antialiased edges).
Box BoxOf(const Rect& bottomLeft, int screenHeight, int inset = 0);

class RenderGlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override;
    void TearDown() override;

    // Draws one frame (running the frame loop once) and returns what it captured.
    static TextureData Shoot();

    // A camera at `position` looking at `target`, clearing to `background`.
    static Camera* MakeCamera(glm::vec3 position, glm::vec3 target, Color background = Color::Black,
                              const std::string& name = "Main Camera");
    // A directional light shining along `direction` (world), white, shadows off.
    static Light* MakeSun(glm::vec3 direction, float intensity = 1.0f);
    // A primitive ("Cube", "Plane", ...) at `position` with a fresh material.
    static MeshRenderer* MakeShape(const std::string& primitive, glm::vec3 position, Color color,
                                   ShaderKind shader = ShaderKind::Lit, glm::vec3 scale = glm::vec3(1.0f));

    // Where a world point lands in a capture: x right, y DOWN from the top row.
    static glm::ivec2 PixelOf(const Camera& cam, glm::vec3 world);

    // A root canvas at scale 1 (canvas units are pixels).
    static GameObject* MakeCanvas();
    // A rectangle under `parent` covering `pixels` (origin bottom-left) of the screen.
    static RectTransform* MakeUiRect(GameObject* parent, Rect pixels, const std::string& name = "Rect");
    static Box BoxOf(const Rect& bottomLeft, int inset = 0) { return test::BoxOf(bottomLeft, kHeight, inset); }
};

// Pixel at (x, y) of a top-down capture, as floats 0..1.
Color At(const TextureData& t, int x, int y);
Color At(const TextureData& t, glm::ivec2 p);
// Mean brightness (r + g + b) / 3 of the pixels in a box.
float Brightness(const TextureData& t, Box b);
// The box of (2r+1)^2 pixels around p.
inline Box Around(glm::ivec2 p, int r = 1) { return {p.x - r, p.y - r, 2 * r + 1, 2 * r + 1}; }
// The whole capture.
inline Box Whole(const TextureData& t) { return {0, 0, t.width, t.height}; }
// Pixels of a box that differ between two captures by more than `tolerance` on a channel (0..255).
int DifferingPixels(const TextureData& a, const TextureData& b, Box box, int tolerance = 8);
// Pixels in a box close to `c` (every channel within `tolerance` of 255).
int PixelsNear(const TextureData& t, Color c, Box box, int tolerance = 24);
// Writes the capture as PNG when TAILWAG_KEEP_FRAMES names a folder (for looking at a failure).
void Keep(const TextureData& t, const std::string& name);

}  // namespace tw::test
