// Items, speech and knock-overs: interaction kinds that show, hand over, drop or throw
// items, make people talk and change texts, plus ItemCollision, which scores an object
// the pet (or a vehicle it drives) bumps into. Delayed steps are calls of the kind's
// own operations by name, so they die with the component.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/graphic.h"
#include "game/interactions/interaction.h"

namespace tw::game {

// Seconds a speech bubble stays up.
inline constexpr float kBubbleSeconds = 5.0f;

// Shows a hidden item with a speech bubble.
// Scene settings: "Item" (hidden at start), "MessageText", "MessageTextch" (English,
// Chinese), "RemoveAfterShow" (retire when the bubble goes). State: "SpeedBubbleLabel"
// (found at start by the name "GameTalkText"). Operation: "HideBubble" (delayed step).
class GiveItemInteraction : public Interaction {
    TW_TYPE(GiveItemInteraction, Interaction)
public:
    Ref<GameObject> Item;
    std::string MessageText;
    std::string MessageTextch;
    Ref<Text> SpeedBubbleLabel;
    bool RemoveAfterShow = false;

    void Start() override;
    void HandleInteraction() override;
    void HideBubble();
};

// A person takes the item: bubble, the giver's animation trigger, the item dropped later.
// Scene settings: "Item", "MessageText" (one language), "SpeedBubbleLabel",
// "RemoveAfterShow" (not read), "DropItem", "DropItemDelay", "GiverStartAnimTrigger".
// Operations: "HandleDropItem", "HideBubble" (delayed steps).
class RecieveItemInteraction : public Interaction {
    TW_TYPE(RecieveItemInteraction, Interaction)
public:
    Ref<GameObject> Item;
    std::string MessageText;
    Ref<Text> SpeedBubbleLabel;
    bool RemoveAfterShow = false;
    bool DropItem = false;
    float DropItemDelay = 0.0f;
    std::string GiverStartAnimTrigger;

    void HandleInteraction() override;
    void HandleDropItem();
    void HideBubble();
};

// Releases held items so they fall: one per trigger (a dispenser) or all at once.
// Scene settings: "Item" (next to drop), "Items" (the rest, in order), "DeleteOnComplete"
// (retire 2 s after a trigger), "DropAll". Operation: "Delete" (delayed step).
class DropItemInteraction : public Interaction {
    TW_TYPE(DropItemInteraction, Interaction)
public:
    static constexpr float kDeleteDelay = 2.0f;
    Ref<GameObject> Item;
    std::vector<Ref<GameObject>> Items;
    bool DeleteOnComplete = false;
    bool DropAll = false;

    void HandleInteraction() override;
    void Delete();
    // Activates, detaches and releases one item into the physics world.
    static void Drop(GameObject& item);
};

// Throws a set of objects up along their own up axes, once; the object is untagged.
// Scene settings: "ObjectsToPopup", "Force" (200, an impulse), "DestroyAfterSec" (5, not read).
class PopupItemInteraction : public Interaction {
    TW_TYPE(PopupItemInteraction, Interaction)
public:
    std::vector<Ref<GameObject>> ObjectsToPopup;
    float Force = 200.0f;
    float DestroyAfterSec = 5.0f;

    void HandleInteraction() override;
};

// A kind whose every operation does nothing (kept so scenes can name it).
class WinItemInteraction : public Interaction {
    TW_TYPE(WinItemInteraction, Interaction)
public:
    void Start() override {}
    void HandleInteraction() override {}
    void HideBubble() {}
    void PutItemOnPet() {}
};

// A speech bubble for 5 s, then the follow-on.
// Scene settings: "MessageText", "MessageTextCh", "DestroyAfter" (remove the component
// after the bubble). State: "SpeedBubbleLabel" (looked up on every trigger).
// Operation: "HideBubble" (delayed step).
class SpeechInteraction : public Interaction {
    TW_TYPE(SpeechInteraction, Interaction)
public:
    std::string MessageText;
    std::string MessageTextCh;
    bool DestroyAfter = false;
    Ref<Text> SpeedBubbleLabel;

    void HandleInteraction() override;
    void HideBubble();
};

// Replaces the text of a screen label and/or a 3D text, then runs the follow-on.
// Scene settings: "TextToChange", "TextMeshText", "NewText".
class ChangeTextInteraction : public Interaction {
    TW_TYPE(ChangeTextInteraction, Interaction)
public:
    Ref<Text> TextToChange;
    Ref<TextMesh> TextMeshText;
    std::string NewText;

    void HandleInteraction() override;
};

// Scores an object the pet ("CharController") or a vehicle ("DriveObject",
// "DriveToObject", "CollideObject") knocks into: the first knock shows the score, throws
// the object up by "UpForce" and sets off its emotion trigger; every knock reports the
// object's achievement handler.
// Scene settings: "ItemName", "ItemName_CN", "CollisionScore", "IsGlassCeramic", "IsTin"
// (either: no thud), "UpForce" (7.5, an impulse). State: "Collided", "rigidbody".
class ItemCollision : public Behaviour {
    TW_TYPE(ItemCollision, Behaviour)
public:
    std::string ItemName;
    std::string ItemName_CN;
    int CollisionScore = 0;
    bool IsGlassCeramic = false;
    bool IsTin = false;
    bool Collided = false;
    float UpForce = 7.5f;

    void Start() override;
    void OnCollisionEnter(Collision& c) override;

private:
    Ref<Rigidbody> rigidbody;
};

}  // namespace tw::game
