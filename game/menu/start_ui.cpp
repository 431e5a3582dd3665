// StartUI: registration, start-up, the choosers, stepping, the lock overlay, tabs,
// bars, quality buttons, coin display and the menu rewards. Buying and launching are
// in start_ui_buy.cpp and start_ui_launch.cpp.
#include "game/menu/start_ui.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/format.h"
#include "engine/services/localisation.h"
#include "engine/services/remote_settings.h"
#include "engine/tween/tween.h"
#include "game/menu/game_extensions.h"
#include "game/menu/start_ui_detail.h"
#include "game/panels/language.h"
#include "game/services/channel_bridge.h"
#include "game/state/saved_state.h"
#include "game/state/shop.h"

namespace tw::game {

Ref<StartUI> StartUI::Instance;
// This and the other reference statics here are aliases into gRunState: assigning
// StartUI::GameType changes the run state itself.
StartUI::GameTypeMode& StartUI::GameType = gRunState.gameType;
bool& StartUI::GameStarted = gRunState.placeStarted;
bool& StartUI::SkipStartPanel = gRunState.skipStartPanel;
std::string& StartUI::RateURL = gRunState.rateURL;
std::string StartUI::HDQualityPref = "HDQualityPref";
int StartUI::MultiplayerVersion = 20;
std::string& StartUI::LastLevelLoadName = gRunState.lastLevelLoadName;

// The three Mod values are read as percentages when the bars are filled, and NumCoins is the price
// shown on the lock overlay.
TW_REGISTER_RECORD(PetInfo) {
    t.Field("Pet", &PetInfo::Pet);
    t.Field("NumCoins", &PetInfo::NumCoins);
    t.Field("NumDiamonds", &PetInfo::NumDiamonds);
    t.Field("HitMod", &PetInfo::HitMod);
    t.Field("JumpMod", &PetInfo::JumpMod);
    t.Field("RunMod", &PetInfo::RunMod);
}

TW_REGISTER_RECORD(AccessoryInfo) {
    t.Field("Accessory", &AccessoryInfo::Accessory);
    t.Field("NumCoins", &AccessoryInfo::NumCoins);
    t.Field("NumDiamonds", &AccessoryInfo::NumDiamonds);
}

// Before StartUI: its GameType field looks the names up when it registers.
TW_REGISTER_ENUM(StartUI::GameTypeMode, {{"SinglePlayer", 0}, {"Multiplayer", 1}, {"Survival", 2}});

// The names passed to Invoke in the code below, "SetPetStats", "SetRateURL" and
// "ShowCrossPromoAd", are all registered here as operations, so renaming one of these steps means
// changing the string in both places.
TW_REGISTER(StartUI) {
    t.Static("Instance", &StartUI::Instance);
    t.Static("GameType", &StartUI::GameType);
    t.Static("GameStarted", &StartUI::GameStarted);
    t.Static("SkipStartPanel", &StartUI::SkipStartPanel);
    t.Static("RateURL", &StartUI::RateURL);
    t.Static("HDQualityPref", &StartUI::HDQualityPref);
    t.Static("MultiplayerVersion", &StartUI::MultiplayerVersion);
    t.Static("LastLevelLoadName", &StartUI::LastLevelLoadName);

    t.Field("PetChoosePanel", &StartUI::PetChoosePanel);
    t.Field("PlaceChoosePanel", &StartUI::PlaceChoosePanel);
    t.Field("AccChoosePanel", &StartUI::AccChoosePanel);
    t.Field("LevelProgressPanel", &StartUI::LevelProgressPanel);
    t.Field("ProgressBar", &StartUI::ProgressBar);
    t.Field("PlacesChooseButton", &StartUI::PlacesChooseButton);
    t.Field("NoAdsButton", &StartUI::NoAdsButton);
    t.Field("RateRewardedPanel", &StartUI::RateRewardedPanel);
    t.Field("UnlockAllPanel", &StartUI::UnlockAllPanel);
    t.Field("DailyRewardIcon", &StartUI::DailyRewardIcon);
    t.Field("DownloadSceneCanvas", &StartUI::DownloadSceneCanvas);
    t.Field("DownloadSceneProgress", &StartUI::DownloadSceneProgress);
    t.Field("ChoosePetButtonOutline", &StartUI::ChoosePetButtonOutline);
    t.Field("ChooseAccButtonOutline", &StartUI::ChooseAccButtonOutline);
    t.Field("ChoosePetButton", &StartUI::ChoosePetButton);
    t.Field("ChooseAccsButton", &StartUI::ChooseAccsButton);
    t.Field("ChoosePetTitleText", &StartUI::ChoosePetTitleText);
    t.Field("ChooseAccsTitleText", &StartUI::ChooseAccsTitleText);
    t.Field("BuyPanel", &StartUI::BuyPanel);
    t.Field("BuyPanelTitleText", &StartUI::BuyPanelTitleText);
    t.Field("PetNextButtonBounce", &StartUI::PetNextButtonBounce);
    t.Field("AccsNextButtonBounce", &StartUI::AccsNextButtonBounce);
    t.Field("BuyButtonPetsAccs", &StartUI::BuyButtonPetsAccs);
    t.Field("BuyButtonPlaces", &StartUI::BuyButtonPlaces);
    t.Field("ClickSound", &StartUI::ClickSound);
    t.Field("UnlockItemNameText", &StartUI::UnlockItemNameText);
    t.Field("LoadLevelText", &StartUI::LoadLevelText);
    t.Field("MapItems", &StartUI::MapItems);
    t.Field("SingleMultiPanel", &StartUI::SingleMultiPanel);
    t.Field("MultiplayerStartPanel", &StartUI::MultiplayerStartPanel);
    t.Field("MultiplayerNameInput", &StartUI::MultiplayerNameInput);
    t.State("MultiplayerName", &StartUI::MultiplayerName);
    t.Field("JoinCustomRoomName", &StartUI::JoinCustomRoomName);
    t.Field("CreateCustomRoomName", &StartUI::CreateCustomRoomName);
    t.State("CustomMultiplayerRoomName", &StartUI::CustomMultiplayerRoomName);
    t.Field("MultiplayerNameText", &StartUI::MultiplayerNameText);
    t.State("MultiplayerLevelLoadName", &StartUI::MultiplayerLevelLoadName);
    t.Field("Pets", &StartUI::Pets);
    t.Field("PetsName_CN", &StartUI::PetsName_CN);
    t.Field("PetIAPInfo", &StartUI::PetIAPInfo);
    t.Field("DogIAPInfo", &StartUI::DogIAPInfo);
    t.Field("Dogs", &StartUI::Dogs);
    t.Field("PetNameText", &StartUI::PetNameText);
    t.Field("PetCountTitle", &StartUI::PetCountTitle);
    t.Field("PetNameTitle", &StartUI::PetNameTitle);
    t.Field("PlaceNameLabel", &StartUI::PlaceNameLabel);
    t.Field("PlaceNameTitle", &StartUI::PlaceNameTitle);
    t.Field("Accessories", &StartUI::Accessories);
    t.Field("AccsName_CN", &StartUI::AccsName_CN);
    t.Field("AccessoryIAPInfo", &StartUI::AccessoryIAPInfo);
    t.Field("AccNameText", &StartUI::AccNameText);
    t.Field("wearItems", &StartUI::wearItems);
    t.Field("PhotoPanel", &StartUI::PhotoPanel);
    t.Field("FacebookPhotoButton", &StartUI::FacebookPhotoButton);
    t.Field("PhotoSavedLabel", &StartUI::PhotoSavedLabel);
    t.Field("PetNameTitleText", &StartUI::PetNameTitleText);
    t.Field("AchievementsPanel", &StartUI::AchievementsPanel);
    t.Field("AchievementItemPrefab", &StartUI::AchievementItemPrefab);
    t.Field("AchievementsScrollContent", &StartUI::AchievementsScrollContent);
    t.Field("CoinsCanvas", &StartUI::CoinsCanvas);
    t.Field("ShopCanvas", &StartUI::ShopCanvas);
    t.Field("CoinsText", &StartUI::CoinsText);
    t.Field("DiamondsText", &StartUI::DiamondsText);
    t.Field("IAPPUnlockPanel", &StartUI::IAPPUnlockPanel);
    t.Field("PriceCoinsImage", &StartUI::PriceCoinsImage);
    t.Field("PriceDiamondsImage", &StartUI::PriceDiamondsImage);
    t.Field("PriceText", &StartUI::PriceText);
    t.Field("TutorialPanel", &StartUI::TutorialPanel);
    t.Field("HitProgressRadial", &StartUI::HitProgressRadial);
    t.Field("JumpProgressRadial", &StartUI::JumpProgressRadial);
    t.Field("RunProgressRadial", &StartUI::RunProgressRadial);
    t.Field("HDQualityText", &StartUI::HDQualityText);
    t.Field("SDQualityText", &StartUI::SDQualityText);
    t.Field("CrossPromoAdCanvas", &StartUI::CrossPromoAdCanvas);
    t.Field("multiplayerLevelName", &StartUI::multiplayerLevelName);
    t.State("currentAccIndex", &StartUI::currentAccIndex);
    t.State("currentPetIndex", &StartUI::currentPetIndex);
    t.Field("currentPlaceIndex", &StartUI::currentPlaceIndex);
    t.Field("petX", &StartUI::petX);
    t.Field("petY", &StartUI::petY);
    t.Field("petZ", &StartUI::petZ);
    t.State("currentItemId", &StartUI::currentItemId);
    t.State("currentItemName", &StartUI::currentItemName);
    t.State("IAPStoreManagerInstance", &StartUI::IAPStoreManagerInstance);
    t.State("photoFilename", &StartUI::photoFilename);
    t.State("ShowPreTutorialAd", &StartUI::ShowPreTutorialAd);
    t.Field("placeMoveSpeed", &StartUI::placeMoveSpeed);
    t.Field("SaveSkinName", &StartUI::SaveSkinName);
    t.Field("CurrentSkinNum", &StartUI::CurrentSkinNum);
    t.Field("SaveWearName", &StartUI::SaveWearName);
    t.Field("CurrentWearNum", &StartUI::CurrentWearNum);
    t.Field("number", &StartUI::number);
    t.Field("MultiplayerLinkURL", &StartUI::MultiplayerLinkURL);
    t.Field("QuilloAppURL", &StartUI::QuilloAppURL);
    t.Field("CrossPromoAdURL", &StartUI::CrossPromoAdURL);
    t.Field("CrossPromoImageName", &StartUI::CrossPromoImageName);

    // Selection and display.
    t.Op("ShowPetPanel", &StartUI::ShowPetPanel);
    t.Op("ShowAccessoriesPanel", &StartUI::ShowAccessoriesPanel);
    t.Op("ShowAccessory", &StartUI::ShowAccessory);
    t.Op("PetSelectNext", &StartUI::PetSelectNext);
    t.Op("PetSelectPrev", &StartUI::PetSelectPrev);
    t.Op("AccSelectNext", &StartUI::AccSelectNext);
    t.Op("AccSelectPrev", &StartUI::AccSelectPrev);
    t.Op("UpdatePetCountLabel", &StartUI::UpdatePetCountLabel);
    t.Op("UpdatePetStats", &StartUI::UpdatePetStats);
    t.Op("SetPetStats", &StartUI::SetPetStats);
    t.Op("ShowHideGameItems", &StartUI::ShowHideGameItems);
    t.Op("CheckShowIAP", &StartUI::CheckShowIAP);
    t.Op("SwitchPetAccessoriesSelector", &StartUI::SwitchPetAccessoriesSelector);
    t.Op("SwitchToPetPanel", &StartUI::SwitchToPetPanel);
    t.Op("SwitchToAccessoryPanel", &StartUI::SwitchToAccessoryPanel);
    t.Op("SetHDQuality", &StartUI::SetHDQuality);
    t.Op("SetSDQuality", &StartUI::SetSDQuality);
    t.Op("UpdateQualityButtons", &StartUI::UpdateQualityButtons);
    t.Op("UpdateCoinsUI", &StartUI::UpdateCoinsUI);
    t.Op("ShowShopPanel", &StartUI::ShowShopPanel);
    t.Op("HideShopPanel", &StartUI::HideShopPanel);
    t.Op("PlayButtonClick", &StartUI::PlayButtonClick);
    t.Op("HideCrossPromoImage", &StartUI::HideCrossPromoImage);
    t.Op("BackToChooser", &StartUI::BackToChooser);
    t.Op("ApplyQuality", &StartUI::ApplyQuality);
    t.Op("RefreshTexts", &StartUI::RefreshTexts);
    // Buying.
    t.Op("TryToBuy", &StartUI::TryToBuy);
    t.Op("BuyPet", &StartUI::BuyPet);
    t.Op("BuyAccessory", &StartUI::BuyAccessory);
    t.Op("SwitchToPlacesPanel", &StartUI::SwitchToPlacesPanel);
    t.Op("ShowSingleMultiPanel", &StartUI::ShowSingleMultiPanel);
    // Launching.
    t.Op("ShowPlacePanel", &StartUI::ShowPlacePanel);
    t.Op("SetMultiplayerLevelLoadName", &StartUI::SetMultiplayerLevelLoadName);
    t.Op("SetMultiplayerName", &StartUI::SetMultiplayerName);
    t.Op("LoadLevelFromMap", &StartUI::LoadLevelFromMap);
    t.Op("LoadLevelClearUI", &StartUI::LoadLevelClearUI);
    t.Op("StartMultiplayerGame", &StartUI::StartMultiplayerGame);
    t.Op("JoinCustomMultiplayerGame", &StartUI::JoinCustomMultiplayerGame);
    t.Op("CreateCustomMultiplayerRoom", &StartUI::CreateCustomMultiplayerRoom);
    t.Op("QuickGameStart", &StartUI::QuickGameStart);
    t.Op("StartSurvival", &StartUI::StartSurvival);
    t.Op("LoadTutorialLevel", &StartUI::LoadTutorialLevel);
    t.Op("SetupPet", &StartUI::SetupPet);
    t.Op("LoadPogrel", &StartUI::LoadPogrel);
    t.Op("LoadTarvik", &StartUI::LoadTarvik);
    t.Op("LoadLoadingScene", &StartUI::LoadLoadingScene);
    t.Op("LoadChatScene", &StartUI::LoadChatScene);
    t.Op("LoadBuildHouse", &StartUI::LoadBuildHouse);
    t.Op("StartHalloweenLevel", &StartUI::StartHalloweenLevel);
    t.Op("StartEasterLevel", &StartUI::StartEasterLevel);
    t.Op("ShowMultiplayerLink", &StartUI::ShowMultiplayerLink);
    t.Op("LoadQuilloApp", &StartUI::LoadQuilloApp);
    t.Op("LoadCrossPromoAd", &StartUI::LoadCrossPromoAd);
    // Rewards.
    t.Op("ShowRewardedVideo", &StartUI::ShowRewardedVideo);
    t.Op("showreward", &StartUI::showreward);
    t.Op("ShowRateRewarded", &StartUI::ShowRateRewarded);
    // Delayed start-up steps.
    t.Op("SetRateURL", &StartUI::SetRateURL);
    t.Op("ShowCrossPromoAd", &StartUI::ShowCrossPromoAd);
}

namespace {
// Coins paid by the shop overlay's rewards.
constexpr int kNumCoinsRewardedVideo = Shop::NumCoinsRewardedVideo;
constexpr int kNumCoinsRating = Shop::NumCoinsRating;

// Initialising this constant is what registers the reset handler during static start-up; the value
// itself carries no meaning.
const bool kReset = [] {
    World::AddResetHandler([] { StartUI::ResetStatics(); });
    return true;
}();

// An unset or destroyed object is skipped, so callers can pass optional scene settings without
// checking them first.
void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}
// Follows the same rule as SetShown: a missing label is skipped.
void SetText(const Ref<Text>& t, std::string text) {
    if (Text* x = t.Get()) x->SetText(std::move(text));
}
}  // namespace

