// The 3D menu: one behaviour (StartUI) on the menu scene's menu object that shows one
// pet at a time on the stage with the accessory chooser, lock overlay and coin price,
// the pet's ability bars, the wallet and the quality buttons; buys locked pets and
// accessories with coins; and launches places, modes and mini-games, handing the pet,
// its accessory and the mode over through the run's record (game/state/run_state.h).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/services/rating.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/control/wear_items.h"
#include "game/level/game.h"
#include "game/menu/click_sound.h"
#include "game/panels/menu_launcher.h"
#include "game/panels/ui_manager.h"
#include "game/services/menu_items.h"
#include "game/services/rate.h"
#include "game/state/wallet.h"

namespace tw::game {

// Price and abilities of one pet (one record per pet, in the order of StartUI.Pets).
// Settings: "Pet" (stage object), "NumCoins" (coin price; 0 or less: no coin price),
// "NumDiamonds" (not used for buying), "HitMod", "JumpMod", "RunMod" (percentages,
// default 100, shown as the ability bars).
struct PetInfo {
    TW_RECORD_TYPE(PetInfo)
    Ref<GameObject> Pet;
    int NumCoins = 0;
    int NumDiamonds = 0;
    int HitMod = 100;
    int JumpMod = 100;
    int RunMod = 100;
};

// Price of one accessory (in the order of StartUI.Accessories). Settings: "Accessory",
// "NumCoins", "NumDiamonds" (as for PetInfo).
struct AccessoryInfo {
    TW_RECORD_TYPE(AccessoryInfo)
    Ref<GameObject> Accessory;
    int NumCoins = 0;
    int NumDiamonds = 0;
};

// The game's one rating prompt is SharedRatingPrompt() (game/services/rate.h).

// Scene settings (registered under these names; references unless stated):
//   choosers and stage: "PetChoosePanel", "PlaceChoosePanel", "AccChoosePanel",
//     "MapItems" (the place map), "SingleMultiPanel" (mode panel), "MultiplayerStartPanel",
//     "Pets", "Accessories" (stage objects in menu order; accessory index = wearable
//     number), "PetsName_CN", "AccsName_CN" (Chinese names, same order; strings),
//     "PetIAPInfo" (PetInfo list), "AccessoryIAPInfo" (AccessoryInfo list),
//     "DogIAPInfo", "Dogs" (kept for scene data), "wearItems" (set at run time too)
//   titles and labels (Text): "PetNameText", "PetCountTitle", "AccNameText",
//     "ChoosePetTitleText", "ChooseAccsTitleText", "BuyPanelTitleText", "LoadLevelText",
//     "CoinsText", "DiamondsText" (optional), "PriceText", "HDQualityText",
//     "SDQualityText", "UnlockItemNameText", "PlaceNameLabel", "MultiplayerNameText",
//     "JoinCustomRoomName", "CreateCustomRoomName", "PetNameTitleText"
//   title formats (strings): "PetNameTitle" (default "{0}": {0} the localised term
//     "ChooseTitle", {1} the pet's display name), "PlaceNameTitle" (default "{0} {1}")
//   tabs: "ChoosePetButton", "ChooseAccsButton" (objects), "ChoosePetButtonOutline",
//     "ChooseAccButtonOutline" (Outline)
//   buying: "BuyPanel", "BuyButtonPetsAccs", "BuyButtonPlaces", "IAPPUnlockPanel" (lock
//     overlay), "PriceCoinsImage", "PriceDiamondsImage" (Image)
//   effects: "PetNextButtonBounce", "AccsNextButtonBounce" (ButtonBounce), "ClickSound"
//   bars (Image, filled): "HitProgressRadial", "JumpProgressRadial", "RunProgressRadial"
//   overlays: "ShopCanvas", "CoinsCanvas", "DailyRewardIcon", "CrossPromoAdCanvas"
//     (the last three optional)
//   multiplayer: "MultiplayerNameInput" (InputField)
//   stage position of the shown pet: "petX", "petY", "petZ" (0, 0.7, -8.806)
//   kept for scene data, no behaviour here: "LevelProgressPanel", "ProgressBar",
//     "PlacesChooseButton", "NoAdsButton", "RateRewardedPanel", "UnlockAllPanel",
//     "DownloadSceneCanvas", "DownloadSceneProgress", "TutorialPanel",
//     "AchievementsPanel", "AchievementItemPrefab", "AchievementsScrollContent",
//     "PhotoPanel", "FacebookPhotoButton", "PhotoSavedLabel", "multiplayerLevelName"
//     ("MultiplayerFarm"), "placeMoveSpeed" (0.01), "number", "currentPlaceIndex"
//   preference key names (strings): "SaveSkinName", "CurrentSkinNum", "SaveWearName",
//     "CurrentWearNum" ("RunItemSkin", "RunCurrentSkinNum", "RunItemWear", "RunCurrentWearNum")
//   store pages of the sibling apps (strings, default empty): "MultiplayerLinkURL",
//     "QuilloAppURL", "CrossPromoAdURL"; "CrossPromoImageName" (object hidden by
//     HideCrossPromoImage, default "CrossPromoImage")
// Inspectable state: "currentPetIndex", "currentAccIndex", "currentItemId",
//   "currentItemName", "MultiplayerName", "CustomMultiplayerRoomName",
//   "MultiplayerLevelLoadName", "ShowPreTutorialAd", "IAPStoreManagerInstance",
//   "photoFilename"
// Statics: "Instance", "GameType", "GameStarted", "SkipStartPanel", "RateURL",
//   "HDQualityPref", "MultiplayerVersion", "LastLevelLoadName".
class StartUI : public Behaviour, public MenuLauncher, public MenuGameItems {
    TW_TYPE(StartUI, Behaviour)
public:
    using GameTypeMode = ::tw::game::GameTypeMode;

