// Cameras: screen mapping both ways, the main camera, draw order by depth, culling
// masks, and the order of the draw items a backend gets.
#include "engine/render/camera.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_list.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/post_effects.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using CameraTest = RenderTest;

// With the default angles the camera looks along +Z, so the tests place visible things at positive
// z.
Camera* MakeCamera(const char* name, glm::vec3 pos, glm::vec3 euler = {0, 0, 0}) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetPosition(pos);
    g->GetTransform().SetEulerAngles(euler);
    return g->AddComponent<Camera>();
}

// Without a material none is set on the renderer, and such cubes sort among the opaque items
// below. The layer is left alone too, which the culling test relies on for its layer 0 cube.
MeshRenderer* MakeCube(const char* name, glm::vec3 pos, MaterialPtr m = nullptr) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetPosition(pos);
    g->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Primitive(PrimitiveType::Cube));
    auto* r = g->AddComponent<MeshRenderer>();
    if (m) r->SetSharedMaterial(m);
    return r;
}

// rect holds x, y, width and height as fractions of the screen: {0.5, 0, 0.5, 1} is the right
// half.
struct ProjectionCase {
    const char* what;
    bool ortho;
    glm::vec4 rect;
    glm::vec3 euler;
};

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
    const ProjectionCase cases[] = {
        {"perspective, full screen", false, {0, 0, 1, 1}, {0, 0, 0}},
        {"perspective, turned, right half", false, {0.5f, 0, 0.5f, 1}, {20, 30, 0}},
        {"orthographic, full screen", true, {0, 0, 1, 1}, {0, 0, 0}},
        {"orthographic, turned, corner viewport", true, {0.25f, 0.5f, 0.5f, 0.5f}, {-10, 200, 5}},
    };
    const glm::vec2 screen{800, 600};
    // Points in the camera's own space, with positive z to keep them in front of it however the
    // case turns it.
    const glm::vec3 worldPoints[] = {{0, 0, 10}, {1.5f, -0.7f, 6}, {-3, 2, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        Camera* cam = MakeCamera("Cam", {1, 2, -5}, c.euler);
        cam->SetOrthographic(c.ortho);
        cam->SetRect(c.rect);
        const Transform& t = cam->GetTransform();
        for (glm::vec3 local : worldPoints) {
            const glm::vec3 world = t.TransformPoint(local);  // in front of the camera
            const glm::vec3 s = cam->WorldToScreenPoint(world, screen);
            // Screen z is the distance along the camera's forward axis, not the straight-line
            // distance, so it equals the local z in both projections.
            EXPECT_NEAR(s.z, local.z, 1e-3f);
            // The way back needs that z: x and y alone describe a whole ray, not a point.
            EXPECT_TRUE(Near(cam->ScreenToWorldPoint(s, screen), world));
            glm::vec3 origin, dir;
            cam->ScreenPointToRay({s.x, s.y}, origin, dir, screen);
            EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
            // The ray passes through the world point.
            const glm::vec3 toPoint = world - origin;
            // The cross product grows with the distance as well as the angle, so the tolerance is
            // scaled by the length to allow about the same angular error for near and far points.
            EXPECT_TRUE(Near(glm::cross(toPoint, dir), glm::vec3{0.0f}, 1e-3f * glm::length(toPoint)));
            // The cross product is also zero for a ray pointing the opposite way; the positive dot
            // product rules that out.
            EXPECT_GT(glm::dot(toPoint, dir), 0.0f);
        }
        // The centre of the viewport looks straight ahead.
        const glm::vec4 px = cam->PixelRect(screen);
        glm::vec3 origin, dir;
        // For the right-half case on 800 by 600 the pixel rectangle is {400, 0, 400, 600}, so the
        // ray goes through (600, 300).
        cam->ScreenPointToRay({px.x + px.z / 2, px.y + px.w / 2}, origin, dir, screen);
        EXPECT_TRUE(Near(dir, t.Forward()));
        // The ray starts on the near clip plane, not at the camera's position.
        EXPECT_TRUE(Near(origin, t.Position() + t.Forward() * cam->NearClipPlane()));
    }
}

