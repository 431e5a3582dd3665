/*
 * Turns trigger contacts into one remembered object in reach, and a press of the action button
 * into that object's effects. Notice, fed by the enter and stay callbacks, stores the object.
 * HandleAction then scores it, runs its interaction, reads its tag afterwards and uses the
 * matching row of kActionKinds to pick the pet's action and the lock time. The lock is a pair of
 * delayed calls, LockControls and ReturnControls; hidingAction, set between them, stops Notice
 * from changing the object or showing the button.
 */
#include "game/interactions/handle_object_action.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/action_kinds.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

namespace {
// Each row points at one tag string, and this fills it from the row's value. A string that is
// still empty matches nothing in FindActionKind.
void SetActionTags() {
    for (const ActionKind& k : kActionKinds) *k.tag = k.value;
}

struct TagRegistrar {
    TagRegistrar() {
        SetActionTags();
        World::AddResetHandler(SetActionTags);
    }
} gTagRegistrar;

void ShowActionButton(bool show) { LevelLink::ActionButton(show); }

void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}
}  // namespace

TW_REGISTER(HandleObjectAction) {
    using H = HandleObjectAction;
    for (const ActionKind& k : kActionKinds) t.Static(k.staticName, k.tag);
    t.Field("JoyStick", &H::JoyStick);
    t.Field("JumpButton", &H::JumpButton);
    t.Field("HitButton", &H::HitButton);
    // Lock settings are registered from the table, so a kind whose time comes from a setting needs
    // no line of its own here.
    for (const ActionKind& k : kActionKinds)
        if (k.lock.source == ActionLock::FromSetting) t.Field(k.lock.settingName, k.lock.setting);
    t.State("CurrentActionObject", &H::CurrentActionObject);
    t.State("joystickEvent", &H::joystickEvent);
    t.State("_screenJoystick", &H::_screenJoystick);
    t.State("hidingAction", &H::hidingAction);
    t.Op("HandleAction", &H::HandleAction);
    t.Op("LockControls", &H::LockControls);
    t.Op("ReturnControls", &H::ReturnControls);
}

// Empty tag strings are skipped, so an object with an empty tag cannot match a kind whose tag is
// not filled in yet. If two rows shared a tag, the first would win.
const ActionKind* FindActionKind(std::string_view tag) {
    for (const ActionKind& k : kActionKinds)
        if (!k.tag->empty() && *k.tag == tag) return &k;
    return nullptr;
}

bool HandleObjectAction::IsActionTag(std::string_view tag) { return FindActionKind(tag) != nullptr; }

void HandleObjectAction::Start() {
    if (!JoyStick) JoyStick = FindObjectAnywhere("Move_Turn_Joystick");
    if (!HitButton) HitButton = FindObjectAnywhere("PunchButton");
}

void HandleObjectAction::Notice(Collider& other) {
    // Without this test the stay contacts would bring the button back in the middle of a lock.
    if (hidingAction) return;
    GameObject& g = other.GetGameObject();
    if (!IsActionTag(g.Tag())) {
        // The object in reach was retired while the pet stayed (a drive to a goal ends
        // in the vehicle's own volume): its button goes, or a press would use it again.
        if (&g == CurrentActionObject.Get()) ShowActionButton(false);
        return;
    }
    ShowActionButton(true);
    // The latest contact wins: where two tagged volumes overlap, a press acts on whichever
    // reported last.
    CurrentActionObject = &g;
}

void HandleObjectAction::OnTriggerEnter(Collider& other) { Notice(other); }
void HandleObjectAction::OnTriggerStay(Collider& other) { Notice(other); }

// If the pet enters B while still inside A, B is current, so leaving A keeps the button up. The
// reference stays set after an exit; just the button goes.
void HandleObjectAction::OnTriggerExit(Collider& other) {
    if (CurrentActionObject.Get() == &other.GetGameObject()) ShowActionButton(false);
}