    // ---- statics ---------------------------------------------------------------
    // The live menu; reads empty once the menu scene is gone.
    static Ref<StartUI> Instance;
    // The chosen mode; kept across scenes until a mode choice or survival changes it.
    // (This and the next four live in the run's record, run_state.h.)
    static GameTypeMode& GameType;
    // True while a place (not a mini-game) is being loaded or played.
    static bool& GameStarted;
    // When set, the menu reopens the pet chooser once at start and clears it.
    static bool& SkipStartPanel;
    // Store page address of the rating prompt, copied one second after start.
    static std::string& RateURL;
    static std::string HDQualityPref;
    static int MultiplayerVersion;
    // The chosen place's scene name, written whenever MultiplayerLevelLoadName changes
    // through the menu and cleared when a menu starts; places, the level list and the
    // relaunch scene read it here after the menu scene is gone.
    static std::string& LastLevelLoadName;

    // ---- scene references and settings (see above) ------------------------------
    Ref<GameObject> PetChoosePanel, PlaceChoosePanel, AccChoosePanel;
    Ref<GameObject> LevelProgressPanel;
    Ref<Image> ProgressBar;
    Ref<GameObject> PlacesChooseButton, NoAdsButton, RateRewardedPanel, UnlockAllPanel;
    Ref<GameObject> DailyRewardIcon;
    Ref<GameObject> DownloadSceneCanvas;
    Ref<Image> DownloadSceneProgress;
    Ref<Outline> ChoosePetButtonOutline, ChooseAccButtonOutline;
    Ref<GameObject> ChoosePetButton, ChooseAccsButton;
    Ref<Text> ChoosePetTitleText, ChooseAccsTitleText;
    Ref<GameObject> BuyPanel;
    Ref<Text> BuyPanelTitleText;
    Ref<ButtonBounce> PetNextButtonBounce, AccsNextButtonBounce;
    Ref<GameObject> BuyButtonPetsAccs, BuyButtonPlaces;
    Ref<::tw::game::ClickSound> ClickSound;
    Ref<Text> UnlockItemNameText;
    Ref<Text> LoadLevelText;
    Ref<GameObject> MapItems;
    Ref<GameObject> SingleMultiPanel, MultiplayerStartPanel;
    Ref<InputField> MultiplayerNameInput;
    std::string MultiplayerName;
    Ref<Text> JoinCustomRoomName, CreateCustomRoomName;
    std::string CustomMultiplayerRoomName;
    Ref<Text> MultiplayerNameText;
    // The chosen place's scene name; change it with SetMultiplayerLevelLoadName so the
    // static copy follows (a launch also copies it).
    std::string MultiplayerLevelLoadName;
    std::vector<Ref<GameObject>> Pets;
    std::vector<std::string> PetsName_CN;
    std::vector<PetInfo> PetIAPInfo;
    std::vector<PetInfo> DogIAPInfo;
    std::vector<Ref<GameObject>> Dogs;
    Ref<Text> PetNameText, PetCountTitle;
    std::string PetNameTitle = "{0}";
    Ref<Text> PlaceNameLabel;
    std::string PlaceNameTitle = "{0} {1}";
    std::vector<Ref<GameObject>> Accessories;
    std::vector<std::string> AccsName_CN;
    std::vector<AccessoryInfo> AccessoryIAPInfo;
    Ref<Text> AccNameText;
    Ref<WearItems> wearItems;
    Ref<GameObject> PhotoPanel, FacebookPhotoButton, PhotoSavedLabel;
    Ref<Text> PetNameTitleText;
    Ref<GameObject> AchievementsPanel, AchievementItemPrefab, AchievementsScrollContent;
    Ref<GameObject> CoinsCanvas;
    Ref<GameObject> ShopCanvas;
    Ref<Text> CoinsText, DiamondsText;
    Ref<GameObject> IAPPUnlockPanel;
    Ref<Image> PriceCoinsImage, PriceDiamondsImage;
    Ref<Text> PriceText;
    Ref<GameObject> TutorialPanel;
    Ref<Image> HitProgressRadial, JumpProgressRadial, RunProgressRadial;
    Ref<Text> HDQualityText, SDQualityText;
    Ref<GameObject> CrossPromoAdCanvas;
    std::string multiplayerLevelName = "MultiplayerFarm";
    int currentAccIndex = 0;
    int currentPetIndex = 0;
    int currentPlaceIndex = 0;
    float petX = 0.0f, petY = 0.7f, petZ = -8.806f;
    std::string currentItemId;
    std::string currentItemName;
    Ref<IAPStoreManager> IAPStoreManagerInstance;
    std::string photoFilename;
    bool ShowPreTutorialAd = false;
    float placeMoveSpeed = 0.01f;
    std::string SaveSkinName = "RunItemSkin";
    std::string CurrentSkinNum = "RunCurrentSkinNum";
    std::string SaveWearName = "RunItemWear";
    std::string CurrentWearNum = "RunCurrentWearNum";
    int number = 0;
    std::string MultiplayerLinkURL;
    std::string QuilloAppURL;
    std::string CrossPromoAdURL;
    std::string CrossPromoImageName = "CrossPromoImage";

