// Captures: the drawn frame read back top-down at the screen size, through PNG and
// back unchanged, and the same from the renderer made for an already current context.
#include "render_gl_fixture.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"

namespace tw::test {
namespace {

class RenderGlCapture : public RenderGlTest {
protected:
    void TearDown() override {
        Input::SetScreenSize(kWidth, kHeight);
        RenderGlTest::TearDown();
    }
    // Red sky, a green bar along the top edge of the screen and a blue one along the left.
    static void Stage() {
        MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Red);
        GameObject* canvas = MakeCanvas();
        auto bar = [&](Rect r, Color c) {
            RectTransform* rt = MakeUiRect(canvas, {0, 0, 1, 1}, "Bar");
            rt->SetAnchors(r.Min(), r.Max());
            rt->SetSizeDelta({0, 0});
            rt->SetAnchoredPosition({0, 0});
            rt->GetGameObject().AddComponent<Image>()->SetColor(c);
        };
        bar({0, 0.9f, 1, 0.1f}, Color::Green);  // anchors as fractions of the screen
        bar({0, 0, 0.1f, 0.9f}, Color::Blue);
    }
};

TEST_F(RenderGlCapture, FramesReadBackTopDownAtTheScreenSize) {
    Stage();
    for (glm::ivec2 size : {glm::ivec2(kWidth, kHeight), glm::ivec2(200, 300)}) {
        SCOPED_TRACE(size.x);
        Input::SetScreenSize(size.x, size.y);
        const TextureData shot = Shoot();
        ASSERT_EQ(shot.width, size.x);
        ASSERT_EQ(shot.height, size.y);
        EXPECT_EQ(shot.pixels.size(), size_t(size.x) * size_t(size.y) * 4);
        EXPECT_EQ(At(shot, size.x / 2, 2), Color::Green) << "row 0 is the top of the screen";
        EXPECT_EQ(At(shot, 2, size.y - 3), Color::Blue);
        EXPECT_EQ(At(shot, size.x / 2, size.y / 2), Color::Red);
        EXPECT_EQ(shot.PixelAt(size.x / 2, size.y / 2).a, 255);
    }
}

TEST_F(RenderGlCapture, AScreenTooLargeForTheDriverIsLoggedAndCapturesNothing) {
    Stage();
    LogCapture log;
    Input::SetScreenSize(100000, 16);
    EXPECT_TRUE(Shoot().Empty());
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "100000 x 16"));
    Input::SetScreenSize(kWidth, kHeight);
    EXPECT_EQ(Shoot().width, kWidth) << "a sensible size draws again";
}

TEST_F(RenderGlCapture, PngOfACaptureDecodesToTheSamePixels) {
    Stage();
    const TextureData shot = Shoot();
    const std::string png = Textures::EncodePng(shot);
    ASSERT_FALSE(png.empty());
    const TextureData back = Textures::Decode(png, "capture.png");
    ASSERT_EQ(back.width, shot.width);
    ASSERT_EQ(back.height, shot.height);
    EXPECT_EQ(back.pixels, shot.pixels);
}

TEST_F(RenderGlCapture, TheRendererForACurrentContextDrawsTheSameFrame) {
    Stage();
    const TextureData offscreen = Shoot();
    // The offscreen context is current now; it stands in for a window's here.
    std::unique_ptr<IRenderer> windowed = RenderGl::CreateForCurrentContext();
    ASSERT_TRUE(windowed);
    LogCapture log;
    windowed->Render();
    const TextureData shot = windowed->Capture();
    EXPECT_EQ(DifferingPixels(offscreen, shot, Whole(shot), 0), 0);
    EXPECT_FALSE(log.Contains("GL error"));
    EXPECT_GT(windowed->Stats().drawCalls, 0);
}

}  // namespace
}  // namespace tw::test
