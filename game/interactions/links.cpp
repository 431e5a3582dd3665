#include "game/interactions/links.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/interaction.h"
#include "game/state/place_controller.h"

namespace tw::game {

std::function<void(bool)> LevelLink::ShowHideActionButton;
std::function<void(const std::string&, int)> LevelLink::ShowScore;
std::function<void(ItemInteract&)> LevelLink::CountItemInteraction;
std::function<void()> LevelLink::PlayThudSound;
std::function<void()> LevelLink::ShowTimeTrialInfo;
std::function<void(PetAction, GameObject*, float)> PetLink::Act;

void LevelLink::Clear() {
    ShowHideActionButton = nullptr;
    ShowScore = nullptr;
    CountItemInteraction = nullptr;
    PlayThudSound = nullptr;
    ShowTimeTrialInfo = nullptr;
}

bool LevelLink::Present() { return ShowScore || PlaceController::Current(); }

void LevelLink::ActionButton(bool show) {
    if (ShowHideActionButton) ShowHideActionButton(show);
    else if (PlaceController* place = PlaceController::Current()) place->ShowHideActionButton(show);
}

void LevelLink::Score(const std::string& itemName, int itemScore) {
    if (ShowScore) ShowScore(itemName, itemScore);
    else if (PlaceController* place = PlaceController::Current()) place->ShowScore(itemName, itemScore);
}

void LevelLink::Count(ItemInteract& item) {
    if (CountItemInteraction) CountItemInteraction(item);
    else if (PlaceController* place = PlaceController::Current()) place->CountItemGroup(item.InteractionGroup);
}

void LevelLink::Thud() {
    if (PlayThudSound) PlayThudSound();
    else if (PlaceController* place = PlaceController::Current()) place->PlayThudSound();
}

void LevelLink::TimeTrialInfo() {
    if (ShowTimeTrialInfo) ShowTimeTrialInfo();
    else if (PlaceController* place = PlaceController::Current()) place->ShowTimeTrialInfo();
}

bool PetLink::Play(GameObject& pet, PetAction action, GameObject& target, float jumpSpeed) {
    if (Act) {
        Act(action, &target, jumpSpeed);
        return true;
    }
    PetAnimationDriver* d = pet.GetComponentInChildren<PetAnimationDriver>(true);
    if (!d) return false;
    Ref<GameObject> t(&target);
    switch (action) {
        case PetAction::Scratch: d->Scratch(t); break;
        case PetAction::EatDrink: d->EatDrink(t); break;
        case PetAction::Sleep: d->Sleep(t); break;
        case PetAction::SwitchOnObject: d->SwitchOnObject(t); break;
        case PetAction::HitWithPaw: d->HitWithPaw(t); break;
        case PetAction::JumpAt: d->JumpAt(t, jumpSpeed); break;
    }
    return true;
}

namespace {
struct ResetRegistrar {
    ResetRegistrar() {
        World::AddResetHandler([] {
            LevelLink::Clear();
            PetLink::Act = nullptr;
        });
    }
} gResetRegistrar;

bool CallOn(Component* c, const OpInfo& op, const std::string& opName, const Json& arg) {
    bool ok = true;
    World::Guard(c, opName.c_str(), [&] {
        std::string err;
        if (!op.call(c, arg, nullptr, err)) {
            Log::Error(c->Type().name + " " + opName + ": bad argument: " + err);
            ok = false;
        }
    });
    return ok;
}
}  // namespace

const char* PetActionName(PetAction a) {
    switch (a) {
        case PetAction::Scratch: return "Scratch";
        case PetAction::EatDrink: return "EatDrink";
        case PetAction::Sleep: return "Sleep";
        case PetAction::SwitchOnObject: return "SwitchOnObject";
        case PetAction::HitWithPaw: return "HitWithPaw";
        case PetAction::JumpAt: return "JumpAt";
    }
    return "";
}

Component* FindComponentByType(const GameObject& g, const std::string& typeName) {
    for (auto& c : g.Components())
        if (!c->IsPendingDestroy() && c->Type().IsA(typeName)) return c.get();
    return nullptr;
}

bool CallComponentOp(GameObject& g, const std::string& typeName, const std::string& op, const Json& arg) {
    Component* c = FindComponentByType(g, typeName);
    if (!c) return false;
    const OpInfo* info = c->Type().FindOp(op);
    if (!info) {
        Log::Warning(typeName + " on " + g.Name() + " has no operation " + op);
        return false;
    }
    CallOn(c, *info, op, arg);
    return true;
}

Json ReadComponentField(const GameObject& g, const std::string& typeName, const std::string& field) {
    Component* c = FindComponentByType(g, typeName);
    if (!c) return nullptr;
    const FieldInfo* f = c->Type().FindField(field);
    if (!f || f->isStatic || !f->toJson) return nullptr;
    return f->toJson(c);
}

bool CallTypeOp(const std::string& typeName, const std::string& op, const Json& arg) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    if (!t) return false;
    const OpInfo* info = t->FindOp(op);
    if (!info) {
        Log::Warning(typeName + " has no operation " + op);
        return false;
    }
    if (info->isStatic) {
        std::string err;
        if (!info->call(nullptr, arg, nullptr, err)) Log::Error(typeName + " " + op + ": bad argument: " + err);
        return true;
    }
    Component* c = World::Get().FindFirst(*t);
    if (!c) return false;
    return CallOn(c, *info, op, arg);
}

GameObject* FindObjectAnywhere(const std::string& name) {
    GameObject* found = nullptr;
    World::Get().ForEachObject(true, [&](GameObject& g) {
        if (!g.IsPendingDestroy() && g.Name() == name) found = &g;
        return found == nullptr;
    });
    return found;
}

}  // namespace tw::game
