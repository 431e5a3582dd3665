/*
 * Runs one visit to a place: it picks and dresses the pet, keeps score and missions, saves
 * progress, decides the win and loads further scenes. Awake chooses the rig and lists the
 * achievement handlers, and Start relies on both for the skin, the mission slots and the points on
 * offer. A reported achievement passes through ShowMissionCompletePopup and Refresh, which raise
 * MissionsNumber; counted items and achievements pass through CountGroup to the progress bar.
 * Outside Survival both paths end in Win once three missions are done. Values that outlast a scene
 * sit in gRunState and Prefs. Small scene behaviours for panels, sound and scene changes come
 * last.
 */
#include "game/level/game.h"

#include <algorithm>

#include "engine/anim/follow_camera.h"
#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/format.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/achievements/leaderboard_services.h"
#include "game/control/wear_items.h"
#include "game/interactions/interaction.h"
#include "game/level/time_trial.h"
#include "game/scene/motion_effects.h"
#include "game/services/channel_bridge.h"
#include "game/state/language_choice.h"
#include "game/state/panel_opener.h"
#include "game/state/places.h"
#include "game/state/run_state.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

Ref<Game> Game::Instance;
std::map<std::string, std::string> Game::LevelDict;
std::string Game::LevelProgressSavePrefix = "level_progress_";
// The hand-off from the menu and the visit's values live in the run's record.
std::string& Game::PetName = gRunState.petName;
std::string& Game::CurrentAccessory = gRunState.currentAccessory;
Game::PetType& Game::CurrentPetType = gRunState.currentPetType;
int& Game::TotalScore = gRunState.totalScore;
int& Game::TimeTrialScore = gRunState.timeTrialScore;
bool& Game::GooglePlayInited = gRunState.googlePlayInited;
bool& Game::GameStarted = gRunState.gameStarted;
bool& Game::TimeTrialMode = gRunState.timeTrialMode;

namespace {
// Flags 0 to 19 are cleared at the start of a visit and after a win. A mission slot that pointed
// at handler 20 or later would keep its flag at 1, and Refresh would then never raise
// MissionsNumber for it on a later visit.
constexpr int kMissionFlags = 20;
// FillMissions and Refresh read rows[0] to rows[4] without a bounds check, so the row SlotIndices
// returns must have at least this many entries.
constexpr int kSlots = 5;
// A score pop-up starts 400 units left of its parent and rises 600 in 2 s.
constexpr float kScorePopupX = -400.0f;
constexpr float kScorePopupRise = 600.0f;
constexpr float kScorePopupSeconds = 2.0f;
// How long the mission banner stays up.
constexpr float kMissionBannerSeconds = 3.0f;

std::map<std::string, std::string> DefaultLevelDict() { return Places::LevelDict(); }

// The constant exists only for its initialiser, which registers ResetStatics with the world while
// static objects are being set up.
const bool kReset = [] {
    World::AddResetHandler([] { Game::ResetStatics(); });
    return true;
}();

// The current scene's row of the place table; nullptr for a scene without one.
const PlaceInfo* CurrentPlace() { return Places::ByScene(SceneManager::ActiveSceneName()); }

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

std::string SceneName() { return SceneManager::ActiveSceneName(); }

void ResetMissionFlags() {
    for (int i = 0; i < kMissionFlags; ++i) Prefs::SetInt(Keys::Missions + std::to_string(i), 0);
}

// A registered string field of any component ("" when absent or not a string).
std::string StringField(const Component& c, const char* field) {
    // The registered type information stands in for the component's class, so the caller needs to
    // know only the field's name. Static fields are refused because the value wanted is the one
    // held by this instance.
    const FieldInfo* f = c.Type().FindField(field);
    if (!f || f->isStatic) return "";
    Json j = f->toJson(&c);
    return j.is_string() ? j.get<std::string>() : "";
}

// Mission slots reached through the open panel's registered fields "missions" and "Right".
class FieldSlots : public MissionSlots {
public:
    // The panel is held through a Ref and fetched again on each access, so a panel that has been
    // destroyed turns the setters into no-ops.
    explicit FieldSlots(Component& panel) : panel_(&panel) {}
    void SetMissionText(int slot, const std::string& text) override {
        if (auto* t = dynamic_cast<Text*>(At("missions", slot))) t->SetText(text);
    }
    // An entry of "Right" may be an object or a component on one; for a component it is the owning
    // object that is shown or hidden.
    void SetMissionTick(int slot, bool shown) override {
        Object* o = At("Right", slot);
        if (auto* g = dynamic_cast<GameObject*>(o))
            g->SetActive(shown);
        else if (auto* c = dynamic_cast<Component*>(o))
            c->GetGameObject().SetActive(shown);
    }

private:
    // Reads the list field as JSON on each call and resolves the single entry asked for. A missing
    // field, a list that is too short or a reference that does not resolve all lead to nullptr,
    // which the setters take as nothing to do; the error text is dropped.
    Object* At(const char* field, int slot) {
        Component* p = panel_.Get();
        if (!p) return nullptr;
        const FieldInfo* f = p->Type().FindField(field);
        if (!f || f->isStatic) return nullptr;
        Json list = f->toJson(p);
        if (!list.is_array() || slot < 0 || slot >= int(list.size())) return nullptr;
        std::string err;
        return ResolveReference(list[size_t(slot)], nullptr, err);
    }
    Ref<Component> panel_;
};
}  // namespace

TW_REGISTER_ENUM(Game::PetType, {{"Cat", 0}, {"NotCat", 1}});
TW_REGISTER_RECORD(HandlerRecord) {
    t.Field("name", &HandlerRecord::name);
    t.Field("group", &HandlerRecord::group);
}