float HandleObjectAction::LockTimeFor(GameObject& target) const {
    const std::string& tag = target.Tag();
    const ActionKind* kind = FindActionKind(tag);
    if (!kind) return -1.0f;
    const ActionLock& lock = kind->lock;
    switch (lock.source) {
        case ActionLock::None: return -1.0f;
        case ActionLock::FromSetting: return this->*lock.setting;
        case ActionLock::FromInteraction: {
            std::optional<ActionButtonLock> chosen;
            for (const Interaction* i : target.GetComponents<Interaction>()) {
                std::optional<ActionButtonLock> offer = i->ActionButtonLockFor(tag);
                // The test is strict, so an equal precedence does not replace an earlier offer.
                // Offers of 15 s at precedence 0 and 40 s at precedence 1 give 40 s; with no offer
                // at all the row's fallback is used.
                if (offer && (!chosen || offer->precedence > chosen->precedence)) chosen = offer;
            }
            return chosen ? chosen->seconds : lock.fallback;
        }
    }
    return -1.0f;
}

void HandleObjectAction::PlayPetAction(GameObject& target) {
    const ActionKind* kind = FindActionKind(target.Tag());
    if (!kind || !kind->pet.play) return;
    if (!PetLink::Play(GetGameObject(), kind->pet, target, kActionJumpSpeed))
        Log::Info(std::string("HandleObjectAction: no pet animation driver for ") + kind->pet.name);
}

void HandleObjectAction::HandleAction() {
    ShowActionButton(false);
    GameObject* target = CurrentActionObject.Get();
    if (!target || target->IsPendingDestroy()) {
        Log::Info("HandleObjectAction HandleAction: nothing in reach");
        return;
    }
    // The score is recorded before the interaction runs, because the interaction may untag its
    // object or mark it for destruction.
    if (ItemInteract* item = target->GetComponent<ItemInteract>()) item->HandleInteractionScore();
    if (Interaction* interaction = target->GetComponent<Interaction>()) interaction->HandleInteraction();
    // The tag is read after the interaction ran: one that retired its object gives no action.
    if (target->Tag() == TimeTrialObject) {
        LevelLink::TimeTrialInfo();
        Destroy(target);
        return;
    }
    if (!joystickEvent) joystickEvent = GetGameObject().GetComponentInChildren<PetAnimationDriver>(true);
    PlayPetAction(*target);
    float lock = LockTimeFor(*target);
    // Negative means no lock. Zero is still a lock time and goes on to the two calls below.
    if (lock < 0.0f) return;
    // Both delays count from the press: a lock time of 4 s switches the controls off at 0.1 s and
    // on again at 4 s, so they are off for 3.9 s.
    Invoke("LockControls", kLockDelay);
    Invoke("ReturnControls", lock);
}

// Looked up on first use and again whenever the reference is empty. The result is null when the
// world has no such joystick, and both callers skip that case.
OnScreenJoystick* HandleObjectAction::ScreenJoystick() {
    if (!_screenJoystick) {
        auto all = World::Get().FindAll<OnScreenJoystick>(true);
        if (!all.empty()) _screenJoystick = all.front();
    }
    return _screenJoystick.Get();
}

void HandleObjectAction::LockControls() {
    if (OnScreenJoystick* j = ScreenJoystick()) {
        j->SetEnable(false);
        j->SetActivated(false);
    }
    SetShown(JumpButton, false);
    SetShown(HitButton, false);
    hidingAction = true;
    // HandleAction has already hidden the button, but a stay contact during the short delay before
    // this call can have shown it again.
    ShowActionButton(false);
}

void HandleObjectAction::ReturnControls() {
    // A lock time shorter than the lock delay must not leave the lock behind it.
    CancelInvoke("LockControls");
    SetShown(JoyStick, true);
    SetShown(JumpButton, true);
    SetShown(HitButton, true);
    if (OnScreenJoystick* j = ScreenJoystick()) {
        j->SetEnable(true);
        j->SetActivated(true);
    }
    hidingAction = false;
}

}  // namespace tw::game
