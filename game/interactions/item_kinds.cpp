/*
 * Implements the interaction kinds that handle items, messages and text, plus ItemCollision, which
 * reacts to physical hits instead of a call to HandleInteraction. The kinds share a pattern: act
 * at once, then use Invoke with a registered operation name for what comes later, such as hiding
 * the bubble, dropping an item or retiring. They differ in when the follow-on starts: giving,
 * dropping and changing text start it during the call, while speech waits until its bubble is
 * hidden. The later steps read references again, because an object may have gone in the meantime.
 */
#include "game/interactions/item_kinds.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/interactions/links.h"

namespace tw::game {

TW_REGISTER(GiveItemInteraction) {
    t.Field("Item", &GiveItemInteraction::Item);
    t.Field("MessageText", &GiveItemInteraction::MessageText);
    t.Field("MessageTextch", &GiveItemInteraction::MessageTextch);
    t.State("SpeedBubbleLabel", &GiveItemInteraction::SpeedBubbleLabel);
    t.Field("RemoveAfterShow", &GiveItemInteraction::RemoveAfterShow);
    t.Op("HideBubble", &GiveItemInteraction::HideBubble);
}

TW_REGISTER(RecieveItemInteraction) {
    t.Field("Item", &RecieveItemInteraction::Item);
    t.Field("MessageText", &RecieveItemInteraction::MessageText);
    // A setting here, unlike in GiveItemInteraction and SpeechInteraction, which register it as
    // state because they look the label up themselves.
    t.Field("SpeedBubbleLabel", &RecieveItemInteraction::SpeedBubbleLabel);
    t.Field("RemoveAfterShow", &RecieveItemInteraction::RemoveAfterShow);
    t.Field("DropItem", &RecieveItemInteraction::DropItem);
    t.Field("DropItemDelay", &RecieveItemInteraction::DropItemDelay);
    t.Field("GiverStartAnimTrigger", &RecieveItemInteraction::GiverStartAnimTrigger);
    t.Op("HandleDropItem", &RecieveItemInteraction::HandleDropItem);
    t.Op("HideBubble", &RecieveItemInteraction::HideBubble);
}

TW_REGISTER(DropItemInteraction) {
    t.Field("Item", &DropItemInteraction::Item);
    t.Field("Items", &DropItemInteraction::Items);
    t.Field("DeleteOnComplete", &DropItemInteraction::DeleteOnComplete);
    t.Field("DropAll", &DropItemInteraction::DropAll);
    t.Op("Delete", &DropItemInteraction::Delete);
}

TW_REGISTER(PopupItemInteraction) {
    t.Field("ObjectsToPopup", &PopupItemInteraction::ObjectsToPopup);
    t.Field("Force", &PopupItemInteraction::Force);
    t.Field("DestroyAfterSec", &PopupItemInteraction::DestroyAfterSec);
}

TW_REGISTER(WinItemInteraction) {
    t.Op("HideBubble", &WinItemInteraction::HideBubble);
    t.Op("PutItemOnPet", &WinItemInteraction::PutItemOnPet);
}

TW_REGISTER(SpeechInteraction) {
    t.Field("MessageText", &SpeechInteraction::MessageText);
    t.Field("MessageTextCh", &SpeechInteraction::MessageTextCh);
    t.Field("DestroyAfter", &SpeechInteraction::DestroyAfter);
    t.State("SpeedBubbleLabel", &SpeechInteraction::SpeedBubbleLabel);
    t.Op("HideBubble", &SpeechInteraction::HideBubble);
}

TW_REGISTER(ChangeTextInteraction) {
    t.Field("TextToChange", &ChangeTextInteraction::TextToChange);
    t.Field("TextMeshText", &ChangeTextInteraction::TextMeshText);
    t.Field("NewText", &ChangeTextInteraction::NewText);
}

TW_REGISTER(ItemCollision) {
    t.Field("ItemName", &ItemCollision::ItemName);
    t.Field("ItemName_CN", &ItemCollision::ItemName_CN);
    t.Field("CollisionScore", &ItemCollision::CollisionScore);
    t.Field("IsGlassCeramic", &ItemCollision::IsGlassCeramic);
    t.Field("IsTin", &ItemCollision::IsTin);
    t.State("Collided", &ItemCollision::Collided);
    t.Field("UpForce", &ItemCollision::UpForce);
    t.State("rigidbody", &ItemCollision::rigidbody);
}

namespace {
// Lets physics move the object. One without a Rigidbody is left as it is.
void MakeDynamic(GameObject& g) {
    if (Rigidbody* rb = g.GetComponent<Rigidbody>()) rb->SetKinematic(false);
}
}  // namespace

// ------------------------------------------------------------------ GiveItemInteraction

void GiveItemInteraction::Start() {
    if (GameObject* item = Item.Get()) item->SetActive(false);
    SpeedBubbleLabel = FindTalkText();
}

void GiveItemInteraction::HandleInteraction() {
    Log::Info("GiveItemInteraction HandleInteraction");
    if (GameObject* item = Item.Get()) item->SetActive(true);
    // MessageText decides whether a bubble appears in either language: if it is empty, nothing is
    // shown even when MessageTextch has text.
    if (SpeedBubbleLabel && !MessageText.empty())
        ShowBubble(SpeedBubbleLabel.Get(), PickText(MessageTextch, MessageText));
    // The follow-on starts at once and does not wait for the bubble to go, so a follow-on that
    // writes to the same label replaces this message.
    HandleFollowOnInteraction();
    StartAudio();
    // Scheduled even when no bubble was shown, because HideBubble also does the retiring.
    Invoke("HideBubble", kBubbleSeconds);
}

// The member has the same name as the free function, so the namespace is needed; without it the
// name would resolve to this method. Retiring waits until now because this delayed call belongs to
// the component that Retire removes.
void GiveItemInteraction::HideBubble() {
    game::HideBubble(SpeedBubbleLabel.Get());
    if (RemoveAfterShow) Retire(true, true);
}

// ------------------------------------------------------------------ RecieveItemInteraction

void RecieveItemInteraction::HandleInteraction() {
    Log::Info("RecieveItemInteraction HandleInteraction");
    if (SpeedBubbleLabel && !MessageText.empty()) ShowBubble(SpeedBubbleLabel.Get(), MessageText);
    if (!GiverStartAnimTrigger.empty()) {
        // The object's own Animator is preferred, and its children are searched only when it has
        // none. With no Animator at all the trigger is skipped and the rest goes on.
        Animator* a = GetComponent<Animator>();
        if (!a) a = GetGameObject().GetComponentInChildren<Animator>(true);
        if (a) a->SetTrigger(GiverStartAnimTrigger);
    }
    if (DropItem) Invoke("HandleDropItem", DropItemDelay);
    Invoke("HideBubble", kBubbleSeconds);
}

// Physics takes over the body and the item leaves its parent, so it no longer moves with whatever
// carried it. An item that is gone by the time the delay ends is skipped.
void RecieveItemInteraction::HandleDropItem() {
    GameObject* item = Item.Get();
    if (!item) return;
    MakeDynamic(*item);
    item->GetTransform().SetParent(nullptr, true);
}

void RecieveItemInteraction::HideBubble() { game::HideBubble(SpeedBubbleLabel.Get()); }

// ------------------------------------------------------------------ DropItemInteraction

void DropItemInteraction::Drop(GameObject& item) {
    item.SetActive(true);
    item.GetTransform().SetParent(nullptr, true);
    if (Rigidbody* rb = item.GetComponent<Rigidbody>()) {
        rb->SetUseGravity(true);
        rb->SetKinematic(false);
        rb->WakeUp();
    }
}

void DropItemInteraction::HandleInteraction() {
    Log::Info("DropItemInteraction HandleInteraction");
    // This branch takes its objects from Items alone, leaves the list as it is and starts no
    // follow-on.
    if (DropAll) {
        for (auto& r : Items)
            if (GameObject* g = r.Get()) Drop(*g);
    } else {
        // Item is the next one to drop and Items is the queue behind it. With Item A and Items B,
        // C, three calls drop A, B and C in that order; a fourth finds nothing, so it drops
        // nothing and starts no follow-on, though the sound still plays.
        if (!Item && !Items.empty()) {
            Item = Items.front();
            Items.erase(Items.begin());
        }
        if (GameObject* item = Item.Get()) {
            Drop(*item);
            // Clearing the reference is what makes the next call take the front of the queue;
            // otherwise the same item would be dropped again.
            Item.Reset();
            HandleFollowOnInteraction();
        }
    }
    StartAudio();
    if (DeleteOnComplete) Invoke("Delete", kDeleteDelay);
}

// Untags the object as well as removing the component, so the action button no longer offers it.
void DropItemInteraction::Delete() { Retire(true, true); }

// ------------------------------------------------------------------ PopupItemInteraction

void PopupItemInteraction::HandleInteraction() {
    Log::Info("PopupItemInteraction HandleInteraction");
    StartAudio();
    for (auto& r : ObjectsToPopup) {
        GameObject* g = r.Get();
        if (!g) continue;
        Rigidbody* rb = g->GetComponent<Rigidbody>();
        if (!rb) continue;
        // An impulse does not move a kinematic body, so this has to come before the force.
        rb->SetKinematic(false);
        // The push follows the object's own up axis, so a tilted object flies off at its tilt. An
        // impulse is divided by mass: a Force of 10 gives a body of mass 2 a speed change of 5.
        rb->AddForce(g->GetTransform().Up() * Force, ForceMode::Impulse);
    }
    // The object loses its tag, so the button stops offering it, while the component stays in
    // place.
    Retire(true, false);
}

// ------------------------------------------------------------------ SpeechInteraction

void SpeechInteraction::HandleInteraction() {
    Log::Info("SpeechInteraction HandleInteraction");
    // Looked up on every run, so the label in use is the one present now.
    SpeedBubbleLabel = FindTalkText();
    if (SpeedBubbleLabel && !MessageText.empty())
        ShowBubble(SpeedBubbleLabel.Get(), PickText(MessageTextCh, MessageText));
    // Scheduled whether or not a bubble was shown, since the follow-on and the removal both hang
    // on HideBubble.
    Invoke("HideBubble", kBubbleSeconds);
    StartAudio();
}

void SpeechInteraction::HideBubble() {
    game::HideBubble(SpeedBubbleLabel.Get());
    // This kind leaves the sparkle alone, so it starts the follow-on itself.
    if (Interaction* next = FollowOnInteraction.Get()) next->HandleInteraction();
    // Comes after the follow-on. The tag stays on the object; only this component goes.
    if (DestroyAfter) Retire(false, true);
}

// ------------------------------------------------------------------ ChangeTextInteraction

void ChangeTextInteraction::HandleInteraction() {
    // The two targets are independent and each may be missing. The follow-on starts in either
    // case, and this kind plays no sound of its own.
    Log::Info("ChangeTextInteraction HandleInteraction");
    if (Text* t = TextToChange.Get()) t->SetText(NewText);
    if (TextMesh* m = TextMeshText.Get()) m->SetText(NewText);
    HandleFollowOnInteraction();
}

// ------------------------------------------------------------------ ItemCollision

void ItemCollision::Start() { rigidbody = GetComponent<Rigidbody>(); }

// The pet is recognised by its name, the others by tag. Score, push, emote and thud happen on the
// first accepted hit, while the achievement handler is called on each one: two hits with a
// CollisionScore of 10 give 10 points and two handler calls.
void ItemCollision::OnCollisionEnter(Collision& c) {
    GameObject* other = c.gameObject;
    if (!other) return;
    if (other->Name() != InteractionNames::Pet && !other->CompareTag(InteractionTags::DriveObject) &&
        !other->CompareTag(InteractionTags::DriveToObject) && !other->CompareTag(InteractionTags::CollideObject))
        return;
    if (!Collided) {
        LevelLink::Score(PickText(ItemName_CN, ItemName), CollisionScore);
        // Looks again in case Start found no body, for example because it was added later.
        if (!rigidbody) rigidbody = GetComponent<Rigidbody>();
        if (Rigidbody* rb = rigidbody.Get()) {
            rb->SetKinematic(false);
            // The push is along the world's up axis, whatever way the item is turned, and needs
            // the body non-kinematic first.
            rb->AddForce(glm::vec3(0.0f, UpForce, 0.0f), ForceMode::Impulse);
        }
        EmoteOn(GetGameObject());
        Collided = true;
        // Items marked as glass, ceramic or tin do not get the thud.
        if (!IsGlassCeramic && !IsTin) LevelLink::Thud();
    }
    FireAchievementOn(GetGameObject());
}

}  // namespace tw::game
