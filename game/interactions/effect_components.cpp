/*
 * Small scene behaviours, each driven by its own engine callbacks. Most collision and trigger
 * handlers first test the other object's tag or name and then act: they switch objects, turn or
 * push a body, toggle a component, or break the object. The behaviours share no state with each
 * other, and what must happen only once is held in a flag on the component. Longer sequences run
 * as routines or as a delayed call by operation name, so the registered names must match the
 * strings used in the code.
 */
#include "game/interactions/effect_components.h"

#include <cctype>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

TW_REGISTER(EnableProps) {
    t.Field("Props", &EnableProps::Props);
    t.Field("DoEnable", &EnableProps::DoEnable);
    t.State("activated", &EnableProps::activated);
    t.Op("ActivateProps", &EnableProps::ActivateProps);
    t.RoutineOp("DropProps", &EnableProps::DropProps);
}

TW_REGISTER(TriggerEnable) {
    t.Field("TriggerTag", &TriggerEnable::TriggerTag);
    t.Field("TriggerOut", &TriggerEnable::TriggerOut);
    t.Field("TriggerIn", &TriggerEnable::TriggerIn);
}

TW_REGISTER(CornCollider) {}

TW_REGISTER(WallColliderRepel) { t.Field("RepelForce", &WallColliderRepel::RepelForce); }

TW_REGISTER(WaterSoundEffects) {}

TW_REGISTER(StopAnimation) {}

// Start schedules "BecomeBreakable" by this registered name, so the two strings have to change
// together.
TW_REGISTER(ExplodeCollide) {
    t.State("Exploder", &ExplodeCollide::Exploder);
    t.Field("CollisionTag", &ExplodeCollide::CollisionTag);
    t.State("Collided", &ExplodeCollide::Collided);
    t.State("Started", &ExplodeCollide::Started);
    t.State("timeUntilStarted", &ExplodeCollide::timeUntilStarted);
    t.Op("BecomeBreakable", &ExplodeCollide::BecomeBreakable);
}

// The size test comes first, so one index is valid for both strings: "Floor" equals "FLOOR", while
// "Floors" fails at once (6 against 5). Two empty strings count as equal, so a caller for whom
// empty means "unset" has to test that itself.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ------------------------------------------------------------------ EnableProps

void EnableProps::Start() {
    for (const Ref<GameObject>& r : Props)
        if (GameObject* p = r.Get(); p && !p->CompareTag(kNoHideTag)) p->SetActive(false);
}

// The once-only rule lives here and not in DropProps. The flag is set even when DoEnable is false
// and the routine ends at once, so switching DoEnable on later does not make another call work.
void EnableProps::ActivateProps() {
    Log::Info(Name() + " ActivateProps");
    if (!activated) StartRoutine(DropProps(), "DropProps");
    activated = true;
}

Routine EnableProps::DropProps() {
    if (!DoEnable) co_return;
    for (size_t i = 0; i < Props.size(); ++i) {
        // The wait stands before every prop but the first, so the first drops immediately and the
        // third 2 to 6 s after the start. An empty slot still uses up its wait.
        if (i > 0) co_await WaitForSeconds(Random::Range(1.0f, 3.0f));
        // Looked up after the wait, because the prop may have been destroyed meanwhile.
        GameObject* prop = Props[i].Get();
        if (!prop) continue;
        prop->SetActive(true);
        if (Rigidbody* rb = prop->GetComponentInChildren<Rigidbody>(true)) {
            // A sleeping body is not simulated, so it is woken to make the gravity take effect.
            rb->SetUseGravity(true);
            rb->WakeUp();
        }
        // Hiding runs as its own routine, so the 4 s do not hold up the next prop. With a gap of 2
        // s, two props are visible together for 2 s.
        StartRoutine(HideLater(Ref<GameObject>(prop)));
    }
}

// Takes the reference by value, so the routine keeps its own copy across the wait and can find out
// afterwards whether the prop still exists.
Routine EnableProps::HideLater(Ref<GameObject> prop) {
    co_await WaitForSeconds(kShownSeconds);
    if (GameObject* p = prop.Get()) p->SetActive(false);
}

// ------------------------------------------------------------------ TriggerEnable

void TriggerEnable::Swap(bool inside) {
    // Both states are set outright, not toggled, so a repeated call with the same value changes
    // nothing. Either object may be left unset.
    if (GameObject* out = TriggerOut.Get()) out->SetActive(!inside);
    if (GameObject* in = TriggerIn.Get()) in->SetActive(inside);
}

void TriggerEnable::Start() { Swap(false); }

