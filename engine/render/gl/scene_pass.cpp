// The camera pass: what one camera sees, drawn into its viewport of the frame target.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/matrix.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl/backend.h"
#include "engine/render/gl/font.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/post_effects.h"
#include "engine/render/render_settings.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"

namespace tw::RenderGl {

namespace {

// Shadow map texels; the view fit below keeps them on what the camera sees.
constexpr int kShadowMapSize = 2048;
// Shadows reach this far from the camera; beyond, surfaces are unshadowed.
constexpr float kShadowDistance = 80.0f;
// Subtracted in the mesh shader from a depth already mapped to 0..1, so it is a fraction of the
// light box's depth, not metres: in a box 100 m deep it amounts to 0.15 m.
constexpr float kShadowBias = 0.0015f;

glm::vec3 ToVec3(Color c) { return {c.r, c.g, c.b}; }
glm::vec4 ToVec4(Color c) { return {c.r, c.g, c.b, c.a}; }

// The numbers must match the uFogMode tests in TW_FOG_GLSL. A mode outside the three cases gives
// 0, which the shader treats as no fog.
int FogModeOf(FogMode m) {
    switch (m) {
        case FogMode::Linear: return 1;
        case FogMode::Exponential: return 2;
        case FogMode::ExponentialSquared: return 3;
    }
    return 0;
}

// Used for both the mesh and the sprite program, since each keeps its own uniforms. Fog needs both
// `on` and the global switch. The linear mode reads only start and end from uFogParams, the
// exponential modes only the density.
void SetFog(Program& p, bool on, glm::vec3 cameraPosition) {
    p.Set("uFogMode", on && RenderSettings::fog ? FogModeOf(RenderSettings::fogMode) : 0);
    p.Set("uFogColor", ToVec3(RenderSettings::fogColor));
    p.Set("uFogParams",
          glm::vec3(RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity));
    p.Set("uCameraPosition", cameraPosition);
}

// Light-space box of a world box.
void Grow(glm::vec3& lo, glm::vec3& hi, const glm::mat4& m, const Bounds& b) {
    const glm::vec3 mn = b.Min(), mx = b.Max();
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: i = 5 takes max x, min y, max z. All eight are
        // needed because a rotation can make any corner the extreme one.
        const glm::vec3 p(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        const glm::vec3 q = glm::vec3(m * glm::vec4(p, 1.0f));
        // The box accumulates over calls, so the caller must start with lo very large and hi very
        // small.
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
}

// The world corners of the camera's view volume up to `far` metres.
std::vector<glm::vec3> FrustumCorners(const Camera& cam, glm::vec2 screen, float far) {
    glm::mat4 proj = cam.ProjectionMatrix(screen);
    // The inverse takes corners of the clip cube back to the world, so the same code serves
    // perspective and orthographic cameras.
    const glm::mat4 inv = glm::inverse(proj * cam.ViewMatrix());
    std::vector<glm::vec3> out;
    // Clip depth of the `far` distance: project a view-space point at that depth.
    const glm::vec4 farClip = proj * glm::vec4(0, 0, far, 1);
    // Perspective depth is not linear: with near 0.3 and far 1000, a standard GL projection puts
    // 80 m at about 0.993. The clamp keeps the corners inside the clip cube when `far` lies beyond
    // the camera's own planes.
    const float farNdc = std::clamp(farClip.z / farClip.w, -1.0f, 1.0f);
    for (float z : {-1.0f, farNdc})
        for (float y : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f}) {
                glm::vec4 w = inv * glm::vec4(x, y, z, 1.0f);
                // Undoing a perspective projection leaves w different from 1, so the divide is
                // needed to get a real position.
                out.push_back(glm::vec3(w) / w.w);
            }
    return out;
}

// Renderers below a UI rectangle are drawn by the UI pass, in pixels, not by cameras.
bool UnderUi(const GameObject* g) {
    // The walk starts at the parent, so a rectangle on the object itself does not count. A null
    // object yields false and its item stays in the camera's list.
    for (const GameObject* p = g ? g->Parent() : nullptr; p; p = p->Parent())
        if (RectOf(*p)) return true;
    return false;
}

// Callers rely on this before they dereference mesh and material. The light fit, the shadow
// casters and the camera's mesh drawing share the test.
bool Drawable(const DrawItem& it) { return it.kind == DrawItem::Kind::MeshPart && it.mesh && it.material; }

// One camera's pass, built for a single Run. Run fixes the viewport and matrices, gathers the
// items and fills light_; the drawing methods then read these members. texture_, vao_, front_ and
// blend_ mirror GL state to skip repeated calls, so code that calls gl directly must keep them in
// step or call ForgetState.
class CameraPass {
public:
    CameraPass(Backend& b, Camera& cam, glm::vec2 screen) : b_(b), cam_(cam), screen_(screen) {}

