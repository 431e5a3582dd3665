/*
 * Drives what the player sees over a running place: the in-level display with its first-game tips,
 * and the pause, win and lost panels. The ways out follow one pattern: the time scale goes back to
 * 1, a replay or the next place costs one stamina point, and a scene is loaded, in some cases
 * behind the loading panel. The global time scale is the state to watch, because the pause panel
 * and the settings pause in GamePanel both set it to 0 and each has its own path back to 1. Level
 * and launch data pass on through BrawnManager and gRunState.
 */
#include "game/panels/in_level_panels.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/loading.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/services/rate.h"
#include "game/state/language_choice.h"
#include "game/state/run_state.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

using panel_detail::Wire;

namespace {
// The flags are stored one per key, with the suffixes 0 to 19.
constexpr int kMissionFlags = 20;
constexpr const char* kButtonSound = "Sounds/Button";
constexpr const char* kMenuScene = "CatDogStart";
constexpr const char* kRelaunchScene = "LoadScene";
constexpr const char* kSettingsPanel = "SettingPanel";
// The win panel's lines.
const std::string kWinScoreEn = "Score: {0}", kWinScoreZh = "得分：{0}";
// {0} takes the number of missions done and {1} the number of slots, so the order of the arguments
// in ShowResult matters.
const std::string kWinMissionsEn = "Missions done: {0} of {1}", kWinMissionsZh = "完成任务：{0} / {1}";
const std::string kWinUnlockEn = "New place unlocked: {0}", kWinUnlockZh = "新地点已解锁：{0}";

void ButtonSound() { BKMusic::PlaySound(kButtonSound); }

// The in-level controls go off while a panel takes over the screen.
void DeactivateInput() {
    if (GameObject* input = GameObject::Find("Input")) input->SetActive(false);
}

// Spends one stamina point; with none left opens the stamina offer and answers false.
bool SpendStamina() {
    BrawnManager& b = BrawnManager::instance();
    if (b.Brawns() <= 0) {
        UIManager::instance().ShowPanel<BrawnPanel>();
        return false;
    }
    // With 1 point left this succeeds and leaves 0; the next call opens the offer instead.
    b.SetBrawns(b.Brawns() - 1);
    return true;
}

// Runs `action` when the loading panel's bar is full; straight away without the panel.
void BehindLoadPanel(std::function<void()> action) {
    // The action may run long after this returns, so callers capture what they need by value.
    if (LoadPanel* load = UIManager::instance().ShowPanel<LoadPanel>())
        load->GoMain(std::move(action));
    else
        action();
}

// Level number the win panel hands on: the unlocked level count, 1 past the ninth.
void SetTempLevelId() {
    BrawnManager& b = BrawnManager::instance();
    // A count of 9 gives 9, while 10 gives 1.
    b.tempLevelId = b.Levels() > 9 ? 1 : b.Levels();
}
}  // namespace

void ClearMissionFlags() {
    for (int i = 0; i < kMissionFlags; ++i) Prefs::SetInt(Keys::Missions + std::to_string(i), 0);
    // One save after the loop covers all the flags.
    Prefs::Save();
}

// ---------------------------------------------------------------- GamePanel
TW_REGISTER(GamePanel) {
    t.Field("joystickEvent", &GamePanel::joystickEvent);
    t.Field("pauseBtn", &GamePanel::pauseBtn);
    t.Field("settingBtn", &GamePanel::settingBtn);
    t.Field("TargetTag", &GamePanel::TargetTag);
    t.Field("AttackDistance", &GamePanel::AttackDistance);
    t.Field("AttackDamage", &GamePanel::AttackDamage);
    t.Field("AttackTime", &GamePanel::AttackTime);
    t.Field("attackTimeTemp", &GamePanel::attackTimeTemp);
    t.Field("speed", &GamePanel::speed);
    t.Field("jumpSpeed", &GamePanel::jumpSpeed);
    t.Field("gravity", &GamePanel::gravity);
    t.Field("moveDirection", &GamePanel::moveDirection);
    t.State("controller", &GamePanel::controller);
    t.Field("missions", &GamePanel::missions);
    t.Field("Right", &GamePanel::Right);
    t.Field("tips", &GamePanel::tips);
    t.Field("tipsTap", &GamePanel::tipsTap);
    t.Field("ok1", &GamePanel::ok1);
    t.Field("ok2", &GamePanel::ok2);
    t.Field("ok3", &GamePanel::ok3);
    t.Field("tips1", &GamePanel::tips1);
    t.Field("tips2", &GamePanel::tips2);
    t.Field("tips3", &GamePanel::tips3);
    t.Op("OnPause", &GamePanel::OnPause);
    t.Op("OnSetting", &GamePanel::OnSetting);
    t.Op("OnOk1", &GamePanel::OnOk1);
    t.Op("OnOk2", &GamePanel::OnOk2);
    t.Op("OnOk3", &GamePanel::OnOk3);
    t.Op("OnTipsTap", &GamePanel::OnTipsTap);
    t.State("tipPage", &GamePanel::tipPage);
    t.State("settingsPause", &GamePanel::settingsPause);
}

