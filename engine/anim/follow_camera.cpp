#include "engine/anim/follow_camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"

namespace tw {

TW_REGISTER(FollowCamera) {
    t.Field("target", &FollowCamera::target_);
    t.Field("distance", &FollowCamera::distance);
    t.Field("height", &FollowCamera::height);
    t.Field("positionDamping", &FollowCamera::positionDamping);
    t.Field("rotationDamping", &FollowCamera::rotationDamping);
    t.Field("lookAtHeight", &FollowCamera::lookAtHeight);
    t.Op("SetTarget", &FollowCamera::SetTarget);
    t.Op("Snap", &FollowCamera::Snap);
}

namespace {
// Share of the remaining gap closed this frame; frame-rate independent.
float Closing(float damping, float dt) {
    if (!std::isfinite(damping) || damping <= 0.0f) return 1.0f;
    return 1.0f - std::exp(-damping * dt);
}
}  // namespace

glm::vec3 FollowCamera::DesiredPosition() const {
    const Transform* t = target_.Get();
    if (!t) return GetTransform().Position();
    const Vec3 behind = Rot::Euler(0.0f, yaw_, 0.0f) * Vec::Back();
    return t->Position() + behind * distance + Vec::Up() * height;
}

void FollowCamera::Look(const Transform& target) {
    Transform& self = GetTransform();
    const Vec3 at = target.Position() + Vec::Up() * lookAtHeight;
    if (Vec::SqrMagnitude(at - self.Position()) > 1e-10f) self.LookAt(at);
}

void FollowCamera::Snap() {
    Transform* t = target_.Get();
    if (!t) return;
    yaw_ = t->EulerAngles().y;
    GetTransform().SetPosition(DesiredPosition());
    Look(*t);
    placed_ = true;
}

void FollowCamera::LateUpdate() {
    Transform* t = target_.Get();
    if (!t) return;
    if (!placed_) {
        Snap();
        return;
    }
    const float dt = Time::DeltaTime();
    yaw_ += Mathf::DeltaAngle(yaw_, t->EulerAngles().y) * Closing(rotationDamping, dt);
    Transform& self = GetTransform();
    const Vec3 now = self.Position();
    self.SetPosition(now + (DesiredPosition() - now) * Closing(positionDamping, dt));
    Look(*t);
}

}  // namespace tw
