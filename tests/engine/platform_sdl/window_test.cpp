// The GL window on SDL's offscreen driver (EGL, no display): a 3.3 core or ES 3.0
// context, the clear colour or the presenter drawing the frame, the drawable as the
// input screen, and F11 switching full screen. Skipped when no GL context can be made.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "sdl_fixture.h"

namespace tw::test {
namespace {

// Mesa's driver keeps allocations in its statics; SDL unloads it with the window, and
// LeakSanitizer then counts that memory as lost. Keeping the loaded driver mapped for
// the rest of the process keeps sanitizer runs meaningful.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GlWindow : public SdlTest {
protected:
    const char* Driver() const override { return "offscreen"; }
    void SetUp() override {
        SdlTest::SetUp();
        sdl::WindowSettings s;
        s.width = 64;
        s.height = 48;
        s.hidden = true;
        s.vsync = false;
        if (!desktop_.OpenWindow(s)) GTEST_SKIP() << "no GL window on the offscreen driver: " << SDL_GetError();
        KeepGlDriverLoaded();
    }
    // The pixel at column x, row y from the top.
    static glm::ivec4 At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(GlWindow, OpensAContextOfTheWantedKindSizedAsAsked) {
    sdl::Window& w = desktop_.GetWindow();
    EXPECT_NE(w.Api(), sdl::GlApi::None);
    EXPECT_NE(w.ContextDescription().find("OpenGL"), std::string::npos) << w.ContextDescription();
    EXPECT_EQ(w.Size(), glm::ivec2(64, 48));
    EXPECT_EQ(w.DrawableSize(), glm::ivec2(64, 48));
    EXPECT_EQ(Input::ScreenWidth(), 64) << "the input screen is the drawable";
    EXPECT_EQ(Input::ScreenHeight(), 48);
}

TEST_F(GlWindow, ClearsToItsColourUntilAPresenterDrawsTheFrame) {
    sdl::Window& w = desktop_.GetWindow();
    w.SetClearColor(Color{1, 0, 0, 1});
    w.DrawFrame();
    std::vector<uint8_t> px = w.ReadPixels();
    ASSERT_EQ(px.size(), size_t(64 * 48 * 4));
    EXPECT_EQ(At(px, 64, 0, 0), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(At(px, 64, 63, 47), glm::ivec4(255, 0, 0, 255));

    glm::ivec2 seen(0);
    w.SetPresenter([&](glm::ivec2 drawable) { seen = drawable; });
    w.DrawFrame();
    EXPECT_EQ(seen, glm::ivec2(64, 48)) << "the presenter gets the drawable size";
    EXPECT_EQ(At(w.ReadPixels(), 64, 10, 10), glm::ivec4(255, 0, 0, 255)) << "and the window does not clear over it";
}

TEST_F(GlWindow, EachStepRunsOneFrameAndPresents) {
    int frames = 0;
    desktop_.SetFrameRunner([&](double seconds) {
        EXPECT_GT(seconds, 0.0);
        ++frames;
    });
    int presented = 0;
    desktop_.GetWindow().SetPresenter([&](glm::ivec2) { ++presented; });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(desktop_.Step());
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(presented, 3);
}

TEST_F(GlWindow, TheRendererDrawsTheGameIntoTheWindowUntilShutdown) {
    ASSERT_TRUE(desktop_.InstallRenderer()) << "see the log";
    EXPECT_NE(Render::Renderer(), nullptr);
    EXPECT_TRUE(Render::WindowShown());
    EXPECT_EQ(Render::ScreenSize(), glm::vec2(64, 48)) << "cameras map to the drawable";
    Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::Color);
    cam->SetBackgroundColor(Color{0, 1, 0, 1});
    sdl::Window& w = desktop_.GetWindow();
    w.SetClearColor(Color{1, 0, 0, 1});
    World::Get().RunFrame(0.02);  // the renderer's frame, copied into the window
    w.DrawFrame();                // what the loop's present does before the swap
    std::vector<uint8_t> px = w.ReadPixels();
    ASSERT_EQ(px.size(), size_t(64 * 48 * 4));
    EXPECT_EQ(At(px, 64, 32, 24), glm::ivec4(0, 255, 0, 255)) << "the camera's colour, not the window's";
    desktop_.Shutdown();
    EXPECT_EQ(Render::Renderer(), nullptr) << "GL objects go with their context";
    EXPECT_FALSE(Render::WindowShown());
}

TEST_F(GlWindow, AnEsContextServesTheWindowAndTheRendererToo) {
    desktop_.GetWindow().Close();
    sdl::WindowSettings s;
    s.width = 32;
    s.height = 32;
    s.hidden = true;
    s.api = sdl::GlApi::Es30;
    if (!desktop_.OpenWindow(s)) GTEST_SKIP() << "no OpenGL ES 3.0 context on the offscreen driver";
    sdl::Window& w = desktop_.GetWindow();
    EXPECT_EQ(w.Api(), sdl::GlApi::Es30);
    EXPECT_NE(w.ContextDescription().find("OpenGL ES"), std::string::npos) << w.ContextDescription();
    w.SetClearColor(Color{0, 0, 1, 1});
    w.DrawFrame();
    EXPECT_EQ(At(w.ReadPixels(), 32, 5, 5), glm::ivec4(0, 0, 255, 255));
    ASSERT_TRUE(desktop_.InstallRenderer()) << "the backend's shaders build on ES 3.0";
    Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::Color);
    cam->SetBackgroundColor(Color{1, 1, 0, 1});
    World::Get().RunFrame(0.02);
    w.DrawFrame();
    EXPECT_EQ(At(w.ReadPixels(), 32, 16, 16), glm::ivec4(255, 255, 0, 255));
}

TEST_F(GlWindow, F11SwitchesFullScreen) {
    sdl::Window& w = desktop_.GetWindow();
    ASSERT_FALSE(w.IsFullscreen());
    PushKey(SDLK_F11, true);
    PushKey(SDLK_F11, true, /*repeat=*/true);
    PushKey(SDLK_F11, false);
    Pump();
    EXPECT_TRUE(w.IsFullscreen()) << "one switch per press, not per repeat";
    PushKey(SDLK_F11, true);
    Pump();
    EXPECT_FALSE(w.IsFullscreen());
}

}  // namespace
}  // namespace tw::test