// The names given to Invoke and CancelInvoke in this class ("StopTime", "ClearAchievements",
// "HideMissionCompletePopup") are registered here as operations, so renaming one means changing
// the string at its call as well.
TW_REGISTER(Game) {
    t.Static("Instance", &Game::Instance);
    t.Static("LevelDict", &Game::LevelDict);
    t.Static("LevelProgressSavePrefix", &Game::LevelProgressSavePrefix);
    t.Static("CurrentPetType", &Game::CurrentPetType);
    t.Static("CurrentAccessory", &Game::CurrentAccessory);
    t.Static("TotalScore", &Game::TotalScore);
    t.Static("TimeTrialScore", &Game::TimeTrialScore);
    t.Static("PetName", &Game::PetName);
    t.Static("GooglePlayInited", &Game::GooglePlayInited);
    t.Static("GameStarted", &Game::GameStarted);
    t.Static("TimeTrialMode", &Game::TimeTrialMode);

    t.Field("LevelOrder", &Game::LevelOrder);
    t.Field("SaveCurrentCatName", &Game::SaveCurrentCatName);
    t.Field("CurrentSkinNum", &Game::CurrentSkinNum);
    t.Field("CatSkins", &Game::CatSkins);
    t.Field("SkinnedMeshRenderer", &Game::SkinnedMeshRenderer);
    t.Field("GlassBreakAudioClip", &Game::GlassBreakAudioClip);
    t.Field("CeramicGlassClinkAudioClip", &Game::CeramicGlassClinkAudioClip);
    t.Field("ThudSounds", &Game::ThudSounds);
    t.Field("TinAudioClip", &Game::TinAudioClip);
    t.Field("CoinCollectAudioClip", &Game::CoinCollectAudioClip);
    t.Field("TimerLabel", &Game::TimerLabel);
    t.Field("ActionButton", &Game::ActionButton);
    t.Field("TutorialPanel", &Game::TutorialPanel);
    t.Field("Roof", &Game::Roof);
    t.Field("Pets", &Game::Pets);
    t.Field("PetPlayer", &Game::PetPlayer);
    t.Field("LevelCompleteBar", &Game::LevelCompleteBar);
    t.Field("ScoreStarImage", &Game::ScoreStarImage);
    t.Field("LevelUnlockedPanel", &Game::LevelUnlockedPanel);
    t.Field("MinLevelUnlock", &Game::MinLevelUnlock);
    t.Field("TimeTrialPanel", &Game::TimeTrialPanel);
    t.Field("TimeTrialCompletePanel", &Game::TimeTrialCompletePanel);
    t.Field("TimeTrialScoreText", &Game::TimeTrialScoreText);
    t.Field("ScoreTextPrefab", &Game::ScoreTextPrefab);
    t.Field("ScoreTextParent", &Game::ScoreTextParent);
    t.Field("TotalScoreText", &Game::TotalScoreText);
    t.Field("ExclamationLabel", &Game::ExclamationLabel);
    t.Field("Joystick", &Game::Joystick);
    t.Field("JumpButton", &Game::JumpButton);
    t.Field("HitButton", &Game::HitButton);
    t.Field("MissionItemPrefab", &Game::MissionItemPrefab);
    t.Field("MissionScrollContent", &Game::MissionScrollContent);
    t.Field("MissionCompletePopup", &Game::MissionCompletePopup);
    t.Field("DiamondParticlePrefab", &Game::DiamondParticlePrefab);
    t.Field("InitialCameraPause", &Game::InitialCameraPause);
    t.Field("DefaultPetName", &Game::DefaultPetName);
    t.Field("LoadLevelLabel", &Game::LoadLevelLabel);
    t.Field("HomeLabel", &Game::HomeLabel);
    t.Field("NextLevelName", &Game::NextLevelName);
    // Differs from "LevelOrder" above only in case, and the two are separate lists: LoadNextLevel
    // looks up scene names in LevelOrder, while NextUnlockPlace looks up the display names that
    // key LevelDict in this one.
    t.Field("levelOrder", &Game::levelOrder);
    t.Field("itemInteractScoreAmt", &Game::itemInteractScoreAmt);
    t.Field("achievementScoreAmt", &Game::achievementScoreAmt);

    t.State("CoinsManager", &Game::CoinsManager);
    t.State("gameAudioSource", &Game::gameAudioSource);
    t.State("LevelUnlockShown", &Game::LevelUnlockShown);
    t.State("levelMaxScore", &Game::levelMaxScore);
    t.State("levelCurrentScore", &Game::levelCurrentScore);
    t.State("currentProgress", &Game::currentProgress);
    t.State("achievementHandlers", &Game::achievementHandlers);
    t.State("handlerRecords", &Game::handlerRecords);
    t.State("CompletedMissionNames", &Game::CompletedMissionNames);
    t.State("usedItemInteractionGroups", &Game::usedItemInteractionGroups);
    t.State("MissionsNumber", &Game::MissionsNumber);

    t.Op("PlayAudioClip", &Game::PlayAudioClip);
    t.Op("PlayThudSound", &Game::PlayThudSound);
    t.Op("PlayCoinCollectSound", &Game::PlayCoinCollectSound);
    t.Op("ShowHideActionButton", &Game::ShowHideActionButton);
    t.Op("ShowLoading", &Game::ShowLoading);
    t.Op("LoadNextLevel", &Game::LoadNextLevel);
    t.Op("StopTime", &Game::StopTime);
    t.Op("ResumeNormalTime", &Game::ResumeNormalTime);
    t.Op("HideLevelUnlockPanel", &Game::HideLevelUnlockPanel);
    t.Op("StartGameFromTutorial", &Game::StartGameFromTutorial);
    t.Op("DoInGameRating", &Game::DoInGameRating);
    t.Op("ShowTimeTrialInfo", &Game::ShowTimeTrialInfo);
    t.Op("HideTimeTrial", &Game::HideTimeTrial);
    t.Op("HideTimeCompleteTrial", &Game::HideTimeCompleteTrial);
    t.Op("StartTimeTrial", &Game::StartTimeTrial);
    t.Op("StopTimeTrial", &Game::StopTimeTrial);
    t.Op("TweetTimeTrialScore", &Game::TweetTimeTrialScore);
    t.Op("ShowTimeTrialLeaderboard", &Game::ShowTimeTrialLeaderboard);
    t.Op("UpdateTotalScore", &Game::UpdateTotalScore);
    t.Op("ShowMissionCompletePopup", &Game::ShowMissionCompletePopup);
    t.Op("HideMissionCompletePopup", &Game::HideMissionCompletePopup);
    t.Op("Refresh", &Game::Refresh);
    t.Op("ClearAchievements", &Game::ClearAchievements);
    t.RoutineOp("CheckAchivements", &Game::CheckAchivements);
}

