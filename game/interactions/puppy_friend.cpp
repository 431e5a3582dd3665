/*
 * Keeps a puppy asleep until the pet enters its trigger volume. Entry wakes it, plays its sound
 * and reports the achievement, and each stay step wakes it and turns it again. The handlers share
 * no stored state: everything lives in the animator and the audio source.
 */
#include "game/interactions/puppy_friend.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/achievements/leaderboard_services.h"
#include "game/interactions/interaction.h"

namespace tw::game {

TW_REGISTER(PuppyFriend) {}

namespace {
Animator* PuppyAnimator(const GameObject& g) {
    Animator* a = g.GetComponent<Animator>();
    return a ? a : g.GetComponentInChildren<Animator>(true);
}
}  // namespace

void PuppyFriend::SetSleeping(bool on) {
    if (Animator* a = PuppyAnimator(GetGameObject())) a->SetBool("IsSleeping", on);
}

void PuppyFriend::LookAtPet(const Collider& other) {
    Transform& self = GetTransform();
    glm::vec3 target = other.GetTransform().Position();
    // Aiming at the puppy's own height turns it without tilting: from height 0, a pet at (3, 2, 4)
    // is watched as (3, 0, 4). A pet straight above leaves no direction, so the turn is skipped.
    target.y = self.Position().y;
    if (glm::length(target - self.Position()) > 1e-4f) self.LookAt(target);
}

void PuppyFriend::Start() { SetSleeping(true); }

void PuppyFriend::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag(InteractionTags::Player)) return;
    SetSleeping(false);
    LookAtPet(other);
    if (AudioSource* s = GetComponent<AudioSource>()) {
        s->SetPlayOnAwake(true);
        s->Play();
    }
    if (LeaderboardServices* catalogue = World::Get().FindFirst<LeaderboardServices>())
        World::Guard(catalogue, "HandleAchievement", [catalogue] { catalogue->HandleAchievement(kAchievement); });
    else
        Log::Info(std::string("PuppyFriend: no achievement catalogue for ") + kAchievement);
}

void PuppyFriend::OnTriggerStay(Collider& other) {
    if (!other.GetGameObject().CompareTag(InteractionTags::Player)) return;
    // Repeated because OnTriggerExit has no tag check: another object leaving sets the sleeping
    // flag while the pet is still inside.
    SetSleeping(false);
    LookAtPet(other);
}

void PuppyFriend::OnTriggerExit(Collider&) {
    SetSleeping(true);
    if (Animator* a = PuppyAnimator(GetGameObject())) a->SetTrigger("trigger_sleep");
    if (AudioSource* s = GetComponent<AudioSource>()) {
        s->Stop();
        s->SetPlayOnAwake(false);
    }
}

}  // namespace tw::game
