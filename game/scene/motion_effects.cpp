#include "game/scene/motion_effects.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

namespace tw::game {

TW_REGISTER_ENUM(FlyInUIDirection, {{"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}});

TW_REGISTER(FlyIn) {
    t.Field("FlyInDirection", &FlyIn::FlyInDirection);
    t.Field("Time", &FlyIn::Time);
    t.Field("Delay", &FlyIn::Delay);
    t.Field("TweenType", &FlyIn::TweenType);
    t.Field("FlyInOnStart", &FlyIn::FlyInOnStart);
    t.Field("FlyInOnEanbled", &FlyIn::FlyInOnEanbled);
    t.State("StartOffset", &FlyIn::StartOffset);
    t.State("startX", &FlyIn::startX);
    t.State("startY", &FlyIn::startY);
    t.Op("StartFlyIn", &FlyIn::StartFlyIn);
    t.RoutineOp("FlyInRoutine", &FlyIn::FlyInRoutine);
}

TW_REGISTER(FlyUp) {
    t.Field("FlyInOnEanbled", &FlyUp::FlyInOnEanbled);
    t.Field("Delay", &FlyUp::Delay);
    t.Field("Time", &FlyUp::Time);
    t.Field("MoveUpBy", &FlyUp::MoveUpBy);
    t.Field("TweenType", &FlyUp::TweenType);
    t.State("StartPos", &FlyUp::StartPos);
    t.Op("StartFlyUp", &FlyUp::StartFlyUp);
    t.RoutineOp("FlyUpRoutine", &FlyUp::FlyUpRoutine);
}

TW_REGISTER(TransformPop) {
    t.Field("InitialSize", &TransformPop::InitialSize);
    t.Field("Time", &TransformPop::Time);
    t.Field("Delay", &TransformPop::Delay);
    t.Field("TweenType", &TransformPop::TweenType);
    t.State("EndSize", &TransformPop::EndSize);
    t.Op("Pop", &TransformPop::Pop);
}

TW_REGISTER(Bounce) {
    t.Field("Scale", &Bounce::Scale);
    t.Field("Time", &Bounce::Time);
    t.Field("BounceOnStart", &Bounce::BounceOnStart);
    t.Field("BounceOnEnabled", &Bounce::BounceOnEnabled);
    t.Field("Delay", &Bounce::Delay);
    t.Op("DoBounce", &Bounce::DoBounce);
}

TW_REGISTER(BounceUpDown) {
    t.Field("Duration", &BounceUpDown::Duration);
    t.Field("BounceDistance", &BounceUpDown::BounceDistance);
    t.State("startY", &BounceUpDown::startY);
    t.Op("HandleBounce", &BounceUpDown::HandleBounce);
}

TW_REGISTER(RepeatSpin) {
    t.Field("SpinTime", &RepeatSpin::SpinTime);
    t.RoutineOp("Spin", &RepeatSpin::Spin);
}

TW_REGISTER(RandomShake) {
    t.State("shakesDone", &RandomShake::shakesDone);
    t.RoutineOp("StartShake", &RandomShake::StartShake);
}

TW_REGISTER(PanLeftRight) {
    t.Field("Angle", &PanLeftRight::Angle);
    t.Field("PanTime", &PanLeftRight::PanTime);
    t.State("startRot", &PanLeftRight::startRot);
}

TW_REGISTER(rRotate) {}

TW_REGISTER(RotateObject) { t.Field("axisSpeed", &RotateObject::axisSpeed); }

TW_REGISTER(Lookup) {}

TW_REGISTER(WaypointArrow) {
    t.Field("MinDistanceArrow", &WaypointArrow::MinDistanceArrow);
    t.Field("Waypoint", &WaypointArrow::Waypoint);
    t.Op("SetActive", &WaypointArrow::SetActive);
}

TW_REGISTER(Wheel_rotation) {
    t.Field("wcComp", &Wheel_rotation::wcComp);
    t.Field("isDebug", &Wheel_rotation::isDebug);
}

TW_REGISTER(Spawner) {
    t.Field("startPosition", &Spawner::startPosition);
    t.Field("underY", &Spawner::underY);
}

// ------------------------------------------------------------------ FlyIn

glm::vec3 FlyIn::Local() const {
    if (auto* rt = dynamic_cast<RectTransform*>(&GetTransform())) {
        glm::vec2 a = rt->AnchoredPosition();
        return glm::vec3(a, rt->LocalPosition().z);
    }
    return GetTransform().LocalPosition();
}

void FlyIn::SetLocal(glm::vec3 p) {
    if (auto* rt = dynamic_cast<RectTransform*>(&GetTransform()))
        rt->SetAnchoredPosition(glm::vec2(p));
    else
        GetTransform().SetLocalPosition(p);
}

Tween FlyIn::MoveTo(glm::vec3 p, float seconds) {
    if (auto* rt = dynamic_cast<RectTransform*>(&GetTransform())) return UiTween::MoveTo(*rt, glm::vec2(p), seconds);
    return Tween::MoveLocal(GetTransform(), p, seconds);
}

void FlyIn::Start() {
    if (FlyInOnStart) StartFlyIn();
}

void FlyIn::OnEnable() {
    if (FlyInOnEanbled) StartFlyIn();
}

void FlyIn::StartFlyIn() {
    // A flight cut short by a new trigger still knows its real home.
    tween_.Cancel();
    StopRoutine("FlyInRoutine");
    if (flying_ && homeKnown_) {
        glm::vec3 p = Local();
        if (FlyInDirection == FlyInUIDirection::Left || FlyInDirection == FlyInUIDirection::Right)
            p.x = startX;
        else
            p.y = startY;
        SetLocal(p);
    }
    StartOffset = kOffset;
    StartRoutine(FlyInRoutine(), "FlyInRoutine");
}

Routine FlyIn::FlyInRoutine() {
    glm::vec3 p = Local();
    bool sideways = FlyInDirection == FlyInUIDirection::Left || FlyInDirection == FlyInUIDirection::Right;
    if (sideways) {
        startX = p.x;
        if (FlyInDirection == FlyInUIDirection::Left) StartOffset = -StartOffset;
        p.x = startX + StartOffset;
    } else {
        startY = p.y;
        if (FlyInDirection == FlyInUIDirection::Bottom) StartOffset = -StartOffset;
        p.y = startY + StartOffset;
    }
    homeKnown_ = true;
    flying_ = true;
    SetLocal(p);
    if (Delay > 0.0f) co_await WaitForSeconds(Delay);
    glm::vec3 now = Local();
    glm::vec3 home = sideways ? glm::vec3(startX, now.y, now.z) : glm::vec3(now.x, startY, now.z);
    Ref<FlyIn> self(this);
    tween_ = MoveTo(home, Time).SetEase(TweenType).OnComplete([self] {
        if (FlyIn* f = self.Get()) f->flying_ = false;
    });
}

// ------------------------------------------------------------------ FlyUp

void FlyUp::Awake() { StartPos = GetTransform().LocalPosition(); }

void FlyUp::OnEnable() {
    if (FlyInOnEanbled) StartFlyUp();
}

void FlyUp::StartFlyUp() {
    StopRoutine("FlyUpRoutine");
    StartRoutine(FlyUpRoutine(), "FlyUpRoutine");
}

Routine FlyUp::FlyUpRoutine() {
    Log::Info("StartFlyUp");
    Transform& t = GetTransform();
    t.SetLocalPosition(StartPos);
    co_await WaitForSeconds(Delay);
    glm::vec3 p = t.LocalPosition();
    Tween::MoveLocal(t, glm::vec3(p.x, p.y + MoveUpBy, p.z), Time).SetEase(TweenType);
    co_await WaitForSeconds(Time);
    GetGameObject().SetActive(false);
}

// ------------------------------------------------------------------ TransformPop

void TransformPop::Start() {
    EndSize = GetTransform().LocalScale();
    GetTransform().SetLocalScale(InitialSize);
    Invoke("Pop", Delay);
}

void TransformPop::Pop() { Tween::Scale(GetTransform(), EndSize, Time).SetEase(TweenType); }

// ------------------------------------------------------------------ Bounce

void Bounce::Start() {
    if (BounceOnStart) DoBounce();
}

void Bounce::OnEnable() {
    if (BounceOnEnabled) Invoke("DoBounce", Delay);
}

void Bounce::DoBounce() {
    // Progress updates bounce the star on every count; overlapping pops would fight
    // over the scale, so the newest one takes over.
    up_.Cancel();
    down_.Cancel();
    Ref<Bounce> self(this);
    up_ = Tween::Scale(GetTransform(), Vec3(Scale), Time);
    up_.OnComplete([self] {
        if (Bounce* b = self.Get()) b->down_ = Tween::Scale(b->GetTransform(), Vec3(1.0f), b->Time);
    });
}

// ------------------------------------------------------------------ BounceUpDown

void BounceUpDown::Start() {
    startY = GetTransform().LocalPosition().y;
    HandleBounce(true);
}

void BounceUpDown::HandleBounce(bool up) {
    tween_.Cancel();
    Ref<BounceUpDown> self(this);
    float to = up ? startY + BounceDistance : startY - BounceDistance;
    tween_ = Tween::MoveLocalY(GetTransform(), to, Duration).OnComplete([self, up] {
        if (BounceUpDown* b = self.Get()) b->HandleBounce(!up);
    });
}

// ------------------------------------------------------------------ RepeatSpin

void RepeatSpin::Start() { StartRoutine(Spin(), "Spin"); }

Routine RepeatSpin::Spin() {
    for (;;) {
        glm::vec3 e = GetTransform().LocalEulerAngles();
        Tween::RotateLocal(GetTransform(), glm::vec3(e.x, e.y, 720.0f), SpinTime);
        co_await WaitForSeconds(SpinTime);
    }
}

// ------------------------------------------------------------------ RandomShake

void RandomShake::Start() { StartRoutine(StartShake(), "StartShake"); }

void RandomShake::OnDestroy() { shake_.Stop(); }

Routine RandomShake::StartShake() {
    for (int i = 0; i < kShakes; ++i) {
        if (i > 0) co_await WaitForSeconds(kApart);
        shake_.Start(GetTransform(), Ref<Object>(this), DyingShake::Amplitude(kFactor));
        ++shakesDone;
    }
}

// ------------------------------------------------------------------ PanLeftRight

void PanLeftRight::Awake() {
    startRot = GetTransform().LocalEulerAngles();
    Log::Info("PanLeftRight start rotation " + std::to_string(startRot.x) + ", " + std::to_string(startRot.y) + ", " +
              std::to_string(startRot.z));
}

void PanLeftRight::OnEnable() {
    Log::Info("PanLeftRight " + std::to_string(startRot.y - Angle));
    pan_.Cancel();
    Transform& t = GetTransform();
    pan_ = Sequence::Create(Ref<Object>(this));
    pan_.Append(Tween::RotateLocal(t, glm::vec3(startRot.x, startRot.y - Angle, startRot.z), PanTime * 0.25f));
    pan_.Append(Tween::RotateLocal(t, glm::vec3(startRot.x, startRot.y + Angle, startRot.z), PanTime * 0.5f));
}

// ------------------------------------------------------------------ rRotate

void rRotate::TurnOnce() {
    turned_ = true;
    GetTransform().Rotate(glm::vec3(0.0f, 1.0f, 0.0f), Random::Range(0.0f, 360.0f), Space::Self);
    SetEnabled(false);
}

void rRotate::OnEnable() { TurnOnce(); }

void rRotate::Start() {
    // The first switch-on has turned it already.
    if (!turned_) TurnOnce();
}

// ------------------------------------------------------------------ RotateObject, Lookup

void RotateObject::Update() {
    float dt = Time::DeltaTime();
    GetTransform().Rotate(axisSpeed * dt, Space::Self);
}

void Lookup::Update() { GetTransform().SetRotation(Rot::Identity()); }

// ------------------------------------------------------------------ WaypointArrow

void WaypointArrow::FixedUpdate() {
    if (GameObject* w = Waypoint.Get()) GetTransform().LookAt(w->GetTransform().Position());
}

void WaypointArrow::SetActive(bool active) { GetGameObject().SetActive(active); }

// ------------------------------------------------------------------ Wheel_rotation

void Wheel_rotation::FixedUpdate() {
    PhysicsWheel* wheel = wcComp.Get();
    if (!wheel) {
        missing_.Report(*this, "FixedUpdate", "wcComp");
        return;
    }
    float degrees = Time::DeltaTime() * (wheel->Rpm() / 60.0f * 360.0f);
    GetTransform().Rotate(glm::vec3(1.0f, 0.0f, 0.0f), degrees, Space::Self);
}

// ------------------------------------------------------------------ Spawner

void Spawner::Start() { GetTransform().SetPosition(startPosition); }

void Spawner::Update() {
    if (GetTransform().Position().y < underY) GetTransform().SetPosition(startPosition);
}

}  // namespace tw::game
