// Small companions of the pet controls and the menus: a joystick direction fix, a
// message button, a bouncing on-screen button, and the idle-clip players of the menu
// pets (speed and queued clip sequences on a legacy Animation).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/input/button.h"
#include "engine/tween/tween.h"

namespace tw::game {

// On a parent of an on-screen joystick: at Start, a joystick below it whose moving
// speed (speed.y) is negative gets it made positive, so pushing up walks forward.
class JoystickSwitch : public Behaviour {
    TW_TYPE(JoystickSwitch, Behaviour)
public:
    void Start() override;
};

// Sends a message to another object when the pointer goes down on this one and when it
// is released. Settings: "target" (object), "downMessage" ("OnClickDown"), "upMessage"
// ("OnClickUp"); an empty message or no target sends nothing, a target without a
// receiver is no error.
class DogButton : public Behaviour {
    TW_TYPE(DogButton, Behaviour)
public:
    Ref<GameObject> target;
    std::string downMessage = "OnClickDown";
    std::string upMessage = "OnClickUp";

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;

private:
    void Send(const std::string& message);
};

// Bobs an on-screen button up and down for ever while enabled. Settings: "BounceAmt"
// (2, canvas units each way), "BounceTime" (0.5 s per half), "TweenType" (easing,
// "Linear"), "InitialY" (the rest height, read from the object's rectangle when
// created). State: "button" (the OnScreenButton on the same object).
// Each half runs from InitialY to InitialY + BounceAmt (up) or - BounceAmt (down),
// then the other way round, again from InitialY.
class TouchButtonBounce : public Behaviour {
    TW_TYPE(TouchButtonBounce, Behaviour)
public:
    float BounceAmt = 2.0f;
    float BounceTime = 0.5f;
    Ease TweenType = Ease::Linear;
    float InitialY = 0.0f;
    Ref<OnScreenButton> button;
    Tween ltBounce;  // the running half

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // One half upwards (true) or downwards (false); the next half flips it.
    void Bounce(bool up);

private:
    float OffsetY() const;
    void SetOffsetY(float y);
};

// Menu pets: a random idle speed, so several pets on screen do not move in step. At
// Start the legacy Animation's "B_idle" (scenes whose name contains "Dog") or else
// "B_idle_loop" plays at a random speed in [0.5, 1.2].
class AnimSpeed : public Behaviour {
    TW_TYPE(AnimSpeed, Behaviour)
public:
    static constexpr float kMinSpeed = 0.5f;
    static constexpr float kMaxSpeed = 1.2f;
    void Start() override;
};

// Sets the speed of one clip of the legacy Animation at Start. Settings: "AnimName",
// "SpeedUp" (float, default 1).
class AnimSpeedUp : public Behaviour {
    TW_TYPE(AnimSpeedUp, Behaviour)
public:
    std::string AnimName;
    float SpeedUp = 1.0f;
    void Start() override;
};

// The dog's menu performance: at Start queues cross-fades through its idle, cry, play
// and sitting clips twice, ending on the looping "B_idle".
class DogAnims : public Behaviour {
    TW_TYPE(DogAnims, Behaviour)
public:
    // The clips in queue order.
    static std::vector<std::string> Sequence();
    void Start() override;
};

// The cat's version of DogAnims, ending on "B_idle_loop".
class CatAnims : public Behaviour {
    TW_TYPE(CatAnims, Behaviour)
public:
    static std::vector<std::string> Sequence();
    void Start() override;
};

}  // namespace tw::game
