// The level controller of a place: Game creates and dresses the pet the menu handed
// over, fills the five mission slots, keeps the score and the place's progress, checks
// for a win and loads other scenes. Interactions, characters and modes reach it through
// Game::Instance. The small place behaviours beside it (GameScene, SoundToggle,
// LoadNextLevelButton, LevelJump, ChangeScene) live here too.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "game/state/place_controller.h"
#include "game/state/places.h"
#include "game/state/run_state.h"

namespace tw::game {

class AchievementHandler;

// What the in-level panel offers the controller: five mission texts and five tick
// marks. A panel implements it directly; a panel that does not is reached through its
// registered fields "missions" (list of Text) and "Right" (list of objects) instead.
class MissionSlots {
public:
    virtual ~MissionSlots() = default;
    virtual void SetMissionText(int slot, const std::string& text) = 0;
    virtual void SetMissionTick(int slot, bool shown) = 0;
};

// Name and group of a place's achievement handler, kept by the controller for the whole
// visit so a handler whose object is destroyed still counts.
struct HandlerRecord {
    TW_RECORD_TYPE(HandlerRecord)
    std::string name;   // achievement name without the catalogue prefix
    std::string group;  // "" when ungrouped
};

// What a visit of a place achieved, as the win panel shows it.
struct VisitResult {
    int score = 0;                          // the visit's total score
    std::vector<std::string> missionsDone;  // display names of the slot missions done this visit, in slot order
    int missionSlots = 0;                   // how many missions the place shows
    std::string unlockedPlace;              // display name of the place the win unlocked; "" none
    std::string unlockedScene;              // its scene; "" none
};

// Scene settings (registered under these names): "LevelOrder", "SaveCurrentCatName",
//   "CurrentSkinNum", "CatSkins" (materials), "SkinnedMeshRenderer" (Renderer),
//   "GlassBreakAudioClip", "CeramicGlassClinkAudioClip", "ThudSounds", "TinAudioClip",
//   "CoinCollectAudioClip" (clip paths), "TimerLabel", "ActionButton", "TutorialPanel",
//   "Roof", "Pets", "PetPlayer", "LevelCompleteBar", "ScoreStarImage" (Image),
//   "LevelUnlockedPanel", "MinLevelUnlock", "TimeTrialPanel", "TimeTrialCompletePanel",
//   "TimeTrialScoreText" (Text), "ScoreTextPrefab", "ScoreTextParent", "TotalScoreText"
//   (Text), "ExclamationLabel", "Joystick", "JumpButton", "HitButton", "MissionItemPrefab",
//   "MissionScrollContent", "MissionCompletePopup", "DiamondParticlePrefab",
//   "InitialCameraPause" (2), "DefaultPetName" ("Sammy"), "LoadLevelLabel" (Text),
//   "HomeLabel", "NextLevelName", "itemInteractScoreAmt" (10), "achievementScoreAmt" (10),
//   "levelOrder".
// Inspectable state: "CoinsManager", "gameAudioSource", "LevelUnlockShown",
//   "levelMaxScore", "levelCurrentScore", "currentProgress", "achievementHandlers",
//   "handlerRecords", "CompletedMissionNames", "usedItemInteractionGroups", "MissionsNumber".
// Statics: "Instance", "LevelDict", "LevelProgressSavePrefix", "CurrentPetType",
//   "CurrentAccessory", "TotalScore", "TimeTrialScore", "PetName", "GooglePlayInited",
//   "GameStarted", "TimeTrialMode".
class Game : public Behaviour, public PlaceController {
    TW_TYPE(Game, Behaviour)
public:
    using PetType = ::tw::game::PetType;

    // ---- game-wide statics (they survive scene changes) ----------------------------
    static Ref<Game> Instance;  // the controller of the current place
    // English display name -> scene of every place of the place table; filled from the
    // table when a place wakes with it empty (at the first place, after a reset).
    static std::map<std::string, std::string> LevelDict;
    static std::string LevelProgressSavePrefix;  // "level_progress_"
    // The hand-off and the visit, kept in the run's record (run_state.h).
    static PetType& CurrentPetType;        // Cat until a launch sets it
    static std::string& CurrentAccessory;  // "" or "none": nothing worn
    static int& TotalScore;                // score of the current visit
    static int& TimeTrialScore;
    static std::string& PetName;  // object name of the pet to play
    static bool& GooglePlayInited;
    static bool& GameStarted;  // true once a place has started
    static bool& TimeTrialMode;

