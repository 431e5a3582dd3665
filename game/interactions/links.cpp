/*
 * Routes calls from interactions to the level controller, the pet's animation driver and the
 * receivers among an object's components. A LevelLink call tries its hook first and then the
 * current PlaceController, so a hook replaces the controller rather than adding to it; with
 * neither, nothing happens. The hooks are static and shared by the whole program, so a world reset
 * clears them.
 */
#include "game/interactions/links.h"

#include "engine/core/world.h"
#include "game/achievements/leaderboard_services.h"
#include "game/control/pet_animation_driver.h"
#include "game/interactions/interaction.h"
#include "game/state/place_controller.h"

namespace tw::game {

std::function<void(bool)> LevelLink::ShowHideActionButton;
std::function<void(const std::string&, int)> LevelLink::ShowScore;
std::function<void(ItemInteract&)> LevelLink::CountItemInteraction;
std::function<void()> LevelLink::PlayThudSound;
std::function<void()> LevelLink::ShowTimeTrialInfo;
std::function<void(const std::string&)> LevelLink::PlayAudioClip;
std::function<GameObject*()> LevelLink::PetPlayer;
std::function<void(const PetAction&, GameObject*, float)> PetLink::Act;

// Leaves PetLink::Act alone; the reset handler below clears that one itself.
void LevelLink::Clear() {
    ShowHideActionButton = nullptr;
    ShowScore = nullptr;
    CountItemInteraction = nullptr;
    PlayThudSound = nullptr;
    ShowTimeTrialInfo = nullptr;
    PlayAudioClip = nullptr;
    PetPlayer = nullptr;
}

// ShowScore is the one hook that counts here: with other hooks set and no controller, the answer
// is false.
bool LevelLink::Present() { return ShowScore || PlaceController::Current(); }

void LevelLink::ActionButton(bool show) {
    if (ShowHideActionButton)
        ShowHideActionButton(show);
    else if (PlaceController* place = PlaceController::Current())
        place->ShowHideActionButton(show);
}

void LevelLink::Score(const std::string& itemName, int itemScore) {
    if (ShowScore)
        ShowScore(itemName, itemScore);
    else if (PlaceController* place = PlaceController::Current())
        place->ShowScore(itemName, itemScore);
}

void LevelLink::Count(ItemInteract& item) {
    // The hook gets the whole item, the controller just its InteractionGroup.
    if (CountItemInteraction)
        CountItemInteraction(item);
    else if (PlaceController* place = PlaceController::Current())
        place->CountItemGroup(item.InteractionGroup);
}

void LevelLink::Thud() {
    if (PlayThudSound)
        PlayThudSound();
    else if (PlaceController* place = PlaceController::Current())
        place->PlayThudSound();
}

void LevelLink::TimeTrialInfo() {
    if (ShowTimeTrialInfo)
        ShowTimeTrialInfo();
    else if (PlaceController* place = PlaceController::Current())
        place->ShowTimeTrialInfo();
}

void LevelLink::PlayClip(const std::string& clipPath) {
    if (PlayAudioClip)
        PlayAudioClip(clipPath);
    else if (PlaceController* place = PlaceController::Current())
        place->PlayAudioClip(clipPath);
}

GameObject* LevelLink::PetModel() {
    // A set hook has the last word: if it returns nullptr, the controller isn't asked.
    if (PetPlayer) return PetPlayer();
    if (PlaceController* place = PlaceController::Current()) return place->PetModel();
    return nullptr;
}

bool PetLink::Play(GameObject& pet, const PetAction& action, GameObject& target, float jumpSpeed) {
    // The hook isn't told which pet acts, and calling it counts as received.
    if (Act) {
        Act(action, &target, jumpSpeed);
        return true;
    }
    PetAnimationDriver* d = pet.GetComponentInChildren<PetAnimationDriver>(true);
    if (!d) return false;
    // An action without a play function still returns true, because a driver was there to receive
    // it.
    if (action.play) action.play(*d, Ref<GameObject>(&target), jumpSpeed);
    return true;
}

namespace {
// The static instance registers the handler during static initialisation, so no setup call is
// needed.
struct ResetRegistrar {
    ResetRegistrar() {
        World::AddResetHandler([] {
            LevelLink::Clear();
            PetLink::Act = nullptr;
        });
    }
} gResetRegistrar;
}  // namespace

bool EmoteOn(GameObject& g) {
    for (auto& c : g.Components()) {
        if (c->IsPendingDestroy()) continue;
        // EmoteReceiver isn't a component type itself, hence the cast; the first match ends the
        // search.
        if (auto* receiver = dynamic_cast<EmoteReceiver*>(c.get())) {
            World::Guard(c.get(), "Emote", [receiver] { receiver->Emote(); });
            return true;
        }
    }
    return false;
}

bool FireAchievementOn(GameObject& g) {
    AchievementHandler* handler = g.GetComponent<AchievementHandler>();
    if (!handler) return false;
    World::Guard(handler, "HandleAchivement", [handler] { handler->HandleAchivement(); });
    return true;
}

GameObject* FindObjectAnywhere(const std::string& name) {
    GameObject* found = nullptr;
    World::Get().ForEachObject(true, [&](GameObject& g) {
        if (!g.IsPendingDestroy() && g.Name() == name) found = &g;
        // Returning false ends the walk, so with duplicate names the first object visited wins.
        return found == nullptr;
    });
    return found;
}

}  // namespace tw::game
