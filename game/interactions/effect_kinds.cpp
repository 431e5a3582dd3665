/*
 * Interactions that change their object or the scene when triggered. HandleInteraction is the
 * entry point: it acts at once, starts a routine for a sequence, or schedules one of the class's
 * own operations by its registered name. Shared steps such as sound, camera, follow-on and
 * retiring are calls to helpers not specific to one kind, and their order matters where the
 * component or its object is about to go. References are resolved again after each delay, because
 * their targets may have vanished. In most kinds an unset part is reported and the remaining steps
 * still run.
 */
#include "game/interactions/effect_kinds.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/interactions/links.h"

namespace tw::game {

// The operation names registered in this and the following blocks are the strings that Invoke uses
// further down. Renaming one means changing both places.
TW_REGISTER(ScaleInteraction) {
    t.Field("ScaleTo", &ScaleInteraction::ScaleTo);
    t.Field("Time", &ScaleInteraction::Time);
    t.Field("EnabledObjects", &ScaleInteraction::EnabledObjects);
    t.Op("FinishScale", &ScaleInteraction::FinishScale);
}

TW_REGISTER(DominoObjectInteraction) {
    t.Field("DominoObjects", &DominoObjectInteraction::DominoObjects);
    t.Field("TimePerFall", &DominoObjectInteraction::TimePerFall);
    t.Field("Angle", &DominoObjectInteraction::Angle);
    t.Field("JoyStick", &DominoObjectInteraction::JoyStick);
    t.Field("JumpButton", &DominoObjectInteraction::JumpButton);
    t.RoutineOp("Topple", &DominoObjectInteraction::Topple);
}

TW_REGISTER(BuildSandCastleInteraction) {
    using K = BuildSandCastleInteraction;
    t.Field("SandCastlePieces", &K::SandCastlePieces);
    t.Field("SandParticles", &K::SandParticles);
    t.Field("BuildPieceWaitTime", &K::BuildPieceWaitTime);
    t.Field("PartnerAnimator", &K::PartnerAnimator);
    t.Field("RemoveAfterShow", &K::RemoveAfterShow);
    t.Field("AutoCamPoint", &K::AutoCamPoint);
    t.RoutineOp("Build", &K::Build);
}

TW_REGISTER(EnableObjectInteraction) {
    using K = EnableObjectInteraction;
    t.Field("Object", &K::Object);
    t.Field("Enable", &K::Enable);
    t.Field("DisableOnStart", &K::DisableOnStart);
    t.Field("Timer", &K::Timer);
    t.Field("RemoveOnComplete", &K::RemoveOnComplete);
    t.Op("SwitchObject", &K::SwitchObject);
}

TW_REGISTER(DisableScriptInteraction) { t.Field("Script", &DisableScriptInteraction::Script); }

TW_REGISTER(AnimationInteraction) {
    t.Field("AnimationTarget", &AnimationInteraction::AnimationTarget);
    t.Field("TriggerName", &AnimationInteraction::TriggerName);
    t.Field("AutoCamPoint", &AnimationInteraction::AutoCamPoint);
    t.Field("TimeCam", &AnimationInteraction::TimeCam);
    t.Op("CameraBack", &AnimationInteraction::CameraBack);
}

TW_REGISTER(ParticleInteraction) {
    t.Field("Particles", &ParticleInteraction::Particles);
    t.Field("TurnOn", &ParticleInteraction::TurnOn);
}

TW_REGISTER(ShaderPropertyInteraction) {
    using K = ShaderPropertyInteraction;
    t.Field("ShaderMaterial", &K::ShaderMaterial);
    t.Field("ShaderPropertyName", &K::ShaderPropertyName);
    t.Field("PropertyFrom", &K::PropertyFrom);
    t.Field("PropertyTo", &K::PropertyTo);
    t.Field("Time", &K::Time);
}

TW_REGISTER(StartFireInteraction) {
    t.Field("ChemicalGlass", &StartFireInteraction::ChemicalGlass);
    t.Op("ShowFire", &StartFireInteraction::ShowFire);
    t.Op("EmoteAtFire", &StartFireInteraction::EmoteAtFire);
}

TW_REGISTER(FireExtinguisherInteraction) {
    t.Field("UpForce", &FireExtinguisherInteraction::UpForce);
    t.Field("SideForce", &FireExtinguisherInteraction::SideForce);
    t.State("smokeParticles", &FireExtinguisherInteraction::smokeParticles);
    t.Op("HideSmoke", &FireExtinguisherInteraction::HideSmoke);
}

TW_REGISTER(CoffeeInteraction) {
    t.Field("CameraFilter", &CoffeeInteraction::CameraFilter);
    t.Field("StartDelay", &CoffeeInteraction::StartDelay);
    t.Field("EndDelay", &CoffeeInteraction::EndDelay);
    t.Op("StartEffect", &CoffeeInteraction::StartEffect);
    t.Op("EndEffect", &CoffeeInteraction::EndEffect);
}

TW_REGISTER(DrunkInteraction) {
    t.Field("CameraFilter", &DrunkInteraction::CameraFilter);
    t.Field("StartDelay", &DrunkInteraction::StartDelay);
    t.Field("EndDelay", &DrunkInteraction::EndDelay);
    t.Op("StartEffect", &DrunkInteraction::StartEffect);
    t.Op("EndEffect", &DrunkInteraction::EndEffect);
}

TW_REGISTER(ToyRocketInteraction) {
    t.Field("AutoCamPoint", &ToyRocketInteraction::AutoCamPoint);
    t.Field("WatchTime", &ToyRocketInteraction::WatchTime);
    t.State("apply_force_timer", &ToyRocketInteraction::apply_force_timer);
    t.Op("EndFlight", &ToyRocketInteraction::EndFlight);
}

namespace {
// Does nothing for an unset or destroyed object. A kind that wants the gap reported has to do so
// itself.
void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}
// Accepts null, which lets the sand castle be built without a pet or a partner.
void FireTrigger(Animator* a, const char* trigger) {
    if (a) a->SetTrigger(trigger);
}
}  // namespace