    // ---- lifecycle ----------------------------------------------------------------
    void Awake() override;   // becomes Instance; clears the static place name
    void Start() override;   // the start-up sequence
    void Update() override;  // the back key closes the open dialog
    void OnDestroy() override;

    // ---- item ids ----------------------------------------------------------------
    static std::string GetPetIAPItemId(const std::string& objectName);    // "pet_" + lower case
    static std::string GetAccsIAPItemId(const std::string& objectName);   // "accs_" + lower case
    static std::string GetPlaceIAPItemId(const std::string& objectName);  // "place_" + lower case

    // ---- selection -------------------------------------------------------------------
    void ShowPetPanel();
    void ShowAccessoriesPanel();
    // Puts the worn wearable ("RunCurrentWearNum") on the shown pet.
    void ShowAccessory();
    void PetSelectNext();
    void PetSelectPrev();
    void AccSelectNext();
    void AccSelectPrev();
    void UpdatePetCountLabel();
    void UpdatePetStats();  // bars to 0, then SetPetStats after 0.25 s
    void SetPetStats();     // bars tween to the pet's mods / 100 over 0.5 s
    void ShowHideGameItems(bool show) override;
    void CheckShowIAP();  // the lock overlay and the price of the shown item
    void SwitchPetAccessoriesSelector();
    void SwitchToPetPanel();
    void SwitchToAccessoryPanel();
    void SetHDQuality();
    void SetSDQuality();
    void UpdateQualityButtons();
    void UpdateCoinsUI();
    void ShowShopPanel();
    void HideShopPanel();
    void PlayButtonClick();
    void HideCrossPromoImage();
    // Closes whatever menu dialog is open (buy dialog, mode panel, map, multiplayer
    // panel, coin shop) and goes back to the chooser that was showing, with its tabs,
    // the wallet and the stage. Bound to the dialogs' close and back buttons and the
    // back key.
    void BackToChooser();
    // Whether one of those dialogs is open.
    bool DialogOpen() const;
    // Applies the chosen drawing quality to the menu's own view (shadows, quality
    // level, drawing distance), as a place does at its start.
    void ApplyQuality();
    // Re-applies the language to the texts the menu writes itself (titles, names).
    void RefreshTexts();
    // Whether the chooser shows a pet (currentItemId starts with "pet_").
    bool ShowsPet() const;

    // ---- buying ------------------------------------------------------------------------
    void TryToBuy(bool ShowAccsPets);
    void BuyPet(bool moveToAccsPanel);
    void BuyAccessory();
    void SwitchToPlacesPanel();
    void ShowSingleMultiPanel();

