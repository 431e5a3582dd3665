/*
 * Orbit drivers turn pointer movement into a yaw, a pitch and a distance, and place their object
 * on a sphere around a target. The two drag drivers add movement to a velocity, apply that
 * velocity to the angles each LateUpdate, then let PlaceAndDamp set the pose and shrink the
 * velocity, so a swing runs on after release. The warehouse driver adds axis input straight to its
 * angles and stops with the button. Angles are read from the transform at start, and again on
 * enable for the drag drivers, so orbiting continues from the current pose. Without a target
 * nothing moves.
 */
#include "game/control/orbit_cameras.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace tw::game {

namespace {

// Pointer pixels to the "Mouse X"/"Mouse Y" axis units the speeds are tuned for.
constexpr float kAxisPerPixel = 0.1f;

// Euler angles read back in [0, 360); a rig looking slightly up reads 350, which the
// pitch clamp would otherwise turn into the upper limit.
float SignedAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// A collider belongs to the target if the target is its own object or an ancestor, or if the
// rigidbody it is attached to sits on the target itself.
bool IsTargetCollider(const Collider& c, const Transform& target) {
    for (const Transform* t = &c.GetGameObject().GetTransform(); t; t = t->Parent())
        if (t == &target) return true;
    if (Rigidbody* body = c.AttachedRigidbody())
        if (&body->GetGameObject().GetTransform() == &target) return true;
    return false;
}

}  // namespace

// Only one turn is added or removed before the clamp. With limits -20 and 80, -370 becomes -10 and
// is kept, while 350 is left as it is and clamps to 80, so callers must store pitch as a signed
// angle.
float ClampOrbitAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return Mathf::Clamp(angle, min, max);
}

glm::quat OrbitRotation(float pitch, float yaw) { return Rot::Euler(pitch, yaw, 0.0f); }

// The offset points backwards along the rotated z axis, so an object with the matching
// OrbitRotation looks at the target. Pitch 0, yaw 0 and distance 5 give the target's position plus
// (0, 0, -5).
glm::vec3 OrbitPosition(float pitch, float yaw, float distance, glm::vec3 target) {
    return OrbitRotation(pitch, yaw) * glm::vec3(0.0f, 0.0f, -distance) + target;
}

// DragMouseOrbit --------------------------------------------------------------------

TW_REGISTER(OrbitDriver) {
    t.Field("target", &OrbitDriver::target);
    t.Field("distance", &OrbitDriver::distance);
    t.Field("xSpeed", &OrbitDriver::xSpeed);
    t.Field("ySpeed", &OrbitDriver::ySpeed);
    t.Field("yMinLimit", &OrbitDriver::yMinLimit);
    t.Field("yMaxLimit", &OrbitDriver::yMaxLimit);
    t.Field("distanceMin", &OrbitDriver::distanceMin);
    t.Field("distanceMax", &OrbitDriver::distanceMax);
    t.Field("smoothTime", &OrbitDriver::smoothTime);
    t.State("rotationYAxis", &OrbitDriver::rotationYAxis);
    t.State("rotationXAxis", &OrbitDriver::rotationXAxis);
    t.State("velocityX", &OrbitDriver::velocityX);
    t.State("velocityY", &OrbitDriver::velocityY);
}

// Only the pitch is made signed, because only the pitch is clamped; a yaw of 350 works as well as
// -10.
void OrbitDriver::TakeCurrentAngles() {
    glm::vec3 e = GetTransform().EulerAngles();
    rotationYAxis = e.y;
    rotationXAxis = SignedAngle(e.x);
}

void OrbitDriver::Start() {
    TakeCurrentAngles();
    // With its rotation frozen, the body cannot be turned by physics against the pose this driver
    // sets.
    if (Rigidbody* body = GetComponent<Rigidbody>())
        for (int axis = 0; axis < 3; ++axis) body->FreezeRotation(axis, true);
}

