// The fixture scene (assets/scenes/RenderFixture.json) drawn at 320 x 180: every
// drawable kind checked at the place the scene puts it. Places come from the scene's
// own objects (a camera projection, a rectangle), so the checks follow the file.
// Time is frozen so sparkles stay put from frame to frame.
#include "render_gl_fixture.h"

#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/post_effects.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace tw::test {
namespace {

// Loads the scene and freezes time before each test, and keeps the main camera and the sun at
// hand. The frozen clock is what lets tests compare two shots of the same scene pixel by pixel.
class RenderGlFixture : public RenderGlTest {
protected:
    void SetUp() override {
        RenderGlTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the scene is loaded.
        if (IsSkipped() || HasFatalFailure()) return;
        Assets::Init();
        SceneManager::LoadScene("RenderFixture");
        World::Get().RunFrame(0.02);  // the load lands at the end of this frame
        ASSERT_EQ(SceneManager::ActiveSceneName(), "RenderFixture");
        World::Get().RunFrame(0.02);  // the sparkles' first burst
        // Time may stop only after the sparkles have burst; stopped earlier, there would be none
        // to draw.
        Time::SetTimeScale(0.0f);
        cam = Camera::Main();
        ASSERT_NE(cam, nullptr);
        sun = Obj("Sun")->GetComponent<Light>();
        ASSERT_NE(sun, nullptr);
    }
    void TearDown() override {
        // The time scale is global, so a test that left it at 0 would freeze the tests after it.
        Time::SetTimeScale(1.0f);
        RenderGlTest::TearDown();
    }

    static GameObject* Obj(const char* name) {
        // A function that returns a value cannot use the ASSERT macros, so a missing object is
        // reported by name here and null is returned.
        GameObject* g = GameObject::Find(name);
        EXPECT_NE(g, nullptr) << name;
        return g;
    }
    glm::ivec2 Pixel(glm::vec3 world) const { return PixelOf(*cam, world); }