void GamePanel::Awake() {
    BasePanel::Awake();
    // Hidden before anyone can read them; the controller shows them from the flags.
    for (auto& r : Right)
        if (GameObject* g = r.Get()) g->SetActive(false);
}

void GamePanel::Init() {
    // The flag is stored as soon as the tips come up, not when they are finished, so a player who
    // leaves halfway does not see them again.
    if (Prefs::GetInt(Keys::FirstGameTips, 0) != 1) {
        if (GameObject* g = tips.Get()) {
            // Only the parent object is switched on here; page 1 itself has to be active already,
            // while FinishTipPage activates the later ones.
            g->SetActive(true);
            tipPage = 1;
        }
        Prefs::SetInt(Keys::FirstGameTips, 1);
        Prefs::Save();
    }
    if (GameObject* pet = GameObject::Find("CharController")) controller = pet->GetComponent<PetBodyController>();
    Wire(pauseBtn, this, &GamePanel::OnPause);
    Wire(settingBtn, this, &GamePanel::OnSetting);
    Wire(ok1, this, &GamePanel::OnOk1);
    Wire(ok2, this, &GamePanel::OnOk2);
    Wire(ok3, this, &GamePanel::OnOk3);
    Wire(tipsTap, this, &GamePanel::OnTipsTap);
}

void GamePanel::Update() {
    // settingsPause means that this panel stopped the time itself. Without that check, Update
    // would also undo a stop made by the pause panel.
    if (!settingsPause) return;
    BasePanel* settings = UIManager::instance().GetPanel(kSettingsPanel);
    // A settings panel that is hidden but still registered counts as closed, as does one that no
    // longer exists.
    if (settings && settings->GetGameObject().ActiveInHierarchy()) return;
    settingsPause = false;
    Time::SetTimeScale(1);
}

void GamePanel::OnDisable() {
    // Leaving the place with the settings open must not leave the game frozen.
    if (!settingsPause) return;
    settingsPause = false;
    Time::SetTimeScale(1);
}

// Does not call BasePanel::ShowPanel; activating the object is all that happens.
void GamePanel::ShowPanel() { GetGameObject().SetActive(true); }

void GamePanel::HidePanel(std::function<void()> callback) {
    GetGameObject().SetActive(false);
    BasePanel::HidePanel(std::move(callback));
}

void GamePanel::SetMissionText(int slot, const std::string& text) {
    // Slots count from 0. One outside the list is ignored, so a place may have more missions than
    // the panel has lines.
    if (slot < 0 || slot >= int(missions.size())) return;
    if (Text* t = missions[size_t(slot)].Get()) t->SetText(text);
}

void GamePanel::SetMissionTick(int slot, bool shown) {
    if (slot < 0 || slot >= int(Right.size())) return;
    if (GameObject* g = Right[size_t(slot)].Get()) g->SetActive(shown);
}

void GamePanel::OnPause() {
    UIManager::instance().ShowPanel<PausePanel>();
    ButtonSound();
}

void GamePanel::OnSetting() {
    BasePanel* settings = UIManager::instance().ShowPanel(kSettingsPanel);
    ButtonSound();
    // Settings over a running place: the place waits until they are closed.
    if (settings && !settingsPause && Time::TimeScale() > 0.0f) {
        settingsPause = true;
        Time::SetTimeScale(0);
    }
}