// Restores only the statics this class owns. The other static names are references into gRunState,
// so their values are not touched here.
void Game::ResetStatics() {
    Instance.Reset();
    LevelDict.clear();  // refilled from the place table by the next place that wakes
    LevelProgressSavePrefix = "level_progress_";
}

// ---------------------------------------------------------------- creation

void Game::Awake() {
    Log::Info("Pet Name : " + PetName);
    // Set before the rest of Awake. If a second Game wakes while the first still exists, Instance
    // moves to the newer one, which is why OnDestroy checks before resetting it.
    Instance = Ref<Game>(this);
    PlaceController::Register(*this, *this);
    Log::Info("Game Awake");
    if (LevelDict.empty()) LevelDict = DefaultLevelDict();
    // A visit starts with clean flags: a visit left without a win, restart or home
    // would otherwise leave flags at 1 that never count again.
    ResetMissionFlags();
    LoadPet();
    if (GameObject* pet = PetPlayer.Get()) pet->SetActive(true);
    achievementHandlers.clear();
    handlerRecords.clear();
    // The order found here fixes each handler's number for the visit: the slot rows, the mission
    // flags and Refresh all use the index into handlerRecords. The records copy the name and
    // group, so they stay readable after a handler is destroyed, and both lists must be filled in
    // the same loop to stay in step.
    for (AchievementHandler* h : World::Get().FindAll<AchievementHandler>()) {
        achievementHandlers.emplace_back(h);
        handlerRecords.push_back({h->AchivementName, h->AchievementGroup});
    }
}

void Game::OnDestroy() {
    // When a newer Game has already taken Instance, the older one must leave it alone, or the
    // running place would lose its Game.
    if (Instance.Get() == this) Instance.Reset();
    PlaceController::Unregister(*this);
    // Covers a place that goes away during the opening camera pause, before SetupStartCamera has
    // removed its own marker.
    if (GameObject* m = cameraMarker_.Get()) Destroy(m);
}

// Chooses the rig by name, ignoring case, then hangs the chosen accessory on it. An empty name
// means no pet was handed over, so the default pet is used and counted as NotCat. A name that
// matches no rig falls back to the default rig with a warning.
void Game::LoadPet() {
    std::string name = PetName;
    if (name.empty()) {
        name = DefaultPetName;
        CurrentPetType = PetType::NotCat;
    }
    // Goes through the whole list, switching the first match on and the other rigs off. With rigs
    // "Tom", "Rex" and "tom" and the name "TOM", only the first stays active. Without a match
    // PetPlayer is empty and each rig is off.
    auto pick = [&](const std::string& wanted) {
        PetPlayer.Reset();
        for (auto& ref : Pets) {
            GameObject* rig = ref.Get();
            if (!rig) continue;
            const bool match = !PetPlayer.Get() && EqualsIgnoreCase(rig->Name(), wanted);
            rig->SetActive(match);
            if (match) PetPlayer = ref;
        }
        return PetPlayer.Get() != nullptr;
    };
    if (!pick(name) && !EqualsIgnoreCase(name, DefaultPetName)) {
        Log::Warning("Game LoadPet: no pet rig named " + name + ", using " + DefaultPetName);
        name = DefaultPetName;
        pick(name);
    }
    if (!PetPlayer.Get()) return;

    if (CurrentAccessory.empty() || EqualsIgnoreCase(CurrentAccessory, "none")) return;
    Log::Info("CurrentAccessory : " + CurrentAccessory);
    // The pet's own object may sit inside the rig under the same name; otherwise the rig itself is
    // searched for the wear items and attachment points.
    GameObject* petObject = PetPlayer->FindChildByName(PetPlayer->Name());
    if (!petObject) petObject = PetPlayer.Get();
    GameObject* wearObject = petObject->FindChildByName("WearItems");
    WearItems* wear = wearObject ? wearObject->GetComponent<WearItems>() : nullptr;
    // The attachment points belong to the rig just chosen, so they are filled in before
    // StartMenuWearItem receives the copy at the end.
    if (wear) {
        wear->WearHatPoint = petObject->FindChildByName("HatPoint");
        wear->WearGlassesPoint = petObject->FindChildByName("GlassesPoint");
        wear->WearMoustachePoint = petObject->FindChildByName("MoustachePoint");
    }
    // The accessory's name is also its template name: "RedHat" is looked up as
    // "Accessories/RedHat".
    const GameObject* tmpl = Resources::LoadTemplate(Format("{0}/{1}", "Accessories", CurrentAccessory));
    if (!tmpl) {
        Log::Warning("Game LoadPet: no accessory template Accessories/" + CurrentAccessory);
        return;
    }
    GameObject* copy = Instantiate(*tmpl);
    if (!copy) return;
    if (const PlaceInfo* place = CurrentPlace(); place && place->unlitAccessory) {
        const int layer = Layers::NameToLayer("NoLight");
        // A negative number means the project has no such layer, and the copy then keeps its own.
        // Only the copy and its direct children are moved; anything deeper stays on the layer it
        // had.
        if (layer >= 0) {
            copy->SetLayer(layer);
            for (auto& c : copy->Children()) c->SetLayer(layer);
        }
    }
    if (wear) wear->StartMenuWearItem(copy);
}

// ---------------------------------------------------------------- start

