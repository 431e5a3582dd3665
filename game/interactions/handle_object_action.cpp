#include "game/interactions/handle_object_action.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/interaction.h"
#include "game/interactions/links.h"

namespace tw::game {

std::string HandleObjectAction::HitTag, HandleObjectAction::ScratchTag, HandleObjectAction::EatDrinkTag,
    HandleObjectAction::SleepTag, HandleObjectAction::SwitchOnTag, HandleObjectAction::HitWithPawTag,
    HandleObjectAction::JumpAtTag, HandleObjectAction::RideOnTag, HandleObjectAction::DriveOnTag,
    HandleObjectAction::MoveAwayTag, HandleObjectAction::GiveItemTag, HandleObjectAction::DriveToTag,
    HandleObjectAction::ClimbObjectTag, HandleObjectAction::PopupObjectTag, HandleObjectAction::TimeTrialObject,
    HandleObjectAction::WaitTimeTagObject, HandleObjectAction::BuildObjectTagObject;

namespace {
void SetActionTags() {
    using H = HandleObjectAction;
    H::HitTag = "HitObject";
    H::ScratchTag = "ScratchObject";
    H::EatDrinkTag = "EatDrinkObject";
    H::SleepTag = "SleepObject";
    H::SwitchOnTag = "SwitchOnObject";
    H::HitWithPawTag = "HitWithPawObject";
    H::JumpAtTag = "JumpAtObject";
    H::RideOnTag = "RideObject";
    H::DriveOnTag = "DriveObject";
    H::MoveAwayTag = "MoveAwayObject";
    H::GiveItemTag = "GiveItemObject";
    H::DriveToTag = "DriveToObject";
    H::ClimbObjectTag = "ClimbObject";
    H::PopupObjectTag = "PopupObject";
    H::TimeTrialObject = "TimeTrialObject";
    H::WaitTimeTagObject = "WaitTimeObject";
    H::BuildObjectTagObject = "BuildObject";
}

struct TagRegistrar {
    TagRegistrar() {
        SetActionTags();
        World::AddResetHandler(SetActionTags);
    }
} gTagRegistrar;

float FloatOr(const Json& j, float fallback) { return j.is_number() ? j.get<float>() : fallback; }

void ShowActionButton(bool show) { LevelLink::ActionButton(show); }

void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}
}  // namespace

TW_REGISTER(HandleObjectAction) {
    using H = HandleObjectAction;
    t.Static("HitTag", &H::HitTag);
    t.Static("ScratchTag", &H::ScratchTag);
    t.Static("EatDrinkTag", &H::EatDrinkTag);
    t.Static("SleepTag", &H::SleepTag);
    t.Static("SwitchOnTag", &H::SwitchOnTag);
    t.Static("HitWithPawTag", &H::HitWithPawTag);
    t.Static("JumpAtTag", &H::JumpAtTag);
    t.Static("RideOnTag", &H::RideOnTag);
    t.Static("DriveOnTag", &H::DriveOnTag);
    t.Static("MoveAwayTag", &H::MoveAwayTag);
    t.Static("GiveItemTag", &H::GiveItemTag);
    t.Static("DriveToTag", &H::DriveToTag);
    t.Static("ClimbObjectTag", &H::ClimbObjectTag);
    t.Static("PopupObjectTag", &H::PopupObjectTag);
    t.Static("TimeTrialObject", &H::TimeTrialObject);
    t.Static("WaitTimeTagObject", &H::WaitTimeTagObject);
    t.Static("BuildObjectTagObject", &H::BuildObjectTagObject);
    t.Field("JoyStick", &H::JoyStick);
    t.Field("JumpButton", &H::JumpButton);
    t.Field("HitButton", &H::HitButton);
    t.Field("NumSecsDelayScratch", &H::NumSecsDelayScratch);
    t.Field("NumSecsDelayEat", &H::NumSecsDelayEat);
    t.Field("NumSecSleep", &H::NumSecSleep);
    t.Field("NumSecSwitchOn", &H::NumSecSwitchOn);
    t.Field("NumSecHit", &H::NumSecHit);
    t.Field("NumSecJump", &H::NumSecJump);
    t.Field("NumSecWaitTimeDetault", &H::NumSecWaitTimeDetault);
    t.Field("NumSecBuildTimeDefault", &H::NumSecBuildTimeDefault);
    t.State("CurrentActionObject", &H::CurrentActionObject);
    t.State("joystickEvent", &H::joystickEvent);
    t.State("_screenJoystick", &H::_screenJoystick);
    t.State("hidingAction", &H::hidingAction);
    t.Op("HandleAction", &H::HandleAction);
    t.Op("LockControls", &H::LockControls);
    t.Op("ReturnControls", &H::ReturnControls);
}

