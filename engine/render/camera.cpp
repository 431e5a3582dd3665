/*
 * Turns a camera's settings into viewport rectangles, matrices and point conversions, and picks
 * the cameras that take part in drawing. The point conversions build on PixelRect, which cuts the
 * normalised rect to the screen; Aspect is taken from that cut rectangle, and HalfExtent combines
 * it with the lens into the half size of the view. Overloads without a screen size forward to the
 * sized ones with Render::ScreenSize(). Nothing is cached, so a changed setting or transform shows
 * in the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/matrix.h"
#include "engine/render/post_effects.h"
#include "engine/render/renderer.h"

namespace tw {

TW_REGISTER_ENUM(CameraClearFlags, {{"Skybox", 0}, {"Color", 1}, {"Depth", 2}, {"Nothing", 3}});

TW_REGISTER(Camera) {
    t.Field("orthographic", &Camera::orthographic_);
    t.Field("fieldOfView", &Camera::fieldOfView_);
    t.Field("orthographicSize", &Camera::orthographicSize_);
    t.Field("nearClipPlane", &Camera::near_);
    t.Field("farClipPlane", &Camera::far_);
    t.Field("clearFlags", &Camera::clearFlags_);
    t.Field("backgroundColor", &Camera::backgroundColor_);
    t.Field("depth", &Camera::depth_);
    t.Field("rect", &Camera::rect_);
    t.Field("cullingMask", &Camera::cullingMask_);
}

Camera* Camera::Main() {
    for (Camera* c : World::Get().FindAll<Camera>())
        if (c->Enabled() && !c->IsPendingDestroy() && c->GetGameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllByDepth() {
    std::vector<Camera*> out;
    for (Camera* c : World::Get().FindAll<Camera>())
        if (c->Enabled() && !c->IsPendingDestroy()) out.push_back(c);
    // The sort must be stable: cameras of equal depth keep the order in which FindAll returned
    // them.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth_ < b->depth_; });
    return out;
}

// The range test has to come before the shift, since shifting a 32-bit value by a negative amount
// or by 32 or more is undefined. With mask 5 (binary 101), layer 2 gives 1 and layer 1 gives 0.
bool Camera::SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }

glm::vec4 Camera::PixelRect(glm::vec2 screen) const {
    // Clamps the two edges, not the size, so a rectangle hanging off the screen is cut instead of
    // moved. With rect [0.5, 0, 0.75, 1] on 800 x 600, the right edge 1.25 becomes 1 and the
    // result is [400, 0, 400, 600]. A negative width or height ends up as 0.
    const float x0 = std::clamp(rect_.x, 0.0f, 1.0f), y0 = std::clamp(rect_.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect_.x + rect_.z, 0.0f, 1.0f), y1 = std::clamp(rect_.y + rect_.w, 0.0f, 1.0f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}
glm::vec4 Camera::PixelRect() const { return PixelRect(Render::ScreenSize()); }

void Camera::SetPixelRect(glm::vec4 px, glm::vec2 screen) {
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    // Stored without clamping, so PixelRect can return a smaller rectangle than the one set here.
    rect_ = {px.x / screen.x, px.y / screen.y, px.z / screen.x, px.w / screen.y};
}
void Camera::SetPixelRect(glm::vec4 px) { SetPixelRect(px, Render::ScreenSize()); }

float Camera::Aspect(glm::vec2 screen) const {
    const glm::vec4 r = PixelRect(screen);
    // An empty viewport counts as square, which avoids a division by zero and keeps the
    // projection's aspect usable.
    return r.w > 0.0f && r.z > 0.0f ? r.z / r.w : 1.0f;
}
float Camera::Aspect() const { return Aspect(Render::ScreenSize()); }

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return Matrix::LookAtView(t.Position(), t.Rotation());
}

glm::mat4 Camera::ProjectionMatrix(glm::vec2 screen) const {
    const float aspect = Aspect(screen);
    return orthographic_ ? Matrix::OrthoSize(orthographicSize_, aspect, near_, far_)
                         : Matrix::Perspective(fieldOfView_, aspect, near_, far_);
}
glm::mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Render::ScreenSize()); }

// Matrices apply right to left: the view matrix acts on the point first, then the projection.
glm::mat4 Camera::ViewProjection(glm::vec2 screen) const { return ProjectionMatrix(screen) * ViewMatrix(); }

namespace {
// Half the view's width and height at one metre in front (perspective) or in metres
// (orthographic).
glm::vec2 HalfExtent(bool ortho, float fov, float size, float aspect) {
    // The field of view is vertical, so half of it gives the height and the aspect widens it. 60
    // degrees at aspect 2 gives h = tan(30 degrees), about 0.577, and a half width of about 1.155.
    const float h = ortho ? size : std::tan(glm::radians(fov) * 0.5f);
    return {h * aspect, h};
}
}  // namespace

void Camera::ScreenPointToRay(glm::vec2 p, glm::vec3& origin, glm::vec3& dir, glm::vec2 screen) const {
    const glm::vec4 r = PixelRect(screen);
    // Maps viewport pixels to -1..1, with 0 for an axis without extent. In a viewport starting at
    // x = 400 and 400 wide, pixel 600 gives 0. Points outside the viewport are not clamped and go
    // beyond -1..1.
    const glm::vec2 ndc{r.z > 0 ? (p.x - r.x) / r.z * 2.0f - 1.0f : 0.0f,
                        r.w > 0 ? (p.y - r.y) / r.w * 2.0f - 1.0f : 0.0f};
    const glm::vec2 half = HalfExtent(orthographic_, fieldOfView_, orthographicSize_, Aspect(screen));
    const Transform& t = GetTransform();
    const glm::quat rot = t.Rotation();
    if (orthographic_) {
        origin = t.Position() + rot * glm::vec3{ndc.x * half.x, ndc.y * half.y, near_};
        dir = rot * glm::vec3{0, 0, 1};
    } else {
        // z is 1 here, so multiplying by near_ lands exactly on the near plane. Normalising before
        // that step would put off-centre origins short of the plane.
        const glm::vec3 v{ndc.x * half.x, ndc.y * half.y, 1.0f};
        origin = t.Position() + rot * (v * near_);
        dir = glm::normalize(rot * v);
    }
}
void Camera::ScreenPointToRay(glm::vec2 p, glm::vec3& origin, glm::vec3& dir) const {
    ScreenPointToRay(p, origin, dir, Render::ScreenSize());
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world, glm::vec2 screen) const {
    const glm::vec3 vp = WorldToViewportPoint(world, screen);
    const glm::vec4 r = PixelRect(screen);
    return {r.x + vp.x * r.z, r.y + vp.y * r.w, vp.z};
}
glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const { return WorldToScreenPoint(world, Render::ScreenSize()); }

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    return WorldToViewportPoint(world, Render::ScreenSize());
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world, glm::vec2 screen) const {
    const Transform& t = GetTransform();
    // Undoes only position and rotation, not the object's scale, so v.z stays in metres along the
    // forward axis.
    const glm::vec3 v = glm::inverse(t.Rotation()) * (world - t.Position());
    const glm::vec2 half = HalfExtent(orthographic_, fieldOfView_, orthographicSize_, Aspect(screen));
    // A perspective point behind the camera divides by a negative depth, mirroring it;
    // callers check z < 0 for that case.
    const float w = orthographic_ ? 1.0f : (std::abs(v.z) > 1e-7f ? v.z : 1e-7f);
    // With v = (1, 0, 2) and half.x = 1 in perspective, ndc.x is 0.5 and the returned viewport x
    // is 0.75.
    const glm::vec2 ndc{v.x / (w * half.x), v.y / (w * half.y)};
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s, glm::vec2 screen) const {
    const glm::vec4 r = PixelRect(screen);
    const glm::vec2 ndc{r.z > 0 ? (s.x - r.x) / r.z * 2.0f - 1.0f : 0.0f,
                        r.w > 0 ? (s.y - r.y) / r.w * 2.0f - 1.0f : 0.0f};
    const glm::vec2 half = HalfExtent(orthographic_, fieldOfView_, orthographicSize_, Aspect(screen));
    // In perspective the sideways offset grows with depth, undoing the divide in
    // WorldToViewportPoint; at s.z = 0 every pixel therefore maps to the camera's own position.
    const float scale = orthographic_ ? 1.0f : s.z;
    const glm::vec3 v{ndc.x * half.x * scale, ndc.y * half.y * scale, s.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * v;
}
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const { return ScreenToWorldPoint(s, Render::ScreenSize()); }

std::vector<PostEffect*> Camera::ActiveEffects() const {
    std::vector<PostEffect*> out;
    for (PostEffect* e : GetGameObject().GetComponents<PostEffect>())
        if (e->Enabled()) out.push_back(e);
    return out;
}

}  // namespace tw
