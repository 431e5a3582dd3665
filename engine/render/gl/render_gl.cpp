/*
 * Draws each frame into an offscreen target that Capture can read back, and for a window also
 * copies it there. The factory functions get a context ready, construct a GlRenderer and let its
 * Init set up the Backend, which holds the programs, targets, streams and caches. Render sizes and
 * clears the target, draws the cameras and then the UI, presents, and frees stale copies last. The
 * GL work depends on a current context, which MakeCurrent settles at the start of Render, Capture
 * and the destructor.
 */
#include "engine/render/gl/render_gl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/backend.h"
#include "engine/render/gl/context.h"
#include "engine/render/gl/font.h"
#include "engine/render/gl/shaders.h"

namespace tw::RenderGl {

// ------------------------------------------------------------------ targets

namespace {
// A new w x h texture without contents, filtered linearly with clamped edges, which
// every target, the shadow map and the glyph atlas want. It is left bound to
// GL_TEXTURE_2D so the caller can add parameters of its own.
GLuint NewTexture(GLint internalFormat, int w, int h, GLenum format, GLenum type) {
    // No mip levels are made, so the minifying filter must be one that needs none.
    GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, type, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}
}  // namespace

// Reallocates when nothing is allocated or the size differs. A rebuild leaves this framebuffer
// bound while the early return leaves the binding alone, so a caller has to bind it itself, as
// Render does.
bool RenderTarget::Resize(int w, int h, bool withDepth, std::string& err) {
    if (fbo && w == width && h == height) return true;
    Release();
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    color = NewTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (withDepth) {
        gl::GenRenderbuffers(1, &depth);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "framebuffer %d x %d incomplete (0x%04x)", w, h, unsigned(status));
        err = buf;
        // Dropping the partial target zeroes fbo, so the next call tries again.
        Release();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void RenderTarget::Release() {
    if (!gl::Loaded()) return;
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (color) gl::DeleteTextures(1, &color);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
    // Zeroed names make a second Release do nothing and force Resize to rebuild.
    fbo = color = depth = 0;
    width = height = 0;
}

bool ShadowMap::Ensure(int s, std::string& err) {
    if (fbo && size == s) return true;
    Release();
    depth = NewTexture(GL_DEPTH_COMPONENT24, s, s, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    // Depth comparison turns a sampler2DShadow lookup into a test: a reference of 0.4 against a
    // stored 0.5 passes, 0.6 fails. Both calls rely on NewTexture having left the texture bound.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    // There is no colour attachment, so colour drawing and reading are switched off before the
    // completeness check.
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        err = "shadow map framebuffer incomplete";
        Release();
        return false;
    }
    size = s;
    return true;
}

void ShadowMap::Release() {
    if (!gl::Loaded()) return;
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (depth) gl::DeleteTextures(1, &depth);
    fbo = depth = 0;
    size = 0;
}

// ------------------------------------------------------------------ backend

bool Backend::Init(bool esContext, std::string& err) {
    // Stops at the first program that fails, before the streams, vertex array and sampler exist.
    // Release copes with that, as it deletes only nonzero names.
    es = esContext;
    if (!mesh.Build("mesh", Shaders::kMeshVertex, Shaders::kMeshFragment, es, err)) return false;
    if (!shadow.Build("shadow", Shaders::kShadowVertex, Shaders::kShadowFragment, es, err)) return false;
    if (!ui.Build("ui", Shaders::kUiVertex, Shaders::kUiFragment, es, err)) return false;
    if (!sprite.Build("sprite", Shaders::kSpriteVertex, Shaders::kSpriteFragment, es, err)) return false;
    if (!post.Build("post", Shaders::kPostVertex, Shaders::kPostFragment, es, err)) return false;
    // Texture units are fixed per sampler. Two samplers of different kinds left on the
    // same unit would make every draw of the mesh program fail, so this is set up front.
    mesh.Use();
    // Uniform values are stored in the program, so setting the units once is enough.
    mesh.Set("uTexture", 0);
    mesh.Set("uShadowMap", 1);
    for (Program* p : {&ui, &sprite}) {
        p->Use();
        p->Set("uTexture", 0);
    }
    post.Use();
    post.Set("uSource", 0);
    gl::UseProgram(0);
    // Counts are position, uv and colour: a UI vertex takes 8 floats or 32 bytes, a sprite vertex
    // 9 floats or 36 bytes.
    uiStream = std::make_unique<StreamBuffer>(2, 2, 4);
    spriteStream = std::make_unique<StreamBuffer>(3, 2, 4);
    // A core profile context refuses to draw with no vertex array bound, even when the shader
    // reads no attributes.
    gl::GenVertexArrays(1, &emptyVao);
    // A sampler bound to a unit overrides the wrap and filter settings of the texture there
    // without altering the texture.
    gl::GenSamplers(1, &clampSampler);
    gl::SamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::SamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

// Frees the targets and the bare GL names; programs and streams have destructors of their own.
void Backend::Release() {
    frame.Release();
    scratch.Release();
    shadowMap.Release();
    if (gl::Loaded()) {
        if (emptyVao) gl::DeleteVertexArrays(1, &emptyVao);
        if (clampSampler) gl::DeleteSamplers(1, &clampSampler);
        if (atlas) gl::DeleteTextures(1, &atlas);
    }
    emptyVao = atlas = clampSampler = 0;
}

GLuint Backend::AtlasTexture() {
    GlyphAtlas& a = Font::Atlas();
    const int size = GlyphAtlas::kSize;
    if (!atlas) {
        atlas = NewTexture(GL_R8, size, size, GL_RED, GL_UNSIGNED_BYTE);
        // Coverage reads as white with that alpha, so the UI program tints glyphs like any texture.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        // 0 marks a texture with no contents yet, which makes the upload below take every row.
        atlasVersion = 0;
    }
    if (atlasVersion != a.Version()) {
        gl::BindTexture(GL_TEXTURE_2D, atlas);
        // Pixels are one byte each and rows have no padding, which GL's default alignment of 4
        // does not assume.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A fresh texture needs every row; later only the rows glyphs were written to.
        const int lo = atlasVersion == 0 ? 0 : std::clamp(a.DirtyMin(), 0, size);
        // The range is half open: lo = 10 and hi = 14 upload 4 rows, read from byte 10 * size on.
        // An empty range uploads nothing.
        const int hi = atlasVersion == 0 ? size : std::clamp(a.DirtyMax(), 0, size);
        if (hi > lo)
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, lo, size, hi - lo, GL_RED, GL_UNSIGNED_BYTE,
                              a.Pixels().data() + size_t(lo) * size_t(size));
        // Has to follow the upload, which reads the dirty range.
        a.ClearDirty();
        atlasVersion = a.Version();
    }
    return atlas;
}

namespace {

// ------------------------------------------------------------------ the renderer

class GlRenderer final : public IRenderer {
public:
    GlRenderer(bool offscreen) : offscreen_(offscreen) {}
    // This body runs before b_ is destroyed, so the context made current here also serves the
    // destructors of its members.
    ~GlRenderer() override {
        if (MakeCurrent()) b_.Release();
    }

    bool Init(std::string& err) {
        const ContextInfo info = QueryContext();
        return b_.Init(info.es, err);
    }

    void Render() override {
        if (!MakeCurrent()) return;
        // A zero-sized attachment cannot be complete, so a 0 x 0 screen is drawn as 1 x 1.
        const int w = std::max(1, Input::ScreenWidth()), h = std::max(1, Input::ScreenHeight());
        std::string err;
        if (!b_.frame.Resize(w, h, true, err)) {
            // failed_ holds back repeats: a run of failing frames logs once, and a frame that gets
            // its target rearms the message.
            if (!failed_) Log::Error("RenderGl: " + err + "; nothing is drawn");
            failed_ = true;
            return;
        }
        failed_ = false;
        ++b_.frameNumber;
        b_.stats = RenderStats{};
        const glm::vec2 screen{float(w), float(h)};

        gl::BindFramebuffer(GL_FRAMEBUFFER, b_.frame.fbo);
        gl::Viewport(0, 0, w, h);
        // Clearing obeys the scissor test and the write masks, so state left by earlier drawing
        // could keep parts of the target from being cleared.
        gl::Disable(GL_SCISSOR_TEST);
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::DepthMask(GL_TRUE);
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (Camera* cam : Camera::AllByDepth()) DrawCamera(b_, *cam, screen);
        DrawUi(b_, screen);
        if (!offscreen_) Present(w, h);
        // Freeing waits until the drawing is done, so no copy handed out during the frame is
        // deleted while still needed.
        b_.meshes.FreeUnused(b_.frameNumber);
        b_.textures.FreeUnused(b_.frameNumber);
        drawn_ = true;
        // GetError returns a recorded error and clears it. Only the first one found is logged in
        // this renderer's lifetime.
        if (GLenum e = gl::GetError(); e != GL_NO_ERROR && !reportedError_) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "RenderGl: GL error 0x%04x during a frame", unsigned(e));
            Log::Warning(buf);
            reportedError_ = true;
        }
    }

    // Reads the offscreen target and not the window, so it works after Present too. Until a frame
    // has been drawn, the result is a default TextureData.
    TextureData Capture() override {
        TextureData out;
        if (!drawn_ || !MakeCurrent() || !b_.frame.fbo) return out;
        const int w = b_.frame.width, h = b_.frame.height;
        std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
        gl::BindFramebuffer(GL_FRAMEBUFFER, b_.frame.fbo);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        out.width = w;
        out.height = h;
        out.pixels.resize(rows.size());
        // GL rows run bottom-up; images run top-down. The frame is opaque whatever the
        // blending left in alpha.
        const size_t stride = size_t(w) * 4;
        // With h = 3, image rows 0, 1 and 2 come from GL rows 2, 1 and 0. The loop after it visits
        // bytes 3, 7, 11 and so on, the alpha of each pixel.
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.pixels[size_t(y) * stride], &rows[size_t(h - 1 - y) * stride], stride);
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
        return out;
    }