namespace menu_detail {
// Any language other than Chinese gets the English text.
std::string Lang(const char* chinese, const char* english) {
    return LanguageManager::mLanguage == Language::Chinese ? chinese : english;
}
std::string Bool(bool b) { return b ? "true" : "false"; }
}  // namespace menu_detail

using menu_detail::Bool;
using menu_detail::Lang;

// Restores only the statics that StartUI stores itself. The reference statics are left alone,
// since their values belong to gRunState.
void StartUI::ResetStatics() {
    Instance.Reset();
    HDQualityPref = "HDQualityPref";
    MultiplayerVersion = 20;
}

// An item id is the prefix of its kind plus the lower-cased object name, so capitals in the name
// make no difference. Renaming a pet object in the scene changes its id, and with it what
// CheckUnlocked is asked about. ShowsPet relies on the prefix to tell pets from other items.
std::string StartUI::GetPetIAPItemId(const std::string& n) { return IAPStoreManager::PetPrefix + ToLowerInvariant(n); }
std::string StartUI::GetAccsIAPItemId(const std::string& n) {
    return IAPStoreManager::AccsPrefix + ToLowerInvariant(n);
}
std::string StartUI::GetPlaceIAPItemId(const std::string& n) {
    return IAPStoreManager::PlacePrefix + ToLowerInvariant(n);
}