// ------------------------------------------------------------------ ScaleInteraction

void ScaleInteraction::Start() { SetScriptsEnabled(EnabledObjects, false); }

void ScaleInteraction::HandleInteraction() {
    Log::Info("ScaleInteraction HandleInteraction");
    SetScriptsEnabled(EnabledObjects, true);
    Tween::Scale(GetTransform(), ScaleTo, Time);
    StartAudio();
    // Uses the same Time as the tween, so FinishScale comes due as the scaling ends.
    Invoke("FinishScale", Time);
}

// Only the scripts go off. The running tween and the pending FinishScale carry on.
void ScaleInteraction::OnTriggerExit(Collider&) { SetScriptsEnabled(EnabledObjects, false); }

void ScaleInteraction::FinishScale() {
    if (AudioSource* source = GetComponent<AudioSource>()) Destroy(source);
    // The stored reference is dropped together with the source it pointed to, before the component
    // retires.
    audioSource.Reset();
    Retire(false, true);
}

// ------------------------------------------------------------------ DominoObjectInteraction

void DominoObjectInteraction::HandleInteraction() {
    Log::Info("DominoObjectInteraction HandleInteraction");
    StartRoutine(Topple(), "Topple");
}

Routine DominoObjectInteraction::Topple() {
    Show(JoyStick, false);
    Show(JumpButton, false);
    // Gives the axis only; how far a domino turns is set by Angle.
    const glm::vec3 axis = AxisOf(glm::vec3(-10.0f, 0.0f, 0.0f));
    for (size_t i = 0; i < DominoObjects.size(); ++i) {
        GameObject* domino = DominoObjects[i].Get();
        // An empty slot is skipped without a wait, so it leaves no gap in the row's timing.
        if (!domino) continue;
        Log::Info("rotate");
        Tween::RotateBy(domino->GetTransform(), axis, Angle, TimePerFall, Space::Self);
        // Waits exactly as long as the tween runs, so one domino moves at a time. Four dominoes at
        // 0.5 s take 2 s, and the controls stay hidden that long.
        co_await WaitForSeconds(TimePerFall);
    }
    // The controls return before the follow-on runs, so whatever the follow-on does to them is not
    // undone here.
    Show(JoyStick, true);
    Show(JumpButton, true);
    HandleFollowOnInteraction();
    // Comes last because it removes the component this routine belongs to.
    Retire(false, true);
}

// ------------------------------------------------------------------ BuildSandCastleInteraction

void BuildSandCastleInteraction::HandleInteraction() {
    Log::Info("BuildSandCastleInteraction HandleInteraction");
    StartRoutine(Build(), "Build");
}

