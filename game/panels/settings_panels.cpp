/*
 * Lets the player switch music, sound and language, and asks before exit or logout.
 * SettingPanel::Init requests the channel record for the logout button and mail label and wires
 * the buttons; each press then stores its choice through BKMusic or LanguageManager and updates
 * the buttons. YesNoPanel supplies the wiring for both confirmations, which override its answers.
 * ExitPanel waits for the channel record before it becomes visible, whereas LogoutPanel opens
 * directly. Opening and closing also fire AdShow cues, so panels should be closed through their
 * HidePanel.
 */
#include "game/panels/settings_panels.h"

#include "engine/core/log.h"
#include "game/panels/bk_music.h"
#include "game/panels/language.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

using panel_detail::Show;
using panel_detail::Wire;

namespace {
void Click() { BKMusic::PlaySound("Sounds/Button"); }
}  // namespace

// ---------------------------------------------------------------- SettingPanel
TW_REGISTER(SettingPanel) {
    t.Field("englishBtn", &SettingPanel::englishBtn);
    t.Field("chineseBtn", &SettingPanel::chineseBtn);
    t.Op("ChooseEnglish", &SettingPanel::ChooseEnglish);
    t.Op("ChooseChinese", &SettingPanel::ChooseChinese);
    t.Field("closeBtn", &SettingPanel::closeBtn);
    t.Field("musicOpenBtn", &SettingPanel::musicOpenBtn);
    t.Field("musicCloseBtn", &SettingPanel::musicCloseBtn);
    t.Field("soundOpenBtn", &SettingPanel::soundOpenBtn);
    t.Field("soundCloseBtn", &SettingPanel::soundCloseBtn);
    t.Field("exitBtn", &SettingPanel::exitBtn);
    t.Field("logoutBtn", &SettingPanel::logoutBtn);
    t.Field("email", &SettingPanel::email);
    t.State("exitbool", &SettingPanel::exitbool);
    t.Op("MusicOff", &SettingPanel::MusicOff);
    t.Op("MusicOn", &SettingPanel::MusicOn);
    t.Op("SoundOff", &SettingPanel::SoundOff);
    t.Op("SoundOn", &SettingPanel::SoundOn);
    t.Op("OnExit", &SettingPanel::OnExit);
    t.Op("OnLogout", &SettingPanel::OnLogout);
    t.Op("OnClose", &SettingPanel::OnClose);
}

void SettingPanel::Init() {
    Ref<SettingPanel> self(this);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            SettingPanel* p = self.Get();
            if (!p) return;
            Show(p->logoutBtn, c.showLogout);
            // The label is optional; exitbool below is stored even when it is missing. The text is
            // set even while the label stays hidden.
            if (Text* t = p->email.Get()) {
                t->GetGameObject().SetActive(c.showMail);
                t->SetText(LanguageManager::Pick("客服邮箱:", "Email:") + c.mail);
            }
            p->exitbool = c.showExit;
        },
        Ref<Object>(this));
    Wire(musicOpenBtn, this, &SettingPanel::MusicOff);
    Wire(musicCloseBtn, this, &SettingPanel::MusicOn);
    Wire(soundOpenBtn, this, &SettingPanel::SoundOff);
    Wire(soundCloseBtn, this, &SettingPanel::SoundOn);
    Wire(exitBtn, this, &SettingPanel::OnExit);
    Wire(logoutBtn, this, &SettingPanel::OnLogout);
    Wire(closeBtn, this, &SettingPanel::OnClose);
    Wire(englishBtn, this, &SettingPanel::ChooseEnglish);
    Wire(chineseBtn, this, &SettingPanel::ChooseChinese);
    // Tints the language buttons for the current language, since no press has done so yet.
    ShowLanguageChoice();
}

void SettingPanel::ChooseEnglish() {
    BKMusic::PlaySound("Sounds/Button");
    // The language must change before ShowLanguageChoice, which reads it back from LanguageManager
    // to pick the tints.
    LanguageManager::ChooseLanguage(Language::English);
    ShowLanguageChoice();
}

void SettingPanel::ChooseChinese() {
    BKMusic::PlaySound("Sounds/Button");
    LanguageManager::ChooseLanguage(Language::Chinese);
    ShowLanguageChoice();
}

// The chosen language's button turns green and the other grey. Every language other than Chinese
// counts as English here. A missing button, or one without an Image on its own object, is skipped.
void SettingPanel::ShowLanguageChoice() {
    const bool chinese = LanguageManager::mLanguage == Language::Chinese;
    const Color on{0.35f, 0.75f, 0.35f, 1.0f}, off{0.7f, 0.7f, 0.7f, 1.0f};
    if (Button* b = englishBtn.Get())
        if (auto* i = b->GetGameObject().GetComponent<Image>()) i->SetColor(chinese ? off : on);
    if (Button* b = chineseBtn.Get())
        if (auto* i = b->GetGameObject().GetComponent<Image>()) i->SetColor(chinese ? on : off);
}

