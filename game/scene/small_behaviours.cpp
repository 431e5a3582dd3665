/*
 * Small independent components that act through engine callbacks or a bound operation. Those with
 * only Start act once, on the render settings, a material or their object's lifetime; those with
 * Update or LateUpdate run again each frame. None of them calls another, but the render settings
 * and the time scale they write are shared by the whole scene.
 */
#include "game/scene/small_behaviours.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/services/application.h"

namespace tw::game {

TW_REGISTER(RandomMaterial) { t.Field("Materials", &RandomMaterial::Materials); }

void RandomMaterial::Start() {
    if (Materials.size() <= 1) return;
    auto* model = GetGameObject().GetComponentInChildren<PartModelRenderer>();
    if (!model) {
        Log::Warning("RandomMaterial: " + GetGameObject().Name() + " has no part model below it; nothing changes");
        return;
    }
    // The result is used as an index, so the upper bound must be exclusive: three materials allow
    // 0, 1 or 2.
    const int r = Random::Range(0, int(Materials.size()));
    model->SetSharedMaterial(Materials[size_t(r)]);
}

TW_REGISTER(Fog) { t.Field("fogColor", &Fog::fogColor); }

void Fog::Start() { RenderSettings::fogColor = fogColor; }

TW_REGISTER(SetAmbient) { t.Field("ambient", &SetAmbient::ambient); }

void SetAmbient::Start() {
    // The reference makes the assignment write to the shared render settings, so the effect builds
    // up: 0.4 becomes 0.6, and a second component makes it 0.9.
    Color& c = RenderSettings::ambientLight;
    c = Color{c.r * 1.5f, c.g * 1.5f, c.b * 1.5f, c.a * 1.5f};
}

TW_REGISTER(ParticleDelayStart) {
    t.Field("Delay", &ParticleDelayStart::Delay);
    t.State("particles", &ParticleDelayStart::particles);
    t.Op("StartParticles", &ParticleDelayStart::StartParticles);
}

void ParticleDelayStart::Awake() {
    particles = GetComponent<ParticleSystem>();
    ParticleSystem* p = particles.Get();
    if (!p) {
        Log::Warning("ParticleDelayStart: " + GetGameObject().Name() + " has no ParticleSystem; nothing to start");
        return;
    }
    // The flag prevents a later automatic start, and Stop ends an effect that is already playing.
    p->playOnAwake = false;
    p->Stop();
}

void ParticleDelayStart::Start() { Invoke("StartParticles", Delay); }

void ParticleDelayStart::StartParticles() {
    if (ParticleSystem* p = particles.Get()) p->Play();
}

TW_REGISTER(ParticleDestroy) {}

void ParticleDestroy::Start() { Destroy(&GetGameObject(), 3.0f); }

TW_REGISTER(RemoveInSeconds) {
    t.Field("SecondsToRemove", &RemoveInSeconds::SecondsToRemove);
    t.Op("Remove", &RemoveInSeconds::Remove);
}

void RemoveInSeconds::Start() {
    // A negative time also removes the object at once.
    if (SecondsToRemove <= 0.0f)
        Remove();
    else
        Destroy(&GetGameObject(), SecondsToRemove);
}

void RemoveInSeconds::Remove() { Destroy(&GetGameObject()); }

TW_REGISTER(FaceCamera) {}

void FaceCamera::Update() {
    // With no main camera the object keeps its last rotation.
    if (Camera* cam = Camera::Main()) GetTransform().LookAt(cam->GetTransform().Position());
}

TW_REGISTER(LockX) {}

void LockX::LateUpdate() {
    // LateUpdate runs after the Update calls, so a roll set there is removed in the same frame.
    glm::vec3 e = GetTransform().LocalEulerAngles();
    GetTransform().SetLocalEulerAngles({e.x, e.y, 0.0f});
}

TW_REGISTER(Quit) {}

void Quit::Update() {
    if (Input::GetKeyDown(Key::Escape)) Application::Quit();
}

TW_REGISTER(QuitOnEscapeOrBack) {}

void QuitOnEscapeOrBack::Update() {
    if (Input::GetKeyDown(Key::Escape)) Application::Quit();
}

TW_REGISTER(ResumeButton) {
    t.Field("LevelUnlockedPanel", &ResumeButton::LevelUnlockedPanel);
    t.Op("OnClick", &ResumeButton::OnClick);
}

void ResumeButton::OnClick() {
    if (GameObject* p = LevelUnlockedPanel.Get()) p->SetActive(false);
    // The time scale is set even when no panel is bound, so a game stopped at 0 still runs on.
    Time::SetTimeScale(1.0f);
}

}  // namespace tw::game
