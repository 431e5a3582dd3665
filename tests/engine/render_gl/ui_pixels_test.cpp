// The UI pass on real pixels: filled, sliced and simple images, sprites from asset
// files (damaged ones included), canvas group alpha, rectangle masks, outlines, the
// immediate-mode GUI and a 3D model under a UI rectangle. Canvases run at scale 1, so
// canvas units are screen pixels.
#include "render_gl_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/ui.h"

namespace tw::test {

// Draws an immediate-mode button and label every frame.
class GuiProbe : public Behaviour {
    TW_TYPE(GuiProbe, Behaviour)
public:
    void OnGUI() override {
        Gui::Button({10, 10, 100, 30}, "OK");
        Gui::Label({10, 60, 200, 24}, "Paws");
    }
};
TW_REGISTER(GuiProbe) {}

namespace {

class RenderGlUi : public RenderGlTest {
protected:
    void TearDown() override {
        RenderGlTest::TearDown();
        if (!scratch_.empty()) {
            Assets::Init();
            std::error_code ec;
            std::filesystem::remove_all(scratch_, ec);
        }
    }
    // An asset folder searched first, holding `rel` with these bytes.
    void WriteAsset(const std::string& rel, const std::string& bytes) {
        if (scratch_.empty()) {
            scratch_ = std::filesystem::temp_directory_path() / ("tw_render_gl_" + std::to_string(getpid()));
            AssetsOptions o;
            o.extraFolders = {scratch_};
            Assets::Init(o);
        }
        const std::filesystem::path p = scratch_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A white image covering `pixels` on a fresh canvas.
    static Image* WhiteImage(Rect pixels) {
        return MakeUiRect(MakeCanvas(), pixels, "Image")->GetGameObject().AddComponent<Image>();
    }

    std::filesystem::path scratch_;
};

// Writes a scene setting the way a scene file does (for settings without a setter).
void SetSetting(Image& image, const char* name, const Json& value) {
    std::string err;
    const FieldInfo* f = image.Type().FindField(name);
    ASSERT_NE(f, nullptr) << name;
    ASSERT_TRUE(f->fromJson(&image, value, nullptr, err)) << err;
}

TEST_F(RenderGlUi, FilledImagesShowTheExpectedPartOfTheirRectangle) {
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        const char* filled;  // quadrants shown: T/B for top/bottom, L/R for left/right
    };
    const Case cases[] = {
        {FillMethod::Radial360, 2, true, 0.25f, "TR"},       {FillMethod::Radial360, 2, false, 0.25f, "TL"},
        {FillMethod::Radial360, 0, true, 0.25f, "BL"},       {FillMethod::Radial360, 1, true, 0.5f, "BR BL"},
        {FillMethod::Radial360, 3, true, 0.75f, "TL TR BR"}, {FillMethod::Radial360, 2, true, 1.0f, "TL TR BL BR"},
        {FillMethod::Radial360, 2, true, 0.0f, ""},          {FillMethod::Radial180, 0, true, 0.5f, "TL BL"},
        {FillMethod::Radial90, 0, true, 0.4f, "TL"},         {FillMethod::Horizontal, 0, true, 0.5f, "TL BL"},
        {FillMethod::Horizontal, 1, true, 0.5f, "TR BR"},    {FillMethod::Vertical, 0, true, 0.5f, "BL BR"},
        {FillMethod::Vertical, 1, true, 0.5f, "TL TR"},
    };
    const Rect r{100, 50, 80, 80};
    struct Probe {
        const char* name;
        glm::vec2 at;  // fraction of the rectangle
    };
    const Probe probes[] = {
        {"TL", {0.25f, 0.75f}}, {"TR", {0.75f, 0.75f}}, {"BL", {0.25f, 0.25f}}, {"BR", {0.75f, 0.25f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.method)) + " origin " + std::to_string(c.origin) +
                     (c.clockwise ? " cw " : " ccw ") + std::to_string(c.amount));
        World::Reset();
        Image* image = WhiteImage(r);
        image->SetImageType(ImageType::Filled);
        image->SetFillMethod(c.method);
        SetSetting(*image, "fillOrigin", c.origin);
        SetSetting(*image, "fillClockwise", c.clockwise);
        image->SetFillAmount(c.amount);
        const TextureData shot = Shoot();
        for (const Probe& p : probes) {
            const glm::ivec2 px(int(r.x + r.width * p.at.x), kHeight - 1 - int(r.y + r.height * p.at.y));
            const bool want = std::string(c.filled).find(p.name) != std::string::npos;
            EXPECT_EQ(Brightness(shot, Around(px)) > 0.5f, want) << p.name;
        }
    }
}

// An 8 x 8 sprite: a red frame two texels wide around white.
std::string FrameSpritePng() {
    TextureData t;
    t.width = t.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool frame = x < 2 || y < 2 || x > 5 || y > 5;
            t.pixels.insert(t.pixels.end(), {255, uint8_t(frame ? 0 : 255), uint8_t(frame ? 0 : 255), 255});
        }
    return Textures::EncodePng(t);
}