void Game::Start() {
    // Relies on Awake having run LoadPet, because the skin goes on the rig that is active now.
    ApplySkin();
    FillMissions();
    if (GameObject* content = MissionScrollContent.Get())
        for (auto& child : content->Children()) Destroy(child.get());
    Log::Info("ShowADOnPlay");
    // A lethal contact in an earlier place switched every on-screen control off; a new
    // place starts with them working.
    if (!OnScreenControls::Enabled()) {
        Log::Info("Game Start: the on-screen controls were off; switched on");
        OnScreenControls::SetEnabled(true);
    }
    // The total lives in the run's record and survives a scene change, so it has to be cleared
    // before the label is written further down.
    TotalScore = 0;
    const std::string scene = SceneName();
    const PlaceInfo* place = CurrentPlace();
    if (!place || !place->keepShadows)
        for (Light* l : Light::All()) l->SetShadows(LightShadows::None);
    // Makes the second component of the joystick's speed negative through the registered field, so
    // (3, 2) becomes (3, -2). The test for a positive value keeps a speed that is already negative
    // from being flipped back.
    if (auto* stick = GetGameObject().GetComponentInChildren<OnScreenJoystick>(true)) {
        if (const FieldInfo* f = stick->Type().FindField("speed")) {
            Json s = f->toJson(stick);
            if (s.is_array() && s.size() == 2 && s[1].is_number() && s[1].get<float>() > 0) {
                s[1] = -s[1].get<float>();
                std::string err;
                f->fromJson(stick, s, nullptr, err);
            }
        }
    }
    // StopTime and LoadLevel leave the time scale at 0, and without this line the next place would
    // start frozen. A redirect place keeps whatever scale it was given.
    if (!place || !place->redirect) Time::SetTimeScale(1.0f);
    if (GameObject* roof = Roof.Get()) roof->SetActive(true);
    ToggleSound();
    if (Text* t = TotalScoreText.Get()) t->SetText(Format("{0}", TotalScore));
    // Needs the handler records from Awake. The maximum is worked out once, so items created later
    // in the visit do not raise it.
    CalculateLevelPoints();
    // The best fraction saved for this scene. UpdateLevelProgress writes only values above it, so
    // a weaker visit never lowers the saved progress.
    currentProgress = Prefs::GetFloat(LevelProgressSavePrefix + scene, 0.0f);
    // A pet that is not a cat gets no scratch objects: losing the tag hides them from whatever
    // searches by it.
    if (CurrentPetType == PetType::NotCat)
        for (GameObject* g : GameObject::FindGameObjectsWithTag("ScratchObject")) g->SetTag("Untagged");
    CheckShowTutorial();
    GameStarted = true;
    SetCameraQuality();
    if (GameObject* rig = GameObject::Find("Multipurpose Camera Rig"))
        if (auto* cam = rig->GetComponentInChildren<FollowCamera>(true)) {
            // The follow target for a Survival visit, which has no opening shot. In other visits
            // SetupStartCamera replaces it.
            if (GameObject* pet = GameObject::Find("CharController")) cam->SetTarget(&pet->GetTransform());
            // Indoors the view stays in the rooms: never up through the ceiling, over the walls.
            if (place && place->ceiling > 0.0f) cam->SetCeiling(place->ceiling);
        }
    Analytics::CustomEvent("level", {{"name", scene}});
    // Empties the service's list of finished achievements two seconds in. Missions counted before
    // then stay counted, because Refresh keeps its own flags and never lowers MissionsNumber.
    Invoke("ClearAchievements", 2.0f);
    // The qualified name is needed because the member CoinsManager hides the type of the same name
    // inside this class.
    CoinsManager = World::Get().FindFirst<::tw::game::CoinsManager>();
    if (!Survival()) StartRoutine(SetupStartCamera(), "SetupStartCamera");
}

void Game::ApplySkin() {
    // CurrentSkinNum is the key of the preference, not the number itself; the number is read from
    // Prefs and is 0 when nothing was saved.
    const int n = Prefs::GetInt(CurrentSkinNum, 0);
    if (n < 0 || n >= int(CatSkins.size())) {
        Log::Warning(Format("Game skin {0} is not in CatSkins ({1} skins); the pet keeps its material", n,
                            int(CatSkins.size())));
        return;
    }
    const MaterialPtr& skin = CatSkins[size_t(n)];
    if (!skin) return;  // an empty entry (skin 0, "Natural"): every pet keeps its own fur
    // The worn skin goes on the "Body" of the rig chosen for the visit, so it shows on
    // every pet; the kit's renderer only when that rig has no body part.
    Renderer* body = nullptr;
    // Stops at the first active rig even when it has no "Body"; body then stays null and the
    // shared renderer below is used.
    for (const Ref<GameObject>& rig : Pets)
        if (GameObject* r = rig.Get(); r && r->ActiveSelf()) {
            if (Transform* b = r->GetTransform().Find("Body")) body = b->GetGameObject().GetComponent<Renderer>();
            break;
        }
    if (!body) body = SkinnedMeshRenderer.Get();
    if (body) body->SetSharedMaterial(skin);
}

// Writes the texts for the chosen place's slots. A slot whose index lies past the last handler
// gets an empty text. Does nothing while no game panel is open.
void Game::FillMissions() {
    MissionSlots* slots = Slots();
    if (!slots) return;
    // Row entries are indices into handlerRecords and must not be negative, because only the upper
    // bound is checked below.
    const std::vector<int> rows = SlotIndices(ChosenPlaceName());
    for (int s = 0; s < kSlots; ++s) {
        const int a = rows[size_t(s)];
        slots->SetMissionText(s, a < int(handlerRecords.size()) ? MissionText(handlerRecords[size_t(a)].name) : "");
        slots->SetMissionTick(s, false);
    }
    // Puts the ticks back for missions already reported in this visit. It has to come last:
    // Refresh calls Slots(), which may replace the object that `slots` points to.
    Refresh();
}

// Works on two different sources: with sound on, the music object is started; with sound off, the
// music is simply not started and the pet's own source is turned down to 0.
void Game::ToggleSound() {
    if (SavedState::GetBool(Keys::SoundOnPref, true)) {
        if (GameObject* music = GameObject::Find("GameMusic"))
            if (auto* src = music->GetComponent<AudioSource>()) src->Play();
    } else if (GameObject* pet = GameObject::Find("CharController")) {
        if (auto* src = pet->GetComponent<AudioSource>()) src->SetVolume(0.0f);
    }
}

void Game::CheckShowTutorial() {
    if (Survival()) return;
    const PlaceInfo* place = CurrentPlace();
    if (place && place->kind == PlaceKind::Tutorial) {
        SavedState::SetBool(Keys::Tutorial, true);
        Prefs::Save();
    } else if (!SavedState::GetBool(Keys::Tutorial) && !(place && place->redirect)) {
        SavedState::SetBool(Keys::Tutorial, true);
        Prefs::Save();
    }
}

