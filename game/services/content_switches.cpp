/*
 * Hides scene objects that don't belong in the edition described by kEdition, fires advertisement
 * cues when certain objects are enabled, and switches groups of child controls on or off. The
 * edition switches decide once, in Start or Awake, and nothing here shows their objects again. Two
 * behaviours keep working afterwards: one counts timed checks, the other compares a flag each
 * frame with the value it last applied.
 */
#include "game/services/content_switches.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

TW_REGISTER_ENUM(EnvType, {{"Android", 0}, {"IOS", 1}});

namespace {
void Hide(Component& c) { c.GetGameObject().SetActive(false); }
}  // namespace

TW_REGISTER(HideByEnv) { t.Field("Env", &HideByEnv::Env); }
void HideByEnv::Start() {
    // kEdition.android is true, so an object with Env Android is hidden and one with Env IOS
    // stays.
    const EnvType platform = kEdition.android ? EnvType::Android : EnvType::IOS;
    if (Env == platform) Hide(*this);
}

TW_REGISTER(HideForNonAmazonUnderground) {}
void HideForNonAmazonUnderground::Start() {
    if (!kEdition.amazon) Hide(*this);
}

TW_REGISTER(HideNotAmazonUnderground) {}
void HideNotAmazonUnderground::Start() {
    if (!kEdition.amazon) Hide(*this);
}

TW_REGISTER(HideForNotOrvane) {}
// Hides unconditionally: kEdition.orvane is not consulted, so changing it has no effect here.
void HideForNotOrvane::Start() { Hide(*this); }

TW_REGISTER(HideForNotXmas) {}
void HideForNotXmas::Awake() {
    if (!kEdition.holiday) Hide(*this);
}

TW_REGISTER(HideForAmazonAppstore) {}
TW_REGISTER(HideForAmazonUnderground) {}
TW_REGISTER(HideForOrvane) {}
TW_REGISTER(HideForOrvaneAndroid) {}
TW_REGISTER(ShowForOrvane) {}
TW_REGISTER(AltTextForOrvane) { t.Field("AltText", &AltTextForOrvane::AltText); }

TW_REGISTER(HideForNoAdAvailable) {
    t.Field("IsRewarded", &HideForNoAdAvailable::IsRewarded);
    t.Field("CheckFrequency", &HideForNoAdAvailable::CheckFrequency);
    t.Field("DisableObject", &HideForNoAdAvailable::DisableObject);
    t.Op("CheckAvailability", &HideForNoAdAvailable::CheckAvailability);
}
void HideForNoAdAvailable::Start() {
    // Negating the comparison also catches NaN, for which > is false; isfinite then rejects
    // infinity.
    if (!(CheckFrequency > 0.0f) || !std::isfinite(CheckFrequency)) {
        Log::Warning("HideForNoAdAvailable on " + GetGameObject().Name() + ": CheckFrequency " +
                     std::to_string(CheckFrequency) + " is not a positive number of seconds; using 2");
        CheckFrequency = kDefaultFrequency;
    }
    InvokeRepeating("CheckAvailability", CheckFrequency, CheckFrequency);
}
void HideForNoAdAvailable::CheckAvailability() { ++checks; }

TW_REGISTER(EnableShow101) {}
void EnableShow101::OnEnable() { AdShow::AdCom(); }

TW_REGISTER(EnableShow107) {}
void EnableShow107::OnEnable() { AdShow::AdOther(); }

TW_REGISTER(DisableMobileContent) {
    t.Field("enableMobileControls", &DisableMobileContent::enableMobileControls);
    t.Field("mobileControlsPreviousState", &DisableMobileContent::mobileControlsPreviousState);
    t.Op("SetMobileControlsStatus", &DisableMobileContent::SetMobileControlsStatus);
    t.Op("UpdateControlStatus", &DisableMobileContent::UpdateControlStatus);
}
void DisableMobileContent::Awake() {
    enableMobileControls = true;
    // Called directly because UpdateControlStatus returns early while the flag and the previous
    // state are equal, as they are by default.
    SetChildren(true);
    mobileControlsPreviousState = true;
}
// Touches the children only when the flag differs from the value last applied, so a child switched
// by other code stays that way until the next change. Setting false and then true between two
// frames does nothing.
void DisableMobileContent::UpdateControlStatus() {
    if (enableMobileControls == mobileControlsPreviousState) return;
    SetChildren(enableMobileControls);
    mobileControlsPreviousState = enableMobileControls;
}
void DisableMobileContent::SetChildren(bool on) {
    for (auto& child : GetGameObject().Children()) child->SetActive(on);
}

}  // namespace tw::game