    // ---- settings ---------------------------------------------------------------------
    std::vector<std::string> LevelOrder = Places::LevelList();  // scenes of the level list, in order
    std::string SaveCurrentCatName = "CurrentCatSkinNum";
    std::string CurrentSkinNum = "RunCurrentSkinNum";
    std::vector<MaterialPtr> CatSkins;  // skin materials by skin number
    Ref<Renderer> SkinnedMeshRenderer;  // the pet body that takes the skin
    std::string GlassBreakAudioClip, CeramicGlassClinkAudioClip, TinAudioClip, CoinCollectAudioClip;
    std::vector<std::string> ThudSounds;
    Ref<GameObject> TimerLabel, ActionButton, TutorialPanel, Roof;
    std::vector<Ref<GameObject>> Pets;  // every pet rig of the place
    Ref<GameObject> PetPlayer;          // the rig in use
    Ref<Image> LevelCompleteBar, ScoreStarImage;
    Ref<GameObject> LevelUnlockedPanel;
    float MinLevelUnlock = 0.5f;
    Ref<GameObject> TimeTrialPanel, TimeTrialCompletePanel;
    Ref<Text> TimeTrialScoreText;
    Ref<GameObject> ScoreTextPrefab, ScoreTextParent;
    Ref<Text> TotalScoreText;
    Ref<GameObject> ExclamationLabel;
    Ref<GameObject> Joystick, JumpButton, HitButton;
    Ref<GameObject> MissionItemPrefab, MissionScrollContent, MissionCompletePopup;
    Ref<GameObject> DiamondParticlePrefab;
    float InitialCameraPause = 2.0f;
    std::string DefaultPetName = "Sammy";
    Ref<Behaviour> CoinsManager;  // the place's wallet display, found at start
    Ref<AudioSource> gameAudioSource;
    bool LevelUnlockShown = false;
    Ref<Text> LoadLevelLabel;
    Ref<GameObject> HomeLabel;
    int levelMaxScore = 0;
    int levelCurrentScore = 0;
    std::string NextLevelName;
    float currentProgress = 0.0f;
    std::vector<std::string> levelOrder = Places::UnlockOrder();  // English place names, unlock order
    int itemInteractScoreAmt = 10;
    int achievementScoreAmt = 10;
    std::vector<Ref<AchievementHandler>> achievementHandlers;  // in scene order: the handler index
    std::vector<HandlerRecord> handlerRecords;                 // same order, kept for the visit
    std::vector<std::string> CompletedMissionNames;            // pop-ups shown in this visit
    std::vector<std::string> usedItemInteractionGroups;        // groups already counted
    int MissionsNumber = 0;                                    // missions newly completed this visit

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- called by interactions, characters and modes ----------------------------------
    // "+{0} {1}" pop-up rising under ScoreTextParent, then UpdateTotalScore.
    void ShowScore(const std::string& itemName, int itemScore) override;
    void UpdateTotalScore(int itemScore);
    void PlayAudioClip(const std::string& clipPath) override;  // once, on this object's audio source
    void PlayThudSound() override {}
    void PlayCoinCollectSound() {}
    void ShowHideActionButton(bool show) override;
    void ShowLoading(const std::string& text);
    void LoadLevel(const std::string& levelName, bool showAd = false);
    void LoadNextLevel();
    void StopTime();
    void ResumeNormalTime();
    void HideLevelUnlockPanel();
    void StartGameFromTutorial();
    void DoInGameRating();
    // ---- time trial: 180 s in which every point also counts towards TimeTrialScore ----
    void ShowTimeTrialInfo() override;  // shows TimeTrialPanel (the stand's action)
    void HideTimeTrial();               // hides TimeTrialPanel
    void HideTimeCompleteTrial();       // hides TimeTrialCompletePanel
    // Hides the information panel, shows TimerLabel and starts its Timer; the trial's
    // score starts at 0.
    void StartTimeTrial();
    // The countdown's end: the completion panel with the trial's points, the label hidden.
    void StopTimeTrial();
    void TweetTimeTrialScore() {}       // a control that does nothing
    void ShowTimeTrialLeaderboard() {}  // a control that does nothing