// Pages count from 1. Null for any other number is what tells FinishTipPage that the last page has
// been passed.
CanvasGroup* GamePanel::TipPage(int page) const {
    switch (page) {
        case 1: return tips1.Get();
        case 2: return tips2.Get();
        case 3: return tips3.Get();
        default: return nullptr;
    }
}

// Leaves a page in two stages: the first press starts a fade and a timer, and a second press
// during that wait ends both and moves on at once.
void GamePanel::LeaveTipPage(int page) {
    if (page != tipPage) return;  // an OK of a page that is not showing
    if (tipNext_.IsRunning()) {
        FinishTipPage();
        return;
    }
    CanvasGroup* p = TipPage(page);
    if (!p) return;
    AdShow::AdInGame();
    // The fade takes 1 second and the timer below 1.5, so the next page appears half a second
    // after this one has vanished. Both run on unscaled time and therefore also move while the
    // place is stopped.
    tipFade_ = UiTween::GroupAlphaTo(*p, 0, 1.0f).SetUnscaled();
    Ref<GamePanel> self(this);
    tipNext_ = Sequence::Create(this).Interval(1.5f).AppendCall([self] {
        if (GamePanel* panel = self.Get()) panel->FinishTipPage();
    });
    tipNext_.SetUnscaled();
}

void GamePanel::FinishTipPage() {
    // Both are cancelled first: after a second press the waiting call would otherwise still fire
    // and skip a page.
    tipFade_.Cancel();
    tipNext_.Cancel();
    if (CanvasGroup* p = TipPage(tipPage)) {
        // A fade cut short leaves the alpha somewhere between 1 and 0, so it is set to its end
        // value here.
        p->SetAlpha(0);
        p->GetGameObject().SetActive(false);
    }
    // From page 1 this gives 2, which is shown; from page 3 it gives 4, which has no group, and
    // the tips end. A page whose reference is not set ends them in the same way.
    ++tipPage;
    if (CanvasGroup* n = TipPage(tipPage)) {
        n->SetAlpha(1);
        n->GetGameObject().SetActive(true);
        return;
    }
    // After the last page every page goes, and the tips object with them.
    tipPage = 0;
    for (auto* g : {&tips1, &tips2, &tips3})
        if (CanvasGroup* c = g->Get()) c->GetGameObject().SetActive(false);
    if (GameObject* t = tips.Get()) t->SetActive(false);
}

void GamePanel::OnOk1() { LeaveTipPage(1); }
void GamePanel::OnOk2() { LeaveTipPage(2); }
void GamePanel::OnOk3() { LeaveTipPage(3); }
// Passes the current page, so a tap anywhere acts like that page's OK button. Once the tips are
// over tipPage is 0, which has no group, and the tap does nothing.
void GamePanel::OnTipsTap() { LeaveTipPage(tipPage); }

// ---------------------------------------------------------------- PausePanel
TW_REGISTER(PausePanel) {
    t.Field("restartBtn", &PausePanel::restartBtn);
    t.Field("homeBtn", &PausePanel::homeBtn);
    t.Field("resumeBtn", &PausePanel::resumeBtn);
    t.Op("Restart", &PausePanel::Restart);
    t.Op("GoHome", &PausePanel::GoHome);
    t.Op("Resume", &PausePanel::Resume);
    t.Op("Refresh", &PausePanel::Refresh);
}

void PausePanel::Init() {
    Wire(restartBtn, this, &PausePanel::Restart);
    Wire(homeBtn, this, &PausePanel::GoHome);
    Wire(resumeBtn, this, &PausePanel::Resume);
}

void PausePanel::ShowPanel() {
    BasePanel::ShowPanel();
    // Stops the place; HidePanel below is the matching release, so closing the panel through it
    // lets time run again.
    Time::SetTimeScale(0);
    AdShow::AdPause();
}

void PausePanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    Time::SetTimeScale(1);
}

void PausePanel::Resume() {
    ButtonSound();
    UIManager::instance().HidePanel<PausePanel>();
}