Routine BuildSandCastleInteraction::Build() {
    FocusCamera(AutoCamPoint.Get());
    Animator* pet = nullptr;
    GameObject* model = LevelLink::PetModel();
    if (!model) {
        missing_.Report(*this, "Build", "level controller pet (the pet stays as it is)");
    } else {
        if (GameObject* controller = model->Parent()) {
            Transform& t = controller->GetTransform();
            glm::vec3 at = GetTransform().Position();
            // Aims at the castle's position but at the controller's own height, so the pet turns
            // without tilting. With the controller at height 1 and the castle at 0.2, it looks at
            // a point at height 1. The model's parent is turned, not the model itself.
            at.y = t.Position().y;
            t.LookAt(at);
        }
        pet = AnimatorOf(model);
    }
    // Held as a reference because the animator is used again after many waits and may be gone by
    // then. Without a pet it is empty and the triggers are skipped.
    Ref<Animator> petRef(pet);
    // With the default of 2 s the punches are about 0.67 s apart. Adding the 1 s pause after each
    // piece, a piece takes 3 s and four pieces take 12 s.
    const float w = BuildPieceWaitTime / 3.0f;
    for (size_t i = 0; i < SandCastlePieces.size(); ++i) {
        StartAudio();
        for (int punch = 0; punch < 3; ++punch) {
            FireTrigger(petRef.Get(), kPunch);
            // Shown with the first punch and left on through all three, then hidden just as the
            // piece appears.
            if (punch == 0) Show(SandParticles, true);
            co_await WaitForSeconds(w);
        }
        Show(SandParticles, false);
        // An empty slot shows nothing but still takes its full time, punches and sound included.
        Show(SandCastlePieces[i], true);
        co_await WaitForSeconds(BuildPieceWaitTime * 0.5f);
    }
    FireTrigger(petRef.Get(), kIdle);
    FireTrigger(PartnerAnimator.Get(), kExcited);
    // Nothing below waits, so the camera and the follow-on still run in the same stretch. A wait
    // added after this point would leave them to a component that is on its way out.
    if (RemoveAfterShow) Retire(true, true);
    if (AutoCamPoint) ReturnCamera();
    HandleFollowOnInteraction();
}

// ------------------------------------------------------------------ EnableObjectInteraction

void EnableObjectInteraction::Start() {
    // Written in both cases, so it overrides the state saved in the scene: with DisableOnStart
    // false, an object that was off is switched on. Enable plays no part until SwitchObject.
    if (GameObject* g = Object.Get()) g->SetActive(!DisableOnStart);
}

void EnableObjectInteraction::HandleInteraction() {
    Log::Info("EnableObjectInteraction HandleInteraction");
    Invoke("SwitchObject", Timer);
}

// A missing Object is only reported; the sound, the follow-on and the retiring still take place.
// Retiring stays last, after the follow-on has been started.
void EnableObjectInteraction::SwitchObject() {
    if (GameObject* g = Object.Get())
        g->SetActive(Enable);
    else
        missing_.Report(*this, "SwitchObject", "Object");
    StartAudio();
    HandleFollowOnInteraction();
    if (RemoveOnComplete) Retire(true, true);
}

// ------------------------------------------------------------------ DisableScriptInteraction

void DisableScriptInteraction::HandleInteraction() {
    Log::Info("DisableScriptInteraction HandleInteraction");
    Log::Info("DisableScriptInteraction");
    Component* script = Script.Get();
    // Destruction takes effect later, so a second trigger could still reach the component. The
    // pending test treats it as already gone instead of destroying it twice.
    if (!script || script->IsPendingDestroy()) {
        missing_.Report(*this, "HandleInteraction", "Script");
        return;
    }
    Destroy(script);
}

// ------------------------------------------------------------------ AnimationInteraction

void AnimationInteraction::HandleInteraction() {
    Log::Info("AnimationInteraction HandleInteraction");
    // Without an animator only the trigger is lost; the camera, sound and follow-on go ahead.
    if (Animator* a = AnimatorOf(AnimationTarget.Get()))
        a->SetTrigger(TriggerName);
    else
        missing_.Report(*this, "HandleInteraction", "AnimationTarget with an Animator");
    // Focusing and the scheduled return share one condition, so the camera is never sent off
    // without a way back. With TimeCam at 0 it is left alone.
    if (AutoCamPoint && TimeCam > 0.0f) {
        FocusCamera(AutoCamPoint.Get());
        Invoke("CameraBack", TimeCam);
    }
    StartAudio();
    // Runs at once and does not wait for CameraBack.
    HandleFollowOnInteraction();
}

