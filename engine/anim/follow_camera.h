// FollowCamera: keeps its object (usually the camera) behind and above a target,
// smoothing both position and heading, so the view trails a moving pet or player. It
// follows in LateUpdate, after the target moved this frame, on scaled time.
//
// Scene settings:
//   target (transform ref)      what to follow; settable at run time (SetTarget)
//   distance (m, 5)             how far behind the target's heading
//   height (m, 2)               how far above the target
//   positionDamping (1/s, 5)    how fast the position closes on where it should be;
//                               0 or less: no lag
//   rotationDamping (1/s, 3)    how fast the heading turns to the target's; 0 or less: no lag
//   lookAtHeight (m, 0)         the point looked at, above the target's origin
//   enabled                     a disabled camera stays where it is
// Damping is frame-rate independent: each frame closes 1 - e^(-damping * dt) of the gap.
// The first frame with a target places the camera without lag; a target switched
// later is approached smoothly (Snap jumps at once).
#pragma once
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace tw {

class FollowCamera : public Behaviour {
    TW_TYPE(FollowCamera, Behaviour)

public:
    void SetTarget(Ref<Transform> target) { target_ = target; }
    Ref<Transform> Target() const { return target_; }
    // Puts the camera where it should be right now, with no smoothing.
    void Snap();
    // Where the camera heads for with the current smoothed heading.
    glm::vec3 DesiredPosition() const;

    float distance = 5.0f;
    float height = 2.0f;
    float positionDamping = 5.0f;
    float rotationDamping = 3.0f;
    float lookAtHeight = 0.0f;

    void LateUpdate() override;

private:
    void Look(const Transform& target);

    Ref<Transform> target_;
    float yaw_ = 0.0f;
    bool placed_ = false;
};

}  // namespace tw
