// PuppyFriend: a sleeping puppy that wakes while the pet is in its volume, turns to
// watch it, barks through its own audio source and reports its achievement; anything
// leaving the volume puts it back to sleep.
#pragma once
#include "engine/core/component.h"

namespace tw::game {

// No settings. Uses the puppy's animation state machine (bool "IsSleeping", trigger
// "trigger_sleep") and audio source. Reports "achievementAnnoyTheDog" to the
// achievement catalogue (the first LeaderboardServices in the loaded scenes) on every entry.
class PuppyFriend : public Behaviour {
    TW_TYPE(PuppyFriend, Behaviour)
public:
    static constexpr const char* kAchievement = "achievementAnnoyTheDog";

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void SetSleeping(bool on);
    void LookAtPet(const Collider& other);
};

}  // namespace tw::game
