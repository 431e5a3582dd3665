/*
 * Turns a finger drag or a scripted axis into steering of two transforms. The pointer callbacks
 * and SetScriptedAxis only store state; Update reads it through IsOn and Axis, drives the
 * transforms and emits the events. moving_ carries over between frames, so a move-end goes out
 * only after a move-start. The event lists are shared by all joysticks and emptied by the World
 * reset handler, after which listeners must subscribe again.
 */
#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/pointer_event.h"

namespace tw {

TW_REGISTER(OnScreenJoystick) {
    t.Field("joystickName", &OnScreenJoystick::joystickName_);
    t.Field("enable", &OnScreenJoystick::enable_);
    t.Field("isActivated", &OnScreenJoystick::isActivated_);
    t.Field("speed", &OnScreenJoystick::speed_);
    t.Field("turnTransform", &OnScreenJoystick::turnTransform_);
    t.Field("moveTransform", &OnScreenJoystick::moveTransform_);
    t.Field("deadZone", &OnScreenJoystick::deadZone_);
    t.Field("radius", &OnScreenJoystick::radius_);
    t.State("moving", &OnScreenJoystick::moving_);
    t.Op("SetScriptedAxis", &OnScreenJoystick::SetScriptedAxis);
    t.Op("ReleaseScripted", &OnScreenJoystick::ReleaseScripted);
    t.Op("SetActivated", &OnScreenJoystick::SetActivated);
}

namespace {
glm::vec2 ClampToUnitCircle(glm::vec2 v) {
    float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

struct ResetRegistrar {
    ResetRegistrar() {
        World::AddResetHandler([] {
            OnScreenJoystick::OnMoveStart().Clear();
            OnScreenJoystick::OnMove().Clear();
            OnScreenJoystick::OnMoveEnd().Clear();
        });
    }
} gResetRegistrar;
}  // namespace

// Each list is a function-local static, built on first use, so code that runs during static
// initialization can already reach it.
EventList<JoystickEvent>& OnScreenJoystick::OnMoveStart() {
    static EventList<JoystickEvent> list("OnScreenJoystick move-start");
    return list;
}
EventList<JoystickEvent>& OnScreenJoystick::OnMove() {
    static EventList<JoystickEvent> list("OnScreenJoystick move");
    return list;
}
EventList<JoystickEvent>& OnScreenJoystick::OnMoveEnd() {
    static EventList<JoystickEvent> list("OnScreenJoystick move-end");
    return list;
}

OnScreenJoystick* OnScreenJoystick::Find(const std::string& name) {
    for (OnScreenJoystick* j : World::Get().FindAll<OnScreenJoystick>(true))
        if (!j->IsPendingDestroy() && j->JoystickName() == name) return j;
    return nullptr;
}

std::string OnScreenJoystick::JoystickName() const { return joystickName_.empty() ? Name() : joystickName_; }

bool OnScreenJoystick::IsOn() const { return enable_ && isActivated_ && OnScreenControls::Enabled(); }

glm::vec2 OnScreenJoystick::RawAxis() const {
    // The pointer state is still tracked underneath a scripted axis, so a finger still held takes
    // over again after ReleaseScripted.
    if (scripted_) return scriptedAxis_;
    return pointerHeld_ ? pointerAxis_ : glm::vec2(0.0f);
}

glm::vec2 OnScreenJoystick::Axis() const {
    if (!IsOn()) return glm::vec2(0.0f);
    glm::vec2 a = RawAxis();
    // Both sources are clamped to length 1, so the dead zone is a fraction of a full push. With
    // 0.1, (0.03, 0.04) has length 0.05 and reads zero, while (0.3, 0.4) passes through unscaled.
    float dz = std::clamp(deadZone_, 0.0f, 1.0f);
    // At exactly the dead zone the stick is still at rest, so a zero dead zone needs a push.
    return glm::length(a) <= dz ? glm::vec2(0.0f) : a;
}

void OnScreenJoystick::SetScriptedAxis(glm::vec2 axis) {
    scripted_ = true;
    scriptedAxis_ = ClampToUnitCircle(axis);
}

void OnScreenJoystick::ReleaseScripted() {
    scripted_ = false;
    scriptedAxis_ = glm::vec2(0.0f);
}

void OnScreenJoystick::Release() {
    pointerHeld_ = false;
    pointerAxis_ = glm::vec2(0.0f);
    ReleaseScripted();
}

void OnScreenJoystick::EndMove() {
    if (!moving_) return;
    // Cleared before emitting, so a listener that leads back here does not cause a second
    // move-end.
    moving_ = false;
    OnMoveEnd().Emit(JoystickEvent{JoystickName(), glm::vec2(0.0f)});
}

void OnScreenJoystick::Update() {
    if (!IsOn()) {
        // Dropping the pointer here means a finger that stays down has to press again once the
        // stick is back on.
        Release();
        EndMove();
        return;
    }
    glm::vec2 axis = Axis();
    if (axis == glm::vec2(0.0f)) {
        EndMove();
        return;
    }
    Move(axis);
    JoystickEvent ev{JoystickName(), axis};
    if (!moving_) {
        moving_ = true;
        OnMoveStart().Emit(ev);
    }
    OnMove().Emit(ev);
}

void OnScreenJoystick::Move(glm::vec2 axis) {
    float dt = Time::DeltaTime();
    if (Transform* turn = turnTransform_.Get()) turn->Rotate(glm::vec3(0, 1, 0), axis.x * speed_.x * dt, Space::World);
    if (Transform* move = moveTransform_.Get())
        move->SetPosition(move->Position() + move->Forward() * (axis.y * speed_.y * dt));
}

void OnScreenJoystick::OnDisable() {
    Release();
    EndMove();
}

void OnScreenJoystick::OnPointerDown(PointerEvent& e) {
    // The first pointer owns the stick; others are ignored until it is let go.
    if (pointerHeld_ || !IsOn()) return;
    pointerHeld_ = true;
    pointerId_ = e.pointerId;
    pressPosition_ = e.position;
    pointerAxis_ = glm::vec2(0.0f);
}

void OnScreenJoystick::OnDrag(PointerEvent& e) {
    if (!pointerHeld_ || e.pointerId != pointerId_) return;
    // With radius 100, a drag of (30, 40) gives (0.3, 0.4); a drag of (300, 400) gives (3, 4),
    // which is cut back to (0.6, 0.8).
    pointerAxis_ = ClampToUnitCircle((e.position - pressPosition_) / std::max(radius_, 1.0f));
}

void OnScreenJoystick::OnPointerUp(PointerEvent& e) {
    if (!pointerHeld_ || e.pointerId != pointerId_) return;
    // No event goes out here: the next Update finds a zero axis and sends move-end.
    pointerHeld_ = false;
    pointerAxis_ = glm::vec2(0.0f);
}

}  // namespace tw
