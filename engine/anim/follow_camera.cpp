/*
 * Trails a target in two stages. LateUpdate closes part of the gaps in heading (yaw_) and position
 * (free_) as if there were no walls; Place then goes from Pivot towards free_, keeps the distance
 * it reached in shown_ and aims the camera. Because free_ is kept apart from the transform, a wall
 * that pulls the camera in doesn't disturb the smoothing. Until placed_ is set, LateUpdate goes
 * through Snap, which fills this state without lag.
 */
#include "engine/anim/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"

namespace tw {

TW_REGISTER(FollowCamera) {
    t.Field("target", &FollowCamera::target_);
    t.Field("distance", &FollowCamera::distance);
    t.Field("height", &FollowCamera::height);
    t.Field("positionDamping", &FollowCamera::positionDamping);
    t.Field("rotationDamping", &FollowCamera::rotationDamping);
    t.Field("lookAtHeight", &FollowCamera::lookAtHeight);
    t.Field("collisionRadius", &FollowCamera::collisionRadius);
    t.Field("collisionMargin", &FollowCamera::collisionMargin);
    t.Field("collisionMask", &FollowCamera::collisionMask);
    t.Field("releaseDamping", &FollowCamera::releaseDamping);
    t.Field("minDistance", &FollowCamera::minDistance);
    t.Field("limitHeight", &FollowCamera::limitHeight);
    t.Field("maxHeight", &FollowCamera::maxHeight);
    t.Op("SetTarget", &FollowCamera::SetTarget);
    t.Op("Snap", &FollowCamera::Snap);
    t.Op("SetCeiling", &FollowCamera::SetCeiling);
}

namespace {
// Share of the remaining gap closed this frame; frame-rate independent.
float Closing(float damping, float dt) {
    // Zero, negative or non-finite damping closes the whole gap. Otherwise damping 5 and dt 0.02
    // give 1 - e^-0.1, about 0.095; two steps of 0.01 leave the same remainder.
    if (!std::isfinite(damping) || damping <= 0.0f) return 1.0f;
    return 1.0f - std::exp(-damping * dt);
}

float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
}  // namespace

glm::vec3 FollowCamera::DesiredPosition() const {
    const Transform* t = target_.Get();
    if (!t) return GetTransform().Position();
    const Vec3 behind = Rot::Euler(0.0f, yaw_, 0.0f) * Vec::Back();
    return t->Position() + behind * distance + Vec::Up() * height;
}

glm::vec3 FollowCamera::UnderLimit(glm::vec3 p) const {
    if (limitHeight && std::isfinite(maxHeight) && p.y > maxHeight) p.y = maxHeight;
    return p;
}

glm::vec3 FollowCamera::Pivot() const {
    const Transform* t = target_.Get();
    if (!t) return GetTransform().Position();
    return UnderLimit(t->Position() + Vec::Up() * lookAtHeight);
}

void FollowCamera::SetCeiling(float y) {
    limitHeight = true;
    // With y 3, radius 0.25 and margin 0.1 the limit is 2.65. Radius and margin are read now;
    // changing them later needs another call.
    maxHeight = y - NonNegative(collisionRadius) - NonNegative(collisionMargin);
}

float FollowCamera::FreeDistance(glm::vec3 pivot, glm::vec3 dir, float length) const {
    const float radius = NonNegative(collisionRadius);
    if (radius <= 0.0f || length <= 0.0f) return length;
    const float margin = NonNegative(collisionMargin);
    const uint32_t mask = uint32_t(collisionMask);
    float free = length;
    RaycastHit hit;
    // The sphere keeps the camera's near plane off walls it passes; the ray catches a wall
    // the sphere already touches at the pivot (a sweep does not report those).
    if (Physics::SphereCast(pivot, radius, dir, hit, length, mask)) free = std::min(free, hit.distance - margin);
    // The ray measures to the surface, the sphere to its centre, so the ray reaches radius further
    // and gives it back. With radius 0.25 and margin 0.1, a wall 3 m straight ahead hits at 3 and
    // 2.75, and both leave 2.65.
    if (Physics::Raycast(pivot, dir, hit, length + radius, mask)) free = std::min(free, hit.distance - radius - margin);
    // A hit nearer than the margin would go negative and put the camera behind the pivot.
    return std::max(free, 0.0f);
}

void FollowCamera::Look() {
    Transform& self = GetTransform();
    const Vec3 at = Pivot();
    const Vec3 dir = at - self.Position();
    if (Vec::SqrMagnitude(dir) <= 1e-10f) return;
    // Looking (nearly) straight down, the heading gives the screen's up.
    const bool steep = dir.x * dir.x + dir.z * dir.z < 1e-4f * Vec::SqrMagnitude(dir);
    self.LookAt(at, steep ? Rot::Euler(0.0f, yaw_, 0.0f) * Vec::Forward() : Vec::Up());
}

void FollowCamera::Place(float release) {
    const Vec3 pivot = Pivot();
    const Vec3 to = UnderLimit(free_) - pivot;
    const float length = Vec::Magnitude(to);
    Transform& self = GetTransform();
    // Negated so that a NaN length ends here too, before the division.
    if (!(length > 1e-5f)) {
        shown_ = 0.0f;
        self.SetPosition(UnderLimit(free_));
        Look();
        return;
    }
    const Vec3 dir = to / length;
    const float allowed = FreeDistance(pivot, dir, length);
    // Shrinking is immediate, growing takes a share: shown_ 2 with allowed 4 and release 0.1
    // becomes 2.2.
    if (allowed < shown_ || release >= 1.0f)
        shown_ = allowed;  // in at once: nothing may stand between the pivot and the camera
    else
        shown_ += (allowed - shown_) * release;
    Vec3 at = pivot + dir * shown_;
    // Pulled in close (the target backed against a wall): up, to look down on it instead.
    const float shortfall = NonNegative(minDistance) - shown_;
    // At 0.4 m with minDistance 1 the camera asks for a 0.6 m rise, cut to the room under
    // maxHeight and then to what the upward sweep finds free.
    if (shortfall > 0.0f && NonNegative(collisionRadius) > 0.0f) {
        float lift = shortfall;
        if (limitHeight && std::isfinite(maxHeight)) lift = std::min(lift, std::max(0.0f, maxHeight - at.y));
        at += Vec::Up() * FreeDistance(at, Vec::Up(), lift);
    }
    self.SetPosition(at);
    Look();
}

void FollowCamera::Snap() {
    Transform* t = target_.Get();
    if (!t) return;
    yaw_ = t->EulerAngles().y;
    free_ = UnderLimit(DesiredPosition());
    Place(1.0f);
    placed_ = true;
}

void FollowCamera::OnEnable() {
    // Whatever moved the camera while this was off, it goes on from where it stands.
    if (!placed_) return;
    // Without this, the next frame would resume from the old free_ and jump back.
    free_ = GetTransform().Position();
    shown_ = Vec::Distance(free_, Pivot());
}

void FollowCamera::LateUpdate() {
    Transform* t = target_.Get();
    if (!t) return;
    if (!placed_) {
        Snap();
        return;
    }
    const float dt = Time::DeltaTime();
    // The heading moves first since DesiredPosition is built from yaw_. DeltaAngle takes the short
    // way round: from 350 to 10 degrees is +20, not -340.
    yaw_ += Mathf::DeltaAngle(yaw_, t->EulerAngles().y) * Closing(rotationDamping, dt);
    free_ = UnderLimit(free_ + (DesiredPosition() - free_) * Closing(positionDamping, dt));
    Place(Closing(releaseDamping, dt));
}

}  // namespace tw
