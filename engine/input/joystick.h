// On-screen joystick: a stick drawn on the UI that turns one transform about world
// up and moves another along its forward while it is pushed. It reads the pointer
// callbacks its UI object receives, or an axis set by play scripts, and announces
// move-start / move / move-end to C++ subscribers.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/input/events.h"

namespace tw {

struct JoystickEvent {
    std::string joystickName;
    glm::vec2 axis{0.0f};  // the stick this frame, -1..1 each; zero for move-end
};

class OnScreenJoystick : public Behaviour {
    TW_TYPE(OnScreenJoystick, Behaviour)

public:
    // Subscribers of every joystick; the payload names the one that moved.
    static EventList<JoystickEvent>& OnMoveStart();  // first frame the stick is out of the dead zone
    static EventList<JoystickEvent>& OnMove();       // every frame it is out, the first one included
    static EventList<JoystickEvent>& OnMoveEnd();    // the frame after it came back, or when switched off
    // First joystick (inactive ones included) whose joystickName, or else object name, is `name`.
    static OnScreenJoystick* Find(const std::string& name);

    // joystickName, or the object name when that is empty.
    std::string JoystickName() const;
    // The stick this frame after the dead zone: zero inside it and while switched off.
    glm::vec2 Axis() const;
    bool IsMoving() const { return moving_; }
    // Whether it acts at all: enable, isActivated and the global on-screen switch.
    bool IsOn() const;

    // Play scripts: hold the stick at `axis` (clamped to the unit circle) until released;
    // it wins over a pointer while set.
    void SetScriptedAxis(glm::vec2 axis);
    void ReleaseScripted();

    // The two transforms it drives and its speeds (x: degrees per second of turning, y:
    // metres per second of moving). A vehicle takes them over while the pet drives it
    // and gives them back afterwards, so each has a getter beside its setter.
    Transform* TurnTransform() const { return turnTransform_.Get(); }
    Transform* MoveTransform() const { return moveTransform_.Get(); }
    glm::vec2 Speed() const { return speed_; }

    void SetEnable(bool on) { enable_ = on; }
    void SetActivated(bool on) { isActivated_ = on; }
    void SetTurnTransform(Transform* t) { turnTransform_ = t; }
    void SetMoveTransform(Transform* t) { moveTransform_ = t; }
    void SetSpeed(glm::vec2 s) { speed_ = s; }
    void SetDeadZone(float d) { deadZone_ = d; }
    void SetRadius(float r) { radius_ = r; }
    void SetJoystickName(std::string n) { joystickName_ = std::move(n); }

    // Each frame the stick is out (and on): turn, then move (along the turned forward
    // when both are the same transform), then the events. Switched off, it forgets
    // its pointer and scripted axis and sends move-end if it was moving.
    void Update() override;
    // Sends move-end when it was moving: a disabled stick never leaves a move hanging.
    void OnDisable() override;
    void OnPointerDown(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;

private:
    glm::vec2 RawAxis() const;
    void Move(glm::vec2 axis);
    void Release();
    void EndMove();

    // Settings (scene files).
    std::string joystickName_;
    bool enable_ = true;
    bool isActivated_ = true;
    glm::vec2 speed_{90.0f, 2.0f};  // x: degrees per second of turning, y: metres per second
    Ref<Transform> turnTransform_;
    Ref<Transform> moveTransform_;
    float deadZone_ = 0.1f;  // fraction of the radius that reads as zero
    float radius_ = 100.0f;  // pixels of drag for a full push (below 1 counts as 1)

    // State.
    bool pointerHeld_ = false;
    int pointerId_ = 0;
    glm::vec2 pressPosition_{0.0f};
    glm::vec2 pointerAxis_{0.0f};
    bool scripted_ = false;
    glm::vec2 scriptedAxis_{0.0f};
    bool moving_ = false;
};

}  // namespace tw
