// StartUI: launching places, modes and mini-games, with the hand-off to the place.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/format.h"
#include "engine/services/remote_settings.h"
#include "game/level/game.h"
#include "game/level/tutorial.h"
#include "game/menu/start_ui.h"
#include "game/menu/start_ui_detail.h"
#include "game/panels/loading.h"
#include "game/state/saved_state.h"

namespace tw::game {

using menu_detail::Bool;
using menu_detail::Lang;

namespace {
const char* PetTypeName(Game::PetType t) { return t == Game::PetType::Cat ? "Cat" : "NotCat"; }
}  // namespace

// Only Survival is rewritten, so a launch after ShowPlacePanel(false) still goes out as
// Multiplayer.
void StartUI::LeaveSurvival() {
    if (GameType != GameTypeMode::Survival) return;
    Log::Info("StartUI: the game type goes back from Survival to SinglePlayer");
    GameType = GameTypeMode::SinglePlayer;
}

// An accessory is handed over by name in two places, the Game static and Prefs. When the index
// yields no object, both keep what an earlier launch wrote, as they do for "none" in any letter
// case. The event goes out only when the caller asks for it.
void StartUI::HandOffAccessory(int index, bool analytics) {
    GameObject* acc = AccessoryAt(index);
    if (!acc) {
        Log::Warning(Format("StartUI: no accessory {0} to hand over", index));
        return;
    }
    // "none" keeps what an earlier launch of this run handed over.
    if (ToLowerInvariant(acc->Name()) == "none") return;
    Game::CurrentAccessory = acc->Name();
    Prefs::SetString(Keys::CurrentAccessory, acc->Name());
    if (analytics) Analytics::CustomEvent("level", {{"CurrentAccessory", acc->Name()}});
}

void StartUI::HandOffPet(bool analytics) {
    GameObject* pet = CurrentPet();
    if (!pet) {
        Log::Warning("StartUI: no pet to hand over");
        return;
    }
    Prefs::SetString(Keys::PetName, pet->Name());
    Game::PetName = pet->Name();
    if (analytics) Analytics::CustomEvent("level", {{"PetName", pet->Name()}});
}

// The type comes from the name of the pet's parent object, not from the pet: one placed under
// "Cats" is Cat, and one under any other parent is NotCat. Unlike HandOffPet, this writes a value
// even with no pet, and that value is NotCat.
void StartUI::HandOffPetType() {
    GameObject* pet = CurrentPet();
    GameObject* parent = pet ? pet->Parent() : nullptr;
    Game::CurrentPetType = parent && parent->Name() == "Cats" ? Game::PetType::Cat : Game::PetType::NotCat;
    Log::Info(std::string("Game.CurrentPetType ") + PetTypeName(Game::CurrentPetType));
}

// ---------------------------------------------------------------- the map and places
void StartUI::ShowPlacePanel(bool singlePlayer) {
    // The choice made here lasts until launch: LoadLevelClearUI changes the type only when it is
    // Survival.
    GameType = singlePlayer ? GameTypeMode::SinglePlayer : GameTypeMode::Multiplayer;
    for (const Ref<GameObject>* g :
         {&SingleMultiPanel, &ChoosePetButton, &ChooseAccsButton, &DailyRewardIcon, &CoinsCanvas})
        if (GameObject* o = g->Get()) o->SetActive(false);
    Log::Info("ShowPlacePanel");
    for (const Ref<GameObject>* g : {&IAPPUnlockPanel, &PetChoosePanel, &AccChoosePanel})
        if (GameObject* o = g->Get()) o->SetActive(false);
    if (GameObject* o = PlaceChoosePanel.Get()) o->SetActive(true);
    if (GameObject* o = MapItems.Get()) o->SetActive(true);
    // The pet is hidden, not forgotten: HandOffPet and HandOffPetType ask CurrentPet again when a
    // place is launched.
    if (GameObject* pet = CurrentPet()) pet->SetActive(false);
}

void StartUI::ShowMultiplayerStart() {
    if (GameObject* g = MapItems.Get()) g->SetActive(false);
    if (GameObject* g = MultiplayerStartPanel.Get()) g->SetActive(true);
}

// The name is held twice, in the member that StartMultiplayerGame loads from and in
// LastLevelLoadName. Setting both here keeps them equal.
void StartUI::SetMultiplayerLevelLoadName(const std::string& sceneName) {
    MultiplayerLevelLoadName = sceneName;
    LastLevelLoadName = sceneName;
}

void StartUI::SetMultiplayerName(const std::string& name) {
    MultiplayerName = name;
    Prefs::SetString(Keys::MultiplayerName, name);
}

void StartUI::LoadLevelFromMap(const std::string& levelLoadName) { LoadLevelClearUI(levelLoadName); }

// The hand-offs and the save come before LoadScene, so the place finds the new values when it
// starts. The accessory is the worn one, WornWearNum(), whereas SetupPet and StartSurvival pass
// currentAccIndex.
void StartUI::LoadLevelClearUI(const std::string& sceneName) {
    Log::Info("LoadLevelClearUI : " + sceneName);
    LeaveSurvival();
    HandOffAccessory(WornWearNum(), true);
    HandOffPet(true);
    HandOffPetType();
    // The hand-offs only set values in Prefs; this one call commits them together.
    Prefs::Save();
    TutorialGame::MenuStarted = true;  // a menu launch: the tutorial's short countdown
    SceneManager::LoadScene(sceneName);
}

void StartUI::StartMultiplayerGame() {
    // Callers may have written the field directly; the static copy follows it.
    SetMultiplayerLevelLoadName(MultiplayerLevelLoadName);
    // Read before the check for a chosen place, so a typed name is stored even when the launch is
    // then refused. With no input field the earlier name stays.
    if (InputField* in = MultiplayerNameInput.Get()) SetMultiplayerName(in->GetText());
    if (MultiplayerLevelLoadName.empty()) {
        Log::Warning("StartUI StartMultiplayerGame: no place chosen");
        return;
    }
    LoadLevelClearUI(MultiplayerLevelLoadName);
}

void StartUI::JoinCustomMultiplayerGame() {
    // The room name has to be set before StartMultiplayerGame, which goes on to load the scene.
    // With no text widget the earlier room name stays.
    if (Text* t = JoinCustomRoomName.Get()) CustomMultiplayerRoomName = t->GetText();
    StartMultiplayerGame();
}

void StartUI::CreateCustomMultiplayerRoom() {
    Text* t = CreateCustomRoomName.Get();
    std::string room = t ? t->GetText() : std::string();
    // A length of 3 is refused and 4 is accepted. A missing widget gives an empty string, which is
    // refused here too.
    if (Utf16Length(room) <= 3) {
        Log::Info("CreateCustomMultiplayerRoom: a room name needs more than 3 characters");
        return;
    }
    CustomMultiplayerRoomName = room;
    StartMultiplayerGame();
    if (GameObject* g = GameObject::Find("MultiplayerCreateRoom")) g->SetActive(false);
}

// ---------------------------------------------------------------- modes
void StartUI::QuickGameStart() {
    HideCrossPromoImage();
    Analytics::CustomEvent("level", {{"name", "QuickGame"}});
    LeaveSurvival();
    HandOffPet(true);
    HandOffPetType();
    Prefs::Save();
    // With nothing stored the flag reads false, so a first quick game goes to the tutorial. That
    // branch also hands over the accessory, through SetupPet; the Beach branch leaves the
    // accessory of an earlier launch in place.
    bool tutorialShown = SavedState::GetBool(Keys::Tutorial, false);
    Log::Info("Tutorial Shown bool : " + Bool(tutorialShown));
    if (tutorialShown) {
        ShowLoadingLabel();
        LoadAsync("Beach", true);
    } else {
        LoadTutorialLevel();
    }
}

void StartUI::SetupPet() {
    HandOffAccessory(currentAccIndex, true);
    HandOffPet(true);
    HandOffPetType();
}

void StartUI::LoadTutorialLevel() {
    LeaveSurvival();
    // Without a remote value the ad flag is false.
    ShowPreTutorialAd = RemoteSettings::GetBool("show_pre_tutorial_ad_android", false);
    Log::Info("ShowPreTutorialAd : " + Bool(ShowPreTutorialAd));
    // The tutorial room reads these once the menu scene is gone.
    TutorialGame::MenuStarted = true;
    TutorialGame::ShowPreTutorialAd = ShowPreTutorialAd;
    SetupPet();
    LoadAsync("TutorialRoom", false);
}

void StartUI::StartSurvival() {
    HandOffAccessory(currentAccIndex, true);
    HandOffPet(false);
    // The type stays Survival after the round, until a launch that calls LeaveSurvival puts it
    // back to SinglePlayer.
    GameType = GameTypeMode::Survival;
    LoadAsync("Game", true);
}

void StartUI::LoadPogrel() {
    ShowLoadingLabel();
    LoadAsync("DogJumpGame", true);
}

void StartUI::LoadTarvik() {
    ShowLoadingLabel();
    LoadAsync("CatSwingMenu", true);
}

void StartUI::LoadLoadingScene() { LoadAsync("Loading", false); }
void StartUI::LoadChatScene() { SceneManager::LoadScene("Chat"); }
void StartUI::LoadBuildHouse() {
    Log::Info("LoadBuildHouse");
    SceneManager::LoadScene("BuildHouse");
}

// The seasonal scenes are places with missions: a survival round left behind would keep
// the level controller's win check off, so they leave it first (a multiplayer type stays).
// They hand nothing over: the place keeps the pet and accessory of the last launch.
void StartUI::StartHalloweenLevel() {
    LeaveSurvival();
    SceneManager::LoadScene("Menu");
}
void StartUI::StartEasterLevel() {
    Log::Info("StartEasterLevel");
    LeaveSurvival();
    SceneManager::LoadScene("mainGame");
}

// An empty address is logged and nothing opens; what only names the calling button in that
// warning.
void StartUI::OpenStorePage(const std::string& url, const char* what) {
    if (url.empty()) {
        Log::Warning(std::string("StartUI ") + what + ": no store address set");
        return;
    }
    Application::OpenURL(url);
}

void StartUI::ShowMultiplayerLink() {
    Log::Info("ShowMultiplayerLink");
    OpenStorePage(MultiplayerLinkURL, "ShowMultiplayerLink");
}
void StartUI::LoadQuilloApp() { OpenStorePage(QuilloAppURL, "LoadQuilloApp"); }
void StartUI::LoadCrossPromoAd() { OpenStorePage(CrossPromoAdURL, "LoadCrossPromoAd"); }

// ---------------------------------------------------------------- loading
void StartUI::ShowLoadingLabel() {
    if (Text* t = LoadLevelText.Get()) t->GetGameObject().SetActive(true);
}

void StartUI::LoadAsync(const std::string& sceneName, bool miniGame) {
    StartRoutine(LoadGameLevelAsync(sceneName, miniGame), "LoadGameLevelAsync");
}

// sceneName is taken by value because the routine outlives the LoadAsync call that started it. A
// reference parameter could dangle after the first co_await.
Routine StartUI::LoadGameLevelAsync(std::string sceneName, bool miniGame) {
    // GameStarted is the inverse of the flag: "Beach", "Game" and the two mini-games pass true and
    // clear it, while "TutorialRoom" and "Loading" pass false and set it.
    GameStarted = !miniGame;
    AsyncOperation* op = SceneManager::LoadSceneAsync(sceneName);
    // The loop ends on success, on failure or when no operation was returned; without the Failed
    // test a broken load would wait for ever. The label is fetched again on each pass because it
    // may be gone after a frame's wait.
    while (op && !op->IsDone() && !op->Failed()) {
        std::string pattern = Lang("加载中 {0}%", "Loading {0}%");
        if (Text* t = LoadLevelText.Get()) t->SetText(Format(pattern, LoadingPercent(op->Progress())));
        co_await NextFrame();
    }
    if (!op || op->Failed()) Log::Warning("StartUI LoadGameLevelAsync: " + sceneName + " did not load");
}

}  // namespace tw::game