void PausePanel::Restart() {
    ButtonSound();
    Time::SetTimeScale(1);
    if (!SpendStamina()) return;
    DeactivateInput();
    // Read at the press and captured by value, so the scene to reload is fixed before the loading
    // panel starts its work.
    const std::string scene = SceneManager::ActiveSceneName();
    BehindLoadPanel([scene] {
        UIManager::instance().HidePanel<PausePanel>();
        SceneManager::LoadScene(scene);
    });
    // Clears the mission flags right after the loading panel is started, without waiting for the
    // scene change inside the action.
    Refresh();
    AdShow::AdInGame();
}

void PausePanel::GoHome() {
    ButtonSound();
    // HidePanel restores the scale too, but here it is called inside the delayed action; this line
    // lets time run while the loading panel is up.
    Time::SetTimeScale(1);
    DeactivateInput();
    // Going home costs no stamina, unlike Restart.
    BehindLoadPanel([] {
        UIManager::instance().HidePanel<PausePanel>();
        SceneManager::LoadScene(kMenuScene);
    });
    Refresh();
    AdShow::AdHome();
}

void PausePanel::Refresh() { ClearMissionFlags(); }

// ---------------------------------------------------------------- WinPanel
TW_REGISTER(WinPanel) {
    t.Field("nextBtn", &WinPanel::nextBtn);
    t.Field("restartBtn", &WinPanel::restartBtn);
    t.Field("homeBtn", &WinPanel::homeBtn);
    t.Field("scoreText", &WinPanel::scoreText);
    t.Field("missionsText", &WinPanel::missionsText);
    t.Field("missionList", &WinPanel::missionList);
    t.Field("unlockText", &WinPanel::unlockText);
    t.State("nextScene", &WinPanel::nextScene);
    t.Op("Next", &WinPanel::Next);
    t.Op("Restart", &WinPanel::Restart);
    t.Op("GoHome", &WinPanel::GoHome);
}

void WinPanel::Init() {
    BrawnManager::instance().NextLevel();
    SetTempLevelId();
    ClearMissionFlags();
    const Game* game = Game::Instance.Get();
    // Without a Game object the panel is filled from a default VisitResult, so it can still open.
    ShowResult(game ? game->Result() : VisitResult{});
    Wire(nextBtn, this, &WinPanel::Next);
    Wire(restartBtn, this, &WinPanel::Restart);
    Wire(homeBtn, this, &WinPanel::GoHome);
}

void WinPanel::ShowResult(const VisitResult& r) {
    // Kept for Next, which may be pressed much later; it is empty when the win unlocked no scene.
    nextScene = r.unlockedScene;
    if (Text* t = scoreText.Get()) t->SetText(Format(PickLanguage(kWinScoreZh, kWinScoreEn), r.score));
    if (Text* t = missionsText.Get())
        t->SetText(Format(PickLanguage(kWinMissionsZh, kWinMissionsEn), int(r.missionsDone.size()), r.missionSlots));
    if (Text* t = missionList.Get()) {
        std::string lines;
        // The line break goes in front of each entry but the first, so two missions give two lines
        // with no empty one at the end.
        for (const std::string& m : r.missionsDone) lines += (lines.empty() ? "" : "\n") + m;
        t->SetText(lines);
    }
    if (Text* t = unlockText.Get()) {
        t->SetText(r.unlockedPlace.empty() ? "" : Format(PickLanguage(kWinUnlockZh, kWinUnlockEn), r.unlockedPlace));
        // The whole line is switched off when no place was unlocked, and back on if a later result
        // has one.
        t->GetGameObject().SetActive(!r.unlockedPlace.empty());
    }
}

void WinPanel::ShowPanel() {
    // The controls go off before the panel appears, so the pet cannot be steered behind it.
    DeactivateInput();
    BasePanel::ShowPanel();
    BKMusic::PlaySound("Sounds/Win");
    ClientIdeSystem::Control("onReqOperate", 3);
    AdShow::AdWin();
    RecordPlaceWon();  // a won place is a use of the game for the rating prompt
}

void WinPanel::Next() {
    Time::SetTimeScale(1);
    // With no stamina the offer opens and this panel stays, its result and nextScene untouched, so
    // the player can press again after collecting some.
    if (SpendStamina()) {
        BrawnManager::instance().NextLevel();
        SetTempLevelId();
        // "LoadScene" launches the chosen place; after a win that is the place it unlocked.
        if (!nextScene.empty()) {
            Log::Info("WinPanel Next: " + nextScene);
            // Must be set before the load below, which reads it. When nothing was unlocked it
            // keeps its earlier value.
            gRunState.lastLevelLoadName = nextScene;
        }
        SceneManager::LoadScene(kRelaunchScene);
        UIManager::instance().HidePanel<WinPanel>();
    }
    ButtonSound();
}