// A separate operation so that Invoke can reach it by name.
void AnimationInteraction::CameraBack() { ReturnCamera(); }

// ------------------------------------------------------------------ ParticleInteraction

void ParticleInteraction::HandleInteraction() {
    Log::Info("ParticleInteraction HandleInteraction");
    // Sets the state outright, so triggering again with the same TurnOn changes nothing on the
    // object, though the sound and follow-on are started again.
    if (GameObject* p = Particles.Get())
        p->SetActive(TurnOn);
    else
        missing_.Report(*this, "HandleInteraction", "Particles");
    StartAudio();
    HandleFollowOnInteraction();
}

// ------------------------------------------------------------------ ShaderPropertyInteraction

void ShaderPropertyInteraction::Write(float v) {
    // Every write to the material goes through here. With no material or no property name each
    // step of the animation does nothing, so callers need no check of their own.
    if (ShaderMaterial && !ShaderPropertyName.empty()) ShaderMaterial->SetFloat(ShaderPropertyName, v);
}

void ShaderPropertyInteraction::Start() {
    if (!ShaderMaterial) missing_.Report(*this, "Start", "ShaderMaterial");
    if (ShaderPropertyName.empty()) missing_.Report(*this, "Start", "ShaderPropertyName");
    // Brings the material to the starting value, so the first trigger does not begin with a jump
    // from some other value.
    Write(PropertyFrom);
}

void ShaderPropertyInteraction::HandleInteraction() {
    Log::Info("ShaderPropertyInteraction HandleInteraction");
    // Two running tweens would write the same property in turn. After a new trigger the value
    // starts again at PropertyFrom, not where the old tween had got to.
    tween_.Cancel();
    // The callback runs on later frames, when the component may be gone, so it holds a reference
    // and checks it instead of capturing the bare pointer.
    Ref<ShaderPropertyInteraction> self(this);
    tween_ = Tween::Value(Ref<Object>(this), PropertyFrom, PropertyTo, Time, [self](float v) {
        if (ShaderPropertyInteraction* s = self.Get()) s->Write(v);
    });
    StartAudio();
    // Runs as the animation starts, not when it reaches PropertyTo.
    HandleFollowOnInteraction();
}

// ------------------------------------------------------------------ StartFireInteraction

void StartFireInteraction::HandleInteraction() {
    Log::Info("StartFireInteraction HandleInteraction");
    // The glass, its body and its smoke are checked separately. Whatever is missing is reported,
    // and the fire still starts.
    if (GameObject* glass = ChemicalGlass.Get()) {
        if (Rigidbody* rb = glass->GetComponentInChildren<Rigidbody>(true)) {
            rb->SetUseGravity(true);
            rb->WakeUp();
        } else {
            missing_.Report(*this, "HandleInteraction", "body in ChemicalGlass");
        }
        if (GameObject* smoke = glass->FindChildByName(kSmoke))
            smoke->SetActive(false);
        else
            missing_.Report(*this, "HandleInteraction", std::string("ChemicalGlass child \"") + kSmoke + "\"");
    } else {
        missing_.Report(*this, "HandleInteraction", "ChemicalGlass");
    }
    // Both delays count from the trigger, so the emotion follows the flames by 1 s.
    Invoke("ShowFire", 1.0f);
    Invoke("EmoteAtFire", 2.0f);
}

void StartFireInteraction::ShowFire() {
    // The flames are looked up below this object, not below the glass. If one is missing, the
    // other is still shown and the sound still starts.
    for (const char* name : {kFire1, kFire2}) {
        if (GameObject* fire = GetGameObject().FindChildByName(name))
            fire->SetActive(true);
        else
            missing_.Report(*this, "ShowFire", std::string("child \"") + name + "\"");
    }
    StartAudio();
}

void StartFireInteraction::EmoteAtFire() { EmoteOn(GetGameObject()); }

// ------------------------------------------------------------------ FireExtinguisherInteraction

void FireExtinguisherInteraction::Start() {
    // Found once here and kept for HandleInteraction and HideSmoke, which both skip the smoke
    // silently if the child was missing.
    smokeParticles = GetGameObject().FindChildByName(kSmoke);
    if (GameObject* smoke = smokeParticles.Get())
        smoke->SetActive(false);
    else
        missing_.Report(*this, "Start", std::string("child \"") + kSmoke + "\"");
}

