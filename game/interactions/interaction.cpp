/*
 * Supplies the steps that interaction kinds combine in their HandleInteraction: sound, speech
 * bubble, sparkle removal, camera target, retiring and the start of a follow-on interaction.
 * Follow-ons started through HandleFollowOnInteraction run nested inside the caller, and a stack
 * shared by all interactions records which ones are under way so that a loop is cut.
 * ColliderInteractionTrigger is a way in that needs no button: it records the score through
 * ItemInteract, then runs the interaction on the same object.
 */
#include "game/interactions/interaction.h"

#include <vector>

#include "engine/anim/follow_camera.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/interactions/links.h"
#include "game/state/language_choice.h"

namespace tw::game {

TW_REGISTER(Interaction) {
    t.Field("InteractionAudio", &Interaction::InteractionAudio);
    t.Field("LoopAudio", &Interaction::LoopAudio);
    t.Field("AudioVolume", &Interaction::AudioVolume);
    t.Field("FollowOnInteraction", &Interaction::FollowOnInteraction);
    t.State("audioSource", &Interaction::audioSource);
    t.Op("HandleInteraction", &Interaction::HandleInteraction);
    t.Op("StartAudio", &Interaction::StartAudio);
    t.Op("EndAudio", &Interaction::EndAudio);
    t.Op("HandleFollowOnInteraction", &Interaction::HandleFollowOnInteraction);
    t.Op("RemoveInteractionParticles", &Interaction::RemoveInteractionParticles);
}

TW_REGISTER(ItemInteract) {
    t.Field("ItemName", &ItemInteract::ItemName);
    t.Field("ItemName_CN", &ItemInteract::ItemName_CN);
    t.Field("CollisionScore", &ItemInteract::CollisionScore);
    t.Field("InteractionGroup", &ItemInteract::InteractionGroup);
    t.State("Interacted", &ItemInteract::Interacted);
    t.Op("HandleInteractionScore", &ItemInteract::HandleInteractionScore);
}

TW_REGISTER(ColliderInteractionTrigger) { t.Field("GiveScore", &ColliderInteractionTrigger::GiveScore); }

TW_REGISTER(SimpleInteraction) {}

bool ChineseText() { return ChineseLanguage(); }

// Returns a reference to one of the arguments, not a copy, so the result must not be kept longer
// than the strings passed in.
const std::string& PickText(const std::string& chinese, const std::string& english) {
    return ChineseText() ? chinese : english;
}

// The object and the component are both switched on, since a label with either one off would not
// show its text.
void ShowBubble(Text* label, const std::string& text) {
    if (!label) return;
    label->GetGameObject().SetActive(true);
    label->SetEnabled(true);
    label->SetText(text);
}

// Switches off just the object. The text and the component's enabled state stay as they were, and
// ShowBubble sets both anew.
void HideBubble(Text* label) {
    if (!label) return;
    label->GetGameObject().SetActive(false);
}

Text* FindTalkText() {
    GameObject* g = FindObjectAnywhere(InteractionNames::TalkText);
    return g ? g->GetComponent<Text>() : nullptr;
}

// ------------------------------------------------------------------ Interaction

std::optional<ActionButtonLock> Interaction::ActionButtonLockFor(std::string_view) const { return std::nullopt; }

// An audio source already on the object is reused, and either way it is recorded in audioSource,
// which is what EndAudio later stops and destroys. Loop and volume are applied on every call, even
// while the sound is playing.
void Interaction::StartAudio() {
    if (InteractionAudio.empty()) return;
    AudioSource* source = GetGameObject().GetComponent<AudioSource>();
    if (!source) source = GetGameObject().AddComponent<AudioSource>();
    audioSource = source;
    source->SetLoop(LoopAudio);
    // The clip is set only when it differs, so a repeated start leaves a playing clip untouched.
    if (source->ClipPath() != InteractionAudio) source->SetClip(InteractionAudio);
    source->SetVolume(AudioVolume);
    if (!source->IsPlaying()) source->Play();
}

// Does nothing unless StartAudio has recorded a source that still exists. The reference is
// cleared, so a second call returns early and a later StartAudio looks for a source afresh.
void Interaction::EndAudio() {
    AudioSource* source = audioSource.Get();
    if (!source) return;
    source->Stop();
    Destroy(source);
    audioSource.Reset();
}

namespace {
// Interactions whose follow-on is being started right now, innermost last.
std::vector<ObjectId>& FollowOnStack() {
    static std::vector<ObjectId> stack;
    return stack;
}
}  // namespace

// The own id is pushed before the search, so an interaction that names itself is caught too. For A
// to B to A: A pushes itself and runs B, B pushes itself, finds A in the stack, logs the error and
// pops; then A pops. Each push needs its pop on every path out, or a later chain would be cut by a
// stale id.
void Interaction::HandleFollowOnInteraction() {
    RemoveInteractionParticles();
    Interaction* next = FollowOnInteraction.Get();
    if (!next || next->IsPendingDestroy()) return;
    auto& stack = FollowOnStack();
    stack.push_back(Id());
    for (ObjectId id : stack) {
        if (id == next->Id()) {
            Log::Error("Interaction HandleFollowOnInteraction: the chain from " + Name() + " comes back to " +
                       next->Name() + "; stopped");
            stack.pop_back();
            return;
        }
    }
    // The search loop has ended by now, so the nested call may push to the same vector without
    // disturbing an iteration.
    World::Guard(next, "HandleInteraction", [&] { next->HandleInteraction(); });
    stack.pop_back();
}

void Interaction::RemoveInteractionParticles() {
    GameObject* sparkle = GetGameObject().FindChildByName(InteractionNames::Sparkle);
    if (sparkle && !sparkle->IsPendingDestroy()) Destroy(sparkle);
}

// The two flags are independent: a kind can leave the button's reach yet keep its component, or
// drop the component and keep the tag.
void Interaction::Retire(bool untag, bool removeComponent) {
    if (untag) GetGameObject().SetTag(InteractionTags::Untagged);
    if (removeComponent) Destroy(this);
}

// Without a point, a rig or a follow camera below the rig, the camera keeps its present target.
void Interaction::FocusCamera(GameObject* point) {
    if (!point) return;
    GameObject* rig = GameObject::Find(InteractionNames::CameraRig);
    FollowCamera* cam = rig ? rig->GetComponentInChildren<FollowCamera>() : nullptr;
    if (cam) cam->SetTarget(&point->GetTransform());
}

// Both the rig's camera and the pet must be found, otherwise the target stays as it is.
void Interaction::ReturnCamera() {
    GameObject* rig = GameObject::Find(InteractionNames::CameraRig);
    GameObject* pet = GameObject::Find(InteractionNames::Pet);
    FollowCamera* cam = rig ? rig->GetComponentInChildren<FollowCamera>() : nullptr;
    if (cam && pet) cam->SetTarget(&pet->GetTransform());
}

// ------------------------------------------------------------------ ItemInteract

void ItemInteract::HandleInteractionScore() {
    if (Interacted) return;
    LevelLink::Score(PickText(ItemName_CN, ItemName), CollisionScore);
    // Set before the achievement handler and the mission count run, so a call back into this
    // method from either one returns at once instead of scoring again.
    Interacted = true;
    FireAchievementOn(GetGameObject());
    LevelLink::Count(*this);
}

// ------------------------------------------------------------------ ColliderInteractionTrigger

void ColliderInteractionTrigger::OnTriggerEnter(Collider& other) {
    const GameObject& o = other.GetGameObject();
    if (!o.CompareTag(InteractionTags::Player) && !o.CompareTag(InteractionTags::DriveToObject) &&
        !o.CompareTag(InteractionTags::CollideObject))
        return;
    ItemInteract* item = GetComponent<ItemInteract>();
    if (item && item->Enabled() && GiveScore) item->HandleInteractionScore();
    Interaction* interaction = GetComponent<Interaction>();
    if (interaction && interaction->Enabled()) interaction->HandleInteraction();
}

// ------------------------------------------------------------------ SimpleInteraction

void SimpleInteraction::HandleInteraction() {
    Log::Info("SimpleInteraction HandleInteraction");
    StartAudio();
}

}  // namespace tw::game