// ---------------------------------------------------------------- lifecycle
void StartUI::Awake() {
    if (Instance.IsAlive() && Instance.Get() != this)
        Log::Warning("StartUI: a second menu replaces " + Instance->GetGameObject().Name() + " as Instance");
    // The newest menu takes over even when another one is alive; that case is only logged.
    Instance = this;
    // Both registrations are undone in OnDestroy.
    MenuLauncher::Register(*this, *this);
    MenuGameItems::Register(*this, *this);
    LastLevelLoadName.clear();
}

void StartUI::OnDestroy() {
    // An id of 0 stands for "no listener". Resetting it after the removal keeps a second pass from
    // removing anything twice.
    if (walletListener_) IAPStoreManager::RemoveChangeListener(walletListener_);
    walletListener_ = 0;
    if (languageListener_) LanguageManager::RemoveChangeListener(languageListener_);
    languageListener_ = 0;
    // Only the menu that still holds Instance clears it, so a replaced menu that is destroyed late
    // leaves its successor in place.
    if (Instance.Get() == this) Instance.Reset();
    MenuLauncher::Unregister(*this);
    MenuGameItems::Unregister(*this);
}

// The order of steps matters. First-run defaults are written before any saved value is read, and
// the saved selection is restored before ShowPetPanel, which displays it and sets currentItemId
// from it. The listeners are added only after that, so they act on a menu whose selection is
// already valid.
void StartUI::Start() {
    SavedState::WriteFirstRunDefaults();
    // The menu always runs at normal speed with its place and map choosers closed.
    Time::SetTimeScale(1.0f);
    CustomMultiplayerRoomName.clear();
    SetShown(PlaceChoosePanel, false);
    SetShown(MapItems, false);
    Log::Info(Format("App ver :D {0}", Application::Version()));
    RestoreLastSelection();
    LoadMultiplayerName();
    ShowPetPanel();
    IAPStoreManagerInstance = GetComponent<IAPStoreManager>();
    // The listeners hold a Ref and not a bare pointer, so a change reported after the menu has
    // gone does nothing.
    Ref<StartUI> self(this);
    walletListener_ = IAPStoreManager::AddChangeListener([self] {
        if (StartUI* s = self.Get()) s->OnWalletChanged();
    });
    languageListener_ = LanguageManager::AddChangeListener([self] {
        if (StartUI* s = self.Get()) s->RefreshTexts();
    });
    Scene* scene = GetGameObject().GetScene();
    // A menu object that belongs to no scene reports the name of the active scene.
    Analytics::CustomEvent("level", {{"name", scene ? scene->Name() : SceneManager::ActiveSceneName()}});
    UpdateQualityButtons();
    ApplyQuality();
    Invoke("SetRateURL", 1.0f);
    GiveStartingGrant();
    // Placed after the grant step so that the labels show the balance as that step leaves it.
    UpdateCoinsUI();
    Log::Info("SkipStartPanel : " + Bool(SkipStartPanel));
    // A one-shot flag in the run state: clearing it keeps the next menu start from taking this
    // branch again.
    if (SkipStartPanel) {
        ShowPetPanel();
        SkipStartPanel = false;
    }
    // Nothing chosen yet: the first pet is the item the buy button offers.
    if (currentItemId.empty()) {
        if (GameObject* first = Pets.empty() ? nullptr : Pets.front().Get()) {
            currentItemId = GetPetIAPItemId(first->Name());
            currentItemName = first->Name();
        }
    }
    // The bars show the pet's values from the first frame; stepping animates them.
    Log::Info("UpdatePetStats");
    if (const PetInfo* info = CurrentPetInfo()) {
        // The modifiers are percentages of a full bar, so a HitMod of 75 fills 0.75 of the radial.
        if (Image* i = HitProgressRadial.Get()) i->SetFillAmount(float(info->HitMod) / 100.0f);
        if (Image* i = JumpProgressRadial.Get()) i->SetFillAmount(float(info->JumpMod) / 100.0f);
        if (Image* i = RunProgressRadial.Get()) i->SetFillAmount(float(info->RunMod) / 100.0f);
    }
    Invoke("ShowCrossPromoAd", 2.0f);
}

