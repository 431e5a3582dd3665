// FollowCamera: keeps its object (usually the camera) behind and above a target,
// smoothing both position and heading, so the view trails a moving pet or player. It
// follows in LateUpdate, after the target moved this frame, on scaled time. It keeps the
// target in sight: solid colliders between the target and the camera pull it in, and a
// height limit keeps it under a room's ceiling.
//
// Scene settings:
//   target (transform ref)      what to follow; settable at run time (SetTarget)
//   distance (m, 5)             how far behind the target's heading
//   height (m, 2)               how far above the target
//   positionDamping (1/s, 5)    how fast the position closes on where it should be;
//                               0 or less: no lag
//   rotationDamping (1/s, 3)    how fast the heading turns to the target's; 0 or less: no lag
//   lookAtHeight (m, 0)         the point looked at (the pivot), above the target's origin
//   collisionRadius (m, 0.25)   radius of the sphere swept from the pivot towards the
//                               camera; 0 or less: nothing pulls the camera in
//   collisionMargin (m, 0.1)    room kept between the camera's sphere and what it hit
//   collisionMask (-1)          layers whose colliders block the view, one bit per layer
//   releaseDamping (1/s, 4)     how fast a pulled-in camera moves back out once the view
//                               is free again; 0 or less: at once
//   minDistance (m, 1)          pulled in closer than this, the camera rises by the
//                               shortfall (under maxHeight and anything above) and looks
//                               down on the target instead of into its back
//   limitHeight (false)         whether maxHeight holds
//   maxHeight (m, 0)            world height the camera never rises above (a ceiling
//                               less the sphere's radius, SetCeiling)
//   enabled                     a disabled camera stays where it is
// Damping is frame-rate independent: each frame closes 1 - e^(-damping * dt) of the gap.
// The first frame with a target places the camera without lag; a target switched
// later is approached smoothly (Snap jumps at once).
//
// Each frame: the free position (behind and above, smoothed, under maxHeight) is found as
// before any wall; then a sphere and a ray go from the pivot towards it. A hit pulls the
// camera in at once to collisionMargin before the hit, so no solid collider (triggers do
// not count) ever stands between pivot and camera; when the view clears it eases back out
// with releaseDamping; pulled in under minDistance it rises. The pivot itself never rises
// above maxHeight either.
#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace tw {

class FollowCamera : public Behaviour {
    TW_TYPE(FollowCamera, Behaviour)

public:
    void SetTarget(Ref<Transform> target) { target_ = target; }
    Ref<Transform> Target() const { return target_; }
    // Puts the camera where it should be right now, with no smoothing (walls still count).
    void Snap();
    // Where the camera heads for with the current smoothed heading, before the height
    // limit and walls.
    glm::vec3 DesiredPosition() const;
    // The point looked at and swept from: the target plus lookAtHeight, under maxHeight.
    glm::vec3 Pivot() const;
    // Keeps the camera's sphere under a ceiling at world height `y`.
    void SetCeiling(float y);
    // How far from the pivot the camera stands now (metres; shorter than the free
    // distance while something blocks the view).
    float ShownDistance() const { return shown_; }

    float distance = 5.0f;
    float height = 2.0f;
    float positionDamping = 5.0f;
    float rotationDamping = 3.0f;
    float lookAtHeight = 0.0f;
    float collisionRadius = 0.25f;
    float collisionMargin = 0.1f;
    int32_t collisionMask = -1;
    float releaseDamping = 4.0f;
    float minDistance = 1.0f;
    bool limitHeight = false;
    float maxHeight = 0.0f;

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Look();
    glm::vec3 UnderLimit(glm::vec3 p) const;
    // Distance from the pivot along `dir` (unit) that is free of solid colliders, up to `length`.
    float FreeDistance(glm::vec3 pivot, glm::vec3 dir, float length) const;
    // Places the camera on the line from the pivot to the free position: pulled in at
    // once when blocked, eased back out by `release` (0..1 of the gap) otherwise.
    void Place(float release);

    Ref<Transform> target_;
    float yaw_ = 0.0f;
    bool placed_ = false;
    glm::vec3 free_{0.0f};  // the smoothed position before walls
    float shown_ = 0.0f;    // the distance from the pivot the camera stands at
};

}  // namespace tw
