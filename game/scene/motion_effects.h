// Motion effects: small behaviours that animate the object they sit on, each configured
// by its settings and started when its object starts or is switched on: screen elements
// that fly in or up, scale pops and bounces, spins, shakes, pans, steady rotation, facing
// a target or staying upright, a wheel turned by its physics wheel, and respawning after
// a fall. The interpolation is the engine's tweens (easings by their Ease names).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/controllers.h"
#include "engine/tween/tween.h"
#include "game/interactions/kind_support.h"

namespace tw::game {

// Where a FlyIn element comes from.
enum class FlyInUIDirection { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Flies a screen element in from 2000 units off its home: at start ("FlyInOnStart"),
// each switch-on ("FlyInOnEanbled") and on StartFlyIn. Home is the local position (the
// anchored position of a screen element) when no flight runs; a new trigger cancels the
// running flight and starts again from home, so a flight never lands off screen.
// Settings: "FlyInDirection" (Left), "Time" (1), "Delay" (0), "TweenType" (Linear),
// "FlyInOnStart", "FlyInOnEanbled". State: "StartOffset", "startX", "startY".
// Routine: "FlyInRoutine"; operation "StartFlyIn".
class FlyIn : public Behaviour {
    TW_TYPE(FlyIn, Behaviour)
public:
    static constexpr float kOffset = 2000.0f;
    FlyInUIDirection FlyInDirection = FlyInUIDirection::Left;
    float Time = 1.0f;
    float Delay = 0.0f;
    Ease TweenType = Ease::Linear;
    bool FlyInOnStart = false;
    bool FlyInOnEanbled = false;
    float StartOffset = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;

    void Start() override;
    void OnEnable() override;
    void StartFlyIn();
    Routine FlyInRoutine();
    bool Flying() const { return flying_; }

private:
    glm::vec3 Local() const;
    void SetLocal(glm::vec3 p);
    Tween MoveTo(glm::vec3 p, float seconds);
    Tween tween_;
    bool flying_ = false;
    bool homeKnown_ = false;
};

// Flies its object up by "MoveUpBy" over "Time" after "Delay", then switches it off: on
// each switch-on ("FlyInOnEanbled") or StartFlyUp, from "StartPos" (the local position at
// creation). The odd defaults (2000, 1000, 1000) are kept; scenes set their own.
// Routine: "FlyUpRoutine"; operation "StartFlyUp".
class FlyUp : public Behaviour {
    TW_TYPE(FlyUp, Behaviour)
public:
    bool FlyInOnEanbled = false;
    float Delay = 2000.0f;
    float Time = 1000.0f;
    float MoveUpBy = 1000.0f;
    Ease TweenType = Ease::Linear;
    glm::vec3 StartPos{0.0f};

    void Awake() override;
    void OnEnable() override;
    void StartFlyUp();
    Routine FlyUpRoutine();
};

// Pops from "InitialSize" to the scale it had at start ("EndSize") over "Time" after
// "Delay", easing "TweenType". Operation: "Pop".
class TransformPop : public Behaviour {
    TW_TYPE(TransformPop, Behaviour)
public:
    glm::vec3 InitialSize{0.0f};
    float Time = 0.0f;
    float Delay = 0.0f;
    Ease TweenType = Ease::Linear;
    glm::vec3 EndSize{1.0f};

    void Start() override;
    void Pop();
};

// A scale pop used by the score star and other screen elements: up to "Scale" on all
// axes, then back to (1, 1, 1), each half over "Time" seconds.
// Scene settings: "Scale", "Time", "BounceOnStart" (true), "BounceOnEnabled" (false:
// bounce "Delay" s after each switch-on), "Delay". Operation: "DoBounce".
class Bounce : public Behaviour {
    TW_TYPE(Bounce, Behaviour)
public:
    float Scale = 1.0f;
    float Time = 0.0f;
    bool BounceOnStart = true;
    bool BounceOnEnabled = false;
    float Delay = 0.0f;