void SettingPanel::ShowSwitches() {
    bool musicOff = BKMusic::MusicValue() == 0;
    Show(musicOpenBtn, !musicOff);
    Show(musicCloseBtn, musicOff);
    bool soundOff = BKMusic::SoundValue() == 0;
    Show(soundOpenBtn, !soundOff);
    Show(soundCloseBtn, soundOff);
}

void SettingPanel::ShowPanel() {
    BasePanel::ShowPanel();
    // Read again at each opening rather than once in Init, because the stored values may have
    // changed while the panel was closed.
    ShowSwitches();
    AdShow::AdPause();
}

void SettingPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    // Returns to the home cue, the counterpart of the pause cue fired in ShowPanel.
    AdShow::AdHome();
}

void SettingPanel::MusicOff() {
    Click();
    Show(musicOpenBtn, false);
    Show(musicCloseBtn, true);
    // With a live BKMusic the running music has to be stopped; without one, only the stored value
    // can be set, so that ShowSwitches shows music as off at the next opening.
    if (BKMusic* m = BKMusic::instance.Get())
        m->StopMusic();
    else
        BKMusic::SetMusicValue(0);
}

void SettingPanel::MusicOn() {
    Click();
    Show(musicCloseBtn, false);
    Show(musicOpenBtn, true);
    // A live player has to be given the track to start. Without one, storing 1 is enough for
    // ShowSwitches to show music as on.
    if (BKMusic* m = BKMusic::instance.Get())
        m->PlayMusic("Sounds/7月25日(1)");
    else
        BKMusic::SetMusicValue(1);
}

// The click is requested before the value becomes 0, so this press is still handled under the old
// setting.
void SettingPanel::SoundOff() {
    Click();
    Show(soundOpenBtn, false);
    Show(soundCloseBtn, true);
    BKMusic::SetSoundValue(0);
}

void SettingPanel::SoundOn() {
    Click();
    Show(soundCloseBtn, false);
    Show(soundOpenBtn, true);
    BKMusic::SetSoundValue(1);
}

void SettingPanel::OnExit() {
    Click();
    UIManager::instance().ShowPanel<ExitPanel>();
    AdShow::AdQuit();
}

// Only opens the question; the logout cue itself waits for LogoutPanel::OnYes.
void SettingPanel::OnLogout() {
    Click();
    UIManager::instance().ShowPanel<LogoutPanel>();
}

void SettingPanel::OnClose() {
    Click();
    UIManager::instance().HidePanel<SettingPanel>();
}

// ---------------------------------------------------------------- YesNoPanel
TW_REGISTER(YesNoPanel) {
    t.Field("noBtn", &YesNoPanel::noBtn);
    t.Field("yesBtn", &YesNoPanel::yesBtn);
    t.Op("OnYes", &YesNoPanel::OnYes);
    t.Op("OnNo", &YesNoPanel::OnNo);
}

// OnYes and OnNo are virtual, so these member pointers reach the overrides in ExitPanel and
// LogoutPanel. A subclass that replaces Init must call this one or its buttons do nothing.
void YesNoPanel::Init() {
    Wire(yesBtn, this, &YesNoPanel::OnYes);
    Wire(noBtn, this, &YesNoPanel::OnNo);
}

// ---------------------------------------------------------------- ExitPanel
TW_REGISTER(ExitPanel) {}

void ExitPanel::ShowPanel() {
    // Hidden until the channel says whether the game shows its own exit.
    GetGameObject().SetActive(false);
    Ref<ExitPanel> self(this);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            ExitPanel* p = self.Get();
            if (!p) return;
            if (c.showExit) {
                AdShow::AdCom();
                // The qualified call runs the common opening directly. A plain ShowPanel would
                // dispatch back to this override, hide the panel and ask the channel again.
                p->BasePanel::ShowPanel();
                return;
            }
            AdShow::AdQuit();
            // The channel's own flow replaces this panel: it leaves the registry quietly.
            p->quiet_ = true;
            // quiet_ has to be set before this call, because ExitPanel::HidePanel reads it to
            // leave out the home cue.
            UIManager::instance().HidePanel<ExitPanel>();
        },
        Ref<Object>(this));
}

// The home cue belongs to a player who returns to the game, so it is skipped when the channel's
// quit flow has taken over.
void ExitPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    if (!quiet_) AdShow::AdHome();
}

// Fires the quit cue and leaves the panel as it is; no closing is requested here.
void ExitPanel::OnYes() {
    Click();
    AdShow::AdQuit();
}

void ExitPanel::OnNo() {
    Click();
    // quiet_ is still false on this path, so closing also fires the home cue.
    UIManager::instance().HidePanel<ExitPanel>();
}

// ---------------------------------------------------------------- LogoutPanel
TW_REGISTER(LogoutPanel) {}

// No channel check is needed here: SettingPanel already shows or hides the button leading to this
// panel by the record's showLogout.
void LogoutPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void LogoutPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

// As with exit, the answer only fires the cue and does not close the panel.
void LogoutPanel::OnYes() {
    Click();
    AdShow::AdLogout();
}

void LogoutPanel::OnNo() {
    Click();
    // The home cue comes from HidePanel, so firing it here as well would send it twice.
    UIManager::instance().HidePanel<LogoutPanel>();
}

}  // namespace tw::game