// Turns the saved names back into list indices by comparing them with object names. A saved pet or
// accessory that is no longer in its list falls back to index 0. When no name was saved, the index
// already in the field is kept, subject to the range checks at the end.
void StartUI::RestoreLastSelection() {
    std::string petName = Prefs::GetString(Keys::PetName, "");
    std::string accName = Prefs::GetString(Keys::CurrentAccessory, "");
    if (!petName.empty()) {
        currentPetIndex = 0;
        for (size_t i = 0; i < Pets.size(); ++i)
            if (Pets[i].IsAlive() && Pets[i]->Name() == petName) {
                currentPetIndex = int(i);
                break;
            }
    }
    if (!accName.empty()) {
        currentAccIndex = -1;
        for (size_t i = 0; i < Accessories.size(); ++i)
            if (Accessories[i].IsAlive() && Accessories[i]->Name() == accName) {
                currentAccIndex = int(i);
                break;
            }
    }
    Log::Info(Format("currentAccIndex : {0}", currentAccIndex));
    // -1 is only the search's mark for "not found", kept long enough to be logged. From here on
    // the index has to be usable.
    if (currentAccIndex == -1) currentAccIndex = 0;
    // For an empty list the index becomes 0, which is still out of range; this is why the lookups
    // below check bounds again.
    if (currentPetIndex < 0 || currentPetIndex >= int(Pets.size())) currentPetIndex = 0;
    if (currentAccIndex < 0 || currentAccIndex >= int(Accessories.size())) currentAccIndex = 0;
}

// A made-up name such as "Player_4821" is saved as soon as it is drawn, so the player keeps it on
// later starts instead of getting a new number each time.
void StartUI::LoadMultiplayerName() {
    MultiplayerName = Prefs::GetString(Keys::MultiplayerName, "");
    if (MultiplayerName.empty()) {
        MultiplayerName = Format("Player_{0}", Random::Range(1111, 9999));
        Prefs::SetString(Keys::MultiplayerName, MultiplayerName);
    }
    if (InputField* in = MultiplayerNameInput.Get()) in->SetTextWithoutNotify(MultiplayerName);
}

void StartUI::SetRateURL() { RateURL = SharedRatingPrompt().StoreAddress(); }

void StartUI::ShowCrossPromoAd() {
    // The default is false, so the canvas stays as it is unless the remote setting turns it on.
    bool show = RemoteSettings::GetBool("show_cross_promote_ad_android", false);
    Log::Info("ShowCrossPromoteAd : " + Bool(show));
    if (show) SetShown(CrossPromoAdCanvas, true);
}

// ---------------------------------------------------------------- lookups
GameObject* StartUI::CurrentPet() const {
    // nullptr stands for a bad index as well as for a listed pet that has been destroyed, so
    // callers need to test only the pointer.
    return currentPetIndex >= 0 && currentPetIndex < int(Pets.size()) ? Pets[size_t(currentPetIndex)].Get() : nullptr;
}
GameObject* StartUI::AccessoryAt(int index) const {
    return index >= 0 && index < int(Accessories.size()) ? Accessories[size_t(index)].Get() : nullptr;
}
GameObject* StartUI::CurrentAccessory() const { return AccessoryAt(currentAccIndex); }

// PetIAPInfo is paired with Pets by position, so both lists must keep the same order. The pointer
// leads into the vector itself and must not be kept across a change to that list.
const PetInfo* StartUI::CurrentPetInfo() const {
    if (currentPetIndex >= 0 && currentPetIndex < int(PetIAPInfo.size())) return &PetIAPInfo[size_t(currentPetIndex)];
    Log::Warning(Format("StartUI: no PetIAPInfo for pet {0}", currentPetIndex));
    return nullptr;
}
// AccessoryIAPInfo is paired with Accessories by position, in the same way as the pet records.
const AccessoryInfo* StartUI::CurrentAccessoryInfo() const {
    if (currentAccIndex >= 0 && currentAccIndex < int(AccessoryIAPInfo.size()))
        return &AccessoryIAPInfo[size_t(currentAccIndex)];
    Log::Warning(Format("StartUI: no AccessoryIAPInfo for accessory {0}", currentAccIndex));
    return nullptr;
}

