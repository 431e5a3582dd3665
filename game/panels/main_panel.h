// The menu scene's panel front end: the entry behaviour that opens the main panel and
// the daily offers, and the main panel with the coin and stamina labels, the stamina
// clock and one button per feature. Panels of features that are not built yet are
// opened by name; the manager logs and does nothing for them.
#pragma once
#include <string>

#include "engine/services/datetime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// Entry behaviour of the menu scene. Setting: "showturn" (open the spin wheel at start;
// the channel record's showDraw overrides it when it arrives).
class MenuScene : public Behaviour {
    TW_TYPE(MenuScene, Behaviour)
public:
    bool showturn = false;
    void Start() override;
};

// Settings (references): "coins", "brawns", "brawnsTime" (Text); "playBtn", "privacyBtn",
// "moveBtn", "settingBtn", "coinsBtn", "brawnBtn", "signBtn", "shopBtn", "turnBtn",
// "girdBtn", "holidayGiftBtn", "debugBtn" (Button). Inspectable state: "timeSpan"
// (seconds since the last stamina refill, as last measured).
class MainPanel : public BasePanel {
    TW_TYPE(MainPanel, BasePanel)
public:
    Ref<Text> coins, brawns, brawnsTime;
    Ref<Button> playBtn, privacyBtn, moveBtn, settingBtn, coinsBtn, brawnBtn, signBtn, shopBtn, turnBtn, girdBtn,
        holidayGiftBtn, debugBtn;
    TimeSpan timeSpan;
    int timeSpanSeconds = 0;  // timeSpan in whole seconds, the registered state "timeSpan"

    // The debug option: the preference "DebugMenu" set to 1 shows the debug button.
    static constexpr const char* kDebugMenuKey = "DebugMenu";
    // Whether a panel type of that name is registered (its feature is built).
    static bool PanelBuilt(const std::string& panel);

    void Init() override;
    void OnDestroy() override;
    // Runs the stamina clock. (The template sets closeWithScene: a place replacing the
    // menu closes the panel.)
    void Update() override { GetBrawn(); }
    // Opening only activates the panel (no animation) and fires the home cue.
    void ShowPanel() override;
    // Deactivates at once, then the common closing (destroyed when the fade ends).
    void HidePanel(std::function<void()> callback) override;

    // Label refreshes, called by shops, rewards and the wheel after a change.
    void ChangeCoins();
    void ChangeBrawn();
    // One tick of the stamina clock: timer label "m:s" and the due refills.
    void GetBrawn();

    // The timer label's text for an elapsed span: minutes ":" seconds, no leading zeros.
    static std::string ClockText(TimeSpan elapsed);
    // Opens a panel by type name with the button sound and an optional cue.
    static void OpenWithSound(const std::string& panel, void (*cue)(), bool sound = true);

private:
    int walletListener_ = 0;
};

}  // namespace tw::game