void Game::SetCameraQuality() {
    Camera* cam = Camera::Main();
    // A view of 150 or less is left as the scene set it. Longer ones become 5000 with HD quality
    // and 150 without: 1000 turns into one of those two, while 100 stays 100.
    if (!cam || cam->FarClipPlane() <= 150.0f) return;
    cam->SetFarClipPlane(SavedState::GetBool(Keys::HDQualityPref, true) ? 5000.0f : 150.0f);
}

// Points the camera at a temporary marker on this object's spot, turned half round about the
// vertical axis, waits InitialCameraPause seconds and then hands the camera to this object's
// transform.
Routine Game::SetupStartCamera() {
    GameObject* rig = GameObject::Find("Multipurpose Camera Rig");
    FollowCamera* cam = rig ? rig->GetComponentInChildren<FollowCamera>(true) : nullptr;
    if (!cam) co_return;
    GameObject* marker = GameObject::Create("StartCameraPoint");
    // Kept in a member so that OnDestroy can remove the marker if the routine never gets past its
    // wait.
    cameraMarker_ = marker;
    marker->GetTransform().SetPositionAndRotation(GetTransform().Position(),
                                                  GetTransform().Rotation() * Rot::Euler(Vec3{0.0f, 180.0f, 0.0f}));
    cam->SetTarget(&marker->GetTransform());
    co_await WaitForSeconds(InitialCameraPause);
    if (FollowCamera* c = rig->GetComponentInChildren<FollowCamera>(true)) c->SetTarget(&GetTransform());
    // The marker has done its job; nothing else follows it.
    if (GameObject* m = cameraMarker_.Get()) Destroy(m);
}

bool Game::Survival() const { return gRunState.gameType == GameTypeMode::Survival; }

// ---------------------------------------------------------------- scores and controls

void Game::ShowScore(const std::string& itemName, int itemScore) {
    // The pop-up is optional. Without a prefab or a parent the points are still added at the end.
    GameObject* prefab = ScoreTextPrefab.Get();
    GameObject* parent = ScoreTextParent.Get();
    if (prefab && parent) {
        GameObject* popup = Instantiate(*prefab, &parent->GetTransform());
        popup->SetActive(true);
        // On a canvas the layout places a rectangle by its anchored position, so the
        // pop-up moves by that; a plain transform moves by its local position.
        auto* rect = dynamic_cast<RectTransform*>(&popup->GetTransform());
        if (rect)
            rect->SetAnchoredPosition({kScorePopupX, 0.0f});
        else
            popup->GetTransform().SetLocalPosition({kScorePopupX, 0.0f, 0.0f});
        if (Text* text = popup->GetComponentInChildren<Text>(true)) {
            text->SetText(Format("+{0} {1}", itemScore, itemName));
            Ref<Text> ref(text);
            // The text fades over 1 s while the pop-up rises for 2 s, so it is invisible for the
            // second half of its climb. The callback holds a Ref because the text can be destroyed
            // while the tween runs.
            Tween::Value(Ref<Object>(text), Color{1, 1, 1, 1}, Color{1, 1, 1, 0}, 1.0f, [ref](Color c) {
                if (Text* t = ref.Get()) t->SetColor(c);
            });
        }
        Ref<GameObject> popupRef(popup);
        auto done = [popupRef] {
            if (GameObject* p = popupRef.Get()) Destroy(p);
        };
        if (rect)
            UiTween::MoveTo(*rect, {kScorePopupX, kScorePopupRise}, kScorePopupSeconds).OnComplete(done);
        else
            Tween::MoveLocalY(popup->GetTransform(), kScorePopupRise, kScorePopupSeconds).OnComplete(done);
    }
    UpdateTotalScore(itemScore);
}

// Takes both ShowScore's points and direct calls. The trial score moves only while a trial runs,
// so points earned before or after it stay out of it.
void Game::UpdateTotalScore(int itemScore) {
    TotalScore += itemScore;
    if (Text* t = TotalScoreText.Get()) t->SetText(Format("{0}", TotalScore));
    if (TimeTrialMode) TimeTrialScore += itemScore;
}

void Game::PlayAudioClip(const std::string& clipPath) {
    // Fetched on first use and fetched again if the source has since been destroyed.
    if (!gameAudioSource.Get()) gameAudioSource = GetComponent<AudioSource>();
    if (AudioSource* src = gameAudioSource.Get()) src->PlayOneShot(clipPath);
}

void Game::ShowHideActionButton(bool show) {
    if (GameObject* b = ActionButton.Get()) b->SetActive(show);
}

void Game::ShowLoading(const std::string& text) {
    if (Text* label = LoadLevelLabel.Get()) {
        label->GetGameObject().SetActive(true);
        label->SetText(text);
    }
}

void Game::LoadLevel(const std::string& levelName, bool) {
    // Freezes the place that is being left; the next place's Start sets the scale back to 1 unless
    // it is a redirect place.
    Time::SetTimeScale(0.0f);
    StartRoutine(LoadGameLevelAsync(levelName), "LoadGameLevelAsync");
}

void Game::LoadNextLevel() {
    const std::string scene = SceneName();
    auto it = std::find(LevelOrder.begin(), LevelOrder.end(), scene);
    // With LevelOrder {A, B, C}, scene B has index 1 and leads to C, while C has index 2 and
    // returns, since 3 is not below the size. A scene outside the list has index -1, so the first
    // entry is loaded.
    const int index = it == LevelOrder.end() ? -1 : int(it - LevelOrder.begin());
    if (index + 1 >= int(LevelOrder.size())) return;
    const std::string next = LevelOrder[size_t(index + 1)];
    Log::Info("LoadNextLevel " + next);
    HideLevelUnlockPanel();
    StartRoutine(LoadGameLevelAsync(next), "LoadGameLevelAsync");
}

// The name is taken by value because the routine outlives its caller: the string in LoadNextLevel
// is gone once that method returns, while the routine is still waiting.
Routine Game::LoadGameLevelAsync(std::string levelName) {
    AsyncOperation* op = SceneManager::LoadSceneAsync(levelName);
    if (!op) co_return;
    while (!op->IsDone() && !op->Failed()) {
        // The percentage is cut, not rounded: a progress of 0.429 shows as 42%.
        ShowLoading(Format("Loading {0}%", int(op->Progress() * 100.0f)));
        co_await NextFrame();
    }
}