TEST_F(CameraTest, ViewportEdgesMatchTheFieldOfViewAndSize) {
    const glm::vec2 screen{1000, 500};
    Camera* cam = MakeCamera("Cam", {0, 0, 0});
    cam->SetFieldOfView(90.0f);  // at 1 m the view is 2 m tall, 4 m wide (aspect 2)
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({0, 1, 1}, screen), {500, 500, 1}));
    // The lower left corner of the view maps to pixel (0, 0), so screen y grows upwards.
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({-2, -1, 1}, screen), {0, 0, 1}));
    cam->SetOrthographic(true);
    // The size is half the height of the view: 3 up and, at aspect 2, 6 to the side. So (6, 3)
    // lands on the corner (1000, 500), and the depth 7 has no effect on x and y.
    cam->SetOrthographicSize(3.0f);
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({6, 3, 7}, screen), {1000, 500, 7}));
    cam->SetRect({0, 0, 0.5f, 1});  // half the width: aspect 1
    // The viewport is now 500 by 500, so the half width shrinks to 3 and (3, -3) falls on its
    // lower right corner.
    EXPECT_TRUE(Near(cam->WorldToScreenPoint({3, -3, 7}, screen), {500, 0, 7}));
    EXPECT_FLOAT_EQ(cam->Aspect(screen), 1.0f);
    // x runs from 0.8 to 1.3 and is cut at 1, leaving 200 of 1000 pixels; y runs from -1 to 2 and
    // is cut to 0 to 1, the full 500.
    cam->SetRect({0.8f, -1, 0.5f, 3});  // clamped to the screen
    const glm::vec4 px = cam->PixelRect(screen);
    EXPECT_TRUE(Near({px.x, px.y, px.z}, {800, 0, 200}));
    EXPECT_FLOAT_EQ(px.w, 500.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* untagged = MakeCamera("Plain", {0, 0, 0});
    Camera* off = MakeCamera("Off", {0, 0, 0});
    off->GetGameObject().SetTag("MainCamera");
    off->SetEnabled(false);
    Camera* hidden = MakeCamera("Hidden", {0, 0, 0});
    hidden->GetGameObject().SetTag("MainCamera");
    hidden->GetGameObject().SetActive(false);
    // Both tagged cameras are ruled out, one by its disabled component and one by its inactive
    // object, and the usable one has no tag.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera("First", {0, 0, 0});
    first->GetGameObject().SetTag("MainCamera");
    Camera* second = MakeCamera("Second", {0, 0, 0});
    second->GetGameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    off->SetEnabled(true);
    // "Off" was created before "First" and "Second", so it wins as soon as it is enabled: creation
    // order counts, not the time of enabling.
    EXPECT_EQ(Camera::Main(), off);
    (void)untagged;

    // The pointer ray comes from the main camera.
    glm::vec3 origin, dir;
    EXPECT_TRUE(Render::PointerRay({640, 360}, origin, dir));
    // Straight ahead is expected because the pointer sits in the middle of the view; another
    // screen size in the fixture would need another point.
    EXPECT_TRUE(Near(dir, {0, 0, 1}));
    off->SetEnabled(false);
    second->SetEnabled(false);
    // With "First" already off, no tagged camera is left that could be the main one, so there is
    // no ray to give.
    EXPECT_FALSE(Render::PointerRay({0, 0}, origin, dir));
}

TEST_F(CameraTest, CamerasDrawByDepthThenSceneOrder) {
    Camera* ui = MakeCamera("UiCam", {0, 0, 0});
    ui->SetDepth(5);
    Camera* world = MakeCamera("WorldCam", {0, 0, 0});
    world->SetDepth(-1);
    Camera* overlayA = MakeCamera("OverlayA", {0, 0, 0});
    overlayA->SetDepth(5);
    Camera* off = MakeCamera("Off", {0, 0, 0});
    off->SetEnabled(false);
    // "UiCam" and "OverlayA" tie at depth 5 and keep their creation order; the disabled camera is
    // left out.
    EXPECT_EQ(Camera::AllByDepth(), (std::vector<Camera*>{world, ui, overlayA}));
}

