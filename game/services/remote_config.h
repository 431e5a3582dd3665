// What the operator decides from the configuration endpoint: the redirect check that
// retires the game (a panel sending players to another app's store page, the pet
// controls removed) and the switch that can hide the multiplayer choice of the menu.
// Both read their files through the engine's configuration endpoint, bounded and
// checked; a failure leaves the scene as laid out.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/reflect/registry.h"

namespace tw::game {

// At its start: hides RedirectPanel, downloads "config.txt" once and, when the text
// holds "redirect=true", removes the jump button and the joystick and shows the panel.
class RedirectCheck : public Behaviour {
    TW_TYPE(RedirectCheck, Behaviour)
public:
    static constexpr const char* kConfigFile = "config.txt";
    static constexpr const char* kRedirectMark = "redirect=true";

    Ref<GameObject> RedirectPanel;

    void Start() override;
    void PlayAds();
    // Fetches the file and acts on its answer (the routine the start runs).
    Routine WaitForRequest();
    // What the answer does: the panel for a redirect, else a log line.
    void Apply(const std::string& text);
};

// The control on the redirect panel: the store page of the app players are sent to.
class RedirectButton : public Behaviour {
    TW_TYPE(RedirectButton, Behaviour)
public:
    static constexpr const char* kRemoteKey = "redirect_store_url";
    std::string StoreAddress;  // used when the remote setting "redirect_store_url" is not set
    void OnClick();
};

// Hides the menu's multiplayer choice when "underground_config_<version>.json" says so.
// Nothing starts FetchMediationConfig, so the menu keeps both choices unless asked.
class UndergroundConfig : public Behaviour {
    TW_TYPE(UndergroundConfig, Behaviour)
public:
    std::string VersionNumher;
    Ref<GameObject> MultiplayerButton, SinglePlayerButton, PlayButton;
    bool ShowMultiplayer = true;

    // The file name for VersionNumher; "" when the version is not a plain name part.
    std::string FileName() const;
    Routine FetchMediationConfig();
    void HideMultiplayer();
};

}  // namespace tw::game