    RenderStats Stats() const override { return b_.stats; }

private:
    // For a window this only checks that entry points are loaded; the caller must already have its
    // context current. The offscreen context is requested anew on each call.
    bool MakeCurrent() {
        if (!offscreen_) return gl::Loaded();
        std::string err;
        if (MakeOffscreenCurrent(err)) return true;
        if (!failed_) Log::Error("RenderGl: " + err);
        failed_ = true;
        return false;
    }

    // Copies the frame to the window's framebuffer (when the context has one).
    void Present(int w, int h) {
        // Separate read and draw bindings let the blit go from the frame to framebuffer 0. Both
        // rectangles are equal, so pixels are copied one to one.
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, b_.frame.fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (gl::CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    bool offscreen_;
    bool failed_ = false;
    bool drawn_ = false;
    bool reportedError_ = false;
    Backend b_;
};

// Logs the reason, copies it to err when the caller gave one, and returns null so a factory can
// fail in one statement.
std::unique_ptr<IRenderer> Fail(const std::string& why, std::string* err) {
    Log::Error("RenderGl: " + why);
    if (err) *err = why;
    return nullptr;
}

}  // namespace

std::unique_ptr<IRenderer> CreateOffscreen(std::string* err) {
    std::string why;
    // Init issues GL calls, so the context has to be current first. If Init fails, r is destroyed
    // on return and its destructor releases what was built.
    if (!MakeOffscreenCurrent(why)) return Fail(why, err);
    auto r = std::make_unique<GlRenderer>(true);
    if (!r->Init(why)) return Fail("the programs do not build: " + why, err);
    return r;
}

std::unique_ptr<IRenderer> CreateForCurrentContext(gl::GetProcFn getProc, std::string* err) {
    // Loading comes before GlRenderer::Init, whose first step already calls GL. Without a getProc
    // the lookup falls back to EglProcAddress.
    if (!gl::Load(getProc ? getProc : &EglProcAddress)) return Fail("the window's GL context lacks entry points", err);
    auto r = std::make_unique<GlRenderer>(false);
    std::string why;
    if (!r->Init(why)) return Fail("the programs do not build: " + why, err);
    const ContextInfo info = QueryContext();
    Log::Info("RenderGl: window context " + info.version + " on " + info.renderer);
    return r;
}

bool OffscreenAvailable(std::string* why) {
    std::string err;
    // The test makes the context current for real, as CreateOffscreen does, so it can change the
    // thread's current context. On success why is left untouched.
    const bool ok = MakeOffscreenCurrent(err);
    if (!ok && why) *why = err;
    return ok;
}

}  // namespace tw::RenderGl