void FireExtinguisherInteraction::HandleInteraction() {
    Log::Info("FireExtinguisherInteraction HandleInteraction");
    Show(smokeParticles, true);
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        // A kinematic body ignores forces and torques, so this has to come before the impulses.
        rb->SetKinematic(false);
        rb->WakeUp();
        const Transform& t = GetTransform();
        rb->AddTorque(t.Right() * SideForce, ForceMode::Impulse);
        // Follows the object's own up axis: standing upright with the default of 15 it gets (0,
        // 15, 0), and lying on its side it shoots off sideways.
        rb->AddForce(t.Up() * UpForce, ForceMode::Impulse);
    } else {
        missing_.Report(*this, "HandleInteraction", "Rigidbody");
    }
    Invoke("HideSmoke", kSmokeSeconds);
    StartAudio();
}

// Ends only the smoke; the body stays dynamic and goes on moving freely.
void FireExtinguisherInteraction::HideSmoke() { Show(smokeParticles, false); }

// ------------------------------------------------------------------ screen effects

void CoffeeInteraction::HandleInteraction() {
    Log::Info("CoffeeInteraction HandleInteraction");
    // First link of a chain: this schedules StartEffect, which schedules EndEffect.
    Invoke("StartEffect", StartDelay);
}

void CoffeeInteraction::StartEffect() {
    StartAudio();
    if (DistortionEffect* e = CameraFilter.Get())
        e->SetEnabled(true);
    else
        missing_.Report(*this, "StartEffect", "CameraFilter");
    // EndDelay counts from here and not from the trigger, so with the defaults the filter goes off
    // 1 + 5 = 6 s after the trigger.
    Invoke("EndEffect", EndDelay);
}

void CoffeeInteraction::EndEffect() {
    // A missing filter is passed over quietly, since StartEffect reports it.
    if (DistortionEffect* e = CameraFilter.Get()) e->SetEnabled(false);
}

void DrunkInteraction::HandleInteraction() {
    Log::Info("DrunkInteraction HandleInteraction");
    Invoke("StartEffect", StartDelay);
}

// Same chain as the coffee effect, but with a different filter type and its own delays. The sound
// starts even when the filter is missing.
void DrunkInteraction::StartEffect() {
    StartAudio();
    if (WobbleEffect* e = CameraFilter.Get())
        e->SetEnabled(true);
    else
        missing_.Report(*this, "StartEffect", "CameraFilter");
    Invoke("EndEffect", EndDelay);
}

void DrunkInteraction::EndEffect() {
    if (WobbleEffect* e = CameraFilter.Get()) e->SetEnabled(false);
}

// ------------------------------------------------------------------ ToyRocketInteraction

void ToyRocketInteraction::HandleInteraction() {
    Log::Info("ToyRocketInteraction HandleInteraction");
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        // Clears leftover motion, so the flight is shaped by the thrust and not by how the rocket
        // was moving before.
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetKinematic(false);
        rb->WakeUp();
    } else {
        missing_.Report(*this, "HandleInteraction", "Rigidbody (it cannot fly)");
    }
    // This value is what turns on the thrust in FixedUpdate; until it is set, each physics step
    // there returns at once.
    apply_force_timer = kThrustSeconds;
    FocusCamera(AutoCamPoint.Get());
    StartAudio();
    // With the defaults the thrust ends after 3 s and the rocket is watched coasting for 2 s more.
    Invoke("EndFlight", WatchTime);
}

void ToyRocketInteraction::FixedUpdate() {
    // Thrust per physics step, so the flight is the same at any frame rate.
    if (apply_force_timer <= 0.0f) return;
    // The forward axis is read anew on each step, so the push follows the nose as the rocket
    // turns.
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->AddForce(GetTransform().Forward() * kThrust, ForceMode::Force);
    // Counts physics time: with a step of 0.02 s, 3 s make about 150 pushes.
    apply_force_timer -= Time::FixedDeltaTime();
}

// The camera and the follow-on come before Destroy because this component sits on the object being
// destroyed.
void ToyRocketInteraction::EndFlight() {
    if (AutoCamPoint) ReturnCamera();
    HandleFollowOnInteraction();
    Destroy(&GetGameObject());
}

}  // namespace tw::game
