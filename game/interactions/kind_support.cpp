#include "game/interactions/kind_support.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/math/noise.h"
#include "engine/math/random.h"
#include "engine/math/vec.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

std::string ObjectPath(const GameObject& g) {
    std::string path = g.Name();
    for (const GameObject* p = g.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

bool MissingParts::Report(const Component& who, const std::string& step, const std::string& setting) {
    if (!said_.insert(step + "|" + setting).second) return false;
    Log::Warning(who.Type().name + " " + step + ": " + ObjectPath(who.GetGameObject()) + " has no " + setting +
                 "; skipped");
    return true;
}

Animator* AnimatorOf(GameObject* g) { return g ? g->GetComponentInChildren<Animator>(true) : nullptr; }

GameObject* FindPet() { return FindObjectAnywhere(InteractionNames::Pet); }

Animator* PetModelAnimator() {
    if (Animator* a = AnimatorOf(LevelLink::PetModel())) return a;
    GameObject* pet = FindPet();
    if (!pet) return nullptr;
    if (Animator* shown = Anim::FirstActiveAnimator(*pet)) return shown;
    return AnimatorOf(pet);
}

void SetScriptsEnabled(const std::vector<Ref<GameObject>>& objects, bool on) {
    for (const Ref<GameObject>& r : objects) {
        GameObject* g = r.Get();
        if (!g) continue;
        for (auto& c : g->Components()) {
            if (c->IsPendingDestroy() || !c->IsScript()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->SetEnabled(on);
        }
    }
}

float DrawTravelTime(float speed) { return speed + Random::Range(0.0f, 0.5f) * speed; }

glm::vec3 AxisOf(glm::vec3 v) { return Vec::Normalized(v); }

PathTimer* PathTimerOf(GameObject& g) {
    for (auto& c : g.Components()) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = dynamic_cast<PathTimer*>(c.get())) return t;
    }
    return nullptr;
}

// ------------------------------------------------------------------ DyingShake

float DyingShake::Amplitude(float factor) {
    float n = Noise::Perlin(9.5f, 0.0f);
    return (50.0f * n) * (50.0f * n) * factor;
}

void DyingShake::Start(Transform& t, Ref<Object> owner, float amplitude, float fadeSeconds) {
    Stop();
    target_ = &t;
    rest_ = t.LocalRotation();
    Tween swing = Tween::RotateBy(t, Vec::Right(), amplitude, kSwingSeconds, Space::Self)
                      .SetEase(Ease::Shake)
                      .SetLoops(-1);
    swing_ = swing;
    // The swing goes on a full cycle after the fade has brought its end to 0: by then it
    // swings by nothing and stands where it started, and the loop can end.
    fade_ = Tween::Value(owner, amplitude, 0.0f, fadeSeconds, [swing](float v) mutable { swing.SetEnd(v); })
                .SetEase(Ease::OutQuad)
                .OnComplete([this, owner] {
                    settle_ = Tween::Value(owner, 0.0f, 1.0f, kSwingSeconds, nullptr).OnComplete([this] {
                        swing_.Cancel();
                    });
                });
}

void DyingShake::Stop() {
    bool wasRunning = swing_.IsRunning();
    swing_.Cancel();
    fade_.Cancel();
    settle_.Cancel();
    if (wasRunning)
        if (Transform* t = target_.Get()) t->SetLocalRotation(rest_);
    target_.Reset();
}

// ------------------------------------------------------------------ colliders

std::vector<Collider*> SolidCollidersOf(Rigidbody& body) {
    std::vector<Collider*> out;
    for (Collider* c : body.GetGameObject().GetComponentsInChildren<Collider>(true))
        if (!c->IsTrigger() && c->AttachedRigidbody() == &body) out.push_back(c);
    return out;
}

}  // namespace tw::game
