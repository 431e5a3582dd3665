/*
 * Plays out how characters react when the pet causes something. EmoteInteraction waits its delay
 * and calls EmotionTrigger, which passes the call to each listed EmotionHandler. The handler then
 * steps through sound, exclamation mark, later animation and optional walk by way of timed Invoke
 * calls and the spline's completed event, with Active blocking a second run. Emoticon stands apart
 * and only switches a character's icon and talk bubble when asked.
 */
#include "game/characters/emotions.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/achievements/leaderboard_services.h"
#include "game/state/place_controller.h"

namespace tw::game {

namespace {
constexpr float kExclamationSeconds = 5.0f;

// The label belongs to the current place and is shared by its characters, so it is fetched at each
// use and may be null.
GameObject* ExclamationLabel() {
    PlaceController* place = PlaceController::Current();
    return place ? place->ExclamationLabelObject() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- EmotionTrigger
TW_REGISTER(EmotionTrigger) {
    t.Field("CharactersToEmote", &EmotionTrigger::CharactersToEmote);
    t.Op("Emote", &EmotionTrigger::Emote);
}

// Empty references and objects without a handler are skipped. A character listed twice reacts
// once, because its second call stops at Active.
void EmotionTrigger::Emote() {
    Log::Info("EmotionTrigger Emote");
    // Copied: a reaction may change the list's objects while it runs.
    const auto characters = CharactersToEmote;
    for (const auto& c : characters)
        if (GameObject* g = c.Get())
            if (EmotionHandler* h = g->GetComponent<EmotionHandler>()) h->Emote();
}

// ---------------------------------------------------------------- EmotionHandler
TW_REGISTER(EmotionHandler) {
    t.Field("EmotionTriggerName", &EmotionHandler::EmotionTriggerName);
    t.Field("EmotionTriggerDelay", &EmotionHandler::EmotionTriggerDelay);
    t.Field("AfterEmotionTriggerName", &EmotionHandler::AfterEmotionTriggerName);
    t.Field("AfterEmotionIdleTriggerName", &EmotionHandler::AfterEmotionIdleTriggerName);
    t.Field("AfterEmotionTriggerWaitTime", &EmotionHandler::AfterEmotionTriggerWaitTime);
    t.Field("UseSplineWalk", &EmotionHandler::UseSplineWalk);
    t.Field("EmotionCameraPoint", &EmotionHandler::EmotionCameraPoint);
    t.Field("InteractionAudio", &EmotionHandler::InteractionAudio);
    t.Field("AudioVolume", &EmotionHandler::AudioVolume);
    t.State("animator", &EmotionHandler::animator);
    t.State("splineAnimation", &EmotionHandler::splineAnimation);
    t.State("pet", &EmotionHandler::pet);
    t.State("Active", &EmotionHandler::Active);
    t.State("StartPosition", &EmotionHandler::StartPosition);
    t.State("audioSource", &EmotionHandler::audioSource);
    // Invoke names StartEmote, AfterEmotionTrigger and HideExclamation by these same strings, so a
    // rename has to change both places.
    t.Op("Emote", &EmotionHandler::Emote);
    t.Op("StartAudio", &EmotionHandler::StartAudio);
    t.Op("EndAudio", &EmotionHandler::EndAudio);
    t.Op("StartEmote", &EmotionHandler::StartEmote);
    t.Op("AfterEmotionTrigger", &EmotionHandler::AfterEmotionTrigger);
    t.Op("HandleOnSplineCompleted", &EmotionHandler::HandleOnSplineCompleted);
    t.Op("HideExclamation", &EmotionHandler::HideExclamation);
}

void EmotionHandler::OnEnable() {
    Transform& t = GetTransform();
    // Remembered once: a character that starts at its parent's origin would otherwise
    // take wherever it was moved to as its new start on the next enable.
    if (!startRemembered_) {
        StartPosition = t.LocalPosition();
        startRemembered_ = true;
    }
    // The walk is stopped before the position is put back, so it does not carry on from there.
    // Until Start has run the reference is empty and there is nothing to stop.
    if (UseSplineWalk)
        if (SplineAnimator* s = splineAnimation.Get()) s->SetEnabled(false);
    t.SetLocalPosition(StartPosition);
}

void EmotionHandler::Start() {
    animator = GetGameObject().GetComponentInChildren<Animator>(true);
    pet = GameObject::Find("CharController");
    splineAnimation = GetComponent<SplineAnimator>();
    SplineAnimator* s = splineAnimation.Get();
    if (UseSplineWalk && s) {
        // The listener holds a Ref instead of a raw pointer, so an event arriving after this
        // handler is gone does nothing.
        Ref<EmotionHandler> self(this);
        splineListener_ = s->OnSplineCompleted.AddListener([self] {
            if (EmotionHandler* h = self.Get()) h->HandleOnSplineCompleted();
        });
        // The walk must wait for AfterEmotionTrigger to enable it.
        s->SetEnabled(false);
    }
}

// With a delay of 2 and the default wait of 15, the sound starts at 0 s, the mark shows from 2 s
// to 7 s and the after-emotion animation fires at 17 s. Active is set before the delay, so further
// calls during the wait are ignored too, and no method here clears it.
void EmotionHandler::Emote() {
    Log::Info("Emote");
    if (Active) return;
    Active = true;
    Invoke("StartEmote", EmotionTriggerDelay);
    StartAudio();
}

void EmotionHandler::StartAudio() {
    if (InteractionAudio.empty()) return;
    Log::Info("Interaction StartAudio");
    AudioSource* src = GetComponent<AudioSource>();
    if (!src) src = GetGameObject().AddComponent<AudioSource>();
    // Remembered so that EndAudio acts on this source only.
    audioSource = src;
    src->SetClip(InteractionAudio);
    src->Play();
}

// Removes the source even if the character had it before StartAudio; with none remembered it just
// logs.
void EmotionHandler::EndAudio() {
    Log::Info("Interaction EndAudio");
    if (AudioSource* src = audioSource.Get()) {
        src->Stop();
        Destroy(src);
    }
    audioSource = {};
}

void EmotionHandler::StartEmote() {
    Log::Info("EmotionTrigger : StartEmote");
    if (GameObject* mark = ExclamationLabel()) {
        mark->SetActive(true);
        Invoke("HideExclamation", kExclamationSeconds);
    }
    // The wait counts from here, not from Emote. An empty trigger name skips the whole step,
    // including the spline walk that AfterEmotionTrigger would start.
    if (!AfterEmotionTriggerName.empty()) Invoke("AfterEmotionTrigger", AfterEmotionTriggerWaitTime);
    if (AchievementHandler* a = GetComponent<AchievementHandler>()) a->HandleAchivement();
}

void EmotionHandler::HideExclamation() {
    if (GameObject* mark = ExclamationLabel()) mark->SetActive(false);
}

// The walk starts even when the character has no animator.
void EmotionHandler::AfterEmotionTrigger() {
    Log::Info("AfterEmotionTrigger");
    if (Animator* a = animator.Get()) a->SetTrigger(AfterEmotionTriggerName);
    if (UseSplineWalk)
        if (SplineAnimator* s = splineAnimation.Get()) s->SetEnabled(true);
}

// Switches the spline off again, then sends the animator its idle trigger if one is named.
void EmotionHandler::HandleOnSplineCompleted() {
    Log::Info("walk complete");
    if (SplineAnimator* s = splineAnimation.Get()) s->SetEnabled(false);
    if (!AfterEmotionIdleTriggerName.empty())
        if (Animator* a = animator.Get()) a->SetTrigger(AfterEmotionIdleTriggerName);
}

// Hiding the mark here covers a handler destroyed before its five-second timer has fired.
void EmotionHandler::OnDestroy() {
    if (UseSplineWalk && splineListener_)
        if (SplineAnimator* s = splineAnimation.Get()) s->OnSplineCompleted.RemoveListener(splineListener_);
    splineListener_ = 0;
    HideExclamation();
}

// ---------------------------------------------------------------- Emoticon
TW_REGISTER(Emoticon) {
    t.Field("TalkBubble", &Emoticon::TalkBubble);
    t.Field("TalkTexts", &Emoticon::TalkTexts);
    t.Field("Materials", &Emoticon::Materials);
    t.State("renderer", &Emoticon::renderer);
    t.Op("ChangeEmotion", &Emoticon::ChangeEmotion);
    t.Op("ChangeTalkText", &Emoticon::ChangeTalkText);
}

void Emoticon::Start() {
    // A renderer assigned before Start is kept.
    if (!renderer) renderer = GetComponent<Renderer>();
    if (GameObject* b = TalkBubble.Get()) b->SetActive(false);
    if (Renderer* r = renderer.Get()) r->SetEnabled(false);
}

// The first material with the name wins and null entries are passed over. With no match the
// renderer is enabled but gets an empty material list.
void Emoticon::ChangeEmotion(std::string emoticonName) {
    Renderer* r = renderer.Get();
    if (!r) return;
    r->SetEnabled(true);
    MaterialPtr found;
    for (const MaterialPtr& m : Materials)
        if (m && m->Name() == emoticonName) {
            found = m;
            break;
        }
    r->SetSharedMaterials(found ? std::vector<MaterialPtr>{found} : std::vector<MaterialPtr>{});
}

// An empty text still opens the bubble, and nothing in this class closes it again after Start.
void Emoticon::ChangeTalkText(std::string text) {
    if (GameObject* b = TalkBubble.Get()) b->SetActive(true);
    for (const auto& label : TalkTexts)
        if (TextMesh* m = label.Get()) m->SetText(text);
}

// ---------------------------------------------------------------- EmoteInteraction
TW_REGISTER(EmoteInteraction) {
    t.Field("Delay", &EmoteInteraction::Delay);
    t.Field("RemoveAfterShow", &EmoteInteraction::RemoveAfterShow);
    t.Op("Emote", &EmoteInteraction::Emote);
}

// Even a Delay of 0 goes through Invoke rather than calling Emote directly.
void EmoteInteraction::HandleInteraction() {
    Log::Info("EmoteInteraction HandleInteraction");
    Invoke("Emote", Delay);
}

// A missing EmotionTrigger skips only the reactions; the sound and the follow-on still run. The
// follow-on comes after Retire, so retiring must leave this component usable until the call ends.
void EmoteInteraction::Emote() {
    StartAudio();
    if (EmotionTrigger* t = GetComponent<EmotionTrigger>()) t->Emote();
    if (RemoveAfterShow) Retire(true, true);
    HandleFollowOnInteraction();
}

}  // namespace tw::game