    void Start() override;
    void OnEnable() override;
    // Scales up to Scale, then back to one; a bounce already running is replaced.
    void DoBounce();

private:
    Tween up_;
    Tween down_;
};

// Bobs up and down for ever: "BounceDistance" (10) above and below "startY" (the local y
// at start), each leg over "Duration" (1) seconds. Operation: "HandleBounce" (true: up).
class BounceUpDown : public Behaviour {
    TW_TYPE(BounceUpDown, Behaviour)
public:
    float Duration = 1.0f;
    float BounceDistance = 10.0f;
    float startY = 0.0f;

    void Start() override;
    void HandleBounce(bool up);

private:
    Tween tween_;
};

// Spins about its local z for ever: from the angle it has to 720 degrees over "SpinTime"
// (2) seconds, again and again. Routine: "Spin".
class RepeatSpin : public Behaviour {
    TW_TYPE(RepeatSpin, Behaviour)
public:
    float SpinTime = 2.0f;

    void Start() override;
    Routine Spin();
};

// Ten shakes 5 s apart (the first at once), each about the local right axis with the
// amplitude 0.06 (50 n)^2 dying away over 5 s (see DyingShake). Routine: "StartShake".
class RandomShake : public Behaviour {
    TW_TYPE(RandomShake, Behaviour)
public:
    static constexpr int kShakes = 10;
    static constexpr float kApart = 5.0f;
    static constexpr float kFactor = 0.06f;
    int shakesDone = 0;

    void Start() override;
    void OnDestroy() override;
    Routine StartShake();
    bool Shaking() const { return shake_.Running(); }

private:
    DyingShake shake_;
};

// Pans once per switch-on: to "Angle" (30) degrees left of its start heading over a
// quarter of "PanTime" (10), then to Angle right of it over half. State: "startRot".
class PanLeftRight : public Behaviour {
    TW_TYPE(PanLeftRight, Behaviour)
public:
    float Angle = 30.0f;
    float PanTime = 10.0f;
    glm::vec3 startRot{0.0f};

    void Awake() override;
    void OnEnable() override;

private:
    Sequence pan_;
};

// Turns its object about its own up axis by a random angle (0 to 360) once per switch-on,
// then switches itself off (the first activation turns it once, not twice).
class rRotate : public Behaviour {
    TW_TYPE(rRotate, Behaviour)
public:
    void OnEnable() override;
    void Start() override;

private:
    void TurnOnce();
    bool turned_ = false;
};

// Turns by "axisSpeed" degrees per second about each local axis, every frame.
class RotateObject : public Behaviour {
    TW_TYPE(RotateObject, Behaviour)
public:
    glm::vec3 axisSpeed{0.0f};

    void Update() override;
};

// Keeps its object upright in the world whatever its parent does.
class Lookup : public Behaviour {
    TW_TYPE(Lookup, Behaviour)
public:
    void Update() override;
};

// An arrow that points at "Waypoint" on every physics step; SetActive shows or hides its
// object. "MinDistanceArrow" (20) is not read.
class WaypointArrow : public Behaviour {
    TW_TYPE(WaypointArrow, Behaviour)
public:
    float MinDistanceArrow = 20.0f;
    Ref<GameObject> Waypoint;

    void FixedUpdate() override;
    void SetActive(bool active);
};

// Turns a wheel's visual about its local x on every physics step by the revolutions per
// minute of "wcComp" (a PhysicsWheel). "isDebug" is not read.
class Wheel_rotation : public Behaviour {
    TW_TYPE(Wheel_rotation, Behaviour)
public:
    Ref<PhysicsWheel> wcComp;
    bool isDebug = false;

    void FixedUpdate() override;

private:
    MissingParts missing_;
};

// Puts its object at "startPosition" at start and whenever it is strictly below "underY".
class Spawner : public Behaviour {
    TW_TYPE(Spawner, Behaviour)
public:
    glm::vec3 startPosition{0.0f};
    float underY = 0.0f;

    void Start() override;
    void Update() override;
};

}  // namespace tw::game
