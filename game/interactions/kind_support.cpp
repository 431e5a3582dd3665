/*
 * Helps the interaction kinds find parts, switch scripts, draw travel times and shake objects. The
 * lookups return nullptr when nothing fits, so callers test the result and can report a gap once
 * through MissingParts. DyingShake runs two tweens over one shared Swing: the looping swing reads
 * the amplitude and turns the object, while the fade lowers that amplitude. Start calls Stop
 * first, so an old shake is undone before a new one begins.
 */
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

// The key holds step and setting but not the component, so two components sharing one MissingParts
// would silence each other's lines.
bool MissingParts::Report(const Component& who, const std::string& step, const std::string& setting) {
    if (!said_.insert(step + "|" + setting).second) return false;
    Log::Warning(who.Type().name + " " + step + ": " + ObjectPath(who.GetGameObject()) + " has no " + setting +
                 "; skipped");
    return true;
}

Animator* AnimatorOf(GameObject* g) { return g ? g->GetComponentInChildren<Animator>(true) : nullptr; }

GameObject* FindPet() { return FindObjectAnywhere(InteractionNames::Pet); }

Animator* PetModelAnimator() {
    // A model without an Animator doesn't end the search: it falls through to the rigs below the
    // pet controller, shown ones first, hidden ones last.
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

// The argument is a base time, so a larger value means a slower move: 2 gives 2 to 3 seconds.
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
    // The sample point is fixed, so callers vary the strength through factor: were n 0.5, the
    // result would be 625 x factor.
    float n = Noise::Perlin(9.5f, 0.0f);
    return (50.0f * n) * (50.0f * n) * factor;
}

void DyingShake::Start(Transform& t, Ref<Object> owner, float amplitude, float fadeSeconds) {
    Stop();
    auto state = std::make_shared<Swing>();
    state->target = &t;
    state->amplitude = amplitude;
    state_ = state;
    swing_ = Tween::Value(Ref<Object>(&t.GetGameObject()), 0.0f, 1.0f, kSwingSeconds,
                          [state](float s) {
                              float angle = s * state->amplitude;
                              // Turns by the difference alone: with 3 degrees applied and 5 wanted
                              // it adds 2, which keeps turns made by other code.
                              float delta = angle - state->applied;
                              state->applied = angle;
                              if (Transform* tr = state->target.Get(); tr && delta != 0.0f)
                                  tr->Rotate(Vec::Right(), delta, Space::Self);
                          })
                 .SetEase(Ease::Shake)
                 .SetLoops(-1);
    // A copy of the handle, since a later Start puts a new swing in swing_ and the callback below
    // must end just its own.
    Tween swing = swing_;
    // With the amplitude at 0 the next swing step turns the object back to rest; the
    // loop ends a cycle later.
    fade_ = Tween::Value(owner, amplitude, 0.0f, fadeSeconds, [state](float v) { state->amplitude = v; })
                .SetEase(Ease::OutQuad)
                .OnComplete([swing, owner, state]() mutable {
                    Tween::Value(owner, 0.0f, 1.0f, kSwingSeconds, nullptr).OnComplete([swing, state]() mutable {
                        if (!swing.IsRunning()) return;  // replaced or stopped meanwhile
                        swing.Cancel();
                        if (Transform* t = state->target.Get(); t && state->applied != 0.0f)
                            t->Rotate(Vec::Right(), -state->applied, Space::Self);
                        state->applied = 0.0f;
                    });
                });
}

void DyingShake::Stop() {
    // Both tweens are cancelled before the undo, so no later step turns the object again. Dropping
    // the state makes a second Stop harmless.
    swing_.Cancel();
    fade_.Cancel();
    if (state_) {
        if (Transform* t = state_->target.Get(); t && state_->applied != 0.0f)
            t->Rotate(Vec::Right(), -state_->applied, Space::Self);
        state_->applied = 0.0f;
    }
    state_.reset();
}

// ------------------------------------------------------------------ colliders

std::vector<Collider*> SolidCollidersOf(Rigidbody& body) {
    std::vector<Collider*> out;
    // A child with its own body has its colliders attached to that body, so the second test leaves
    // them out.
    for (Collider* c : body.GetGameObject().GetComponentsInChildren<Collider>(true))
        if (!c->IsTrigger() && c->AttachedRigidbody() == &body) out.push_back(c);
    return out;
}

}  // namespace tw::game
