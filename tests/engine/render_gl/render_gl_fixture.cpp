/*
 * Builds small scenes, renders one frame of them offscreen and measures the captured pixels. SetUp
 * empties the world and makes sure a renderer is installed; the Make helpers then add objects to
 * the global World, and Shoot runs one frame and hands back its image. The probes work only on
 * that image, so they can compare frames taken before and after a change. World coordinates and UI
 * rectangles count y upwards while captures count rows downwards, so PixelOf and BoxOf must do the
 * flip before a probe is used.
 */
#include "render_gl_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tw::test {

void RenderGlTest::SetUp() {
    World::Reset();
    std::string why;
    // The skip returns from SetUp before any renderer is made, and GoogleTest then leaves out the
    // test body.
    if (!RenderGl::OffscreenAvailable(&why)) GTEST_SKIP() << "no offscreen GL context on this machine: " << why;
    Input::SetScreenSize(kWidth, kHeight);
    Render::SetScreenSizeSource([] { return glm::vec2(kWidth, kHeight); });
    // The renderer outlives each test: TearDown resets only the world, so later tests find it here
    // and reuse it.
    if (!Render::Renderer()) {
        auto r = RenderGl::CreateOffscreen(&why);
        ASSERT_TRUE(r) << why;
        Render::SetRenderer(std::move(r));
    }
}

void RenderGlTest::TearDown() { World::Reset(); }

TextureData RenderGlTest::Shoot() {
    TextureData shot;
    // The callback writes to a local by reference, so it has to run inside the RunFrame call
    // below. If no capture arrives, the result is a default TextureData.
    Render::RequestCapture([&](const TextureData& t) { shot = t; });
    World::Get().RunFrame(0.02);
    return shot;
}

Camera* RenderGlTest::MakeCamera(glm::vec3 position, glm::vec3 target, Color background, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->SetTag("MainCamera");
    g->GetTransform().SetPosition(position);
    // LookAt derives the rotation from the current position, so the position has to be set first.
    g->GetTransform().LookAt(target);
    Camera* cam = g->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::Color);
    cam->SetBackgroundColor(background);
    return cam;
}

Light* RenderGlTest::MakeSun(glm::vec3 direction, float intensity) {
    GameObject* g = GameObject::Create("Sun");
    g->GetTransform().SetRotation(Rot::LookRotation(direction));
    Light* l = g->AddComponent<Light>();
    l->SetIntensity(intensity);
    return l;
}

MeshRenderer* RenderGlTest::MakeShape(const std::string& primitive, glm::vec3 position, Color color, ShaderKind shader,
                                      glm::vec3 scale) {
    GameObject* g = GameObject::Create(primitive);
    g->GetTransform().SetPosition(position);
    g->GetTransform().SetLocalScale(scale);
    g->AddComponent<MeshFilter>()->SetMeshByName(primitive);
    MeshRenderer* r = g->AddComponent<MeshRenderer>();
    // Each shape gets its own material, so recolouring one through SharedMaterial leaves the
    // others alone.
    auto m = std::make_shared<Material>(shader);
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return r;
}

glm::ivec2 RenderGlTest::PixelOf(const Camera& cam, glm::vec3 world) {
    const glm::vec3 s = cam.WorldToScreenPoint(world, glm::vec2(kWidth, kHeight));
    // Screen y grows upwards and capture rows grow downwards: with 180 rows, y = 0.5 lands in row
    // 179 and y = 179.5 in row 0.
    return {int(s.x), kHeight - 1 - int(s.y)};
}

Color At(const TextureData& t, int x, int y) { return t.PixelAt(x, y).ToColor(); }
Color At(const TextureData& t, glm::ivec2 p) { return At(t, p.x, p.y); }

Box BoxOf(const Rect& r, int screenHeight, int inset) {
    // Edges are rounded rather than sizes, so rectangles sharing an edge also share it in pixels.
    // For y = 10, height 30 on a 180-pixel screen, the edges are 10 and 40, giving top row 140 and
    // height 30; an inset of 2 makes that 142 and 26.
    const int x0 = int(std::lround(r.x)), x1 = int(std::lround(r.x + r.width));
    const int y0 = int(std::lround(r.y)), y1 = int(std::lround(r.y + r.height));
    return {x0 + inset, screenHeight - y1 + inset, x1 - x0 - 2 * inset, y1 - y0 - 2 * inset};
}

GameObject* RenderGlTest::MakeCanvas() {
    GameObject* g = GameObject::Create("Canvas");
    g->AddComponent<RectTransform>();
    g->AddComponent<Canvas>();
    return g;
}

RectTransform* RenderGlTest::MakeUiRect(GameObject* parent, Rect pixels, const std::string& name) {
    GameObject* g = GameObject::Create(name, &parent->GetTransform());
    RectTransform* r = g->AddComponent<RectTransform>();
    // With both anchors on one point the size delta is the full size, and with the pivot at the
    // bottom left the anchored position is that corner.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta({pixels.width, pixels.height});
    // A child's anchors are in its parent's rectangle: place it relative to that.
    const RectTransform* p = RectOf(*parent);
    // A parent without a parent rectangle is the root canvas, whose origin is taken as zero. Under
    // a parent starting at (40, 60), a rectangle asked for at (50, 70) gets the anchored position
    // (10, 10).
    const glm::vec2 origin = p && p->ParentRect() ? p->ScreenRect().Min() : glm::vec2(0.0f);
    r->SetAnchoredPosition(glm::vec2(pixels.x, pixels.y) - origin);
    return r;
}

float Brightness(const TextureData& t, Box b) {
    float sum = 0;
    int n = 0;
    for (int j = b.y; j < b.y + b.h; ++j)
        for (int i = b.x; i < b.x + b.w; ++i) {
            const Color c = At(t, i, j);
            sum += (c.r + c.g + c.b) / 3.0f;
            ++n;
        }
    // An empty box gives 0 instead of dividing by zero.
    return n ? sum / float(n) : 0.0f;
}

int DifferingPixels(const TextureData& a, const TextureData& b, Box box, int tolerance) {
    int n = 0;
    for (int j = box.y; j < box.y + box.h; ++j)
        for (int i = box.x; i < box.x + box.w; ++i) {
            const Color32 p = a.PixelAt(i, j), q = b.PixelAt(i, j);
            // One channel beyond the tolerance is enough, and a difference equal to it does not
            // count. Alpha is ignored. Both captures must contain the whole box.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                ++n;
        }
    return n;
}

int PixelsNear(const TextureData& t, Color c, Box box, int tolerance) {
    const Color32 want = c.ToColor32();
    int n = 0;
    for (int j = box.y; j < box.y + box.h; ++j)
        for (int i = box.x; i < box.x + box.w; ++i) {
            const Color32 p = t.PixelAt(i, j);
            if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                std::abs(p.b - want.b) <= tolerance)
                ++n;
        }
    return n;
}

void Keep(const TextureData& t, const std::string& name) {
    const char* folder = std::getenv("TAILWAG_KEEP_FRAMES");
    // An unset variable and an empty one both mean that nothing is written.
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    std::ofstream out(std::filesystem::path(folder) / (name + ".png"), std::ios::binary);
    out << Textures::EncodePng(t);
}

}  // namespace tw::test