    void Run() {
        const glm::vec4 r = cam_.PixelRect(screen_);
        // x, y, width and height are rounded separately. A rectangle under half a pixel wide or
        // high becomes 0, and the camera then draws nothing and is not counted in the stats.
        vp_ = glm::ivec4(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.z)), int(std::lround(r.w)));
        if (vp_.z <= 0 || vp_.w <= 0) return;
        ++b_.stats.cameras;
        view_ = cam_.ViewMatrix();
        viewProjection_ = cam_.ProjectionMatrix(screen_) * view_;
        cameraPosition_ = cam_.GetTransform().Position();
        items_ = DrawList::Gather(cam_);
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [](const DrawItem& it) { return UnderUi(it.object); }),
                     items_.end());
        SetupLight();
        // Before culling: things outside the view still cast shadows into it.
        if (light_.light && WantShadows()) DrawShadowMap();
        CullOutsideView();
        // Must follow the shadow map, which leaves its own framebuffer and viewport bound and the
        // scissor test off.
        BindViewport();
        Clear();
        DrawItems();
        // Particles come after the items so that they are depth-tested against finished solid
        // surfaces. Effects come last because they copy the image drawn so far.
        DrawParticles();
        ApplyEffects();
        // Left on, the scissor would confine later clears and draws to this camera's rectangle.
        gl::Disable(GL_SCISSOR_TEST);
    }