// Something else may have turned the object while this driver was off. Reading the angles again
// keeps the first frame from snapping back to the old ones.
void OrbitDriver::OnEnable() { TakeCurrentAngles(); }

// Dereferences the target unchecked, so both LateUpdate methods return early when there is none.
void OrbitDriver::PlaceAndDamp() {
    rotationXAxis = ClampOrbitAngle(rotationXAxis, yMinLimit, yMaxLimit);
    GetTransform().SetPositionAndRotation(OrbitPosition(rotationXAxis, rotationYAxis, distance,
                                                        target.Get()->Position()),
                                          OrbitRotation(rotationXAxis, rotationYAxis));
    // The velocity shrinks by a share that follows frame time: at 0.02 s and smoothTime 2 the
    // share is 0.04, so 10 becomes 9.6. This comes after the angles have used the full velocity.
    float k = Time::DeltaTime() * smoothTime;
    velocityX = Mathf::Lerp(velocityX, 0.0f, k);
    velocityY = Mathf::Lerp(velocityY, 0.0f, k);
}

// DragMouseOrbit --------------------------------------------------------------------

TW_REGISTER(DragMouseOrbit) {}

// Writes delta only when it returns true. A drag of 10 pixels gives 1 axis unit.
bool DragMouseOrbit::DragDelta(glm::vec2& delta) {
    int touches = Input::TouchCount();
    if (touches == 1) {
        Touch t = Input::GetTouch(0);
        // A resting finger returns here instead of falling through to the mouse test, so one touch
        // is never counted as mouse movement too.
        if (t.phase != TouchPhase::Moved) return false;
        delta = t.deltaPosition * kAxisPerPixel;
        return true;
    }
    if (touches > 1 || !Input::GetMouseButton(0)) return false;
    glm::vec2 d = Input::MouseDelta();
    if (d == glm::vec2(0.0f)) return false;
    delta = d * kAxisPerPixel;
    return true;
}

void DragMouseOrbit::PullInFrontOfWalls() {
    Transform* t = target.Get();
    glm::vec3 from = t->Position();
    glm::vec3 to = GetTransform().Position();
    glm::vec3 dir = to - from;
    float length = glm::length(dir);
    // With the camera exactly on the target there is no direction to cast along.
    if (length <= 0.0f) return;
    for (const RaycastHit& hit : Physics::RaycastAll(from, dir, length)) {
        // The line starts at the target's own position, so its colliders could otherwise be taken
        // for a wall.
        if (!hit.collider || IsTargetCollider(*hit.collider, *t)) continue;
        // Never closer than distanceMin: a wall right beside a narrow hallway would
        // otherwise put the camera inside the pet.
        distance = std::max(distance - hit.distance, distanceMin);
        return;
    }
}

void DragMouseOrbit::LateUpdate() {
    if (!target.Get()) return;
    glm::vec2 delta;
    if (DragDelta(delta)) {
        // Velocities are degrees per frame. At xSpeed 120 and distance 5, one axis unit adds 120 *
        // 1 * 5 * 0.02 = 12 to the yaw velocity; the pitch has no distance factor and gains 2.4.
        velocityX += xSpeed * delta.x * distance * 0.02f;
        velocityY += ySpeed * delta.y * 0.02f;
    }
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    // The clamp comes before the wall test, whose line runs to the clamped pose.
    rotationXAxis = ClampOrbitAngle(rotationXAxis, yMinLimit, yMaxLimit);
    // One scroll unit moves the camera by 5: from distance 5 it would reach 0 and is held at
    // distanceMin.
    distance = Mathf::Clamp(distance - Input::ScrollDelta().y * 5.0f, distanceMin, distanceMax);
    PullInFrontOfWalls();
    PlaceAndDamp();
}

// DragMouseOrbitX -------------------------------------------------------------------

