/*
 * Drives the installed backend and hands finished images to capture callbacks. A request enters
 * the pending list; the Render hook draws and moves it to the drawn list; the EndOfFrame hook
 * draws again if requests arrived in between, reads the frame back once and calls the callbacks.
 * Both hooks and the Render functions work on one shared RenderState. SilentRenderer walks the
 * cameras and their draw items only to count them, then fills an image with a single colour.
 */
#include "engine/render/renderer.h"

#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh.h"

namespace tw {

namespace {

using CaptureFn = std::function<void(const TextureData&)>;

struct RenderState {
    std::unique_ptr<IRenderer> renderer;
    bool windowShown = false;
    std::vector<CaptureFn> pending;  // asked for, frame not drawn yet
    std::vector<CaptureFn> drawn;    // the frame they wait for has been drawn
    RenderStats stats;
    int64_t frames = 0;
    std::function<glm::vec2()> screenSource;
};
RenderState& State() {
    static RenderState s;
    return s;
}

// The caller must have checked that a renderer is installed. Statistics and the frame counter
// change only after a successful draw, so a failed frame keeps the previous ones; exceptions end
// here as log lines and do not reach the frame loop.
bool DrawFrame() {
    RenderState& s = State();
    try {
        s.renderer->Render();
        s.stats = s.renderer->Stats();
        ++s.frames;
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string("Render: the renderer failed to draw a frame: ") + e.what());
    } catch (...) {
        Log::Error("Render: the renderer failed to draw a frame");
    }
    return false;
}

void OnRender() {
    RenderState& s = State();
    // Without a renderer the requests stay pending, and OnEndOfFrame answers them with empty
    // images.
    if (!s.renderer || (!s.windowShown && s.pending.empty())) return;
    DrawFrame();
    for (auto& fn : s.pending) s.drawn.push_back(std::move(fn));
    s.pending.clear();
}

// A fault in one capture callback must not keep the others from their image.
void Deliver(const CaptureFn& fn, const TextureData& image) {
    try {
        fn(image);
    } catch (const std::exception& e) {
        Log::Error(std::string("Render: a capture callback failed: ") + e.what());
    } catch (...) {
        Log::Error("Render: a capture callback failed");
    }
}

void OnEndOfFrame() {
    RenderState& s = State();
    // Requests made after the Render phase (end-of-frame routines) still get this frame.
    if (!s.pending.empty() && s.renderer && DrawFrame()) {
        for (auto& fn : s.pending) s.drawn.push_back(std::move(fn));
        s.pending.clear();
    }
    // Both lists leave the shared state before any callback runs. A callback may call
    // RequestCapture itself; the new request lands in the emptied pending list and waits for a
    // later frame instead of changing the vector being walked.
    std::vector<CaptureFn> ready = std::move(s.drawn);
    s.drawn.clear();
    std::vector<CaptureFn> undrawable = std::move(s.pending);
    s.pending.clear();
    TextureData image;
    // One read-back serves all waiting callbacks and is skipped when there are none. If it throws,
    // or the renderer was removed after the draw, the callbacks still run, with an empty image.
    if (!ready.empty()) {
        try {
            image = s.renderer ? s.renderer->Capture() : TextureData{};
        } catch (...) {
            Log::Error("Render: the renderer failed to read back the frame; the capture is empty");
        }
    }
    for (auto& fn : ready) Deliver(fn, image);
    if (!undrawable.empty()) {
        Log::Error("Render.RequestCapture: no renderer is installed; " + std::to_string(undrawable.size()) +
                   " capture(s) get an empty image");
        for (auto& fn : undrawable) Deliver(fn, TextureData{});
    }
}

// The layout pass of the UI runs before (order -1000); the frame is drawn after it.
constexpr int kDrawOrder = 0;
const bool kHooksInstalled = [] {
    World::Get().AddHook(Phase::Render, OnRender, kDrawOrder);
    World::Get().AddHook(Phase::EndOfFrame, OnEndOfFrame);
    // Waiting callbacks are dropped here without being called.
    World::AddResetHandler([] {
        RenderState& s = State();
        s.pending.clear();
        s.drawn.clear();
        s.stats = {};
        s.frames = 0;
    });
    return true;
}();

}  // namespace

void SilentRenderer::Render() {
    stats_ = {};
    const glm::vec2 size = Render::ScreenSize();
    Color clear = Color::Black;
    bool cleared = false;
    for (Camera* cam : Camera::AllByDepth()) {
        ++stats_.cameras;
        const CameraClearFlags f = cam->ClearFlags();
        // A skybox camera contributes its plain background colour. Later clearing cameras are
        // ignored, and black remains when no camera clears colour.
        if (!cleared && (f == CameraClearFlags::Color || f == CameraClearFlags::Skybox)) {
            clear = cam->BackgroundColor();
            cleared = true;
        }
        for (const DrawItem& item : DrawList::Gather(*cam)) {
            ++stats_.drawCalls;
            // Three indices make a triangle, so 36 indices add 12. An item without a mesh still
            // counts as a draw call.
            if (item.mesh) stats_.triangles += int(item.mesh->Indices(item.subMesh).size() / 3);
        }
    }
    frame_.width = int(size.x);
    frame_.height = int(size.y);
    // Alpha is forced to 1 so that the capture is opaque whatever the background colour's alpha.
    const Color32 c = clear.WithAlpha(1.0f).ToColor32();
    frame_.pixels.resize(size_t(frame_.width) * size_t(frame_.height) * 4);
    for (size_t i = 0; i < frame_.pixels.size(); i += 4) {
        frame_.pixels[i] = c.r;
        frame_.pixels[i + 1] = c.g;
        frame_.pixels[i + 2] = c.b;
        frame_.pixels[i + 3] = c.a;
    }
}

TextureData SilentRenderer::Capture() { return frame_; }

namespace Render {

void SetRenderer(std::unique_ptr<IRenderer> renderer) { State().renderer = std::move(renderer); }
IRenderer* Renderer() { return State().renderer.get(); }

void SetWindowShown(bool shown) { State().windowShown = shown; }
bool WindowShown() { return State().windowShown; }

void RequestCapture(std::function<void(const TextureData&)> callback) {
    // An empty function is dropped here, since calling it at delivery would throw.
    if (callback) State().pending.push_back(std::move(callback));
}
bool CapturePending() { return !State().pending.empty(); }

RenderStats LastStats() { return State().stats; }
int LastDrawCallCount() { return State().stats.drawCalls; }
int64_t FramesDrawn() { return State().frames; }

glm::vec2 ScreenSize() {
    if (State().screenSource) {
        glm::vec2 s = State().screenSource();
        // A source reporting less than one pixel on either axis is ignored, so 0 x 720 becomes
        // 1280 x 720 and callers get a size they can divide by.
        if (s.x >= 1.0f && s.y >= 1.0f) return s;
    }
    return {1280.0f, 720.0f};
}
void SetScreenSizeSource(std::function<glm::vec2()> source) { State().screenSource = std::move(source); }

bool PointerRay(glm::vec2 screenPoint, glm::vec3& origin, glm::vec3& dir) {
    Camera* cam = Camera::Main();
    // On this path origin and dir keep the values the caller passed in.
    if (!cam) return false;
    cam->ScreenPointToRay(screenPoint, origin, dir);
    return true;
}

}  // namespace Render
}  // namespace tw
