// How people and animals react to the pet: objects the pet knocks or uses name the
// characters who react (EmotionTrigger); each reacting character carries an
// EmotionHandler (sound, the on-screen exclamation mark, a later animation and maybe a
// short timed walk, once per life). EmoteInteraction starts reactions from the
// interaction framework; Emoticon is a switchable icon above a character's head.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/characters/spline_animator.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

// On an object that causes reactions. Scene setting: "CharactersToEmote" (objects).
// Operation "Emote" (messages and scene events name it). Interactions reach it as the
// object's EmoteReceiver (Behaviour stays the first base: the registry reaches
// components through their start).
class EmotionTrigger : public Behaviour, public EmoteReceiver {
    TW_TYPE(EmotionTrigger, Behaviour)
public:
    std::vector<Ref<GameObject>> CharactersToEmote;
    // Calls Emote on every listed character's EmotionHandler, in order; others are skipped.
    void Emote() override;
};

// A reacting character. A reaction: the sound at once, after EmotionTriggerDelay the
// exclamation mark of the level controller for 5 s and the character's achievement,
// AfterEmotionTriggerWaitTime later the after-emotion animation trigger (and the walk
// timer when UseSplineWalk); the walk's end fires AfterEmotionIdleTriggerName.
//
// Scene settings: "EmotionTriggerName" (not read), "EmotionTriggerDelay" (0),
//   "AfterEmotionTriggerName", "AfterEmotionIdleTriggerName" ("" = none),
//   "AfterEmotionTriggerWaitTime" (15), "UseSplineWalk", "EmotionCameraPoint" (not
//   read), "InteractionAudio" (clip path, "" = silent), "AudioVolume" (0.3, not read:
//   the sound plays at its source's own volume).
// State: "animator", "splineAnimation", "pet", "Active", "StartPosition", "audioSource".
// Operations: "Emote", "StartAudio", "EndAudio", "StartEmote", "AfterEmotionTrigger",
//   "HandleOnSplineCompleted", "HideExclamation".
class EmotionHandler : public Behaviour {
    TW_TYPE(EmotionHandler, Behaviour)
public:
    std::string EmotionTriggerName;
    float EmotionTriggerDelay = 0.0f;
    std::string AfterEmotionTriggerName;
    std::string AfterEmotionIdleTriggerName;
    float AfterEmotionTriggerWaitTime = 15.0f;
    bool UseSplineWalk = false;
    Ref<GameObject> EmotionCameraPoint;
    std::string InteractionAudio;
    float AudioVolume = 0.3f;

    Ref<Animator> animator;               // first one at or below the character
    Ref<SplineAnimator> splineAnimation;  // on the same object
    Ref<GameObject> pet;                  // "CharController"
    bool Active = false;                  // reacted already: a character reacts once
    glm::vec3 StartPosition{0.0f};        // local position when first enabled
    Ref<AudioSource> audioSource;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void Emote();
    // Plays InteractionAudio from the start on the character's audio source (added
    // when it has none).
    void StartAudio();
    // Stops the remembered audio source and removes it.
    void EndAudio();
    void StartEmote();
    void AfterEmotionTrigger();
    void HandleOnSplineCompleted();
    void HideExclamation();

private:
    int splineListener_ = 0;        // listener id on splineAnimation's completed event
    bool startRemembered_ = false;  // StartPosition taken at the first enable
};

// The icon above a character's head: a picture per emotion (materials told apart by
// name) and a talk bubble with 3D text labels.
// Scene settings: "TalkBubble", "TalkTexts" (TextMesh list), "Materials".
// State: "renderer" (the icon's renderer on this object). Operations: "ChangeEmotion",
// "ChangeTalkText" (scene events call them).
class Emoticon : public Behaviour {
    TW_TYPE(Emoticon, Behaviour)
public:
    Ref<GameObject> TalkBubble;
    std::vector<Ref<TextMesh>> TalkTexts;
    std::vector<MaterialPtr> Materials;
    Ref<Renderer> renderer;

    void Start() override;
    // Shows the icon with the first material named emoticonName (none when no name matches).
    void ChangeEmotion(std::string emoticonName);
    // Shows the bubble and writes text into every label.
    void ChangeTalkText(std::string text);
};

// Interaction kind: after "Delay" seconds (0) plays the sound, sets off the object's
// EmotionTrigger, retires itself when "RemoveAfterShow" and runs the follow-on.
// Operation "Emote".
class EmoteInteraction : public Interaction {
    TW_TYPE(EmoteInteraction, Interaction)
public:
    float Delay = 0.0f;
    bool RemoveAfterShow = false;

    void HandleInteraction() override;
    void Emote();
};

}  // namespace tw::game