void Game::StopTime() { Time::SetTimeScale(0.0f); }
void Game::ResumeNormalTime() { Time::SetTimeScale(1.0f); }

void Game::HideLevelUnlockPanel() {
    if (GameObject* p = LevelUnlockedPanel.Get()) p->SetActive(false);
}

void Game::StartGameFromTutorial() {
    Log::Info("StartGameFromTutorial");
    if (GameObject* p = TutorialPanel.Get()) p->SetActive(false);
    for (auto* r : {&Joystick, &JumpButton, &HitButton})
        if (GameObject* g = r->Get()) g->SetActive(true);
}

void Game::DoInGameRating() {
    const std::string& url = gRunState.rateURL;
    Log::Info("Rating url : " + url);
    // Without an address nothing opens, and the visit is not marked as rated either.
    if (url.empty()) return;
    Application::OpenURL(url);
    Prefs::SetInt(Keys::RatedVersionChecked, 1);
    Prefs::Save();
}

// ---------------------------------------------------------------- time trial

namespace {
// A missing object is only logged, so a place without the trial's panels can still run the score
// part.
void ShowObject(const Ref<GameObject>& ref, bool shown, const char* what) {
    if (GameObject* g = ref.Get())
        g->SetActive(shown);
    else
        Log::Warning(std::string("Game time trial: no ") + what);
}
}  // namespace

void Game::ShowTimeTrialInfo() { ShowObject(TimeTrialPanel, true, "TimeTrialPanel"); }
void Game::HideTimeTrial() { ShowObject(TimeTrialPanel, false, "TimeTrialPanel"); }
void Game::HideTimeCompleteTrial() { ShowObject(TimeTrialCompletePanel, false, "TimeTrialCompletePanel"); }

void Game::StartTimeTrial() {
    HideTimeTrial();
    ShowObject(TimerLabel, true, "TimerLabel");
    if (GameObject* label = TimerLabel.Get()) {
        if (Timer* timer = label->GetComponentInChildren<Timer>(true))
            timer->StartTimer();
        else
            Log::Warning("Game StartTimeTrial: TimerLabel holds no Timer");
    }
    // Cleared before the mode goes on, since UpdateTotalScore adds to it from then on. The total
    // score is not touched.
    TimeTrialScore = 0;
    TimeTrialMode = true;
}

void Game::StopTimeTrial() {
    Log::Info("StopTimeTrial");
    // The mode goes off first, so points that arrive from here on no longer change the result. The
    // trial score itself is kept for the label below and is cleared only by the next
    // StartTimeTrial.
    TimeTrialMode = false;
    if (LeaderboardServices* s = LeaderboardServices::Instance.Get()) s->SaveScore(SceneName(), true);
    ShowObject(TimeTrialCompletePanel, true, "TimeTrialCompletePanel");
    if (Text* t = TimeTrialScoreText.Get()) t->SetText(Format("{0}", TimeTrialScore));
    ShowObject(TimerLabel, false, "TimerLabel");
}

// ---------------------------------------------------------------- missions and progress

std::vector<int> Game::SlotIndices(const std::string& chosenPlace) { return Places::SlotRow(chosenPlace); }

std::string Game::ChosenPlaceName() {
    // The menu keeps this copy equal to its choice, and clears it when it starts.
    return gRunState.lastLevelLoadName;  // "" when no menu launched this place
}

// Looks up the prefixed name, in the service when there is one and otherwise in the catalogue,
// where an unknown name gives an empty text.
std::string Game::MissionText(const std::string& achievementName) {
    const std::string key = AchievementCatalogue::Prefix + achievementName;
    const bool chinese = ChineseLanguage();
    if (LeaderboardServices* s = LeaderboardServices::Instance.Get())
        return chinese ? s->ChineseName(key) : s->EnglishName(key);
    const AchievementEntry* e = AchievementCatalogue::Find(key);
    return e ? (chinese ? e->chinese : e->english) : "";
}

// Finds the open game panel's slots. A panel that implements MissionSlots is used directly; any
// other is wrapped in a FieldSlots that this object owns. The wrapper is rebuilt on each call, so
// a pointer from an earlier call must not be used after a later one.
MissionSlots* Game::Slots() {
    PanelOpener* panels = PanelOpener::Current();
    Component* panel = panels ? panels->FindOpen("GamePanel") : nullptr;
    if (!panel) return nullptr;
    if (auto* direct = dynamic_cast<MissionSlots*>(panel)) return direct;
    fieldSlots_ = std::make_unique<FieldSlots>(*panel);
    return fieldSlots_.get();
}

// Counts newly finished missions and ticks their slots. It may be called as often as needed: the
// flag lets each mission raise MissionsNumber once. A handler outside the chosen place's row is
// never counted.
void Game::Refresh() {
    MissionSlots* slots = Slots();
    const std::vector<int> rows = SlotIndices(ChosenPlaceName());
    LeaderboardServices* services = LeaderboardServices::Instance.Get();
    for (int a = 0; a < int(handlerRecords.size()); ++a) {
        const std::string& name = handlerRecords[size_t(a)].name;
        // Only what was reported in this visit: the catalogue's list still holds earlier
        // visits' achievements until it is cleared, and those must not win this one.
        if (name.empty() || !Contains(reportedThisVisit_, name)) continue;
        // With the service present, its list of finished achievements must agree as well; without
        // it, the report alone is enough.
        if (services && !Contains(services->CompletedAchivements, AchievementCatalogue::Prefix + name)) continue;
        if (std::find(rows.begin(), rows.end(), a) == rows.end()) continue;
        const std::string flag = Keys::Missions + std::to_string(a);
        if (Prefs::GetInt(flag, 0) != 1) {
            Prefs::SetInt(flag, 1);
            ++MissionsNumber;
            Log::Info("?????????????? " + std::to_string(MissionsNumber));
        }
        // Counting does not depend on the panel, so a mission finished while it is closed still
        // counts. If an index fills two slots, both are ticked but it was counted once.
        if (slots)
            for (int s = 0; s < kSlots; ++s)
                if (rows[size_t(s)] == a) slots->SetMissionTick(s, true);
    }
}

