// The seam between the render model and a drawing backend. A backend (OpenGL, or a
// silent one in tests) implements IRenderer and walks the live scene itself: cameras by
// depth, the draw items of each (draw_list.h), lights, particles and the UI draw list.
// This module installs a Phase::Render hook that draws a frame when a renderer is
// installed and either a window is shown or a capture was requested this frame;
// capture callbacks then run at Phase::EndOfFrame with the drawn image.
#pragma once
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/assets/texture.h"

namespace tw {

// Counters of the last drawn frame.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    // Draws the live scene once into the window or the offscreen target.
    virtual void Render() = 0;
    // The last drawn frame: 8-bit RGBA, rows top-down, the target's size; empty
    // before the first frame.
    virtual TextureData Capture() = 0;
    // Counters of the last frame.
    virtual RenderStats Stats() const = 0;
};

// The renderer of runs without a GPU: it draws nothing, but counts what would be drawn
// (one draw call per item a camera sees) and captures an image of the screen size
// cleared to the background colour of the first camera that clears colour.
class SilentRenderer : public IRenderer {
public:
    void Render() override;
    TextureData Capture() override;
    RenderStats Stats() const override { return stats_; }

private:
    RenderStats stats_;
    TextureData frame_;
};

// World::Reset drops waiting captures and the counters; the installed renderer, the
// window flag and the screen size source stay (the platform owns them).
namespace Render {
// Installs the backend (nullptr removes it); the old one is destroyed here.
void SetRenderer(std::unique_ptr<IRenderer> renderer);
IRenderer* Renderer();  // nullptr when none is installed

// Whether a window shows the frames (the platform says so); headless runs leave it false
// and draw only for captures.
void SetWindowShown(bool shown);
bool WindowShown();

// Asks for an image of this frame: the frame is drawn (even headless) and the callback
// gets the image at Phase::EndOfFrame. Without a renderer the callback gets an empty
// texture there and a log line is written. Callbacks run in request order.
void RequestCapture(std::function<void(const TextureData&)> callback);
// True when a capture is waiting for this frame.
bool CapturePending();

// Counters of the last drawn frame (zeros when none was drawn).
RenderStats LastStats();
int LastDrawCallCount();
// Frames drawn since start or reset.
int64_t FramesDrawn();

// The screen size cameras map to, in pixels. The platform (or the app) gives a source;
// without one it is 1280 x 720.
glm::vec2 ScreenSize();
void SetScreenSizeSource(std::function<glm::vec2()> source);

// The ray under a screen point (pixels, bottom-left origin) from Camera::Main(): what
// the app hands to physics as its pointer-ray provider. False when there is no main camera.
bool PointerRay(glm::vec2 screenPoint, glm::vec3& origin, glm::vec3& dir);
}  // namespace Render

}  // namespace tw
