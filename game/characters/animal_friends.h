// Animals that react to the pet without being people: animals that chase the pet
// while it is inside their area (AIFollow switched by an AnimalChaseArea) and the
// hidden animal heads the pet collects for the collection screen. The sleeping puppy
// (PuppyFriend) lives with the interactions.
//
// Authoring rule: a chase area's volume holds no ground or props (any collider in it
// switches chasing on), and the chasing animal's own collider, if it has one, sits on
// a layer the area ignores.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/interactions/interaction.h"

namespace tw::game {

// A chasing animal. Every frame: not chasing: integer "running" -1 and its sound ends;
// chasing and farther than DistanceClose from the pet (at the animal's own height):
// "running" 1, turn towards it (spherical interpolation by FotationSpeed x frame time)
// and run forward at MoveSpeed; close: "running" 0 and its sound starts (FoundAudio at
// AudioVolume, looping when LoopAudio, through the animal's audio source, added when it
// has none). Without an object tagged "Player" it stands with "running" -1.
// Settings: "DistanceClose" (5), "MoveSpeed" (20), "FotationSpeed" (5), "FollowEnabled"
//   (false), "FoundAudio" (clip path), "LoopAudio" (true), "AudioVolume" (0.3).
// State: "target", "audioSource". Operations: "StartSound", "EndSound".
class AIFollow : public Behaviour {
    TW_TYPE(AIFollow, Behaviour)
public:
    static constexpr const char* kRunning = "running";
    float DistanceClose = 5.0f;
    float MoveSpeed = 20.0f;
    float FotationSpeed = 5.0f;
    bool FollowEnabled = false;
    std::string FoundAudio;
    bool LoopAudio = true;
    float AudioVolume = 0.3f;
    Ref<Transform> target;
    Ref<AudioSource> audioSource;

    void Start() override;
    void Update() override;
    void StartSound();
    // Stops the remembered source and removes it from the animal.
    void EndSound();

private:
    void SetRunning(int value);
    bool toldNoTarget_ = false;
};

// A trigger volume that switches its chasing animal: any collider entering or staying
// sets FollowingObject.FollowEnabled, any leaving clears it. Settings: "FollowingObject".
class AnimalChaseArea : public Behaviour {
    TW_TYPE(AnimalChaseArea, Behaviour)
public:
    Ref<AIFollow> FollowingObject;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Switch(bool on);
    bool toldMissing_ = false;
};

// Interaction kind: collects the animal head named like this object. Plays the sound,
// unlocks the head in the catalogue (LeaderboardServices.UnlockAnimalHeadAchievement),
// sends the analytics event "UnlockAnimalHeadAchievement" {name}, hides the object's
// own renderer (the first Renderer on the object itself; a PartModelRenderer hides every
// part) and removes its box collider so it can no longer be touched, and shows
// UnlockParticles when set. No follow-on.
// Settings: "UnlockParticles" (may be empty).
class AnimalFriendUnlockInteraction : public Interaction {
    TW_TYPE(AnimalFriendUnlockInteraction, Interaction)
public:
    static constexpr const char* kAnalyticsEvent = "UnlockAnimalHeadAchievement";
    Ref<GameObject> UnlockParticles;

    void HandleInteraction() override;
};

}  // namespace tw::game