void Game::ShowMissionCompletePopup(const std::string& achievementName) {
    // An achievement already announced in this visit neither opens the banner nor counts again.
    if (Contains(CompletedMissionNames, achievementName)) return;
    Log::Info("ShowMissionCompletePopup " + achievementName);
    const std::string key = AchievementCatalogue::Prefix + achievementName;
    LeaderboardServices* services = LeaderboardServices::Instance.Get();
    std::string id;
    std::string text;
    if (services) {
        auto it = services->AchievementsMap.find(key);
        // An unknown name leaves before anything is recorded, so a later call with it is tried
        // afresh.
        if (it == services->AchievementsMap.end()) return;
        id = it->second;
        auto en = services->AchievementsNameMap.find(id);
        // A missing display name only leaves the banner's text empty; the mission is still
        // reported and counted. A missing Chinese name falls back to the English one.
        if (en == services->AchievementsNameMap.end()) {
            Log::Warning("achievementId " + id + " missing from AchievementsNameMap");
        } else {
            auto cn = services->AchievementsNameMap_CN.find(id);
            text = ChineseLanguage() && cn != services->AchievementsNameMap_CN.end() ? cn->second : en->second;
        }
    } else {
        if (!AchievementCatalogue::Find(key)) return;
        text = MissionText(achievementName);
    }
    // Has to come before Refresh, which ignores names that were not reported in this visit.
    if (!Contains(reportedThisVisit_, achievementName)) reportedThisVisit_.push_back(achievementName);
    Refresh();
    if (GameObject* popup = MissionCompletePopup.Get()) {
        popup->SetActive(true);
        if (GameObject* label = popup->FindChildByName("MissionNameText"))
            if (Text* t = label->GetComponent<Text>()) t->SetText(text);
        // A banner, not a sign: it goes after a few seconds (a newer one starts the wait again).
        CancelInvoke("HideMissionCompletePopup");
        Invoke("HideMissionCompletePopup", kMissionBannerSeconds);
    }
    CompletedMissionNames.push_back(achievementName);
    // The pop-up can complete the third mission before the handler's points are counted;
    // the flags stay as they are on this path.
    if (MissionsNumber > 2 && !Survival()) Win(false);
}

// Adds up the points a visit can give, counting a named group once and each ungrouped entry
// separately. With 10 points per item, two items in group "lamp" and one without a group make 20.
// Items and handlers share the list of groups, so a handler whose group an item already used adds
// nothing.
void Game::CalculateLevelPoints() {
    levelMaxScore = 0;
    std::vector<std::string> groups;
    auto add = [&](const std::string& g, int points) {
        if (g.empty()) {
            levelMaxScore += points;
        } else if (!Contains(groups, g)) {
            groups.push_back(g);
            levelMaxScore += points;
        }
    };
    for (ItemInteract* item : World::Get().FindAll<ItemInteract>()) add(item->InteractionGroup, itemInteractScoreAmt);
    for (const HandlerRecord& h : handlerRecords) add(h.group, achievementScoreAmt);
}

// Reads the group by its registered name because the argument is a plain component. A null item,
// or one without that field, counts as ungrouped.
void Game::CountItemInteraction(const Component* itemInteract) {
    CountGroup(itemInteract ? StringField(*itemInteract, "InteractionGroup") : "", itemInteractScoreAmt);
}

void Game::CountAchievementInteraction(const AchievementHandler* achievement) {
    CountGroup(achievement ? achievement->AchievementGroup : "", achievementScoreAmt);
}

// Mirrors CalculateLevelPoints: a named group pays once, however many of its members are used. An
// ungrouped entry pays on each call, which is why the fraction is clamped later.
void Game::CountGroup(const std::string& group, int points) {
    if (group.empty()) {
        levelCurrentScore += points;
    } else if (!Contains(usedItemInteractionGroups, group)) {
        levelCurrentScore += points;
        usedItemInteractionGroups.push_back(group);
    }
    UpdateLevelProgress();
}

void Game::UpdateLevelProgress() {
    // With no points to earn there is no fraction; the win check still runs.
    if (levelMaxScore > 0) {
        // For 30 of 120 points the bar shows 0.25. The clamp holds it at 1 when repeated ungrouped
        // interactions push the score past the maximum.
        const float x = std::clamp(float(levelCurrentScore) / float(levelMaxScore), 0.0f, 1.0f);
        if (Image* bar = LevelCompleteBar.Get()) bar->SetFillAmount(x);
        Log::Info(Format("LevelCompleteBar.value {0}", x));
        if (Image* star = ScoreStarImage.Get())
            if (Bounce* bounce = star->GetGameObject().GetComponent<Bounce>()) bounce->DoBounce();
        if (x > currentProgress) {
            const std::string key = LevelProgressSavePrefix + SceneName();
            Log::Info(Format("Saving progress {0} : {1}", key, x));
            Prefs::SetFloat(key, x);
            currentProgress = x;
        }
    }
    CheckLevelUnlock();
}

// Summarises the visit. Finished missions are taken from this visit's reports rather than from the
// flags in Prefs, because Win may already have cleared those. missionSlots is the full row length,
// including slots without a handler.
VisitResult Game::Result() const {
    VisitResult r;
    r.score = TotalScore;
    const std::vector<int> rows = SlotIndices(ChosenPlaceName());
    r.missionSlots = int(rows.size());
    for (int a : rows) {
        if (a < 0 || a >= int(handlerRecords.size())) continue;
        const std::string& name = handlerRecords[size_t(a)].name;
        if (!name.empty() && Contains(reportedThisVisit_, name)) r.missionsDone.push_back(MissionText(name));
    }
    // Before a win, or after winning the last place, the result carries no unlocked place.
    if (!won_ || unlocked_.empty()) return r;
    // The place table gives the name in the current language. A place known only to LevelDict
    // keeps its plain name, and its scene stays empty if it is not there either.
    if (const PlaceInfo* row = Places::ByName(unlocked_)) {
        r.unlockedPlace = PickLanguage(row->chinese, row->english);
        r.unlockedScene = row->scene;
    } else {
        r.unlockedPlace = unlocked_;
        auto it = LevelDict.find(unlocked_);
        if (it != LevelDict.end()) r.unlockedScene = it->second;
    }
    return r;
}

