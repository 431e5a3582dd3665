// Orbit drivers of the level cameras: DragMouseOrbit swings the place's camera rig
// around the pet while the player drags mid-screen, DragMouseOrbitX is the variant that
// turns a viewer by dragging on its own collider, and WarehouseCamera orbits a display
// while the primary button is held. Each places its object on a sphere round `target`
// from a yaw, a clamped pitch and a distance.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace tw::game {

// Pitch clamp of every orbit driver: below -360 adds a turn, above 360 takes one off,
// then the angle is held within [min, max].
float ClampOrbitAngle(float angle, float min, float max);
// The rig's pose for a pitch, a yaw and a distance behind the target point.
glm::quat OrbitRotation(float pitch, float yaw);
glm::vec3 OrbitPosition(float pitch, float yaw, float distance, glm::vec3 target);

// What the two drag orbits share. Settings: "target" (the transform orbited), "distance"
// (5), "xSpeed"/"ySpeed" (120), "yMinLimit" (-20), "yMaxLimit" (80), "distanceMin" (0.5),
// "distanceMax" (15), "smoothTime" (2: how fast the swing dies out). State: "rotationYAxis"
// (yaw), "rotationXAxis" (pitch), "velocityX", "velocityY".
class OrbitDriver : public Behaviour {
    TW_TYPE(OrbitDriver, Behaviour)
public:
    Ref<Transform> target;
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float smoothTime = 2.0f;
    float rotationYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;

    // Start and re-enable take the current Euler angles; the start also freezes the
    // rotation of the object's own body, when it has one.
    void Start() override;
    void OnEnable() override;

protected:
    void TakeCurrentAngles();
    // The pitch clamped, the pose set from the angles and the distance, then the swing
    // damped by smoothTime.
    void PlaceAndDamp();
};

// One touch that moved drives it; with no touch down, the held primary mouse button's
// movement stands for that touch. Pointer movement counts in the engine's "Mouse X"
// axis units (0.1 per pixel), so a drag across the screen is a turn, not a spin.
class DragMouseOrbit : public OrbitDriver {
    TW_TYPE(DragMouseOrbit, OrbitDriver)
public:
    void LateUpdate() override;

    // The drag movement this frame in axis units; false when nothing drags (no touch
    // and no held mouse button, two or more touches, or no movement).
    static bool DragDelta(glm::vec2& delta);

protected:
    // Shortens `distance` by the distance to the first collider between the target and
    // the camera (triggers and the target's own colliders skipped), never below distanceMin.
    void PullInFrontOfWalls();
};

// Settings: those of OrbitDriver plus "zoomSpeed" (50). State: "m_lastMousePosition".
// A viewer turned by hand on a small stage: deltas count in pixels, as its factors expect.
// Drags on its own collider (OnMouseDown/OnMouseDrag) and the first touch turn it the
// other way round from DragMouseOrbit: yaw -= velocityX, pitch += velocityY.
class DragMouseOrbitX : public OrbitDriver {
    TW_TYPE(DragMouseOrbitX, OrbitDriver)
public:
    float zoomSpeed = 50.0f;
    glm::vec2 m_lastMousePosition{0.0f};

    void OnMouseDown() override;
    void OnMouseDrag() override;
    void LateUpdate() override;
};

// Settings: "target", "distance" (5; 2 from start), "xSpeed"/"ySpeed" (120), "yMinLimit"
// (-20), "yMaxLimit" (80), "distanceMin" (0.5), "distanceMax" (15). State: "x", "y" (yaw,
// pitch), "IsInRotationMode" (the primary button is held). No line test, no swing.
class WarehouseCamera : public Behaviour {
    TW_TYPE(WarehouseCamera, Behaviour)
public:
    Ref<Transform> target;
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool IsInRotationMode = false;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace tw::game
