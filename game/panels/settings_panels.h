// The settings panel (music and sound switches, support mail, exit and logout) and its
// two confirmations; the quit, logout and mail settings come from the channel.
#pragma once
#include <functional>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// Settings: "closeBtn", "musicOpenBtn", "musicCloseBtn", "soundOpenBtn", "soundCloseBtn",
// "exitBtn", "logoutBtn" (Button), "email" (Text). Inspectable state: "exitbool".
// The *OpenBtn shows while that channel is on (pressing it switches it off).
class SettingPanel : public BasePanel {
    TW_TYPE(SettingPanel, BasePanel)
public:
    Ref<Button> closeBtn, musicOpenBtn, musicCloseBtn, soundOpenBtn, soundCloseBtn, exitBtn, logoutBtn;
    Ref<Button> englishBtn, chineseBtn;  // the language switch (the chosen one is dimmed)
    Ref<Text> email;
    bool exitbool = false;

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    // Shows the open/close pair of each switch for the stored volumes.
    void ShowSwitches();
    void MusicOff();
    void MusicOn();
    void SoundOff();
    void SoundOn();
    void OnExit();
    void OnLogout();
    void OnClose();
    void ChooseEnglish();
    void ChooseChinese();
    void ShowLanguageChoice();
};

// A question with two answers. Settings: "noBtn", "yesBtn" (Button), wired to the
// operations "OnYes" and "OnNo" at start.
class YesNoPanel : public BasePanel {
    TW_TYPE(YesNoPanel, BasePanel)
public:
    Ref<Button> noBtn, yesBtn;
    void Init() override;
    virtual void OnYes() {}
    virtual void OnNo() {}
};

// Shown only when the channel shows the game's own exit; otherwise the channel's quit
// flow runs instead.
class ExitPanel : public YesNoPanel {
    TW_TYPE(ExitPanel, YesNoPanel)
public:
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void OnYes() override;
    void OnNo() override;

private:
    bool quiet_ = false;  // closed because the channel's own quit flow ran: no home cue
};

class LogoutPanel : public YesNoPanel {
    TW_TYPE(LogoutPanel, YesNoPanel)
public:
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void OnYes() override;
    void OnNo() override;
};

}  // namespace tw::game
