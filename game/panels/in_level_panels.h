// The panels of a place while it is played: the in-level panel (five mission lines with
// tick marks, pause and settings buttons, first-time tips), the pause panel that
// freezes play, the win panel the level controller opens, the lost panel, and the
// place's pause/settings/back controls. Restart and next cost one stamina point;
// their animations run on unscaled time, so they play while the game is paused.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/level/game.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

class PetBodyController;

// Stores 0 under the twenty mission flags "Missions_0" .. "Missions_19".
void ClearMissionFlags();

// The in-level panel; the level controller writes its mission lines through MissionSlots.
// Opening only activates it; closing deactivates it at once, then runs the base step.
// The tick marks start hidden: the controller shows them from the mission flags.
//
// Settings opened from here pause the place while they are open (time scale 0 until the
// settings panel has closed).
//
// Tips: the first play shows three pages in turn over a see-through catcher. A page goes
// with its OK button or a tap anywhere ("tipsTap", the catcher's button): it fades out
// over 1 s and 1.5 s later the next page shows; a tap while a page is on its way out
// finishes that at once.
//
// Settings: "joystickEvent" (the pet's PetBodyController), "pauseBtn", "settingBtn"
//   (Button), "missions" (five Text), "Right" (five tick objects), "tips" (the tips
//   object), "tipsTap", "ok1", "ok2", "ok3" (Button), "tips1", "tips2", "tips3" (CanvasGroup);
//   tunables nothing reads: "TargetTag" ("monster"), "AttackDistance" (20),
//   "AttackDamage" (2), "AttackTime" (1), "attackTimeTemp", "speed" (6), "jumpSpeed"
//   (8), "gravity" (20), "moveDirection" (zero).
// State: "controller" (the PetBodyController of "CharController", taken at set-up),
//   "tipPage" (the tip page showing, 1 to 3; 0 none), "settingsPause" (the place is paused
//   for the settings panel).
// Operations: "OnPause", "OnSetting", "OnOk1", "OnOk2", "OnOk3", "OnTipsTap".
class GamePanel : public BasePanel, public MissionSlots {
    TW_TYPE(GamePanel, BasePanel)
public:
    Ref<PetBodyController> joystickEvent;
    Ref<Button> pauseBtn, settingBtn;
    std::string TargetTag = "monster";
    float AttackDistance = 20.0f;
    float AttackDamage = 2.0f;
    float AttackTime = 1.0f;
    float attackTimeTemp = 0.0f;
    float speed = 6.0f;
    float jumpSpeed = 8.0f;
    float gravity = 20.0f;
    glm::vec3 moveDirection{0.0f};
    Ref<PetBodyController> controller;
    std::vector<Ref<Text>> missions;
    std::vector<Ref<GameObject>> Right;
    Ref<GameObject> tips;
    Ref<Button> tipsTap, ok1, ok2, ok3;
    Ref<CanvasGroup> tips1, tips2, tips3;
    int tipPage = 0;
    bool settingsPause = false;

    void Awake() override;
    void Init() override;
    // Resumes the place once the settings panel it paused for has closed.
    void Update() override;
    void OnDisable() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;

    void SetMissionText(int slot, const std::string& text) override;
    void SetMissionTick(int slot, bool shown) override;

    void OnPause();
    void OnSetting();
    // Tip page buttons: fade the page out over 1 s, 1.5 s later show the next page
    // (the last one hides every page and the tips object).
    void OnOk1();
    void OnOk2();
    void OnOk3();
    // A tap on the catcher: the page showing goes as with its OK button.
    void OnTipsTap();

private:
    // Starts the page on its way out; when it already is, finishes that at once.
    void LeaveTipPage(int page);
    // The page goes and the next one shows (or the tips close after the last).
    void FinishTipPage();
    CanvasGroup* TipPage(int page) const;

    Tween tipFade_;
    Sequence tipNext_;
};

// Freezes play while open (time scale 0 after its opening animation, 1 again when it
// closes). Settings: "restartBtn", "homeBtn", "resumeBtn" (Button).
// Operations: "Restart", "GoHome", "Resume", "Refresh".
class PausePanel : public BasePanel {
    TW_TYPE(PausePanel, BasePanel)
public:
    Ref<Button> restartBtn, homeBtn, resumeBtn;

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    // One stamina point: reloads this place behind the loading panel; at 0 stamina
    // opens the stamina offer and stays open.
    void Restart();
    // Back to the menu behind the loading panel; no stamina.
    void GoHome();
    void Resume();
    // Clears the twenty mission flags.
    void Refresh();
};

// Opened by the level controller when a place is won. Set-up unlocks one more level of
// the level list, clears the mission flags and shows what the visit achieved: its score,
// the missions done and the place the win unlocked. Settings: "nextBtn", "restartBtn",
// "homeBtn" (Button), "scoreText", "missionsText", "missionList", "unlockText" (Text).
// State: "nextScene" (the place "Next" goes on to; "" plays this one again).
// Operations: "Next", "Restart", "GoHome".
class WinPanel : public BasePanel {
    TW_TYPE(WinPanel, BasePanel)
public:
    Ref<Button> nextBtn, restartBtn, homeBtn;
    Ref<Text> scoreText, missionsText, missionList, unlockText;
    std::string nextScene;

    void Init() override;
    void ShowPanel() override;
    // One stamina point: unlocks one more level and, through "LoadScene", launches the
    // place the win unlocked (the chosen place becomes that one); a win that unlocked
    // nothing relaunches this place.
    void Next();
    // One stamina point: reloads this place behind the loading panel.
    void Restart();
    // Back to the menu behind the loading panel; no stamina.
    void GoHome();

private:
    void ShowResult(const VisitResult& r);
};

// A lost place (nothing opens it yet). Settings: "restartBtn", "homeBtn" (Button).
// Operations: "Restart", "GoHome".
class LostPanel : public BasePanel {
    TW_TYPE(LostPanel, BasePanel)
public:
    Ref<Button> restartBtn, homeBtn;

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    // One stamina point: relaunches through "LoadScene".
    void Restart();
    // Loads the menu scene "CatDogStart".
    void GoHome();
};

// A place's own pause, settings and back controls. Operations "OnClick" (opens the
// pause panel) and "OnClickSetting" (opens the settings panel). The back key (escape)
// restores time and 0.5 s later loads "Loading", which leads back to the menu.
class HomeButton : public Behaviour {
    TW_TYPE(HomeButton, Behaviour)
public:
    void Update() override;
    void OnClick();
    void OnClickSetting();
    void LoadLoading();

private:
    bool leaving_ = false;  // a back press is on its way: further presses wait for it
};

}  // namespace tw::game