bool HandleObjectAction::IsActionTag(std::string_view tag) {
    for (const std::string* t : {&HitTag, &ScratchTag, &EatDrinkTag, &SleepTag, &SwitchOnTag, &HitWithPawTag,
                                 &JumpAtTag, &RideOnTag, &DriveOnTag, &MoveAwayTag, &GiveItemTag, &DriveToTag,
                                 &ClimbObjectTag, &PopupObjectTag, &TimeTrialObject, &WaitTimeTagObject,
                                 &BuildObjectTagObject})
        if (!t->empty() && *t == tag) return true;
    return false;
}

void HandleObjectAction::Start() {
    if (!JoyStick) JoyStick = FindObjectAnywhere("Move_Turn_Joystick");
    if (!HitButton) HitButton = FindObjectAnywhere("PunchButton");
}

void HandleObjectAction::Notice(Collider& other) {
    if (hidingAction) return;
    GameObject& g = other.GetGameObject();
    if (!IsActionTag(g.Tag())) return;
    ShowActionButton(true);
    CurrentActionObject = &g;
}

void HandleObjectAction::OnTriggerEnter(Collider& other) { Notice(other); }
void HandleObjectAction::OnTriggerStay(Collider& other) { Notice(other); }

void HandleObjectAction::OnTriggerExit(Collider& other) {
    if (CurrentActionObject.Get() == &other.GetGameObject()) ShowActionButton(false);
}

float HandleObjectAction::LockTimeFor(GameObject& target) const {
    const std::string& tag = target.Tag();
    if (tag == ScratchTag) return NumSecsDelayScratch;
    if (tag == EatDrinkTag) return NumSecsDelayEat;
    if (tag == SleepTag) return NumSecSleep;
    if (tag == SwitchOnTag) return NumSecSwitchOn;
    if (tag == HitWithPawTag) return NumSecHit;
    if (tag == JumpAtTag) return NumSecJump;
    if (tag == WaitTimeTagObject) return NumSecWaitTimeDetault;
    if (tag == BuildObjectTagObject) return NumSecBuildTimeDefault;
    if (tag == RideOnTag) {
        // The path-following ride wins when both ride kinds are present.
        Json path = ReadComponentField(target, "PathSplineInteraction", "InteractTime");
        if (path.is_number()) return path.get<float>();
        return FloatOr(ReadComponentField(target, "RideObjectInteraction", "InteractTime"), kRideTimeDefault);
    }
    if (tag == ClimbObjectTag) return FloatOr(ReadComponentField(target, "ClimbObjectInteraction", "Speed"), kClimbTimeDefault);
    return -1.0f;
}

void HandleObjectAction::PlayPetAction(GameObject& target) {
    const std::string& tag = target.Tag();
    PetAction action;
    if (tag == ScratchTag) action = PetAction::Scratch;
    else if (tag == EatDrinkTag) action = PetAction::EatDrink;
    else if (tag == SleepTag) action = PetAction::Sleep;
    else if (tag == SwitchOnTag) action = PetAction::SwitchOnObject;
    else if (tag == HitWithPawTag) action = PetAction::HitWithPaw;
    else if (tag == JumpAtTag) action = PetAction::JumpAt;
    else return;
    if (!PetLink::Play(GetGameObject(), action, target, kActionJumpSpeed))
        Log::Info(std::string("HandleObjectAction: no pet animation driver for ") + PetActionName(action));
}

void HandleObjectAction::HandleAction() {
    ShowActionButton(false);
    GameObject* target = CurrentActionObject.Get();
    if (!target || target->IsPendingDestroy()) {
        Log::Info("HandleObjectAction HandleAction: nothing in reach");
        return;
    }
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
    if (lock < 0.0f) return;
    Invoke("LockControls", kLockDelay);
    Invoke("ReturnControls", lock);
}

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
