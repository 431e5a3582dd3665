/*
 * Runs animals that chase the pet and animal heads that the pet collects. AnimalChaseArea turns
 * trigger events into AIFollow's FollowEnabled flag, which AIFollow reads every frame to choose
 * between standing, running and sounding. Separately, AnimalFriendUnlockInteraction passes its
 * object's name to the achievement catalogue and then takes the head out of play.
 */
#include "game/characters/animal_friends.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/services/analytics.h"
#include "game/achievements/leaderboard_services.h"

namespace tw::game {

// ---------------------------------------------------------------- AIFollow
TW_REGISTER(AIFollow) {
    t.Field("DistanceClose", &AIFollow::DistanceClose);
    t.Field("MoveSpeed", &AIFollow::MoveSpeed);
    t.Field("FotationSpeed", &AIFollow::FotationSpeed);
    t.Field("FollowEnabled", &AIFollow::FollowEnabled);
    t.Field("FoundAudio", &AIFollow::FoundAudio);
    t.Field("LoopAudio", &AIFollow::LoopAudio);
    t.Field("AudioVolume", &AIFollow::AudioVolume);
    t.State("target", &AIFollow::target);
    t.State("audioSource", &AIFollow::audioSource);
    t.Op("StartSound", &AIFollow::StartSound);
    t.Op("EndSound", &AIFollow::EndSound);
}

// The pet is looked up once; Update does not search again if it is missing here.
void AIFollow::Start() {
    if (GameObject* pet = GameObject::FindWithTag(InteractionTags::Player))
        target = Ref<Transform>(&pet->GetTransform());
}

void AIFollow::SetRunning(int value) {
    if (Animator* a = GetGameObject().GetComponentInChildren<Animator>(true)) a->SetInteger(kRunning, value);
}

void AIFollow::Update() {
    if (!FollowEnabled) {
        SetRunning(-1);
        // Runs every idle frame, but returns at once when no source is remembered.
        EndSound();
        return;
    }
    Transform* pet = target.Get();
    if (!pet) {
        if (!toldNoTarget_) Log::Warning("AIFollow: no object tagged Player for " + Name() + "; it stands");
        toldNoTarget_ = true;
        SetRunning(-1);
        return;
    }
    Transform& self = GetTransform();
    const glm::vec3 here = self.Position();
    glm::vec3 p = pet->Position();
    // Flattening the target keeps the animal from tilting and makes the distance horizontal. A pet
    // 4 units away and 6 higher counts as 4, which is close at the default of 5, although the
    // straight line is about 7.2.
    p.y = here.y;
    if (glm::length(p - here) > DistanceClose) {
        SetRunning(1);
        const float dt = Time::DeltaTime();
        // At speed 5 and a 0.02 s frame the factor is 0.1, a tenth of the remaining turn.
        self.SetRotation(Rot::Slerp(self.Rotation(), Rot::LookRotation(p - here), FotationSpeed * dt));
        // Moves along the new facing rather than straight at the pet, so the path curves while the
        // animal is still turning.
        self.SetPosition(here + self.Forward() * (MoveSpeed * dt));
        return;
    }
    SetRunning(0);
    // Called on every close frame, so StartSound must ignore calls while its source is playing.
    // Running off again does not stop the sound; only switching the chase off does.
    StartSound();
}

void AIFollow::StartSound() {
    if (FoundAudio.empty()) return;
    if (AudioSource* playing = audioSource.Get(); playing && playing->IsPlaying()) return;
    AudioSource* src = GetComponent<AudioSource>();
    if (!src) src = GetGameObject().AddComponent<AudioSource>();
    audioSource = Ref<AudioSource>(src);
    src->SetVolume(AudioVolume);
    src->SetLoop(LoopAudio);
    src->SetClip(FoundAudio);
    src->Play();
}

// Removes the source even if it was on the animal before StartSound found it.
void AIFollow::EndSound() {
    AudioSource* src = audioSource.Get();
    if (!src) return;
    src->Stop();
    Destroy(src);
    audioSource.Reset();
}

// ---------------------------------------------------------------- AnimalChaseArea
TW_REGISTER(AnimalChaseArea) { t.Field("FollowingObject", &AnimalChaseArea::FollowingObject); }

void AnimalChaseArea::Switch(bool on) {
    if (AIFollow* f = FollowingObject.Get()) {
        f->FollowEnabled = on;
        return;
    }
    if (!toldMissing_) Log::Warning("AnimalChaseArea: no FollowingObject on " + Name() + "; nothing chases");
    toldMissing_ = true;
}

void AnimalChaseArea::OnTriggerEnter(Collider&) { Switch(true); }
// Repeating the switch while a collider stays undoes the "off" sent when another one leaves.
void AnimalChaseArea::OnTriggerStay(Collider&) { Switch(true); }
void AnimalChaseArea::OnTriggerExit(Collider&) { Switch(false); }

// ---------------------------------------------------------------- AnimalFriendUnlockInteraction
TW_REGISTER(AnimalFriendUnlockInteraction) {
    t.Field("UnlockParticles", &AnimalFriendUnlockInteraction::UnlockParticles);
}

// The object's name selects the animal, in any letter case. The event is sent even when no
// catalogue took the head. Only the renderer and box collider go; the object itself stays active.
void AnimalFriendUnlockInteraction::HandleInteraction() {
    Log::Info("AnimalFriendUnlockInteraction HandleInteraction");
    StartAudio();
    const std::string& animal = Name();
    if (LeaderboardServices* catalogue = LeaderboardServices::Instance.Get())
        catalogue->UnlockAnimalHeadAchievement(animal);
    else
        Log::Warning("AnimalFriendUnlockInteraction: no achievement catalogue; " + animal + " is not stored");
    Analytics::CustomEvent(kAnalyticsEvent, {{"name", animal}});
    if (Renderer* r = GetComponent<Renderer>()) r->SetEnabled(false);
    if (BoxCollider* box = GetComponent<BoxCollider>()) Destroy(box);
    if (GameObject* sparkle = UnlockParticles.Get()) sparkle->SetActive(true);
}

}  // namespace tw::game
