// Scenes built in code, each showing one rule of the camera pass on real pixels:
// clearing by camera order, fog modes, culling masks, GPU copies following edits,
// sub-mesh materials, blending, mirrored objects and the draw-call counter.
#include "render_gl_fixture.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/texture2d.h"

namespace tw::test {
namespace {

// The camera sits at the origin and looks along +z, so whatever stands at x = y = 0 appears at
// kCentre, pixel (160, 90), where most tests here take their sample.
class RenderGlScene : public RenderGlTest {
protected:
    static constexpr glm::ivec2 kCentre{kWidth / 2, kHeight / 2};
    // A camera at the origin looking along +z.
    static Camera* Straight(Color background = Color::Black) { return MakeCamera({0, 0, 0}, {0, 0, 1}, background); }
    // An unlit quad facing the camera above, `distance` metres away.
    static MeshRenderer* Wall(float distance, Color color, float size = 40.0f) {
        // Unlit, so the sampled pixel is the material colour itself and needs no light in the
        // scene.
        return MakeShape("Quad", {0, 0, distance}, color, ShaderKind::Unlit, glm::vec3(size));
    }
};

// The default tolerance of 1.5 / 255 lets an 8-bit channel be one step off through rounding, but
// not two. Alpha is not compared.
void ExpectColor(const TextureData& shot, glm::ivec2 p, Color want, float tolerance = 1.5f / 255) {
    const Color got = At(shot, p);
    EXPECT_NEAR(got.r, want.r, tolerance) << got;
    EXPECT_NEAR(got.g, want.g, tolerance) << got;
    EXPECT_NEAR(got.b, want.b, tolerance) << got;
}

TEST_F(RenderGlScene, LaterCamerasClearTheirViewportAsTheirFlagsSay) {
    EXPECT_EQ(At(Shoot(), kCentre), Color::Black) << "no camera: a black frame";
    struct Case {
        CameraClearFlags flags;
        Color rightHalf;
    };
    // Color and Skybox both fill the front camera's half with its blue background; Depth and
    // Nothing leave the colour already there, so the red of the back camera shows through.
    const Case cases[] = {
        {CameraClearFlags::Color, Color::Blue},
        {CameraClearFlags::Skybox, Color::Blue},
        {CameraClearFlags::Depth, Color::Red},
        {CameraClearFlags::Nothing, Color::Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        World::Reset();
        MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Red, "Back");
        Camera* front = MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Blue, "Front");
        // The higher depth makes this camera draw after the back one; the test depends on that
        // order.
        front->SetDepth(1);
        // The viewport is the right half, columns 160 to 319. The samples at columns 80 and 240
        // lie in the middle of each half.
        front->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
        front->SetClearFlags(c.flags);
        const TextureData shot = Shoot();
        ExpectColor(shot, {kWidth / 4, kHeight / 2}, Color::Red);
        ExpectColor(shot, {kWidth * 3 / 4, kHeight / 2}, c.rightHalf);
    }
}

TEST_F(RenderGlScene, FogFollowsEachModeByDistance) {
    struct Case {
        FogMode mode;
        float start, end, density;
    };
    const Case cases[] = {
        {FogMode::Linear, 0, 20, 0},   // halfway
        {FogMode::Linear, 12, 30, 0},  // not yet started
        {FogMode::Exponential, 0, 0, 0.08f},
        {FogMode::ExponentialSquared, 0, 0, 0.08f},
    };
    for (const Case& c : cases) {
        // Both exponential cases have the same numbers, so the mode in the trace is what tells
        // their failures apart.
        SCOPED_TRACE(int(c.mode));
        World::Reset();
        Straight();
        Wall(10, Color::White);
        RenderSettings::fog = true;
        RenderSettings::fogColor = Color::Black;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogStartDistance = c.start;
        RenderSettings::fogEndDistance = c.end;
        RenderSettings::fogDensity = c.density;
        // The rendered fog is checked against the engine's own FogFactor. White seen through black
        // fog keeps the share f of its brightness, so f is the expected grey: (20 - 10) / 20 = 0.5
        // in the first case and 1 in the second, where the wall is nearer than the start. The
        // usual formulas give about 0.45 for exp(-0.8) and 0.53 for exp(-0.64).
        const float f = RenderSettings::FogFactor(10);
        ExpectColor(Shoot(), kCentre, Color{f, f, f}, 0.01f);
    }
}

TEST_F(RenderGlScene, CullingMasksHideLayersFromCamerasAndLights) {
    constexpr int kLayer = 3;
    // Clearing bit 3 gives 0xfffffff7, a mask that accepts each layer except the cube's.
    constexpr uint32_t kAll = 0xffffffffu, kAllButLayer = ~(1u << kLayer);
    struct Case {
        const char* what;
        uint32_t cameraMask, lightMask;
        float red;  // expected red channel at the cube's lit face
    };
    const Case cases[] = {
        {"seen and lit", kAll, kAll, 1.0f},
        {"left out by the light: ambient only", kAll, kAllButLayer, 0.2f},
        {"left out by the camera: background", kAllButLayer, kAll, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        Straight()->SetCullingMask(c.cameraMask);
        // The sun shines along the view direction and meets the near face of the cube head on,
        // which gives the full red of the first case.
        MakeSun({0, 0, 1})->SetCullingMask(c.lightMask);
        MeshRenderer* cube = MakeShape("Cube", {0, 0, 4}, Color::Red);
        cube->GetGameObject().SetLayer(kLayer);
        ExpectColor(Shoot(), kCentre, Color{c.red, 0, 0}, 0.01f);
    }
}

TEST_F(RenderGlScene, MeshAndTextureEditsReachTheScreenWhenTheirVersionMoves) {
    Straight();
    MeshRenderer* wall = Wall(5, Color::White);
    MeshFilter* filter = wall->GetComponent<MeshFilter>();
    // The mesh has to be fetched before the first frame, so that the edits below reach the mesh
    // the filter draws.
    MeshPtr mesh = filter->GetMesh();  // a private copy to edit
    mesh->SetColors(std::vector<Color>(mesh->VertexCount(), Color::Red));
    ExpectColor(Shoot(), kCentre, Color::Red);
    // The first frame has already drawn the red version, so green appears only if the renderer
    // notices the change and refreshes its copy.
    mesh->SetColors(std::vector<Color>(mesh->VertexCount(), Color::Green));
    ExpectColor(Shoot(), kCentre, Color::Green);

    // Vertex colours tint the texture; back at white, they leave the texture alone to decide the
    // pixel.
    mesh->SetColors(std::vector<Color>(mesh->VertexCount(), Color::White));
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->Fill(Color::Blue);
    tex->Apply();
    wall->SharedMaterial()->SetMainTexture(tex);
    ExpectColor(Shoot(), kCentre, Color::Blue);
    // Fill changes only the texture's own pixels. The screen stays blue until Apply publishes
    // them, which the next two captures show.
    tex->Fill(Color::Red);
    {
        SCOPED_TRACE("pixels edited but not applied");
        ExpectColor(Shoot(), kCentre, Color::Blue);
    }
    tex->Apply();
    ExpectColor(Shoot(), kCentre, Color::Red);
}

TEST_F(RenderGlScene, SubMeshesTakeTheirOwnMaterialsAndAModelMaterialReplacesThemAll) {
    Straight();
    // Two quads side by side, one sub-mesh each, clockwise from the camera.
    auto mesh = std::make_shared<Mesh>();
    // The corners on the shared edge x = 0 are listed twice, so each quad owns four vertices: 0 to
    // 3 on the left, 4 to 7 on the right.
    mesh->SetVertices({{-2, -1, 0}, {-2, 1, 0}, {0, 1, 0}, {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {2, 1, 0}, {2, -1, 0}});
    // The last argument is the sub-mesh index, which also picks the material slot: sub-mesh 0 is
    // drawn with material 0, red, and sub-mesh 1 with material 1, green.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles({4, 5, 6, 4, 6, 7}, 1);
    mesh->RecalculateBounds();
    GameObject* model = GameObject::Create("Model");
    GameObject* part = GameObject::Create("Part", &model->GetTransform());
    part->GetTransform().SetPosition({0, 0, 3});
    part->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    MeshRenderer* r = part->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({std::make_shared<Material>(ShaderKind::Unlit),
                           std::make_shared<Material>(ShaderKind::Unlit)});
    r->SharedMaterials()[0]->SetColor(Color::Red);
    r->SharedMaterials()[1]->SetColor(Color::Green);
    const glm::ivec2 left{kWidth / 2 - 30, kHeight / 2}, right{kWidth / 2 + 30, kHeight / 2};
    TextureData shot = Shoot();
    ExpectColor(shot, left, Color::Red);
    ExpectColor(shot, right, Color::Green);

    // The model renderer sits on the parent object, yet its single material takes the place of
    // both materials on the child part.
    PartModelRenderer* skin = model->AddComponent<PartModelRenderer>();
    skin->SetSharedMaterial(std::make_shared<Material>(ShaderKind::Unlit));
    skin->SharedMaterial()->SetColor(Color::Blue);
    shot = Shoot();
    ExpectColor(shot, left, Color::Blue);
    ExpectColor(shot, right, Color::Blue);
    // Disabling the model does not bring the red and green materials back: the part vanishes and
    // the black background shows.
    skin->SetEnabled(false);
    EXPECT_EQ(At(Shoot(), left), Color::Black) << "a disabled model hides its parts";
}

TEST_F(RenderGlScene, TransparentMaterialsBlendWithWhatIsBehind) {
    Straight(Color::Blue);
    // Wall makes an opaque unlit material, so the shader is switched to let the alpha count. Half
    // red over the blue background gives 0.5 * (1, 0, 0) + 0.5 * (0, 0, 1) = (0.5, 0, 0.5).
    Wall(5, Color{1, 0, 0, 0.5f})->SharedMaterial()->SetShader(ShaderKind::TransparentUnlit);
    ExpectColor(Shoot(), kCentre, Color{0.5f, 0, 0.5f}, 0.01f);
}

TEST_F(RenderGlScene, MirroredObjectsStillShowTheirFront) {
    // One negative axis reverses the winding of the triangles on screen, so the renderer has to
    // allow for it when culling back faces.
    for (glm::vec3 scale : {glm::vec3(1, 1, 1), glm::vec3(-1, 1, 1), glm::vec3(1, -1, 1)}) {
        // Packs both signs into one number: the three cases read 11, 9 and -9.
        SCOPED_TRACE(scale.x + 10 * scale.y);
        World::Reset();
        Straight();
        // A quad has one side: drawn with the wrong winding it would be culled.
        Wall(5, Color::Green, 1)->GetTransform().SetLocalScale(scale * 4.0f);
        ExpectColor(Shoot(), kCentre, Color::Green);
    }
}

TEST_F(RenderGlScene, CastersOutsideTheViewStillShadowIt) {
    // Looking straight down at a 5 m wide patch of floor; a post stands to the left of it
    // and a low sun throws its shadow into view.
    Camera* cam = MakeCamera({0, 10, 0}, {0, 0, 0}, Color::Black);
    // At 10 m up, 30 degrees spans 2 * 10 * tan(15°), about 5.4 m. Even widened by the 320:180
    // aspect the view ends about 4.8 m from the centre, while the post begins at x = -5.5.
    cam->SetFieldOfView(30);
    // The light drops 0.4 m per metre travelled, so the 2 m post throws a shadow 2 / 0.4 = 5 m
    // long, from x = -5.5 to -0.5. The probe at x = -2 falls inside it and the one at x = 2 does
    // not. MakeSun lights cast no shadows until told to.
    MakeSun(glm::normalize(glm::vec3(1, -0.4f, 0)))->SetShadows(LightShadows::Hard);
    MakeShape("Plane", {0, 0, 0}, Color::White);
    MakeShape("Cube", {-6, 1, 0}, Color::Red, ShaderKind::Lit, {1, 2, 1});
    const TextureData shot = Shoot();
    const glm::ivec2 shadowed = PixelOf(*cam, {-2, 0, 0}), open = PixelOf(*cam, {2, 0, 0});
    // Guards against a probe beyond the left edge of the capture, where the comparison would mean
    // nothing.
    ASSERT_GT(shadowed.x, 0);
    EXPECT_LT(Brightness(shot, Around(shadowed)), 0.6f * Brightness(shot, Around(open)));
}

TEST_F(RenderGlScene, EveryDrawnMeshIsOneDrawCall) {
    Straight();
    MakeShape("Cube", {0, 0, 6}, Color::Red, ShaderKind::Unlit);
    Shoot();
    // Kept by value as a baseline, because the next frame replaces the last stats. Subtracting it
    // cancels whatever else a frame draws.
    const RenderStats one = Render::LastStats();
    MakeShape("Cube", {-2, 0, 6}, Color::Red, ShaderKind::Unlit);
    MakeShape("Cube", {2, 0, 6}, Color::Red, ShaderKind::Unlit);
    MakeShape("Cube", {0, 0, -6}, Color::Red, ShaderKind::Unlit);  // behind the camera: culled
    Shoot();
    const RenderStats three = Render::LastStats();
    // Three cubes are added but only two are in view: two more draw calls, and 2 * 12 = 24 more
    // triangles. The camera count covers a single frame, so it is still 1 after two.
    EXPECT_EQ(three.drawCalls - one.drawCalls, 2);
    EXPECT_EQ(three.triangles - one.triangles, 24);
    EXPECT_EQ(three.cameras, 1);
}

TEST_F(RenderGlScene, EmissionDrawsTheFullColourWhateverTheLight) {
    // A lit red cube with no light on it shows only the ambient 0.2; "_Emission" blends
    // towards the full colour, so a lamp shade glows in a dark room.
    struct Case {
        float emission;
        float red;
    };
    // The blend runs from the ambient 0.2 towards 1: at 0.5 it gives 0.2 + 0.5 * 0.8 = 0.6. An
    // emission of 3 must look the same as 1.
    const Case cases[] = {{0.0f, 0.2f}, {0.5f, 0.6f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emission);
        World::Reset();
        Straight();
        MeshRenderer* cube = MakeShape("Cube", {0, 0, 4}, Color::Red);
        cube->SharedMaterial()->SetFloat(kEmissionProperty, c.emission);
        ExpectColor(Shoot(), kCentre, Color{c.red, 0, 0}, 0.01f);
    }
    // Unlit materials are full colour already.
    World::Reset();
    Straight();
    MeshRenderer* flat = MakeShape("Cube", {0, 0, 4}, Color::Green, ShaderKind::Unlit);
    // Full emission on an unlit material must leave the colour unchanged, neither brightened nor
    // added twice.
    flat->SharedMaterial()->SetFloat(kEmissionProperty, 1.0f);
    ExpectColor(Shoot(), kCentre, Color::Green);
}

}  // namespace
}  // namespace tw::test