// CurrentWearNum holds the name of the saved setting, not the number. The number stored under it
// is an index into Accessories: a stored 12 with a list of 10 items warns and gives 0. An empty
// list gives 0 as well, so the result still has to go through a checked lookup such as
// AccessoryAt.
int StartUI::WornWearNum() const {
    int n = Prefs::GetInt(CurrentWearNum, 0);
    if (n < 0 || n >= int(Accessories.size())) {
        Log::Warning(Format("StartUI: worn wearable {0} is not in the accessory list ({1} items); wearing 0", n,
                            Accessories.size()));
        return 0;
    }
    return n;
}

// In the pet chooser the pet wears the saved wearable. Otherwise it tries on the accessory being
// browsed, which may still be locked.
int StartUI::DressedAccessoryIndex() const { return ShowsPet() ? WornWearNum() : currentAccIndex; }

std::string StartUI::AccessoryTitle(int index) const {
    GameObject* acc = AccessoryAt(index);
    // Chinese names are matched by position. A list shorter than Accessories is allowed: entries
    // past its end fall through to the object name.
    if (LanguageManager::mLanguage == Language::Chinese && index >= 0 && index < int(AccsName_CN.size()))
        return AccsName_CN[size_t(index)];
    if (!acc) return std::string();
    // "none" is the object name of wearing nothing; the player reads what it means.
    if (ToLowerInvariant(acc->Name()) == "none") return "No accessory";
    return GameExtensions::SpaceBeforeCapitals(acc->Name());
}

// currentItemId doubles as the record of which chooser is in use. Searching with rfind at position
// 0 tests only the very start of the id, so the same letters further along do not count.
bool StartUI::ShowsPet() const { return currentItemId.rfind(IAPStoreManager::PetPrefix, 0) == 0; }

std::string StartUI::PetDisplayName() const {
    GameObject* pet = CurrentPet();
    // Only the upper bound is tested, so this relies on currentPetIndex being 0 or more, as
    // RestoreLastSelection and Step leave it.
    if (LanguageManager::mLanguage == Language::Chinese && currentPetIndex < int(PetsName_CN.size()))
        return PetsName_CN[size_t(currentPetIndex)];
    return pet ? pet->Name() : std::string();
}
std::string StartUI::AccessoryDisplayName() const {
    GameObject* acc = CurrentAccessory();
    if (LanguageManager::mLanguage == Language::Chinese && currentAccIndex < int(AccsName_CN.size()))
        return AccsName_CN[size_t(currentAccIndex)];
    // Unlike AccessoryTitle, this gives the object name unchanged: no spaces are added and "none"
    // is not replaced by a phrase.
    return acc ? acc->Name() : std::string();
}

// A wallet change can alter the balance and also whether the item on show is unlocked, so both the
// labels and the lock overlay are refreshed.
void StartUI::OnWalletChanged() {
    UpdateCoinsUI();
    CheckShowIAP();
}

// Points the shared wearItems at the current pet. It has to run after currentPetIndex changes and
// before StartMenuWearItem, or the accessory would go to the previous pet's wear points. Without a
// current pet the old value is kept; a pet that has no WearItems clears it, so that nothing is put
// on.
void StartUI::FindWearPoints() {
    GameObject* pet = CurrentPet();
    if (!pet) return;
    GameObject* holder = pet->FindChildByName("WearItems");
    WearItems* w = holder ? holder->GetComponent<WearItems>() : nullptr;
    if (!w) {
        Log::Warning("StartUI: pet " + pet->Name() + " has no WearItems");
        wearItems.Reset();
        return;
    }
    wearItems = w;
    w->WearHatPoint = pet->FindChildByName("HatPoint");
    w->WearGlassesPoint = pet->FindChildByName("GlassesPoint");
    w->WearMoustachePoint = pet->FindChildByName("MoustachePoint");
}

// ---------------------------------------------------------------- choosers
void StartUI::ShowPetPanel() {
    Log::Info("ShowPetPanel");
    if (ButtonBounce* b = PetNextButtonBounce.Get()) b->PressButtonDelayed(0.25f);
    if (ButtonBounce* b = AccsNextButtonBounce.Get()) b->PressButtonDelayed(0.25f);
    GameObject* pet = CurrentPet();
    if (pet) pet->SetActive(true);
    if (pet) {
        // All three coordinates are written, so a pet that an earlier step moved aside comes back
        // to the stage.
        pet->GetTransform().SetLocalPosition({petX, petY, petZ});
        SetText(PetNameText, PetDisplayName());
        // Has to be set before CheckShowIAP and ShowAccessory, since both read the id to tell
        // whether a pet or an accessory is on show.
        currentItemId = GetPetIAPItemId(pet->Name());
        currentItemName = pet->Name();
    }
    SetShown(PetChoosePanel, true);
    SetShown(AccChoosePanel, false);
    SetShown(PlaceChoosePanel, false);
    CheckShowIAP();
    UpdatePetCountLabel();
    // The pet wears its worn wearable; no accessory floats on the stage.
    ShowAccessory();
}

// Changes the item on offer from the pet to the current accessory. Once currentItemId carries the
// accessory's id, ShowsPet is false, the lock overlay prices the accessory, and the pet tries on
// the browsed item instead of the worn one. If there is no current accessory the id is left as it
// was.
void StartUI::ShowAccessoriesPanel() {
    if (ButtonBounce* b = PetNextButtonBounce.Get()) b->PressButtonDelayed(0.25f);
    if (ButtonBounce* b = AccsNextButtonBounce.Get()) b->PressButtonDelayed(0.25f);
    Log::Info("ShowAccessoriesPanel");
    FindWearPoints();
    SetShown(MapItems, false);
    GameObject* pet = CurrentPet();
    if (pet) pet->GetTransform().SetLocalPosition({0.0f, petY, petZ});
    if (GameObject* acc = CurrentAccessory()) {
        // Only x is reset, because that is the axis along which Step shifts items; y and z keep
        // the accessory's own placement.
        Transform& t = acc->GetTransform();
        glm::vec3 p = t.LocalPosition();
        t.SetLocalPosition({0.0f, p.y, p.z});
        SetText(AccNameText, AccessoryTitle(currentAccIndex));
        currentItemId = GetAccsIAPItemId(acc->Name());
        currentItemName = acc->Name();
    }
    if (pet) pet->SetActive(true);
    SetShown(AccChoosePanel, true);
    SetShown(PetChoosePanel, false);
    SetShown(PlaceChoosePanel, false);
    CheckShowIAP();
    ShowAccessory();
}