private:
    // ------------------------------------------------------------ setup
    void BindViewport() {
        // The scissor is needed besides the viewport because glClear ignores the viewport and
        // would wipe the areas of other cameras. ApplyEffects calls this again after each copy to
        // return to the frame target.
        gl::BindFramebuffer(GL_FRAMEBUFFER, b_.frame.fbo);
        gl::Viewport(vp_.x, vp_.y, vp_.z, vp_.w);
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(vp_.x, vp_.y, vp_.z, vp_.w);
    }

    void Clear() {
        // Nothing keeps both colour and depth. Skybox is cleared to the background colour just
        // like Color, and the remaining flags clear depth alone, so this camera draws over the
        // existing image.
        const CameraClearFlags flags = cam_.ClearFlags();
        if (flags == CameraClearFlags::Nothing) return;
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (flags == CameraClearFlags::Color || flags == CameraClearFlags::Skybox) {
            const Color c = cam_.BackgroundColor();
            gl::ClearColor(c.r, c.g, c.b, 1.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        // glClear obeys the write masks. Transparent drawing turns depth writes off, and with that
        // state left over from an earlier camera the depth clear would do nothing.
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::DepthMask(GL_TRUE);
        gl::Clear(bits);
    }

    // Drops mesh items whose box lies wholly outside the view volume.
    void CullOutsideView() {
        glm::vec4 planes[6];
        // glm stores columns; after the transpose m[i] is row i, which is what the plane sums
        // below need.
        const glm::mat4 m = glm::transpose(viewProjection_);
        for (int i = 0; i < 3; ++i) {
            // Clip space keeps -w <= x <= w, so row 3 plus row i and row 3 minus row i are the two
            // planes of that axis, with positive values inside. They are not normalised, which is
            // harmless because both sides of the test scale alike.
            planes[i * 2] = m[3] + m[i];
            planes[i * 2 + 1] = m[3] - m[i];
        }
        auto outside = [&](const DrawItem& it) {
            // Lines, text and items without a mesh are never culled here.
            if (it.kind != DrawItem::Kind::MeshPart || !it.mesh) return false;
            const Bounds wb = it.mesh->GetBounds().Transformed(it.localToWorld);
            for (const glm::vec4& p : planes) {
                const glm::vec3 n(p);
                // r is the box's reach along the plane normal. For plane (1,0,0,5) and a centre at
                // x = -7 the signed distance is -2: half-width 1 is outside since -2 < -1,
                // half-width 3 is kept since -2 is not below -3. A box beyond a corner of the view
                // but not wholly behind one plane is kept too.
                const float r = glm::dot(wb.extents, glm::abs(n));
                if (glm::dot(n, wb.center) + p.w < -r) return true;
            }
            return false;
        };
        items_.erase(std::remove_if(items_.begin(), items_.end(), outside), items_.end());
    }

    void SetupLight() {
        // Starts from defaults, so without a directional light the later steps see a null light.
        // Direction is normalised because the shader takes its dot product with the normal as the
        // diffuse factor.
        light_ = LightSetup{};
        light_.light = MainDirectionalLight();
        if (!light_.light) return;
        light_.direction = glm::normalize(light_.light->Direction());
        light_.color = ToVec3(light_.light->GetColor()) * light_.light->Intensity();
        light_.shadowStrength = std::clamp(light_.light->ShadowStrength(), 0.0f, 1.0f);
    }

    // Dereferences light_.light, so call it only after checking that for null, as Run does.
    bool WantShadows() const {
        return light_.light->Shadows() == LightShadows::Hard && QualitySettings::Current().shadows;
    }

    // ------------------------------------------------------------ shadows
    void DrawShadowMap() {
        // The view sits at the world origin: for a parallel light only the rotation matters, and
        // the box fitted below supplies the position.
        const glm::mat4 lightView = Matrix::LookAtView(glm::vec3(0.0f), light_.light->GetTransform().Rotation());
        // Everything that casts or receives, in light space.
        glm::vec3 lo(1e30f), hi(-1e30f);
        bool any = false;
        for (const DrawItem& it : items_) {
            if (!Drawable(it) || it.transparent) continue;
            // The mesh's own box goes to light space in one step, which fits closer than boxing it
            // in the world first and boxing that again.
            Grow(lo, hi, lightView * it.localToWorld, it.mesh->GetBounds());
            any = true;
        }
        if (!any) return;
        // Only the part the camera can see needs texels.
        glm::vec3 flo(1e30f), fhi(-1e30f);
        for (const glm::vec3& p : FrustumCorners(cam_, screen_, std::min(cam_.FarClipPlane(), kShadowDistance))) {
            const glm::vec3 q = glm::vec3(lightView * glm::vec4(p, 1.0f));
            flo = glm::min(flo, q);
            fhi = glm::max(fhi, q);
        }
        // Across the light, keep the overlap of scene and view. A scene from x = -50 to 200 and a
        // view from -10 to 70 leave -10 to 70.
        const glm::vec2 xyLo = glm::max(glm::vec2(lo), glm::vec2(flo));
        const glm::vec2 xyHi = glm::min(glm::vec2(hi), glm::vec2(fhi));
        // With no overlap nothing visible can be shadowed. This and the other early returns leave
        // light_.shadows unset, and the meshes are drawn unshadowed.
        if (xyHi.x <= xyLo.x || xyHi.y <= xyLo.y) return;
        const float pad = 0.5f;
        // Depth keeps the scene's full range instead of the view's, so casters between the light
        // and the view still land in the map. In x, the 80 m of the example above plus both pads
        // make 81 m, about 4 cm per texel at 2048.
        const glm::mat4 lightProj = Matrix::Ortho(xyLo.x - pad, xyHi.x + pad, xyLo.y - pad, xyHi.y + pad, lo.z - pad,
                                                  hi.z + pad);
        const glm::mat4 lightViewProjection = lightProj * lightView;

        std::string err;
        if (!b_.shadowMap.Ensure(kShadowMapSize, err)) return;
        // From here the pass takes over framebuffer, viewport, scissor, depth and blend state.
        // Each is set explicitly because earlier drawing may have left anything, and a leftover
        // scissor would limit the clear.
        gl::BindFramebuffer(GL_FRAMEBUFFER, b_.shadowMap.fbo);
        gl::Viewport(0, 0, b_.shadowMap.size, b_.shadowMap.size);
        gl::Disable(GL_SCISSOR_TEST);
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LEQUAL);
        gl::Disable(GL_BLEND);
        // Both faces cast, so open meshes (planes, quads) shadow too; the offset keeps
        // lit surfaces from shadowing themselves.
        gl::Disable(GL_CULL_FACE);
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        gl::PolygonOffset(2.0f, 4.0f);
        b_.shadow.Use();
        b_.shadow.Set("uLightViewProjection", lightViewProjection);
        for (const DrawItem& it : items_) {
            // Stricter than the fit above: an item that only receives shadows widens the box but
            // is not drawn into the map.
            if (!Drawable(it) || it.transparent || !it.renderer || !it.renderer->CastShadows()) continue;
            // An object on a layer the light skips is not lit by it, so it blocks none of its
            // light either.
            if (!light_.light->LightsLayer(it.object->Layer())) continue;
            const GpuMesh* g = b_.meshes.Get(*it.mesh, b_.frameNumber);
            if (!g || it.subMesh >= int(g->subMeshes.size())) continue;
            const auto [first, count] = g->subMeshes[size_t(it.subMesh)];
            if (count == 0) continue;
            b_.shadow.Set("uModel", it.localToWorld);
            gl::BindVertexArray(g->vao);
            // `first` counts indices while GL expects a byte offset into the bound index buffer:
            // first = 300 becomes 600 bytes with 16-bit indices.
            gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint16_t)));
            b_.CountDraw(count);
        }
        gl::Disable(GL_POLYGON_OFFSET_FILL);
        // Set only once the map has been drawn. BeginMeshes then binds the depth texture and
        // DrawMesh may turn uShadows on; the matrix has to be the one the casters were drawn with.
        light_.shadows = true;
        light_.shadowMatrix = lightViewProjection;
    }

    // ------------------------------------------------------------ items
    void DrawItems() {
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_LEQUAL);
        BeginMeshes();
        // Items are drawn in the order Gather gave them, which both remove_if calls preserve.
        // Blended items depend on that order, as they write no depth.
        for (const DrawItem& it : items_) {
            switch (it.kind) {
                case DrawItem::Kind::MeshPart: DrawMesh(it); break;
                case DrawItem::Kind::Line: DrawLine(it); break;
                case DrawItem::Kind::Text: DrawText(it); break;
            }
        }
        // These calls bypass the cached setters, so ForgetState must follow; otherwise
        // DrawParticles would trust stale values and skip calls it needs.
        gl::BindVertexArray(0);
        gl::Disable(GL_CULL_FACE);
        ForgetState();
    }

    // Sets what stays the same for all meshes of the pass. It runs once before the items and again
    // from DrawMesh whenever a line or text batch has switched programs.
    void BeginMeshes() {
        ForgetState();
        Program& p = b_.mesh;
        p.Use();
        meshProgramBound_ = true;
        p.Set("uViewProjection", viewProjection_);
        p.Set("uLightDirection", light_.direction);
        p.Set("uAmbient", ToVec3(RenderSettings::ambientLight));
        p.Set("uShadowMatrix", light_.shadowMatrix);
        p.Set("uShadowStrength", light_.shadowStrength);
        p.Set("uShadowBias", kShadowBias);
        SetFog(p, true, cameraPosition_);
        gl::ActiveTexture(GL_TEXTURE1);
        // The shadow map goes on unit 1. Unit 0 must be active again afterwards, because
        // BindTexture binds to whichever unit is current.
        gl::BindTexture(GL_TEXTURE_2D, light_.shadows ? b_.shadowMap.depth : 0);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::Disable(GL_BLEND);
        gl::DepthMask(GL_TRUE);
        // Records the two GL calls just above, so the first opaque mesh does not repeat them.
        blend_ = 0;
    }

    void SetBlend(bool transparent) {
        // blend_ is -1 when unknown, which equals neither 0 nor 1, so the next call always goes
        // through.
        if (blend_ == int(transparent)) return;
        blend_ = int(transparent);
        if (transparent) {
            gl::Enable(GL_BLEND);
            // Alpha has its own factors so that the target stays opaque: source alpha 0.5 over 1
            // gives 0.5 + 0.5 = 1. The colour factors would give 0.25 + 0.5 = 0.75.
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            gl::DepthMask(GL_FALSE);
        } else {
            gl::Disable(GL_BLEND);
            gl::DepthMask(GL_TRUE);
        }
    }

    // The software rasteriser re-validates state on every change, so unchanged state
    // is not set again between consecutive meshes.
    void BindTexture(GLuint t) {
        if (texture_ == t) return;
        texture_ = t;
        gl::BindTexture(GL_TEXTURE_2D, t);
    }
    void BindVertexArray(GLuint vao) {
        if (vao_ == vao) return;
        vao_ = vao;
        gl::BindVertexArray(vao);
    }
    // front: GL_CW or GL_CCW with back faces culled; 0 for no culling.
    void SetCulling(GLenum front) {
        if (front_ == front) return;
        if (front == 0) {
            gl::Disable(GL_CULL_FACE);
        } else {
            // Going between GL_CW and GL_CCW changes only the front face; culling itself is
            // switched on only when it was off or unknown.
            if (front_ == 0 || front_ == kUnknown) {
                gl::Enable(GL_CULL_FACE);
                gl::CullFace(GL_BACK);
            }
            gl::FrontFace(front);
        }
        front_ = front;
    }
    // Makes the next call of each cached setter reach GL. Zero could not serve as the marker, as
    // it already means no culling or nothing bound.
    void ForgetState() {
        texture_ = kUnknown;
        vao_ = kUnknown;
        front_ = kUnknown;
        blend_ = -1;
    }

    void DrawMesh(const DrawItem& it) {
        if (!Drawable(it)) return;
        const GpuMesh* g = b_.meshes.Get(*it.mesh, b_.frameNumber);
        if (!g || it.subMesh >= int(g->subMeshes.size())) return;
        // A line or text drawn before this mesh has left the sprite program in use.
        if (!meshProgramBound_) BeginMeshes();
        const Material& m = *it.material;
        Program& p = b_.mesh;
        const int layer = it.object ? it.object->Layer() : 0;
        const bool lit = m.IsLit();
        const bool lightHere = light_.light && light_.light->LightsLayer(layer);
        p.Set("uModel", it.localToWorld);
        // Normals need the inverse transpose or they tilt under uneven scale: stretching x by 2
        // must halve a normal's x. The fragment shader restores the length.
        p.Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(it.localToWorld)));
        p.Set("uColor", ToVec4(m.GetColor()));
        p.Set("uUvScaleOffset", glm::vec4(m.MainTextureScale(), m.MainTextureOffset()));
        p.Set("uLit", lit ? 1 : 0);
        p.Set("uEmission", m.GetFloat(kEmissionProperty, 0.0f));
        // On a layer the light skips, the colour is zero and a lit material keeps only its ambient
        // part.
        p.Set("uLightColor", lightHere ? light_.color : glm::vec3(0.0f));
        p.Set("uShadows", light_.shadows && lightHere && it.renderer && it.renderer->ReceiveShadows() ? 1 : 0);
        const TexturePtr tex = m.MainTexture();
        // White is neutral in the shader's multiplication, so an untextured material shows its
        // plain colour without a separate program.
        BindTexture(tex ? b_.textures.Get(*tex, b_.frameNumber) : b_.textures.White());
        SetBlend(it.transparent);
        // Mirroring transforms turn clockwise fronts into counter-clockwise ones.
        SetCulling(glm::determinant(glm::mat3(it.localToWorld)) < 0 ? GL_CCW : GL_CW);
        const auto [first, count] = g->subMeshes[size_t(it.subMesh)];
        if (count == 0) return;
        BindVertexArray(g->vao);
        gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                         reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint16_t)));
        b_.CountDraw(count);
    }

    // Batches of world-space triangles go through the sprite program.
    void DrawSprites(const std::vector<SpriteVertex>& v, GLuint texture, int shape, bool transparent) {
        if (v.empty()) return;
        Program& p = b_.sprite;
        p.Use();
        // Tells DrawMesh to run BeginMeshes before the next mesh.
        meshProgramBound_ = false;
        p.Set("uViewProjection", viewProjection_);
        p.Set("uShape", shape);
        SetFog(p, true, cameraPosition_);
        gl::ActiveTexture(GL_TEXTURE0);
        BindTexture(texture);
        SetBlend(true);
        if (!transparent) gl::DepthMask(GL_TRUE);
        // Ribbons, text and dots may show either side to the camera, so neither is culled.
        SetCulling(0);
        b_.spriteStream->Upload(v.data(), v.size() * sizeof(SpriteVertex));
        vao_ = kUnknown;  // the upload bound the stream's vertex array
        gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        b_.CountDraw(int(v.size()));
    }

    // Emits triangles a-b-c and a-c-d, six vertices without an index buffer. uvMin belongs to a
    // and uvMax to c.
    static void Quad(std::vector<SpriteVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
                     glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 ca, glm::vec4 cb) {
        // a-b along the bottom, d-c along the top; ca colours a and d, cb colours b and c.
        const SpriteVertex va{a, uvMin, ca}, vb{b, {uvMax.x, uvMin.y}, cb}, vc{c, uvMax, cb},
            vd{d, {uvMin.x, uvMax.y}, ca};
        out.insert(out.end(), {va, vb, vc, va, vc, vd});
    }

    void DrawLine(const DrawItem& it) {
        const LineRenderer* line = it.line;
        if (!line) return;
        const std::vector<glm::vec3> pts = line->WorldPositions();
        // Besides having no segment to draw, a single point would make the n - 1 divisions below
        // divide by zero.
        if (pts.size() < 2) return;
        const glm::vec4 tint = ToVec4(line->GetColor()) *
                               (it.material ? ToVec4(it.material->GetColor()) : glm::vec4(1));
        const size_t n = pts.size();
        // Each point's side vector: across the line and across the view, half the width long.
        std::vector<glm::vec3> side(n);
        for (size_t i = 0; i < n; ++i) {
            // The tangent spans both neighbours and is one-sided at the ends: of four points,
            // point 1 uses pts[2] - pts[0] and point 3 uses pts[3] - pts[2]. Adjoining segments
            // share the resulting side vector, so the ribbon has no gaps at its joints.
            const glm::vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
            glm::vec3 s = glm::cross(tangent, cameraPosition_ - pts[i]);
            // The cross product vanishes when neighbours coincide or the line runs straight at the
            // camera. Normalising it would give NaN, so the camera's up direction steps in.
            if (glm::dot(s, s) < 1e-12f) s = cam_.GetTransform().Up();
            const float t = float(i) / float(n - 1);
            side[i] = glm::normalize(s) * (line->WidthAt(t) * 0.5f);
        }
        std::vector<SpriteVertex> v;
        for (size_t i = 0; i + 1 < n; ++i) {
            // t follows the point index, not the distance: of five points, the second is at 0.25
            // however they are spaced. Width, colour and the texture's u all use it.
            const float t0 = float(i) / float(n - 1), t1 = float(i + 1) / float(n - 1);
            const glm::vec4 c0 = ToVec4(line->ColorAt(t0)) * tint, c1 = ToVec4(line->ColorAt(t1)) * tint;
            Quad(v, pts[i] - side[i], pts[i + 1] - side[i + 1], pts[i + 1] + side[i + 1], pts[i] + side[i], {t0, 0.0f},
                 {t1, 1.0f}, c0, c1);
        }
        TexturePtr tex = it.material ? it.material->MainTexture() : nullptr;
        DrawSprites(v, tex ? b_.textures.Get(*tex, b_.frameNumber) : b_.textures.White(), 0,
                    it.transparent || tint.w < 1.0f);
    }

    void DrawText(const DrawItem& it) {
        const TextMesh* tm = it.text;
        if (!tm || tm->GetText().empty()) return;
        Font* font = FontFor(tm->Font());
        if (!font) return;
        const int px = tm->FontSize() > 0 ? tm->FontSize() : 32;
        const Font::LineMetrics m = font->Metrics(px);
        // Lay out once to learn the block size, then align the lines inside it.
        const TextAnchor align = tm->Alignment() == TextAlignment::Center  ? TextAnchor::UpperCenter
                                 : tm->Alignment() == TextAlignment::Right ? TextAnchor::UpperRight
                                                                           : TextAnchor::UpperLeft;
        // The rectangle is empty, so this result serves only for its size. Centre and right
        // alignment need the block width, which is known only afterwards.
        TextLayout size = LayoutText(*font, tm->GetText(), px, Rect{}, TextAnchor::UpperLeft, tm->LineSpacing(), false);
        const Rect block{0, 0, size.size.x, size.size.y};
        TextLayout layout = LayoutText(*font, tm->GetText(), px, block, align, tm->LineSpacing(), false);
        // A line height of 0.5 m over 40 pixels gives 0.0125 m per pixel. The max avoids dividing
        // by zero for a font reporting no height.
        const float unit = tm->LineHeight() / std::max(m.lineHeight, 1.0f);  // metres per pixel
        const glm::vec2 anchor = tm->AnchorFraction() * layout.size;
        const GLuint atlas = b_.AtlasTexture();
        const float inv = 1.0f / float(GlyphAtlas::kSize);
        const glm::vec4 color = ToVec4(tm->GetColor());
        std::vector<SpriteVertex> v;
        auto world = [&](float x, float y) {
            // Subtracting the anchor puts that point of the block on the object's origin. For a
            // block 300 pixels wide and a fraction of 0.5, x = 150 lands at local 0.
            return glm::vec3(it.localToWorld * glm::vec4((x - anchor.x) * unit, (y - anchor.y) * unit, 0.0f, 1.0f));
        };
        for (const PlacedGlyph& g : layout.glyphs) {
            const Rect& r = g.rect;
            // Atlas rows run top-down from the glyph's top, so v flips.
            const glm::vec2 uvMin(float(g.atlasMin.x) * inv, float(g.atlasMax.y) * inv);
            const glm::vec2 uvMax(float(g.atlasMax.x) * inv, float(g.atlasMin.y) * inv);
            Quad(v, world(r.x, r.y), world(r.x + r.width, r.y), world(r.x + r.width, r.y + r.height),
                 world(r.x, r.y + r.height), uvMin, uvMax, color, color);
        }
        DrawSprites(v, atlas, 0, true);
    }

    // ------------------------------------------------------------ particles
    void DrawParticles() {
        struct Dot {
            glm::vec3 position;
            float size;
            glm::vec4 color;
            float distance;
        };
        // Particles of all visible systems share one list, so overlapping systems are sorted
        // together and drawn in a single batch.
        std::vector<Dot> dots;
        for (ParticleSystem* ps : World::Get().FindAll<ParticleSystem>()) {
            if (!ps->IsActiveAndEnabled() || !cam_.SeesLayer(ps->GetGameObject().Layer())) continue;
            for (const Particle& p : ps->Particles()) {
                const glm::vec3 w = ps->WorldPosition(p);
                dots.push_back({w, p.size, ToVec4(p.color), glm::distance(w, cameraPosition_)});
            }
        }
        if (dots.empty()) return;
        // Farthest first, because blending depends on order and the dots write no depth to sort it
        // out. The stable sort keeps equally distant dots in their gathered order.
        std::stable_sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.distance > b.distance; });
        const glm::vec3 right = cam_.GetTransform().Right(), up = cam_.GetTransform().Up();
        std::vector<SpriteVertex> v;
        v.reserve(dots.size() * 6);
        for (const Dot& d : dots) {
            // Built from the camera's right and up axes, each quad lies parallel to the image
            // plane. The size is the full width, hence the halves.
            const glm::vec3 r = right * (d.size * 0.5f), u = up * (d.size * 0.5f);
            Quad(v, d.position - r - u, d.position + r - u, d.position + r + u, d.position - r + u, {0, 0}, {1, 1},
                 d.color, d.color);
        }
        // Shape 1 computes its dot from the uv and never samples, so the white texture only fills
        // the parameter.
        DrawSprites(v, b_.textures.White(), 1, true);
    }

    // ------------------------------------------------------------ effects
    void ApplyEffects() {
        // Effects apply in list order, each reading the image the previous one left in the frame
        // target.
        const std::vector<PostEffect*> effects = cam_.ActiveEffects();
        if (effects.empty()) return;
        std::string err;
        // The copy needs only the camera's own rectangle. If the scratch target cannot be sized,
        // the image stays as drawn.
        if (!b_.scratch.Resize(vp_.z, vp_.w, false, err)) return;
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_BLEND);
        gl::Disable(GL_CULL_FACE);
        gl::DepthMask(GL_FALSE);
        for (PostEffect* e : effects) {
            int kind = 0;
            glm::vec2 params(0.0f);
            // The kind numbers must match the uEffect branches of kPostFragment, and params must
            // keep the order each branch reads. An effect of another type keeps kind 0 and is
            // skipped.
            if (auto* d = dynamic_cast<DistortionEffect*>(e)) kind = 1, params = {d->Strength(), d->Speed()};
            if (auto* w = dynamic_cast<WobbleEffect*>(e)) kind = 2, params = {w->Amplitude(), w->Frequency()};
            if (kind == 0) continue;
            // The camera's image so far becomes the effect's source.
            gl::Disable(GL_SCISSOR_TEST);
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, b_.frame.fbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, b_.scratch.fbo);
            // Moves the camera's rectangle to the scratch origin: a viewport at x = 960, 960 wide,
            // is copied from 960..1920 to 0..960. Sizes match, so nothing is filtered.
            gl::BlitFramebuffer(vp_.x, vp_.y, vp_.x + vp_.z, vp_.y + vp_.w, 0, 0, vp_.z, vp_.w, GL_COLOR_BUFFER_BIT,
                                GL_NEAREST);
            // The blit changed both framebuffer bindings and needed the scissor off; this restores
            // them before drawing.
            BindViewport();
            Program& p = b_.post;
            p.Use();
            meshProgramBound_ = false;
            p.Set("uEffect", kind);
            p.Set("uTime", float(Time::UnscaledTime()));
            p.Set("uParams", params);
            gl::ActiveTexture(GL_TEXTURE0);
            // Binds past the texture_ cache, which holds only because nothing after the effects
            // uses BindTexture in this pass.
            gl::BindTexture(GL_TEXTURE_2D, b_.scratch.color);
            gl::BindVertexArray(b_.emptyVao);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            b_.CountDraw(3);
        }
        gl::BindVertexArray(0);
        gl::DepthMask(GL_TRUE);
    }

    Backend& b_;
    Camera& cam_;
    glm::vec2 screen_;
    // x, y, width and height in pixels of the frame target.
    glm::ivec4 vp_{0};
    glm::mat4 view_{1.0f}, viewProjection_{1.0f};
    glm::vec3 cameraPosition_{0.0f};
    std::vector<DrawItem> items_;
    LightSetup light_;
    bool meshProgramBound_ = false;
    static constexpr GLuint kUnknown = ~0u;
    GLuint texture_ = kUnknown, vao_ = kUnknown;
    GLenum front_ = kUnknown;
    int blend_ = -1;
};

}  // namespace