TW_REGISTER(DragMouseOrbitX) {
    t.Field("zoomSpeed", &DragMouseOrbitX::zoomSpeed);
    t.State("m_lastMousePosition", &DragMouseOrbitX::m_lastMousePosition);
}

void DragMouseOrbitX::OnMouseDown() { m_lastMousePosition = Input::MousePosition(); }

void DragMouseOrbitX::OnMouseDrag() {
    glm::vec2 now = Input::MousePosition();
    // Old minus new position is the reverse of the movement, and LateUpdate subtracts the yaw
    // velocity, so the two signs cancel: moving the pointer right increases the yaw.
    glm::vec2 delta = m_lastMousePosition - now;
    if (Input::GetMouseButton(0)) {
        velocityX += delta.x * xSpeed * distance * 0.02f;
        velocityY += delta.y * ySpeed * 0.02f;
    }
    // Updated even when the button test fails, so movement made meanwhile does not arrive later as
    // one large delta.
    m_lastMousePosition = now;
}

void DragMouseOrbitX::LateUpdate() {
    if (!target.Get()) return;
    if (Input::TouchCount() >= 1) {
        Touch t = Input::GetTouch(0);
        // Gives OnMouseDrag a fresh starting point, so a new touch is not measured from where the
        // last one ended.
        if (t.phase == TouchPhase::Began) m_lastMousePosition = t.position;
        if (t.phase == TouchPhase::Moved) {
            glm::vec2 d = t.deltaPosition;
            velocityX -= distance * xSpeed * d.x * 0.1f;
            velocityY -= ySpeed * d.y * 0.1f;
        }
    }
    rotationYAxis -= velocityX;
    rotationXAxis += velocityY;
    distance = Mathf::Clamp(distance - Input::ScrollDelta().y * zoomSpeed, distanceMin, distanceMax);
    // The pitch has not been clamped yet at this point; PlaceAndDamp does it before setting the
    // pose.
    PlaceAndDamp();
}

// WarehouseCamera -------------------------------------------------------------------

TW_REGISTER(WarehouseCamera) {
    t.Field("target", &WarehouseCamera::target);
    t.Field("distance", &WarehouseCamera::distance);
    t.Field("xSpeed", &WarehouseCamera::xSpeed);
    t.Field("ySpeed", &WarehouseCamera::ySpeed);
    t.Field("yMinLimit", &WarehouseCamera::yMinLimit);
    t.Field("yMaxLimit", &WarehouseCamera::yMaxLimit);
    t.Field("distanceMin", &WarehouseCamera::distanceMin);
    t.Field("distanceMax", &WarehouseCamera::distanceMax);
    t.State("x", &WarehouseCamera::x);
    t.State("y", &WarehouseCamera::y);
    t.State("IsInRotationMode", &WarehouseCamera::IsInRotationMode);
}

void WarehouseCamera::Start() {
    glm::vec3 e = GetTransform().EulerAngles();
    x = e.y;
    y = SignedAngle(e.x);
    // Replaces whatever distance the scene set, so that setting has no effect once the object has
    // started.
    distance = 2.0f;
}

void WarehouseCamera::Update() {
    if (Input::GetMouseButtonDown(0)) IsInRotationMode = true;
    if (Input::GetMouseButtonUp(0)) IsInRotationMode = false;
}

void WarehouseCamera::LateUpdate() {
    Transform* t = target.Get();
    // Zoom sits behind this test too, so scrolling does nothing unless the button is held.
    if (!IsInRotationMode || !t) return;
    x += Input::GetAxis("Mouse X") * xSpeed * distance * 0.02f;
    y -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
    y = ClampOrbitAngle(y, yMinLimit, yMaxLimit);
    distance = Mathf::Clamp(distance - Input::ScrollDelta().y * 5.0f, distanceMin, distanceMax);
    GetTransform().SetPositionAndRotation(OrbitPosition(y, x, distance, t->Position()), OrbitRotation(y, x));
}

}  // namespace tw::game
