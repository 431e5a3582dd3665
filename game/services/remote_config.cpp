/*
 * Applies the operator's remote decisions to the scene. Two routines follow the same path: start a
 * download with a callback, wait until the callback has set a flag, then check the answer before
 * touching any object. RedirectCheck starts its routine itself and swaps the pet controls for the
 * redirect panel, whose button RedirectButton handles. UndergroundConfig validates a JSON switch
 * and changes the menu only for a valid answer of false.
 */
#include "game/services/remote_config.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/application.h"
#include "engine/services/config_endpoint.h"
#include "engine/services/json.h"
#include "engine/services/remote_settings.h"

namespace tw::game {

namespace {
void SetShown(const Ref<GameObject>& ref, bool on) {
    if (GameObject* g = ref.Get()) g->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- RedirectCheck
TW_REGISTER(RedirectCheck) {
    t.Field("RedirectPanel", &RedirectCheck::RedirectPanel);
    t.Op("PlayAds", &RedirectCheck::PlayAds);
    t.RoutineOp("WaitForRequest", &RedirectCheck::WaitForRequest);
}

void RedirectCheck::Start() {
    Log::Info("init ad");
    Invoke("PlayAds", 2.0f);
    // Hidden before the routine starts; the other way round, an answer that is already there could
    // show the panel and have it hidden again.
    SetShown(RedirectPanel, false);
    StartRoutine(WaitForRequest(), "WaitForRequest");
}

void RedirectCheck::PlayAds() { Log::Info("PlayAd"); }

Routine RedirectCheck::WaitForRequest() {
    // The answer lives on the heap: the callback may run after this frame of the routine.
    auto answer = std::make_shared<ConfigText>();
    // Kept apart from answer->ok: this flag says that an answer came, ok says whether the download
    // succeeded.
    auto got = std::make_shared<bool>(false);
    WebRequest request = ConfigEndpoint::FetchText(kConfigFile, [answer, got](const ConfigText& t) {
        *answer = t;
        *got = true;
    });
    // The predicate holds a bare pointer; the local `got` keeps the flag alive while the routine
    // waits.
    auto arrived = WaitUntil([g = got.get()] { return *g; });
    // The callback may already have run inside FetchText, and then there is nothing to wait for.
    if (!*got) co_await arrived;
    if (!answer->ok) co_return;  // the game plays on as laid out
    Apply(answer->text);
}

void RedirectCheck::Apply(const std::string& text) {
    // An exact, case-sensitive search anywhere in the text: "a=1 redirect=true" matches, while
    // "redirect = true" does not.
    if (text.find(kRedirectMark) == std::string::npos) {
        Log::Info("WWW Ok!: " + text);
        return;
    }
    Log::Info("Show Redirect Frame : " + text);
    // A scene may lack either object; a missing one is skipped.
    for (const char* name : {"JumpButton", "Move_Turn_Joystick"})
        if (GameObject* g = GameObject::Find(name)) World::Get().Destroy(g);
    SetShown(RedirectPanel, true);
}

// ---------------------------------------------------------------- RedirectButton
TW_REGISTER(RedirectButton) {
    t.Field("StoreAddress", &RedirectButton::StoreAddress);
    t.Op("OnClick", &RedirectButton::OnClick);
}

void RedirectButton::OnClick() {
    const std::string remote = RemoteSettings::GetString(kRemoteKey, "");
    // A non-empty remote setting wins over the address laid out in the scene.
    const std::string& address = remote.empty() ? StoreAddress : remote;
    Log::Info("RedirectButton OnClick " + address);
    if (address.empty()) {
        Log::Warning("RedirectButton: no store address set; nothing opened");
        return;
    }
    Application::OpenURL(address);  // refused schemes are logged there
}

// ---------------------------------------------------------------- UndergroundConfig
TW_REGISTER(UndergroundConfig) {
    t.Field("VersionNumher", &UndergroundConfig::VersionNumher);
    t.Field("MultiplayerButton", &UndergroundConfig::MultiplayerButton);
    t.Field("SinglePlayerButton", &UndergroundConfig::SinglePlayerButton);
    t.Field("PlayButton", &UndergroundConfig::PlayButton);
    t.Field("ShowMultiplayer", &UndergroundConfig::ShowMultiplayer);
    t.RoutineOp("FetchMediationConfig", &UndergroundConfig::FetchMediationConfig);
    t.Op("HideMultiplayer", &UndergroundConfig::HideMultiplayer);
}

std::string UndergroundConfig::FileName() const {
    const std::string name = "underground_config_" + VersionNumher + ".json";
    // The complete name is checked, so a version holding a path separator gives "" and nothing is
    // requested.
    return ConfigEndpoint::IsPlainFileName(name) ? name : "";
}

Routine UndergroundConfig::FetchMediationConfig() {
    const std::string name = FileName();
    Log::Info("AdMediation fetching config : " + ConfigEndpoint::Address() + name);
    if (name.empty()) {
        // The version is cut to 80 characters to keep a broken value from flooding the log.
        Log::Warning("FetchMediationConfig failed VersionNumher '" + VersionNumher.substr(0, 80) +
                     "' is not letters, digits, '.', '_' or '-'");
        Log::Info("FetchMediationConfig complete");
        co_return;
    }
    auto answer = std::make_shared<ConfigJson>();
    auto got = std::make_shared<bool>(false);
    WebRequest request = ConfigEndpoint::FetchJson(name, [answer, got](const ConfigJson& j) {
        *answer = j;
        *got = true;
    });
    auto arrived = WaitUntil([g = got.get()] { return *g; });
    if (!*got) co_await arrived;
    // Each failed check leaves a text here, and an empty text means success.
    // {"underground_multiplayer": false} passes every check and hides the choice; [] or {} fills
    // the text and leaves ShowMultiplayer as it was.
    std::string error;
    if (!answer->ok) {
        error = answer->error;
    } else if (!answer->value.is_object()) {
        error = "$: expected an object, found " + JsonTypeName(answer->value);
    } else if (!answer->value.contains("underground_multiplayer")) {
        error = "underground_multiplayer: missing";
    } else {
        JsonReader reader(answer->value);
        // Read into a local first, so a value of the wrong type never reaches ShowMultiplayer.
        const bool show = reader.Bool("underground_multiplayer", true);
        if (reader.Failed())
            error = reader.Error();
        else
            ShowMultiplayer = show;
    }
    // Only hiding is acted on; a true answer does not show buttons that are already hidden.
    if (!error.empty())
        Log::Warning("FetchMediationConfig failed " + error);
    else if (!ShowMultiplayer)
        HideMultiplayer();
    Log::Info("FetchMediationConfig complete");
}

void UndergroundConfig::HideMultiplayer() {
    Log::Info("HideMultiplayer");
    SetShown(MultiplayerButton, false);
    SetShown(SinglePlayerButton, false);
    SetShown(PlayButton, true);
}

}  // namespace tw::game