// Takes the first directional light in Light::All order, or null when there is none. Camera passes
// and DrawMeshesUnder both use it, so they agree on the light.
const Light* MainDirectionalLight() {
    for (Light* l : Light::All())
        if (l->GetType() == LightType::Directional) return l;
    return nullptr;
}

// A fresh pass per camera starts with all cached GL state unknown, so other code may change that
// state between cameras.
void DrawCamera(Backend& b, Camera& camera, glm::vec2 screen) { CameraPass(b, camera, screen).Run(); }

// Draws the meshes below `root` with the caller's matrix into whatever framebuffer and viewport
// are bound. It uses the camera pass's mesh program but sets GL state directly, without
// CameraPass's caches.
void DrawMeshesUnder(Backend& b, const GameObject& root, const glm::mat4& viewProjection) {
    const Light* light = MainDirectionalLight();
    Program& p = b.mesh;
    p.Use();
    p.Set("uViewProjection", viewProjection);
    p.Set("uAmbient", ToVec3(RenderSettings::ambientLight));
    p.Set("uLightDirection", light ? glm::normalize(light->Direction()) : glm::vec3(0, -1, 0));
    // Uniform values persist in the program, so shadows and fog left on by a camera pass must be
    // switched off here.
    p.Set("uShadows", 0);
    p.Set("uFogMode", 0);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::ActiveTexture(GL_TEXTURE0);
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
        if (!r->IsDrawn()) continue;
        Mesh* mesh = r->DrawnMesh();
        if (!mesh) continue;
        const GpuMesh* g = b.meshes.Get(*mesh, b.frameNumber);
        if (!g) continue;
        const glm::mat4 model = r->GetTransform().LocalToWorldMatrix();
        const PartModelRenderer* owner = r->OwningModel();
        // A model's shared material, when set, replaces the renderer's own on every submesh.
        const MaterialPtr modelMaterial = owner ? owner->SharedMaterial() : nullptr;
        const int layer = r->GetGameObject().Layer();
        p.Set("uModel", model);
        p.Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(model)));
        p.Set("uLightColor",
              light && light->LightsLayer(layer) ? ToVec3(light->GetColor()) * light->Intensity() : glm::vec3(0.0f));
        gl::FrontFace(glm::determinant(glm::mat3(model)) < 0 ? GL_CCW : GL_CW);
        gl::BindVertexArray(g->vao);
        for (int s = 0; s < int(g->subMeshes.size()); ++s) {
            const MaterialPtr m = modelMaterial ? modelMaterial : r->MaterialForSubMesh(s);
            if (!m) continue;
            const auto [first, count] = g->subMeshes[size_t(s)];
            if (count == 0) continue;
            p.Set("uColor", ToVec4(m->GetColor()));
            p.Set("uUvScaleOffset", glm::vec4(m->MainTextureScale(), m->MainTextureOffset()));
            p.Set("uLit", m->IsLit() ? 1 : 0);
            p.Set("uEmission", m->GetFloat(kEmissionProperty, 0.0f));
            const TexturePtr tex = m->MainTexture();
            gl::BindTexture(GL_TEXTURE_2D, tex ? b.textures.Get(*tex, b.frameNumber) : b.textures.White());
            if (m->IsTransparent()) {
                gl::Enable(GL_BLEND);
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                gl::Disable(GL_BLEND);
            }
            gl::DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint16_t)));
            b.CountDraw(count);
        }
    }
    gl::BindVertexArray(0);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
}

}  // namespace tw::RenderGl