// Turns the scene into its display name through LevelDict and takes the one after it in
// levelOrder. If "Kitchen" maps to this scene and levelOrder is {Kitchen, Garden}, the answer is
// "Garden"; from the garden's scene it is "". A scene that is not found leaves the index at -1 and
// gives the first entry.
std::string Game::NextUnlockPlace(const std::string& sceneName) const {
    int index = -1;
    for (const auto& [display, scene] : LevelDict)
        if (scene == sceneName) {
            auto it = std::find(levelOrder.begin(), levelOrder.end(), display);
            if (it != levelOrder.end()) index = int(it - levelOrder.begin());
            break;
        }
    return index + 1 < int(levelOrder.size()) ? levelOrder[size_t(index + 1)] : "";
}

void Game::CheckLevelUnlock() {
    // The same limit as the pop-up's test for more than 2. Survival visits never win by missions.
    if (Survival() || MissionsNumber < 3) return;
    Win(true);
}

void Game::HideMissionCompletePopup() {
    if (GameObject* popup = MissionCompletePopup.Get()) popup->SetActive(false);
}

void Game::Win(bool resetMissionFlags) {
    // Stands before the won_ check on purpose of order: when the pop-up has already won with the
    // flags kept, the handler's later call must still clear them.
    if (resetMissionFlags) ResetMissionFlags();
    // The third mission reaches here by the pop-up and again by its handler's count: the
    // win itself (panel, unlock, stopped time) happens once a visit.
    if (won_) return;
    won_ = true;
    // Kept for Result, which reads it after the win.
    unlocked_ = NextUnlockPlace(SceneName());
    OpenWinPanel();
    // Leaves the win panel three seconds of running time before the place freezes.
    Invoke("StopTime", 3.0f);
    // Unlocked in the list only; the next save of the store keeps it.
    const std::string next = NextUnlockPlace(SceneName());
    // The store's key is the prefix plus the lower-case display name, so "Garden" is stored under
    // the prefix followed by "garden". After the last place there is nothing to unlock.
    if (!next.empty()) IAPStoreManager::SaveUnlocked(IAPStoreManager::PlacePrefix + ToLowerInvariant(next), false);
}

void Game::OpenWinPanel() {
    Log::Info("Game opens WinPanel");
    if (PanelOpener* panels = PanelOpener::Current()) panels->Show("WinPanel");
}

void Game::ClearAchievements() {
    if (LeaderboardServices* s = LeaderboardServices::Instance.Get()) s->CompletedAchivements.clear();
}

// Asks the handlers one after another, a quarter of a second apart. The references are checked at
// each step because a handler can be destroyed during the waits.
Routine Game::CheckAchivements() {
    for (auto& ref : achievementHandlers) {
        if (AchievementHandler* h = ref.Get()) h->HandleAchivement();
        co_await WaitForSeconds(0.25);
    }
}

// ---------------------------------------------------------------- place behaviours

TW_REGISTER(GameScene) { t.Op("ReqOperate", &GameScene::ReqOperate); }

// Game's FillMissions can write its slots only while "GamePanel" is open, so the panel is shown in
// Awake, ahead of the Start methods.
void GameScene::Awake() {
    if (PanelOpener* panels = PanelOpener::Current()) panels->Show("GamePanel");
}
void GameScene::Start() { Invoke("ReqOperate", 1.0f); }
void GameScene::ReqOperate() { ClientIdeSystem::Control("onReqOperate", 2); }

std::string SoundToggle::SoundOnPref = "SoundOnPref";

TW_REGISTER(SoundToggle) {
    t.Static("SoundOnPref", &SoundToggle::SoundOnPref);
    t.State("SoundOn", &SoundToggle::SoundOn);
    t.Field("SoundOnSprite", &SoundToggle::SoundOnSprite);
    t.Field("SoundOffSprite", &SoundToggle::SoundOffSprite);
    t.Field("SoundIcon", &SoundToggle::SoundIcon);
    t.Op("ChangeSound", &SoundToggle::ChangeSound);
}

// Sound counts as on until a choice has been saved. Apply also writes the value back, so the
// preference exists after the first start.
void SoundToggle::Start() {
    SoundOn = SavedState::GetBool(SoundOnPref, true);
    Apply();
}

void SoundToggle::ChangeSound() {
    SoundOn = !SoundOn;
    Apply();
}

// Saves the choice and updates the icon before looking at the audio source, so both still happen
// when the main camera is missing or carries no source.
void SoundToggle::Apply() {
    SavedState::SetBool(SoundOnPref, SoundOn);
    Camera* cam = Camera::Main();
    AudioSource* src = cam ? cam->GetComponent<AudioSource>() : nullptr;
    if (Image* icon = SoundIcon.Get()) icon->SetSprite(SoundOn ? SoundOffSprite : SoundOnSprite);
    if (!src) return;
    if (SoundOn)
        src->Play();
    else
        src->Stop();
}

TW_REGISTER(LoadNextLevelButton) { t.Op("Press", &LoadNextLevelButton::Press); }

void LoadNextLevelButton::Press() {
    if (Game* g = Game::Instance.Get()) g->LoadNextLevel();
}

TW_REGISTER(LevelJump) { t.Field("levelName", &LevelJump::levelName); }

// Reacts to any collider that enters and loads at once, without the loading label or the delay
// that ChangeScene uses.
void LevelJump::OnTriggerEnter(Collider&) { SceneManager::LoadScene(levelName); }

TW_REGISTER(ChangeScene) {
    t.Field("SceneName", &ChangeScene::SceneName);
    t.Op("LoadTargetScene", &ChangeScene::LoadTargetScene);
}

void ChangeScene::OnCollisionEnter(Collision& c) {
    // Only the pet's controller object changes the scene; other bodies that touch this one are
    // ignored.
    if (!c.gameObject || c.gameObject->Name() != "CharController") return;
    if (SceneName == "Outside")
        if (LeaderboardServices* s = LeaderboardServices::Instance.Get()) s->HandleAchievement("achievementGoOutside");
    if (Game* g = Game::Instance.Get()) g->ShowLoading("LOADING - PLEASE WAIT...");
    // The short delay gives the loading label time to appear before the load begins.
    Invoke("LoadTargetScene", 0.25f);
}

void ChangeScene::LoadTargetScene() { SceneManager::LoadScene(SceneName); }

}  // namespace tw::game