void StartUI::ShowAccessory() {
    GameObject* acc = CurrentAccessory();
    Log::Info("ShowAccessory " + (acc ? acc->Name() : std::string()));
    Log::Info(Format("!!!!!!!!!!! ShowAccessory  {0}", currentAccIndex));
    // The activation and the dressing below both use this index rather than currentAccIndex, so
    // stepping through pets shows the saved wearable and not the accessory last tried on.
    const int dressed = DressedAccessoryIndex();
    FindWearPoints();
    WearItems* w = wearItems.Get();
    GameObject* item = AccessoryAt(dressed);
    // One accessory on the stage at a time, on the shown pet's wear point.
    for (size_t i = 0; i < Accessories.size(); ++i)
        if (GameObject* a = Accessories[i].Get())
            a->SetActive(int(i) == dressed && CurrentPet() && CurrentPet()->ActiveSelf());
    // Either may be missing: the pet may lack WearItems, or the list may have no live object at
    // this index. The pet is then left as it is.
    if (w && item) w->StartMenuWearItem(item);
}

// ---------------------------------------------------------------- stepping
int StartUI::Step(const std::vector<Ref<GameObject>>& items, int index, int dir, float moveToX, float moveTime,
                  Text* title, const std::string& format, const std::vector<std::string>& chineseNames) {
    // Slides the item at `index` out, brings its neighbour in and returns the neighbour's index,
    // which the caller must store. It wraps at both ends: with 5 items, next from 4 gives 0 and
    // previous from 0 gives 4.
    int count = int(items.size());
    if (count == 0) {
        Log::Warning("StartUI: nothing to step through");
        return index;
    }
    // An index that does not fit the list is treated as the first item, so the step continues from
    // there.
    if (index < 0 || index >= count) index = 0;
    // A tween still running from an earlier step would fight the new one.
    if (GameObject* out = items[size_t(index)].Get()) {
        Tween::CancelAll(Ref<Object>(&out->GetTransform()));
        // Pets pass -10 as moveToX. Going forward, the old pet leaves towards -10 and the new one
        // enters from +10; going back, the two sides swap.
        Tween::MoveLocalX(out->GetTransform(), dir > 0 ? moveToX : -moveToX, moveTime);
    }
    int next = dir > 0 ? (index + 1 >= count ? 0 : index + 1) : (index - 1 < 0 ? count - 1 : index - 1);
    if (GameObject* in = items[size_t(next)].Get()) {
        in->SetActive(true);
        Transform& t = in->GetTransform();
        // With a single item the outgoing and incoming objects are the same. This cancel then
        // drops the outgoing move, and the item simply slides in again.
        Tween::CancelAll(Ref<Object>(&t));
        Ref<GameObject> ref(in);
        float startX = dir > 0 ? -moveToX : moveToX;
        // The first, very short tween puts the item on its entry side, and its completion starts
        // the real move to x 0. The Ref covers an item destroyed between the two.
        Tween::MoveLocalX(t, startX, 0.01f).OnComplete([ref, moveTime] {
            if (GameObject* g = ref.Get()) Tween::MoveLocalX(g->GetTransform(), 0.0f, moveTime);
        });
        std::string shown = LanguageManager::mLanguage == Language::Chinese && next < int(chineseNames.size())
                                ? chineseNames[size_t(next)]
                                : GameExtensions::SpaceBeforeCapitals(in->Name());
        // Argument {0} is the localised "ChooseTitle" text and {1} is the item's name. The
        // accessory steps pass "{1}" as the format to show the name alone.
        if (title) title->SetText(Format(format, Localisation::Get("ChooseTitle"), shown));
    }
    return next;
}

void StartUI::PetSelectNext() {
    Log::Info("ShowADOnStart");
    Log::Info("PetSelectNext");
    StepPet(+1);
}

void StartUI::PetSelectPrev() { StepPet(-1); }

// The new index is stored first, then the item id. The calls after them, for the lock overlay, the
// wear points, the counter and the bars, all read the current pet, so running one earlier would
// show the values of the pet that just left.
void StartUI::StepPet(int direction) {
    currentPetIndex = Step(Pets, currentPetIndex, direction, -10.0f, 0.5f, PetNameText.Get(), PetNameTitle,
                           PetsName_CN);
    if (GameObject* pet = CurrentPet()) {
        currentItemId = GetPetIAPItemId(pet->Name());
        currentItemName = pet->Name();
    }
    CheckShowIAP();
    FindWearPoints();
    ShowAccessory();
    UpdatePetCountLabel();
    UpdatePetStats();
}

void StartUI::AccSelectNext() {
    // The 1000-unit move takes 0.01 s, so accessories in effect switch at once, while pets slide
    // for half a second.
    currentAccIndex = Step(Accessories, currentAccIndex, +1, -1000.0f, 0.01f, AccNameText.Get(), "{1}", AccsName_CN);
    AfterAccessoryStep();
}

void StartUI::AccSelectPrev() {
    Log::Info("ShowADOnStart");
    currentAccIndex = Step(Accessories, currentAccIndex, -1, -1000.0f, 0.01f, AccNameText.Get(), "{1}", AccsName_CN);
    AfterAccessoryStep();
}

void StartUI::AfterAccessoryStep() {
    if (GameObject* acc = CurrentAccessory()) {
        currentItemId = GetAccsIAPItemId(acc->Name());
        currentItemName = acc->Name();
    }
    // Overwrites the title written by Step, so that "none" reads the way AccessoryTitle words it.
    SetText(AccNameText, AccessoryTitle(currentAccIndex));
    // An owned accessory on show becomes the worn one (the place dresses the pet with
    // it); a locked one is only tried on until it is bought.
    if (IAPStoreManager::CheckUnlocked(currentItemId)) Prefs::SetInt(CurrentWearNum, currentAccIndex);
    CheckShowIAP();
    ShowAccessory();
}