void TriggerEnable::OnTriggerEnter(Collider& other) {
    if (other.GetGameObject().CompareTag(TriggerTag)) Swap(true);
}

void TriggerEnable::OnTriggerExit(Collider& other) {
    if (other.GetGameObject().CompareTag(TriggerTag)) Swap(false);
}

// ------------------------------------------------------------------ CornCollider

void CornCollider::OnCollisionEnter(Collision&) {
    // The box goes at the end of the frame; other contacts of this step must not turn it again.
    if (flat_) return;
    flat_ = true;
    Log::Info("CornCollider " + ObjectPath(GetGameObject()) + " lies flat");
    // Replaces the local rotation instead of adding to it, so a rotation set in the scene is lost.
    GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, float(Random::Range(-90, 90)), -90.0f));
    if (BoxCollider* box = GetComponent<BoxCollider>()) Destroy(box);
}

// ------------------------------------------------------------------ WallColliderRepel

void WallColliderRepel::OnCollisionEnter(Collision& c) {
    Log::Info("WallRepel");
    GameObject* other = c.gameObject;
    if (!other || !other->CompareTag(InteractionTags::Player)) return;
    Log::Info("WallRepel Player");
    // The direction comes from the way the player faces, not from the contact: forward (0, 0, 1)
    // with a force of 400 gives the impulse (0, 0, -400).
    if (c.rigidbody) c.rigidbody->AddForce(-other->GetTransform().Forward() * RepelForce, ForceMode::Impulse);
}

// ------------------------------------------------------------------ WaterSoundEffects

void WaterSoundEffects::SetSplash(bool on) {
    // Looked up on each call and not kept, so a splash object that appears later is still found.
    GameObject* splash = FindObjectAnywhere(kSplashSound);
    AudioSource* source = splash ? splash->GetComponent<AudioSource>() : nullptr;
    if (!source) {
        missing_.Report(*this, on ? "OnCollisionEnter" : "OnCollisionExit",
                        "scene object \"" + std::string(kSplashSound) + "\" with an audio source");
        return;
    }
    source->SetEnabled(on);
}

void WaterSoundEffects::OnCollisionEnter(Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag(InteractionTags::Player)) return;
    Log::Info("WaterSoundEffects splash on");
    SetSplash(true);
}

void WaterSoundEffects::OnCollisionExit(Collision&) {
    Log::Info("WaterSoundEffects splash off");
    SetSplash(false);
}

// ------------------------------------------------------------------ StopAnimation

void StopAnimation::OnCollisionEnter(Collision& c) {
    // Matches the object's name, where the other handlers here compare tags. Nothing in this class
    // switches the animation on again.
    if (!c.gameObject || c.gameObject->Name() != InteractionNames::Pet) return;
    if (Animation* a = GetComponent<Animation>()) a->SetEnabled(false);
}

// ------------------------------------------------------------------ ExplodeCollide

void ExplodeCollide::Start() {
    auto services = World::Get().FindAll<ShatterService>(true);
    // With several services the first one found is used. With none, Exploder keeps whatever it
    // held, so the test below covers both cases.
    if (!services.empty()) Exploder = services.front();
    if (!Exploder) missing_.Report(*this, "Start", "ShatterService in the scene (it will not break)");
    if (CollisionTag.empty()) missing_.Report(*this, "Start", "CollisionTag (nothing breaks it)");
    Invoke("BecomeBreakable", timeUntilStarted);
}

// Until this runs, contacts are ignored, so an object that lands on the floor in the first moments
// stays whole.
void ExplodeCollide::BecomeBreakable() { Started = true; }

void ExplodeCollide::OnCollisionEnter(Collision& c) {
    // The empty tag is ruled out here because it would otherwise match an object whose tag is
    // empty too.
    if (!Started || Collided || CollisionTag.empty() || !c.gameObject) return;
    if (!SameTextIgnoringCase(c.gameObject->Tag(), CollisionTag)) return;
    Log::Info("ExplodeCollide " + ObjectPath(GetGameObject()) + " breaks on " + c.gameObject->Name());
    AudioSource* source = GetComponent<AudioSource>();
    // The clip path is copied before the object is handed to the service. After that the source
    // pointer is only tested, never dereferenced, since the object may already be broken up.
    std::string clip = source ? source->ClipPath() : std::string();
    if (ShatterService* s = Exploder.Get())
        s->Shatter(GetGameObject());
    else
        missing_.Report(*this, "OnCollisionEnter", "ShatterService in the scene");
    EmoteOn(GetGameObject());
    // Set even when no service was found, so the emotion and the clip still happen only once.
    Collided = true;
    if (source) LevelLink::PlayClip(clip);
}

}  // namespace tw::game