TEST_F(RenderGlUi, SlicedSpritesKeepTheirBordersWhereSimpleOnesStretch) {
    WriteAsset("textures/frame.png", FrameSpritePng());
    const Rect r{60, 70, 160, 40};
    const int row = kHeight - 1 - int(r.y + 20);
    const glm::ivec2 edge(int(r.x) + 1, row), inner(int(r.x) + 12, row);
    struct Case {
        ImageType type;
        bool innerRed;
    };
    const Case cases[] = {
        {ImageType::Simple, true},   // the 2-texel frame stretches to 40 pixels
        {ImageType::Sliced, false},  // the frame stays 2 pixels wide (the middle fades in bilinearly)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        World::Reset();
        Image* image = WhiteImage(r);
        image->SetSprite("textures/frame.png");
        image->SetSpriteBorder({2, 2, 2, 2});
        image->SetImageType(c.type);
        const TextureData shot = Shoot();
        EXPECT_EQ(At(shot, edge), Color::Red);
        EXPECT_EQ(At(shot, inner).g < 0.05f, c.innerRed) << At(shot, inner);
    }
}

// Left half red, right half blue; wide enough that bilinear blending stays near the seams.
std::string HalvesPng() {
    TextureData t;
    t.width = 64, t.height = 2;
    for (int i = 0; i < 128; ++i) {
        const bool left = i % 64 < 32;
        t.pixels.insert(t.pixels.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), 255});
    }
    return Textures::EncodePng(t);
}

TEST_F(RenderGlUi, SpritesAreClampedAtTheirEdges) {
    WriteAsset("textures/halves.png", HalvesPng());
    Image* image = WhiteImage({100, 50, 80, 40});
    image->SetSprite("textures/halves.png");
    const TextureData shot = Shoot();
    // A repeating texture would mix in a tenth of the far edge here.
    EXPECT_EQ(At(shot, 100, kHeight - 70), Color::Red);
    EXPECT_EQ(At(shot, 179, kHeight - 70), Color::Blue);
}

TEST_F(RenderGlUi, RawImagesShowTheTexturePartTheirUvRectNames) {
    WriteAsset("textures/halves.png", HalvesPng());
    struct Case {
        glm::vec4 uvRect;
        Color left, right;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, Color::Red, Color::Blue},
        {{0.5f, 0, 0.5f, 1}, Color::Blue, Color::Blue},
        {{1, 0, -1, 1}, Color::Blue, Color::Red},  // mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uvRect.x + 10 * c.uvRect.z);
        World::Reset();
        RawImage* raw = MakeUiRect(MakeCanvas(), {100, 50, 80, 40})->GetGameObject().AddComponent<RawImage>();
        raw->SetTexture("textures/halves.png");
        raw->SetUvRect(c.uvRect);
        const TextureData shot = Shoot();
        EXPECT_EQ(At(shot, 105, kHeight - 70), c.left);
        EXPECT_EQ(At(shot, 175, kHeight - 70), c.right);
    }
}

TEST_F(RenderGlUi, DamagedOrMissingSpritesAreLoggedAndDrawnAsPlainColour) {
    static const char kTruncated[] = "\x89PNG\r\n\x1a\n then nothing useful";  // a PNG signature, no chunks
    WriteAsset("textures/broken.png", std::string(kTruncated, sizeof kTruncated - 1));
    for (const char* sprite : {"textures/broken.png", "textures/absent.png"}) {
        SCOPED_TRACE(sprite);
        World::Reset();
        LogCapture log;
        Image* image = WhiteImage({100, 50, 80, 80});
        image->SetColor(Color::Green);
        image->SetSprite(sprite);
        EXPECT_EQ(At(Shoot(), 140, kHeight - 90), Color::Green);
        EXPECT_TRUE(log.Contains(std::string(sprite).substr(9))) << "the log names the file";
    }
}