TEST_F(CameraTest, CullingMaskDecidesWhichLayersACameraSees) {
    MeshRenderer* ground = MakeCube("Ground", {0, 0, 5});
    MeshRenderer* water = MakeCube("Water", {0, 0, 5});
    water->GetGameObject().SetLayer(4);
    MeshRenderer* hud = MakeCube("Hud", {0, 0, 5});
    hud->GetGameObject().SetLayer(5);
    Camera* cam = MakeCamera("Cam", {0, 0, 0});
    struct Case {
        // Bit n stands for layer n: 1u shows layer 0, where the ground stays, and (1u << 4) | (1u
        // << 5) shows the water and the hud.
        uint32_t mask;
        std::vector<MeshRenderer*> seen;
    };
    const Case cases[] = {
        {0xffffffffu, {ground, water, hud}},
        {1u, {ground}},
        {(1u << 4) | (1u << 5), {water, hud}},
        {0u, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        cam->SetCullingMask(c.mask);
        std::vector<MeshRenderer*> seen;
        for (auto& item : DrawList::Gather(*cam)) seen.push_back(item.meshRenderer);
        // The order is compared too. The cubes share one position, so nothing but their creation
        // order can separate them.
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(CameraTest, DrawItemsSkipWhatIsNotDrawnAndSortOpaqueNearFirstTransparentFarFirst) {
    auto glass = std::make_shared<Material>(ShaderKind::TransparentLit);
    MeshRenderer* farOpaque = MakeCube("FarOpaque", {0, 0, 20});
    MeshRenderer* nearOpaque = MakeCube("NearOpaque", {0, 0, 3});
    MeshRenderer* nearGlass = MakeCube("NearGlass", {0, 0, 4}, glass);
    MeshRenderer* farGlass = MakeCube("FarGlass", {0, 0, 15}, glass);
    // Placed in view between the other cubes, so that only the disabled component or the inactive
    // object can keep these two out.
    MakeCube("Disabled", {0, 0, 5})->SetEnabled(false);
    MakeCube("Inactive", {0, 0, 5})->GetGameObject().SetActive(false);
    GameObject* noMesh = GameObject::Create("NoMesh");
    // A renderer with no MeshFilter beside it has nothing to draw and must give no item.
    noMesh->AddComponent<MeshRenderer>();

    GameObject* lineObj = GameObject::Create("Leash");
    auto* line = lineObj->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 10}});  // one point: nothing to draw yet
    GameObject* textObj = GameObject::Create("Label");
    textObj->GetTransform().SetPosition({0, 0, 8});
    auto* text = textObj->AddComponent<TextMesh>();
    text->SetText("Hello");

    Camera* cam = MakeCamera("Cam", {0, 0, 0});
    auto items = DrawList::Gather(*cam);
    std::vector<std::string> order;
    for (auto& i : items) order.push_back(i.object->Name());
    // Opaque items come first, nearest first: 3, 20. Then the transparent ones, farthest first:
    // 15, 8, 4. The text takes its place among the transparent items by its own distance of 8.
    EXPECT_EQ(order, (std::vector<std::string>{"NearOpaque", "FarOpaque", "FarGlass", "Label", "NearGlass"}));
    (void)farOpaque;
    (void)nearOpaque;
    (void)nearGlass;
    (void)farGlass;

    line->SetPositions({{0, 0, 10}, {0, 1, 10}});
    items = DrawList::Gather(*cam);
    // One item more than before. It must be an ASSERT because the lines below index into the list.
    ASSERT_EQ(items.size(), 6u);
    // At depth 10 the line falls between the opaque cubes at 3 and 20, hence index 1.
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Line);  // opaque (default material), at 10 m
    EXPECT_EQ(items[1].line, line);
    ASSERT_TRUE(items[1].material);
    EXPECT_EQ(items[1].material->Shader(), ShaderKind::Unlit);  // lines without a material are unlit
}

TEST_F(CameraTest, ActiveEffectsAreTheEnabledOnesInComponentOrder) {
    Camera* cam = MakeCamera("Cam", {0, 0, 0});
    auto* wobble = cam->GetGameObject().AddComponent<WobbleEffect>();
    auto* dream = cam->GetGameObject().AddComponent<DistortionEffect>();
    // The order is that in which the components were added, and disabling one below leaves the
    // others in place.
    EXPECT_EQ(cam->ActiveEffects(), (std::vector<PostEffect*>{wobble, dream}));
    wobble->SetEnabled(false);
    EXPECT_EQ(cam->ActiveEffects(), (std::vector<PostEffect*>{dream}));
}

TEST_F(CameraTest, APixelRectangleBecomesTheViewportForItsScreen) {
    Camera* cam = MakeCamera("Map", {0, 0, 0});
    struct Case {
        glm::vec2 screen;
        glm::vec4 pixels, rect;
    };
    // Pixels divided by the screen size give the fractions: 896 / 1280 = 0.7, 252 / 720 = 0.35,
    // 192 / 1280 = 0.15. The second screen is upright, so 640 of 1280 rows make half its height.
    const Case cases[] = {{{1280, 720}, {896, 252, 192, 192}, {0.7f, 0.35f, 0.15f, 192.0f / 720.0f}},
                          {{720, 1280}, {0, 0, 720, 640}, {0.0f, 0.0f, 1.0f, 0.5f}}};
    for (const Case& c : cases) {
        cam->SetPixelRect(c.pixels, c.screen);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(cam->Rect()[i], c.rect[i], 1e-5f) << i;
        // Back through PixelRect the same pixels must come out, with a wider tolerance since
        // fractions are multiplied by up to 1280.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(cam->PixelRect(c.screen)[i], c.pixels[i], 1e-3f) << i;
    }
    const glm::vec4 before = cam->Rect();
    // A width of 0 would mean dividing by zero, so the call must leave the earlier viewport in
    // place.
    cam->SetPixelRect({1, 2, 3, 4}, {0, 720});
    EXPECT_EQ(cam->Rect(), before) << "a screen without area changes nothing";
}

}  // namespace
}  // namespace tw::test