// The index is counted from 1 for the player: index 2 of 8 pets reads "(3/8)".
void StartUI::UpdatePetCountLabel() { SetText(PetCountTitle, Format("({0}/{1})", currentPetIndex + 1, Pets.size())); }

// The bars are emptied at once and filled again in a second, delayed step, SetPetStats.
void StartUI::UpdatePetStats() {
    Log::Info("UpdatePetStats");
    // A fill still running for the pet shown before would overwrite the reset.
    for (const Ref<Image>* bar : {&HitProgressRadial, &JumpProgressRadial, &RunProgressRadial})
        if (Image* i = bar->Get()) {
            Tween::CancelAll(Ref<Object>(i));
            i->SetFillAmount(0.0f);
        }
    // SetPetStats looks up the current pet when it runs, not now, so after quick stepping it fills
    // the bars for the pet that is then on show.
    Invoke("SetPetStats", 0.25f);
}

void StartUI::SetPetStats() {
    const PetInfo* info = CurrentPetInfo();
    if (!info) return;
    // Runs a bar from empty to its value over half a second; a modifier of 80 ends at 0.8. The
    // tween is owned by the image, which is what lets UpdatePetStats find and cancel it. The
    // update holds a Ref in case the image goes away while the tween is running.
    auto fill = [](const Ref<Image>& bar, int mod) {
        if (!bar.IsAlive()) return;
        Ref<Image> ref = bar;
        Tween::Value(Ref<Object>(bar.Get()), 0.0f, float(mod) / 100.0f, 0.5f, [ref](float v) {
            if (Image* i = ref.Get()) i->SetFillAmount(v);
        });
    };
    fill(HitProgressRadial, info->HitMod);
    fill(JumpProgressRadial, info->JumpMod);
    fill(RunProgressRadial, info->RunMod);
}

void StartUI::ShowHideGameItems(bool show) {
    Log::Info("ShowHideGameItems " + Bool(show));
    if (GameObject* pet = CurrentPet()) pet->SetActive(show);
    // The dressed index is used here as well, so the pet chooser hides and brings back the worn
    // item rather than the one last browsed.
    if (GameObject* acc = AccessoryAt(DressedAccessoryIndex())) acc->SetActive(show);
}

// ---------------------------------------------------------------- lock overlay, tabs, buttons
void StartUI::CheckShowIAP() {
    // The unlock state is looked up by currentItemId, while the price below comes from the list
    // position. The id and the matching index therefore have to be updated together before this is
    // called.
    bool unlocked = IAPStoreManager::CheckUnlocked(currentItemId);
    Log::Info(Format("CheckShowIAP {0} {1}", currentItemId, Bool(unlocked)));
    SetShown(IAPPUnlockPanel, !unlocked);
    int price = 0;
    if (ShowsPet()) {
        if (const PetInfo* p = CurrentPetInfo()) price = p->NumCoins;
    } else if (const AccessoryInfo* a = CurrentAccessoryInfo()) {
        price = a->NumCoins;
    }
    // A price of 0, which is also what a missing record gives, leaves the price label and both
    // currency images as they are.
    if (price > 0) {
        if (Image* i = PriceCoinsImage.Get()) i->GetGameObject().SetActive(true);
        if (Image* i = PriceDiamondsImage.Get()) i->GetGameObject().SetActive(false);
        SetText(PriceText, Format("{0}", price));
    }
}

// Flips both tabs instead of setting them to a given state. It relies on just one outline being
// enabled beforehand and must run once per change of chooser; an extra call would highlight the
// wrong tab. A tab without an outline is skipped together with its caption.
void StartUI::SwitchPetAccessoriesSelector() {
    const Color32 onColour{0, 166, 8, 255}, offColour{166, 83, 0, 255};
    auto toggle = [&](const Ref<Outline>& outline, const Ref<Text>& caption) {
        Outline* o = outline.Get();
        if (!o) return;
        o->SetEnabled(!o->Enabled());
        if (Text* t = caption.Get()) {
            // Enabled is read after the flip, so the tab just selected gets size 40 and the one
            // being left gets 30.
            t->SetFontSize(o->Enabled() ? 40 : 30);
            t->SetColor((o->Enabled() ? onColour : offColour).ToColor());
        }
    };
    toggle(ChoosePetButtonOutline, ChoosePetTitleText);
    toggle(ChooseAccButtonOutline, ChooseAccsTitleText);
}

// Shows one of the two buy buttons and hides the other, depending on whether a place is being
// sold. The pet and its accessory are hidden behind the prompt and stay so until a later step,
// such as BackToChooser, shows them again.
void StartUI::ShowBuyPanel(bool placesButton, const std::string& itemName) {
    ShowHideGameItems(false);
    SetShown(BuyPanel, true);
    SetShown(BuyButtonPlaces, placesButton);
    SetShown(BuyButtonPetsAccs, !placesButton);
    SetText(BuyPanelTitleText, Format(Lang("解锁 {0}?", "Unlock {0}?"), itemName));
}

// The accessory on show has to be unlocked before the player can leave its tab; a locked one opens
// the buy prompt and the tabs stay as they are. Pressing the tab that is already open returns
// early, which also keeps the flip in SwitchPetAccessoriesSelector in step.
void StartUI::SwitchToPetPanel() {
    Log::Info("SwitchToPetPanel");
    if (ShowsPet()) return;
    if (IAPStoreManager::CheckUnlocked(currentItemId)) {
        SwitchPetAccessoriesSelector();
        ShowPetPanel();
        return;
    }
    ShowBuyPanel(false, AccessoryTitle(currentAccIndex));
}

// The mirror of SwitchToPetPanel: a locked pet brings up the buy prompt instead of the accessory
// chooser.
void StartUI::SwitchToAccessoryPanel() {
    Log::Info("SwitchToAccessoryPanel");
    if (!ShowsPet()) return;
    if (IAPStoreManager::CheckUnlocked(currentItemId)) {
        SwitchPetAccessoriesSelector();
        ShowAccessoriesPanel();
        return;
    }
    ShowBuyPanel(false, PetDisplayName());
}

void StartUI::SetHDQuality() {
    // The choice is saved first, because both calls below read it back from the saved state.
    SavedState::SetBool(HDQualityPref, true);
    UpdateQualityButtons();
    ApplyQuality();
}

