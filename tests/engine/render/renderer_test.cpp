// The frame and capture hooks: when a frame is drawn, what capture callbacks get, and
// what happens without a renderer.
#include "engine/render/renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

// Counts frames and answers captures with a 2 x 1 image whose first byte is the frame count.
class FakeRenderer : public IRenderer {
public:
    // The counter is a local of the test body, so the test can still read it after the renderer
    // has been handed over. No frame may be drawn with this renderer once the body has returned.
    explicit FakeRenderer(int* frames) : frames_(frames) {}
    void Render() override { ++*frames_; }
    TextureData Capture() override {
        TextureData t;
        t.width = 2;
        t.height = 1;
        // Two pixels of four bytes each.
        t.pixels.assign(8, 0);
        t.pixels[0] = uint8_t(*frames_);
        return t;
    }
    // The draw calls grow with the total frame count, not per frame: after three frames this
    // reports 30.
    RenderStats Stats() const override { return {*frames_ * 10, 0, 1}; }

private:
    int* frames_;
};

class RendererTest : public RenderTest {
protected:
    // The hooks are static and would carry over into the next test. The renderer is dropped before
    // the base class resets the world.
    void TearDown() override {
        Render::SetRenderer(nullptr);
        Render::SetWindowShown(false);
        Render::SetScreenSizeSource(nullptr);
        RenderTest::TearDown();
    }
};

TEST_F(RendererTest, CaptureWithoutARendererGivesAnEmptyImageAndALogLine) {
    int calls = 0;
    TextureData got;
    // A non-zero width to start with, so the emptiness check below passes only if the callback
    // really replaced the image.
    got.width = 5;
    Render::RequestCapture([&](const TextureData& t) {
        ++calls;
        got = t;
    });
    EXPECT_TRUE(Render::CapturePending());
    LogCapture log;
    World::Get().RunFrame(0.02);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.Empty());
    EXPECT_TRUE(got.pixels.empty());
    EXPECT_TRUE(log.Contains("no renderer"));
    EXPECT_FALSE(Render::CapturePending());
    // The second frame shows that the request was dropped after its empty answer instead of
    // waiting for a renderer to appear.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(calls, 1);  // answered once
}

TEST_F(RendererTest, HeadlessFramesAreDrawnOnlyForCaptures) {
    int frames = 0;
    Render::SetRenderer(std::make_unique<FakeRenderer>(&frames));
    // No window is shown and no capture is waiting, so the renderer is not called.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(frames, 0);
    std::vector<int> order;
    TextureData got;
    Render::RequestCapture([&](const TextureData& t) {
        order.push_back(1);
        got = t;
    });
    Render::RequestCapture([&](const TextureData&) { order.push_back(2); });
    World::Get().RunFrame(0.02);
    EXPECT_EQ(frames, 1);  // one frame serves both requests
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(got.width, 2);
    // The first byte is 1 only if Render ran before Capture; the other order would give 0.
    EXPECT_EQ(got.pixels[0], 1);
    EXPECT_EQ(Render::LastDrawCallCount(), 10);
    // With both requests answered, the next frame goes undrawn again.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(frames, 1);
}

TEST_F(RendererTest, AShownWindowIsDrawnEveryFrame) {
    int frames = 0;
    Render::SetRenderer(std::make_unique<FakeRenderer>(&frames));
    Render::SetWindowShown(true);
    for (int i = 0; i < 3; ++i) World::Get().RunFrame(0.02);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Render::FramesDrawn(), 3);
    EXPECT_EQ(Render::LastStats().drawCalls, 30);
}

// Asks for a capture after the frame's Render phase, as an end-of-frame routine does.
class LateCapture : public Behaviour {
    TW_TYPE(LateCapture, Behaviour)

public:
    int frameSeen = -1;
    void Start() override {
        // The object is passed as a parameter, not captured, because a coroutine copies its
        // parameters into its own frame. Captures would live in the temporary lambda, which is
        // gone by the time the routine resumes after EndOfFrame.
        StartRoutine([](LateCapture* self) -> Routine {
            co_await EndOfFrame();
            // Three outcomes stay apart: -1 means the callback never ran, 0 an empty image, and 1
            // or more the number of the frame captured.
            Render::RequestCapture([self](const TextureData& t) { self->frameSeen = t.Empty() ? 0 : t.pixels[0]; });
        }(this));
    }
};
TW_REGISTER(LateCapture) {}

TEST_F(RendererTest, ARequestAfterTheRenderPhaseStillGetsThisFrame) {
    int frames = 0;
    Render::SetRenderer(std::make_unique<FakeRenderer>(&frames));
    auto* probe = GameObject::Create("Probe")->AddComponent<LateCapture>();
    // This one call has to run Start, resume the routine at the end of the frame and still answer
    // its request. The count of 1 shows that the late request caused exactly one draw.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(probe->frameSeen, 1);
}

TEST_F(RendererTest, AFailingCallbackDoesNotStopTheOthers) {
    int frames = 0;
    Render::SetRenderer(std::make_unique<FakeRenderer>(&frames));
    bool second = false;
    // The failing callback is registered first, so the second one runs only if the exception is
    // caught per callback. Its text must reach the log.
    Render::RequestCapture([](const TextureData&) { throw std::runtime_error("disk full"); });
    Render::RequestCapture([&](const TextureData&) { second = true; });
    LogCapture log;
    World::Get().RunFrame(0.02);
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("disk full"));
}

TEST_F(RendererTest, ScreenSizeComesFromTheSourceWithASafeDefault) {
    EXPECT_EQ(Render::ScreenSize(), glm::vec2(1280, 720));
    Render::SetScreenSizeSource([] { return glm::vec2{640, 480}; });
    EXPECT_EQ(Render::ScreenSize(), glm::vec2(640, 480));
    // One zero side is enough to reject the whole size: the result is 1280 x 720, not 1280 x 480.
    Render::SetScreenSizeSource([] { return glm::vec2{0, 480}; });  // a window being minimised
    EXPECT_EQ(Render::ScreenSize(), glm::vec2(1280, 720));
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

TEST_F(RendererTest, SilentRendererCountsWhatCamerasSeeAndCapturesTheClearColour) {
    Render::SetRenderer(std::make_unique<SilentRenderer>());
    Render::SetScreenSizeSource([] { return glm::vec2{4, 2}; });
    GameObject* camObj = GameObject::Create("Cam");
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::Color);
    cam->SetBackgroundColor(Color::Red);
    GameObject* cube = GameObject::Create("Cube");
    cube->GetTransform().SetPosition({0, 0, 5});
    cube->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Primitive(PrimitiveType::Cube));
    cube->AddComponent<MeshRenderer>();

    TextureData got;
    Render::RequestCapture([&](const TextureData& t) { got = t; });
    World::Get().RunFrame(0.02);
    ASSERT_EQ(got.width, 4);
    ASSERT_EQ(got.height, 2);
    // Pixel (3, 1) is the last one of the 4 x 2 image, so the colour has to reach the far corner.
    EXPECT_EQ(got.PixelAt(3, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Render::LastStats().drawCalls, 1);
    // Six cube faces of two triangles each.
    EXPECT_EQ(Render::LastStats().triangles, 12);
    EXPECT_EQ(Render::LastStats().cameras, 1);
}

}  // namespace
}  // namespace tw::test
