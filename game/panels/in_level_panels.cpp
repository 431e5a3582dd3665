#include "game/panels/in_level_panels.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/loading.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

using panel_detail::Wire;

namespace {
constexpr int kMissionFlags = 20;
constexpr const char* kButtonSound = "Sounds/Button";
constexpr const char* kMenuScene = "CatDogStart";
constexpr const char* kRelaunchScene = "LoadScene";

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
    b.SetBrawns(b.Brawns() - 1);
    return true;
}

// Runs `action` when the loading panel's bar is full; straight away without the panel.
void BehindLoadPanel(std::function<void()> action) {
    if (LoadPanel* load = UIManager::instance().ShowPanel<LoadPanel>())
        load->GoMain(std::move(action));
    else
        action();
}

// Level number the win panel hands on: the unlocked level count, 1 past the ninth.
void SetTempLevelId() {
    BrawnManager& b = BrawnManager::instance();
    b.tempLevelId = b.Levels() > 9 ? 1 : b.Levels();
}
}  // namespace

void ClearMissionFlags() {
    for (int i = 0; i < kMissionFlags; ++i) Prefs::SetInt(Keys::Missions + std::to_string(i), 0);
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
}

void GamePanel::Awake() {
    BasePanel::Awake();
    // Hidden before anyone can read them; the controller shows them from the flags.
    for (auto& r : Right)
        if (GameObject* g = r.Get()) g->SetActive(false);
}

void GamePanel::Init() {
    if (Prefs::GetInt(Keys::FirstGameTips, 0) != 1) {
        if (GameObject* g = tips.Get()) g->SetActive(true);
        Prefs::SetInt(Keys::FirstGameTips, 1);
        Prefs::Save();
    }
    if (GameObject* pet = GameObject::Find("CharController")) controller = pet->GetComponent<PetBodyController>();
    Wire(pauseBtn, this, &GamePanel::OnPause);
    Wire(settingBtn, this, &GamePanel::OnSetting);
    Wire(ok1, this, &GamePanel::OnOk1);
    Wire(ok2, this, &GamePanel::OnOk2);
    Wire(ok3, this, &GamePanel::OnOk3);
}

void GamePanel::ShowPanel() { GetGameObject().SetActive(true); }

void GamePanel::HidePanel(std::function<void()> callback) {
    GetGameObject().SetActive(false);
    BasePanel::HidePanel(std::move(callback));
}

void GamePanel::SetMissionText(int slot, const std::string& text) {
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
    UIManager::instance().ShowPanel("SettingPanel");
    ButtonSound();
}

void GamePanel::NextTipPage(const Ref<CanvasGroup>& page, const Ref<CanvasGroup>& next) {
    CanvasGroup* p = page.Get();
    if (!p) return;
    UiTween::GroupAlphaTo(*p, 0, 1.0f).SetUnscaled();
    Ref<GamePanel> self(this);
    Sequence::Create(this).Interval(1.5f).AppendCall([self, next] {
        GamePanel* panel = self.Get();
        if (!panel) return;
        if (CanvasGroup* n = next.Get()) {
            n->GetGameObject().SetActive(true);
            return;
        }
        // The last page: every page goes, and the tips object with them.
        for (auto* g : {&panel->tips1, &panel->tips2, &panel->tips3})
            if (CanvasGroup* c = g->Get()) c->GetGameObject().SetActive(false);
        if (GameObject* t = panel->tips.Get()) t->SetActive(false);
    }).SetUnscaled();
}

void GamePanel::OnOk1() {
    AdShow::AdInGame();
    NextTipPage(tips1, tips2);
}

void GamePanel::OnOk2() {
    AdShow::AdInGame();
    NextTipPage(tips2, tips3);
}

void GamePanel::OnOk3() {
    AdShow::AdInGame();
    NextTipPage(tips3, {});
}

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
    const std::string scene = SceneManager::ActiveSceneName();
    BehindLoadPanel([scene] {
        UIManager::instance().HidePanel<PausePanel>();
        SceneManager::LoadScene(scene);
    });
    Refresh();
    AdShow::AdInGame();
}

void PausePanel::GoHome() {
    ButtonSound();
    Time::SetTimeScale(1);
    DeactivateInput();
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
    t.Op("Next", &WinPanel::Next);
    t.Op("Restart", &WinPanel::Restart);
    t.Op("GoHome", &WinPanel::GoHome);
}

void WinPanel::Init() {
    BrawnManager::instance().NextLevel();
    SetTempLevelId();
    ClearMissionFlags();
    Wire(nextBtn, this, &WinPanel::Next);
    Wire(restartBtn, this, &WinPanel::Restart);
    Wire(homeBtn, this, &WinPanel::GoHome);
}

void WinPanel::ShowPanel() {
    DeactivateInput();
    BasePanel::ShowPanel();
    BKMusic::PlaySound("Sounds/Win");
    ClientIdeSystem::Control("onReqOperate", 3);
    AdShow::AdWin();
}

void WinPanel::Next() {
    Time::SetTimeScale(1);
    if (SpendStamina()) {
        BrawnManager::instance().NextLevel();
        SetTempLevelId();
        SceneManager::LoadScene(kRelaunchScene);
        UIManager::instance().HidePanel<WinPanel>();
    }
    ButtonSound();
}

void WinPanel::Restart() {
    Time::SetTimeScale(1);
    if (SpendStamina()) {
        const std::string scene = SceneManager::ActiveSceneName();
        BehindLoadPanel([scene] {
            UIManager::instance().HidePanel<PausePanel>();
            UIManager::instance().HidePanel<WinPanel>();
            SceneManager::LoadScene(scene);
        });
        AdShow::AdInGame();
    }
    ButtonSound();
}

void WinPanel::GoHome() {
    Time::SetTimeScale(1);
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
    AdShow::AdInGame();
}

void LostPanel::Restart() {
    ButtonSound();
    Time::SetTimeScale(1);
    if (!SpendStamina()) return;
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
    if (leaving_ || !Input::GetKeyDown(Key::Escape)) return;
    leaving_ = true;
    Time::SetTimeScale(1);
    Invoke("LoadLoading", 0.5f);
}

void HomeButton::LoadLoading() { SceneManager::LoadSceneAsync("Loading"); }

}  // namespace tw::game