void StartUI::SetSDQuality() {
    SavedState::SetBool(HDQualityPref, false);
    UpdateQualityButtons();
    ApplyQuality();
}

void StartUI::ApplyQuality() {
    // HD applies when nothing has been saved. The SD far clip below is 150.1 and not 150, so a
    // camera set to SD still passes the "greater than 150" test and can return to 5000 when HD is
    // chosen later.
    const bool hd = SavedState::GetBool(HDQualityPref, true);
    QualitySettings::SetQualityLevel(std::string(hd ? "Beautiful" : "Fast"));
    Log::Info(std::string("StartUI ApplyQuality ") + (hd ? "HD" : "SD"));
    // The drawing distance as a place sets it (its far clip of at most 150 stays).
    if (Camera* cam = Camera::Main(); cam && cam->FarClipPlane() > 150.0f) cam->SetFarClipPlane(hd ? 5000.0f : 150.1f);
}

void StartUI::UpdateQualityButtons() {
    // Reads the same setting with the same default as ApplyQuality, so the white caption agrees
    // with the level that is applied.
    bool hd = SavedState::GetBool(HDQualityPref, true);
    if (Text* t = HDQualityText.Get()) t->SetColor(hd ? Color::White : Color::Grey);
    if (Text* t = SDQualityText.Get()) t->SetColor(hd ? Color::Grey : Color::White);
}

void StartUI::UpdateCoinsUI() {
    SetText(CoinsText, Format("{0}", IAPStoreManager::GetNumCoins()));
    SetText(DiamondsText, Format("{0}", IAPStoreManager::GetNumDiamonds()));
}

void StartUI::ShowShopPanel() {
    SetShown(ShopCanvas, true);
    ShowHideGameItems(false);
}

void StartUI::HideShopPanel() {
    SetShown(ShopCanvas, false);
    // Relies on the item id being unchanged while the shop was open, so the same accessory that
    // was hidden comes back.
    ShowHideGameItems(true);
}

void StartUI::PlayButtonClick() {
    // The qualified name is needed because inside this class plain ClickSound means the member,
    // which hides the type.
    if (::tw::game::ClickSound* c = ClickSound.Get()) c->PlayButtonClick();
}

// A panel that is unset or destroyed counts as closed. Update asks this so that Escape acts only
// while one of these panels is open.
bool StartUI::DialogOpen() const {
    for (const Ref<GameObject>* g :
         {&BuyPanel, &SingleMultiPanel, &PlaceChoosePanel, &MultiplayerStartPanel, &ShopCanvas})
        if (GameObject* o = g->Get(); o && o->ActiveSelf()) return true;
    return false;
}

// Closes the panels that can cover the stage, shows the chooser buttons again and reopens the
// chooser the player came from. The kind of currentItemId decides which one that is, so opening a
// dialog must not change the id if the way back is to stay the same.
void StartUI::BackToChooser() {
    Log::Info("BackToChooser");
    for (const Ref<GameObject>* g :
         {&BuyPanel, &SingleMultiPanel, &PlaceChoosePanel, &MapItems, &MultiplayerStartPanel, &ShopCanvas})
        SetShown(*g, false);
    for (const Ref<GameObject>* g : {&ChoosePetButton, &ChooseAccsButton, &CoinsCanvas, &DailyRewardIcon})
        SetShown(*g, true);
    if (ShowsPet())
        ShowPetPanel();
    else
        ShowAccessoriesPanel();
    // Undoes the hiding done by ShowBuyPanel and ShowShopPanel. The chooser has been restored by
    // now, so the dressed index names the right accessory.
    ShowHideGameItems(true);
}

void StartUI::Update() {
    if (Input::GetKeyDown(Key::Escape) && DialogOpen()) BackToChooser();
}

void StartUI::RefreshTexts() {
    // Only the name in the open chooser is rewritten on a language change. The other one is set
    // again when its own panel is next shown.
    if (ShowsPet()) {
        SetText(PetNameText, PetDisplayName());
    } else {
        SetText(AccNameText, AccessoryTitle(currentAccIndex));
    }
    UpdateCoinsUI();
}

void StartUI::HideCrossPromoImage() {
    if (GameObject* g = GameObject::Find(CrossPromoImageName)) g->SetActive(false);
}

// ---------------------------------------------------------------- rewards
void StartUI::ShowRewardedVideo(int num) {
    // The callback keeps a Ref, so the labels are refreshed only if this menu is still alive.
    // Nothing is paid unless the video is reported as watched; a num of 0 then pays 1000 coins and
    // any other value pays 100 diamonds.
    Ref<StartUI> self(this);
    ClientIdeSystem::Control(
        ClientIde::Video, "sign", true,
        [self, num](bool watched) {
            if (!watched) {
                AdShow::AdAlert("观看完整视频才能获得奖励!", "Watch the full video to earn rewards!");
                return;
            }
            if (num != 0)
                IAPStoreManager::AddDiamonds(100);
            else
                IAPStoreManager::AddCoins(1000);
            // Saved straight away, so that the reward does not depend on a later save.
            Prefs::Save();
            if (StartUI* s = self.Get()) s->UpdateCoinsUI();
        },
        self);
}

void StartUI::showreward() {
    SetShown(ShopCanvas, false);
    IAPStoreManager::AddCoins(kNumCoinsRewardedVideo);
    Prefs::Save();
    // Comes after the payment so that the label shows the new balance.
    UpdateCoinsUI();
}

void StartUI::ShowRateRewarded() {
    Log::Info("ShowRateRewarded");
    SetShown(ShopCanvas, false);
    // The reward is paid once: a second press (or a second rating) only closes the overlay.
    if (SavedState::GetBool(Keys::RateRewarded, false)) {
        Log::Info("ShowRateRewarded: already rewarded");
        return;
    }
    // The flag is set and saved before the coins are added. If the game stops in between, the
    // reward may be lost, but it cannot be paid twice.
    SavedState::SetBool(Keys::RateRewarded, true);
    Prefs::Save();
    RatingPrompt& rating = SharedRatingPrompt();
    rating.RateWhenNetworkAvailable();
    rating.MarkRated();
    IAPStoreManager::AddCoins(kNumCoinsRating);
    // The first save came before the coins were added, so a second one is needed to keep them.
    Prefs::Save();
    UpdateCoinsUI();
    SetShown(ShopCanvas, false);
}

}  // namespace tw::game
