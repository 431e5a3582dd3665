// The interaction framework: the abstract base every interaction kind derives from
// (sound, follow-on chains, sparkle removal, retiring, camera focus, speech bubble),
// the once-only score record of an object, the direct trigger volume, and the plain
// sound-only kind. The action button lives in handle_object_action.h.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace tw::game {

// Tags the framework reads.
namespace InteractionTags {
inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* Player = "Player";
inline constexpr const char* CollideObject = "CollideObject";
inline constexpr const char* DriveObject = "DriveObject";
inline constexpr const char* DriveToObject = "DriveToObject";
}  // namespace InteractionTags

// Objects looked up by name.
namespace InteractionNames {
inline constexpr const char* Pet = "CharController";
inline constexpr const char* TalkText = "GameTalkText";
inline constexpr const char* Sparkle = "InteractionStarTwinkle";
inline constexpr const char* CameraRig = "Multipurpose Camera Rig";
}  // namespace InteractionNames

// True when the current language is Chinese.
bool ChineseText();
// chinese when the language is Chinese, else english.
const std::string& PickText(const std::string& chinese, const std::string& english);

// Speech bubble: shows `label` (its object and the text component) with `text`;
// hiding switches the label's object off. Both skip a missing label.
void ShowBubble(Text* label, const std::string& text);
void HideBubble(Text* label);
// The place's bubble label "GameTalkText" (inactive objects included), or nullptr.
Text* FindTalkText();

// How long a press of the action button at an interaction's object keeps the pet's
// controls locked, when the interaction decides it (a ride lasts as long as the ride).
struct ActionButtonLock {
    float seconds = 0.0f;
    // Among several interactions of one object that lock, the highest precedence wins
    // (the first in component order on a tie): a path-following ride over a plain one.
    int precedence = 0;
};

// Base of every interaction kind.
//
// Scene settings: "InteractionAudio" (clip path; empty = silent), "LoopAudio" (false),
// "AudioVolume" (0.3), "FollowOnInteraction" (the interaction started when this one
// has finished). State: "audioSource" (the source StartAudio uses).
// Operations: "HandleInteraction" (the kind's effect), "StartAudio", "EndAudio",
// "HandleFollowOnInteraction", "RemoveInteractionParticles".
class Interaction : public Behaviour {
    TW_TYPE(Interaction, Behaviour)
public:
    std::string InteractionAudio;
    bool LoopAudio = false;
    float AudioVolume = 0.3f;
    Ref<Interaction> FollowOnInteraction;

    // Runs the kind's effect.
    virtual void HandleInteraction() = 0;

    // The control lock this interaction imposes when the action button is pressed at
    // its object, which carries the action tag `tag`; none (the default) leaves the
    // lock to the action kind (see action_kinds.h).
    virtual std::optional<ActionButtonLock> ActionButtonLockFor(std::string_view tag) const;

    // Plays InteractionAudio on this object's audio source (added when missing); a
    // second start while it sounds does not restart it.
    void StartAudio();
    // Stops the sound and removes the audio source from the object.
    void EndAudio();
    // Removes the sparkle, then starts FollowOnInteraction. A chain that comes back to
    // an interaction already running in it is cut with an error line instead of
    // recursing for ever.
    void HandleFollowOnInteraction();
    // Destroys the first object named "InteractionStarTwinkle" at or below this one.
    void RemoveInteractionParticles();

protected:
    // Retiring: untag the object so the action button ignores it, and/or remove this
    // component (takes effect at the end of the frame, so the caller's later steps run).
    void Retire(bool untag, bool removeComponent);
    // Camera focus on a point object, and back to the pet.
    static void FocusCamera(GameObject* point);
    static void ReturnCamera();

    Ref<AudioSource> audioSource;
};

// The once-only score record of an interactive object.
//
// Scene settings: "ItemName", "ItemName_CN" (display names), "CollisionScore" (points),
// "InteractionGroup" (objects sharing a non-empty group count once for the place).
// State: "Interacted". Operation: "HandleInteractionScore".
class ItemInteract : public Behaviour {
    TW_TYPE(ItemInteract, Behaviour)
public:
    std::string ItemName;
    std::string ItemName_CN;
    int CollisionScore = 0;
    std::string InteractionGroup;
    bool Interacted = false;

    // First call only: score pop-up, the object's achievement handler, mission count.
    void HandleInteractionScore();
};

// Direct trigger volume: the pet ("Player") or a vehicle ("DriveToObject",
// "CollideObject") entering the object's volume scores the object once (when
// "GiveScore", default true) and runs its interaction on every entry.
class ColliderInteractionTrigger : public Behaviour {
    TW_TYPE(ColliderInteractionTrigger, Behaviour)
public:
    bool GiveScore = true;

    void OnTriggerEnter(Collider& other) override;
};

// Plays the interaction sound, nothing else.
class SimpleInteraction : public Interaction {
    TW_TYPE(SimpleInteraction, Interaction)
public:
    void HandleInteraction() override;
};

}  // namespace tw::game