void WinPanel::Restart() {
    Time::SetTimeScale(1);
    if (SpendStamina()) {
        // As on the pause panel, the scene name is taken now and not when the bar is full.
        const std::string scene = SceneManager::ActiveSceneName();
        BehindLoadPanel([scene] {
            UIManager::instance().HidePanel<PausePanel>();
            UIManager::instance().HidePanel<WinPanel>();
            SceneManager::LoadScene(scene);
        });
        // Requested only when the stamina was paid; with none left the player has not gone back
        // into the place.
        AdShow::AdInGame();
    }
    ButtonSound();
}

void WinPanel::GoHome() {
    Time::SetTimeScale(1);
    // Free of charge, and nextScene is not handed on: gRunState keeps the place it had.
    BehindLoadPanel([] {
        UIManager::instance().HidePanel<PausePanel>();
        UIManager::instance().HidePanel<WinPanel>();
        SceneManager::LoadScene(kMenuScene);
    });
    AdShow::AdHome();
    ButtonSound();
}

// ---------------------------------------------------------------- LostPanel
TW_REGISTER(LostPanel) {
    t.Field("restartBtn", &LostPanel::restartBtn);
    t.Field("homeBtn", &LostPanel::homeBtn);
    t.Op("Restart", &LostPanel::Restart);
    t.Op("GoHome", &LostPanel::GoHome);
}

void LostPanel::Init() {
    Wire(restartBtn, this, &LostPanel::Restart);
    Wire(homeBtn, this, &LostPanel::GoHome);
}

void LostPanel::ShowPanel() {
    BasePanel::ShowPanel();
    BKMusic::PlaySound("Sounds/Lost");
    AdShow::AdLost();
}

void LostPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    // Sent whenever the panel is hidden through this override, whichever button closed it.
    AdShow::AdInGame();
}

void LostPanel::Restart() {
    ButtonSound();
    Time::SetTimeScale(1);
    // With no stamina the panel stays up and the offer opens, so the restart can be pressed again.
    if (!SpendStamina()) return;
    // Unlike Restart on the pause and win panels, this goes through the launching scene, which
    // takes the place from gRunState.lastLevelLoadName, and it shows no loading panel.
    SceneManager::LoadScene(kRelaunchScene);
    UIManager::instance().HidePanel<LostPanel>();
    AdShow::AdInGame();
}

void LostPanel::GoHome() {
    ButtonSound();
    Time::SetTimeScale(1);
    // The menu scene; there is no scene called "MainMenu".
    SceneManager::LoadScene(kMenuScene);
    UIManager::instance().HidePanel<LostPanel>();
    // Keep this after the hide: the override above asks for the in-game ad, and the menu's request
    // has to follow it.
    AdShow::AdHome();
}

// ---------------------------------------------------------------- HomeButton
TW_REGISTER(HomeButton) {
    t.Op("OnClick", &HomeButton::OnClick);
    t.Op("OnClickSetting", &HomeButton::OnClickSetting);
    t.Op("LoadLoading", &HomeButton::LoadLoading);
}

void HomeButton::OnClick() { UIManager::instance().ShowPanel<PausePanel>(); }

void HomeButton::OnClickSetting() { UIManager::instance().ShowPanel("SettingPanel"); }

void HomeButton::Update() {
    // Once a press has been taken, further ones are ignored, so the delayed load is scheduled a
    // single time.
    if (leaving_ || !Input::GetKeyDown(Key::Escape)) return;
    leaving_ = true;
    // The place may be stopped by a panel at this moment; the scale is global, so it is put back
    // before the scene changes.
    Time::SetTimeScale(1);
    // The method is given by its name, so this string has to match the op registered above.
    Invoke("LoadLoading", 0.5f);
}

void HomeButton::LoadLoading() { SceneManager::LoadSceneAsync("Loading"); }

}  // namespace tw::game