TEST_F(RenderGlUi, CanvasGroupAlphaFadesAndRectMaskClipsTheSubtree) {
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeUiRect(canvas, {100, 50, 60, 60}, "Panel");
    CanvasGroup* group = panel->GetGameObject().AddComponent<CanvasGroup>();
    RectMask* mask = panel->GetGameObject().AddComponent<RectMask>();
    // A child twice the panel's size, centred on it.
    MakeUiRect(&panel->GetGameObject(), {70, 20, 120, 120}, "Big")->GetGameObject().AddComponent<Image>();
    const glm::ivec2 inside(130, kHeight - 80), outside(80, kHeight - 80);

    TextureData shot = Shoot();
    EXPECT_EQ(At(shot, inside), Color::White);
    EXPECT_EQ(At(shot, outside), Color::Black) << "clipped by the mask";

    group->SetAlpha(0.5f);
    mask->SetEnabled(false);
    shot = Shoot();
    EXPECT_NEAR(At(shot, inside).g, 0.5f, 1.5f / 255);
    EXPECT_NEAR(At(shot, outside).g, 0.5f, 1.5f / 255) << "a disabled mask clips nothing";
}

TEST_F(RenderGlUi, OutlineDrawsBehindTheGraphicAtItsDistance) {
    Image* image = WhiteImage({100, 50, 40, 40});
    const glm::ivec2 beside(98, kHeight - 70), centre(120, kHeight - 70);
    EXPECT_EQ(At(Shoot(), beside), Color::Black);
    Outline* outline = image->GetGameObject().AddComponent<Outline>();
    outline->SetEffectColor(Color::Red);
    outline->SetEffectDistance({3, -3});
    const TextureData shot = Shoot();
    EXPECT_EQ(At(shot, beside), Color::Red);
    EXPECT_EQ(At(shot, centre), Color::White);
}

TEST_F(RenderGlUi, ImmediateGuiButtonsAndLabelsAreDrawnOnTop) {
    MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Blue);
    GameObject::Create("Gui")->AddComponent<GuiProbe>();
    Shoot();  // OnGUI records its items in the first frame
    const TextureData shot = Shoot();
    // Top-left origin, as OnGUI gave them: the button box is no longer the blue sky.
    const Color box = At(shot, 15, 15);
    EXPECT_LT(box.b, 0.5f) << box;
    EXPECT_GE(PixelsNear(shot, Color::White, {45, 12, 30, 26}, 40), 5) << "the button's label";
    EXPECT_GE(PixelsNear(shot, Color::White, {10, 60, 60, 24}, 40), 10) << "the label";
}

TEST_F(RenderGlUi, ModelsUnderUiRectanglesDrawInPixelsWithTheUiOnly) {
    for (bool worldCamera : {false, true}) {
        SCOPED_TRACE(worldCamera ? "with a world camera" : "with no camera at all");
        World::Reset();
        // A world camera that would see the model were it drawn in the world: at UI
        // coordinates it is a 40 m cube right in front of this camera.
        if (worldCamera) MakeCamera({160, 90, -100}, {160, 90, 0}, Color::Black);
        GameObject* canvas = MakeCanvas();
        RectTransform* slot = MakeUiRect(canvas, {130, 60, 60, 60}, "Slot");
        GameObject* model = GameObject::Create("Model", &slot->GetTransform());
        model->GetTransform().SetLocalPosition({30, 30, 0});  // the slot's pivot is its bottom-left corner
        model->GetTransform().SetLocalScale(glm::vec3(40));
        model->AddComponent<MeshFilter>()->SetMeshByName("Cube");
        auto m = std::make_shared<Material>(ShaderKind::Unlit);
        m->SetColor(Color::Green);
        model->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        const TextureData shot = Shoot();
        EXPECT_EQ(At(shot, 160, kHeight - 90), Color::Green) << "the slot's centre";
        EXPECT_EQ(At(shot, 135, kHeight - 65), Color::Black) << "inside the slot, outside the 40 px cube";
        EXPECT_EQ(At(shot, 20, 20), Color::Black) << "not drawn by the world camera";
    }
}

}  // namespace
}  // namespace tw::test