    Camera* cam = nullptr;
    Light* sun = nullptr;
};

TEST_F(RenderGlFixture, SkyShowsTheClearColourAndEveryKindIsDrawn) {
    const TextureData shot = Shoot();
    Keep(shot, "fixture");
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    // Between the meter and the far pillar there is only sky.
    EXPECT_EQ(At(shot, 100, 8), cam->BackgroundColor().ToColor32().ToColor());
    const RenderStats stats = Render::LastStats();
    // The main camera and the minimap camera.
    EXPECT_EQ(stats.cameras, 2);
    // Seven shapes, the floor, label, leash, sparkles, the UI model and the UI texts at the least.
    EXPECT_GE(stats.drawCalls, 12);
    EXPECT_GT(stats.triangles, 1000);
}

TEST_F(RenderGlFixture, RedCubeIsBrighterOnItsLitFace) {
    const TextureData shot = Shoot();
    const glm::vec3 cube = Obj("Red Cube")->GetTransform().Position();
    // The sun shines towards +x and +z: the front face (-z) faces it, the right face (+x) does not.
    const Color lit = At(shot, Pixel(cube + glm::vec3(0, 0, -0.5f)));
    // An offset of half a unit from the centre lands in the middle of a face of the cube.
    const Color dark = At(shot, Pixel(cube + glm::vec3(0.5f, 0, 0)));
    EXPECT_GT(lit.r, dark.r + 0.3f) << lit << " vs " << dark;
    // Both faces must still look red. A face that came out black would fail too, since 0 is not
    // greater than 0.
    for (Color c : {lit, dark}) {
        EXPECT_GT(c.r, 2.0f * c.g) << c;
        EXPECT_GT(c.r, 2.0f * c.b) << c;
    }
}

TEST_F(RenderGlFixture, TheCubesShadowDarkensTheFloorOnlyWhileShadowsAreOn) {
    // The floor point straight "down the light" from the cube's top centre is in its shadow.
    const glm::vec3 top = Obj("Red Cube")->GetTransform().Position() + glm::vec3(0, 0.5f, 0);
    const glm::vec3 d = sun->Direction();
    // The light direction points down, so d.y is negative and top.y / -d.y is the distance along d
    // to the floor at y = 0. With top.y = 1 and d.y = -0.5 that is 2 steps of d, which ends at a
    // height of 1 - 2 * 0.5 = 0.
    const glm::ivec2 inShadow = Pixel(top + d * (top.y / -d.y));
    // A spot outside the shadow, used as a control: its brightness must not move when shadows are
    // switched off.
    const glm::ivec2 openFloor = Pixel({-1.0f, 0.0f, -2.5f});
    const float shadowOn = Brightness(Shoot(), Around(inShadow));
    const float openOn = Brightness(Shoot(), Around(openFloor));

    struct Case {
        const char* how;
        void (*off)(Light&);
    };
    const Case cases[] = {
        {"light without shadows", [](Light& l) { l.SetShadows(LightShadows::None); }},
        {"quality level without shadows", [](Light&) { QualitySettings::SetQualityLevel("Fastest"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Both switches go back on before each case, so that only the one under test is off.
        // Without this the second case would still have the light's shadows off from the first and
        // would prove nothing about the quality level.
        sun->SetShadows(LightShadows::Hard);
        QualitySettings::Reset();
        c.off(*sun);
        const TextureData shot = Shoot();
        // The shadowed spot has to lose more than a quarter of its unshadowed brightness.
        EXPECT_LT(shadowOn, 0.75f * Brightness(shot, Around(inShadow)));
        EXPECT_NEAR(openOn, Brightness(shot, Around(openFloor)), 0.02f);
    }
}

TEST_F(RenderGlFixture, FogTintsTheFarPillarButNotTheNearCube) {
    const glm::ivec2 pillar = Pixel(Obj("Far Pillar")->GetTransform().Position());
    const glm::ivec2 cube = Pixel(Obj("Red Cube")->GetTransform().Position() + glm::vec3(0, 0, -0.5f));
    const TextureData fogged = Shoot();
    RenderSettings::fog = false;
    const TextureData clear = Shoot();
    const Color fog = RenderSettings::fogColor;
    // Adds up the differences of the three channels: 0 is exactly the fog colour, and larger
    // values lie further from it.
    auto towardsFog = [&](Color c) { return std::fabs(c.r - fog.r) + std::fabs(c.g - fog.g) + std::fabs(c.b - fog.b); };
    // Fog must at least halve the pillar's distance to the fog colour.
    EXPECT_LT(towardsFog(At(fogged, pillar)), 0.5f * towardsFog(At(clear, pillar)))
        << At(fogged, pillar) << " vs " << At(clear, pillar);
    // Exact equality, so at the cube's distance the fog may not change the colour by even one
    // step.
    EXPECT_EQ(At(fogged, cube), At(clear, cube));
}

TEST_F(RenderGlFixture, CornerMapDrawsOnlyInsideItsRectangle) {
    const TextureData withMap = Shoot();
    Camera* map = Obj("Minimap Camera")->GetComponent<Camera>();
    const glm::vec4 r = map->PixelRect(glm::vec2(kWidth, kHeight));
    map->SetEnabled(false);
    const TextureData without = Shoot();
    // The vector holds x, y, width and height in that order.
    const Box inside = BoxOf(Rect{r.x, r.y, r.z, r.w});
    const int changedInside = DifferingPixels(withMap, without, inside);
    EXPECT_GT(changedInside, inside.w * inside.h / 2);
    // The count over the whole frame equals the count inside the rectangle, so no pixel outside it
    // changed.
    EXPECT_EQ(DifferingPixels(withMap, without, Whole(withMap)), changedInside);
}

TEST_F(RenderGlFixture, EachCameraEffectChangesTheFrameOnlyWhileEnabled) {
    const TextureData plain = Shoot();
    const int frame = kWidth * kHeight;
    GameObject* camera = &cam->GetGameObject();
    // The casts give both pointers the common base type that the braced list needs.
    for (PostEffect* effect : {static_cast<PostEffect*>(camera->GetComponent<DistortionEffect>()),
                               static_cast<PostEffect*>(camera->GetComponent<WobbleEffect>())}) {
        ASSERT_NE(effect, nullptr);
        SCOPED_TRACE(effect->Type().name);
        effect->SetEnabled(true);
        const TextureData on = Shoot();
        // One fiftieth of 320 x 180 pixels is 1152.
        EXPECT_GT(DifferingPixels(plain, on, Whole(on)), frame / 50);
        effect->SetEnabled(false);
        // Switching the effect off must bring back the first frame exactly. It also means that the
        // second effect starts from the same picture as the first.
        EXPECT_EQ(DifferingPixels(plain, Shoot(), Whole(on)), 0);
    }
}

TEST_F(RenderGlFixture, SparklesLabelAndLeashDrawInTheirOwnColours) {
    struct Case {
        const char* object;
        glm::vec3 where;  // world point at the middle of what it draws
        Color color;
        int radius;
    };
    const Case cases[] = {
        {"Sparkles", Obj("Sparkles")->GetTransform().Position(), Color{1, 0.35f, 0.8f}, 10},
        {"Name Label", Obj("Name Label")->GetTransform().Position(), Color{1, 0.9f, 0.1f}, 12},
        {"Leash", glm::vec3(-1.1f, 0.675f, 0.4125f), Color{0.45f, 0.25f, 0.1f}, 4},  // clear of the cube
    };
    // Each object's colour must show up around its place, then vanish once the object is hidden.
    // The second half proves that the pixels came from this object and not from something behind
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const Box box = Around(Pixel(c.where), c.radius);
        EXPECT_GE(PixelsNear(Shoot(), c.color, box, 40), 3);
        GameObject* g = Obj(c.object);
        g->SetActive(false);
        EXPECT_EQ(PixelsNear(Shoot(), c.color, box, 40), 0);
        // Shown again so that the next row sees the complete scene.
        g->SetActive(true);
    }
}

TEST_F(RenderGlFixture, MeterFillsOnlyItsTopRightQuadrant) {
    const TextureData shot = Shoot();
    const Rect meter = RectOf(*Obj("Meter"))->ScreenRect();
    const float hw = meter.width / 2, hh = meter.height / 2;
    struct Quadrant {
        const char* name;
        Rect rect;
        bool filled;
    };
    // The upper quadrants add half the height, since y grows upwards in a screen rectangle.
    const Quadrant quadrants[] = {
        {"top right", {meter.x + hw, meter.y + hh, hw, hh}, true},
        {"top left", {meter.x, meter.y + hh, hw, hh}, false},
        {"bottom left", {meter.x, meter.y, hw, hh}, false},
        {"bottom right", {meter.x + hw, meter.y, hw, hh}, false},
    };
    const Color orange{1, 0.55f, 0.1f};
    for (const Quadrant& q : quadrants) {
        SCOPED_TRACE(q.name);
        const Box box = BoxOf(q.rect, 2);
        // All or nothing: the filled quadrant must match in each pixel of its box and the other
        // three in none, so a fill that spills over a dividing line fails.
        EXPECT_EQ(PixelsNear(shot, orange, box, 6), q.filled ? box.w * box.h : 0);
    }
}

TEST_F(RenderGlFixture, EnglishAndChineseLabelsAndTheUiModelAreDrawn) {
    const TextureData shot = Shoot();
    struct Case {
        const char* object;
        Color color;
        int atLeast;
    };
    const Case cases[] = {
        {"Hello", Color::White, 20},
        {"Greeting", Color::White, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const Box box = BoxOf(RectOf(*Obj(c.object))->ScreenRect());
        // Counts pixels close to the text colour and asks only for a minimum, so the check does
        // not depend on exact glyph shapes.
        EXPECT_GE(PixelsNear(shot, c.color, box, 60), c.atLeast);
    }
    // The model under the badge covers much of the badge's rectangle.
    const Box badge = BoxOf(RectOf(*Obj("Badge"))->ScreenRect());
    // Only the model is hidden, so the pixels that change inside the badge are the ones the model
    // covered. More than a third of the badge must change.
    Obj("Badge Model")->SetActive(false);
    EXPECT_GT(DifferingPixels(shot, Shoot(), badge), badge.w * badge.h / 3);
}

}  // namespace
}  // namespace tw::test