    // ---- launching ---------------------------------------------------------------------
    void ShowPlacePanel(bool singlePlayer);
    void SetMultiplayerLevelLoadName(const std::string& sceneName);
    void SetMultiplayerName(const std::string& name);
    void LoadLevelFromMap(const std::string& levelLoadName);
    void LoadLevelClearUI(const std::string& sceneName);
    void StartMultiplayerGame();

    // ---- the menu as the level list and the map signs reach it ---------------------
    const std::string& ChosenPlace() const override { return MultiplayerLevelLoadName; }
    void ChoosePlace(const std::string& sceneName) override { SetMultiplayerLevelLoadName(sceneName); }
    void LaunchChosenPlace() override { StartMultiplayerGame(); }
    void ShowMultiplayerStart() override;
    void JoinCustomMultiplayerGame();
    void CreateCustomMultiplayerRoom();
    void QuickGameStart();
    void StartSurvival();
    void LoadTutorialLevel();
    void SetupPet();  // the tutorial's hand-off: accessory at currentAccIndex, pet, type
    void LoadPogrel();
    void LoadTarvik();
    void LoadLoadingScene();
    void LoadChatScene();
    // The mode panel's "Decorate": the house-building scene, loaded at once.
    void LoadBuildHouse();
    void StartHalloweenLevel();
    void StartEasterLevel();
    void ShowMultiplayerLink();
    void LoadQuilloApp();
    void LoadCrossPromoAd();
    // Sets GameStarted, loads the scene asynchronously and shows "Loading {0}%" (or the
    // Chinese form) on LoadLevelText every frame until it is done.
    Routine LoadGameLevelAsync(std::string sceneName, bool miniGame);

    // ---- rewards -----------------------------------------------------------------------
    void ShowRewardedVideo(int num);
    void showreward();
    void ShowRateRewarded();

    // Delayed start-up steps (called by name).
    void SetRateURL();
    void ShowCrossPromoAd();

    static void ResetStatics();

private:
    // The pet and accessory chosen last ("PetName", "CurrentAccessory"), else the first.
    void RestoreLastSelection();
    // The stored multiplayer name, or a new "Player_NNNN" stored at once.
    void LoadMultiplayerName();
    GameObject* CurrentPet() const;
    GameObject* CurrentAccessory() const;
    GameObject* AccessoryAt(int index) const;
    // "RunCurrentWearNum", counted as 0 (logged) when it is no index of Accessories.
    int WornWearNum() const;
    // The accessory the shown pet has on: the one on show in the accessory chooser (a
    // try-on while it is locked), else the worn wearable.
    int DressedAccessoryIndex() const;
    std::string AccessoryTitle(int index) const;  // display name, "No accessory" for "none"
    void OnWalletChanged();
    void AfterAccessoryStep();
    int walletListener_ = 0;
    int languageListener_ = 0;
    void FindWearPoints();
    const PetInfo* CurrentPetInfo() const;
    const AccessoryInfo* CurrentAccessoryInfo() const;
    std::string PetDisplayName() const;        // Chinese name or object name
    std::string AccessoryDisplayName() const;  // Chinese name or object name
    void ShowBuyPanel(bool placesButton, const std::string& itemName);
    // The pet carousel one step on (+1) or back (-1), with the stage and labels following.
    void StepPet(int direction);
    // One carousel step over `items` (dir +1 next, -1 previous); returns the new index.
    int Step(const std::vector<Ref<GameObject>>& items, int index, int dir, float moveToX, float moveTime, Text* title,
             const std::string& format, const std::vector<std::string>& chineseNames);
    // At a place launch, the accessory at `index` becomes the hand-off unless it is "none".
    void HandOffAccessory(int index, bool analytics);
    void HandOffPet(bool analytics);
    void HandOffPetType();
    // A quick game, tutorial or place launch after a survival round plays single player.
    static void LeaveSurvival();
    void ShowLoadingLabel();
    void LoadAsync(const std::string& sceneName, bool miniGame);
    void OpenStorePage(const std::string& url, const char* what);
    void RefreshMainPanelCoins();
    // Pays `price` coins for the item id and unlocks it (saved); too few coins open the
    // coins offer instead. Nothing happens for a price of 0 or less.
    // wearNum >= 0: an accessory, worn from the same commit on.
    void PayForItem(int price, const std::string& itemId, int wearNum = -1);
};

}  // namespace tw::game