    // ---- missions and progress ----------------------------------------------------------
    // A scored object was used: any component with a registered string field
    // "InteractionGroup" (the item score record); its group decides the points.
    void CountItemInteraction(const Component* itemInteract);
    // A handler fired; its group decides the points.
    void CountAchievementInteraction(const AchievementHandler* achievement);
    // Counting by group directly ("" = ungrouped): 10 points, or 10 once per group.
    void CountGroup(const std::string& group, int points);
    // A person's reaction (PeopleBehavior): counted nowhere, it gives no points.
    void CountBehaviourInteraction(const Component*) override {}
    // The same counting as the subsystems below the level reach it.
    void CountItemGroup(const std::string& group) override { CountGroup(group, itemInteractScoreAmt); }
    void CountAchievementGroup(const std::string& group) override { CountGroup(group, achievementScoreAmt); }
    GameObject* ExclamationLabelObject() override { return ExclamationLabel.Get(); }
    GameObject* PetModel() override { return PetPlayer.Get(); }
    // The catalogue reports a newly completed achievement (name without the prefix).
    void ShowMissionCompletePopup(const std::string& achievementName) override;
    // Hides the mission banner (3 s after the last one showed).
    void HideMissionCompletePopup();
    // Re-evaluates the tick marks and mission flags from the achievements of this visit.
    void Refresh();
    // Fires every handler of the place, one every 0.25 s (a debugging aid).
    Routine CheckAchivements();

    // ---- helpers other parts and tests use -----------------------------------------------
    // The handler indices of the five slots for a chosen place's scene name: its row of
    // the place table, else the table's default row.
    static std::vector<int> SlotIndices(const std::string& chosenPlace);
    // The chosen place's scene name from the menu; "" when the place was opened without it.
    static std::string ChosenPlaceName();
    // The display name of an achievement (name without prefix) in the current language;
    // "" when it is no catalogue key.
    static std::string MissionText(const std::string& achievementName);
    // Next place of the unlock order after a scene, "" when there is none.
    std::string NextUnlockPlace(const std::string& sceneName) const;
    // The visit so far: score, missions done, and once won the place it unlocked (names
    // in the current language).
    VisitResult Result() const;
    bool Won() const { return won_; }
    // The in-level panel's mission slots, or nullptr when it is not open.
    MissionSlots* Slots();
    static void ResetStatics();

private:
    void LoadPet();
    void ApplySkin();
    void FillMissions();
    void ToggleSound();
    void CheckShowTutorial();
    void SetCameraQuality();
    void CalculateLevelPoints();
    void UpdateLevelProgress();
    void CheckLevelUnlock();
    // The win: the win panel, time stopped 3 s later, the next place of the unlock order
    // unlocked, once a visit; the check path also clears the mission flags, the pop-up
    // path does not.
    void Win(bool resetMissionFlags);
    void OpenWinPanel();
    void ClearAchievements();  // 2 s after start (called by name)
    bool Survival() const;
    Routine SetupStartCamera();
    Routine LoadGameLevelAsync(std::string levelName);

    std::vector<std::string> reportedThisVisit_;  // achievement names reported since start
    Ref<GameObject> cameraMarker_;
    bool won_ = false;                          // the win of this visit has happened
    std::string unlocked_;                      // English name of the place the win unlocked
    std::unique_ptr<MissionSlots> fieldSlots_;  // registry-backed slots of the open panel
};

// Opens the in-level panel "GamePanel" when created; one second after it starts, tells
// the channel host "onReqOperate" 2.
class GameScene : public Behaviour {
    TW_TYPE(GameScene, Behaviour)
public:
    void Awake() override;
    void Start() override;
    void ReqOperate();
};

// A sound button: its icon shows what a press will do. Settings: "SoundOnSprite",
// "SoundOffSprite" (sprite paths), "SoundIcon" (Image); state "SoundOn"; static
// "SoundOnPref" (the key).
class SoundToggle : public Behaviour {
    TW_TYPE(SoundToggle, Behaviour)
public:
    static std::string SoundOnPref;
    bool SoundOn = true;
    std::string SoundOnSprite, SoundOffSprite;
    Ref<Image> SoundIcon;
    void Start() override;
    void ChangeSound();  // the button's control
    void Apply();
};

// A next-place button: Press (its control) calls Game::LoadNextLevel.
class LoadNextLevelButton : public Behaviour {
    TW_TYPE(LoadNextLevelButton, Behaviour)
public:
    void Press();
};

// A trigger volume that loads the scene "levelName" as soon as anything enters it.
class LevelJump : public Behaviour {
    TW_TYPE(LevelJump, Behaviour)
public:
    std::string levelName;
    void OnTriggerEnter(Collider&) override;
};

// A scene door: when "CharController" collides with it, shows the loading label and
// 0.25 s later loads "SceneName" ("Outside" also reports achievementGoOutside).
class ChangeScene : public Behaviour {
    TW_TYPE(ChangeScene, Behaviour)
public:
    std::string SceneName;
    void OnCollisionEnter(Collision& c) override;
    void LoadTargetScene();
};

}  // namespace tw::game
