/*
 * Asks the player for a rating after enough wins, and opens store pages from buttons.
 * RecordPlaceWon feeds the shared prompt; Rate configures that prompt, subscribes to its due event
 * and has it check a few seconds after the menu starts. A due event leads, after a short delay, to
 * the question panel, and the player's choice goes back to the prompt through MarkRated or
 * MarkDeclined. The prompt is shared by all scenes, while each Rate component only holds a
 * subscription that it must give back.
 */
#include "game/services/rate.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/services/application.h"
#include "game/services/menu_items.h"

namespace tw::game {

namespace {
struct RatingState {
    std::unique_ptr<RatingPrompt> prompt;
    Ref<GameObject> wonVisit;  // a root of the scene whose win was counted: gone once it is left
};
RatingState& State() {
    static RatingState s;
    return s;
}
// Resetting the state destroys the prompt, and the next SharedRatingPrompt call builds a new one,
// so callers should not keep the reference across a reset.
const bool kRatingReset = [] {
    World::AddResetHandler([] { State() = RatingState{}; });
    return true;
}();

void SetShown(const Ref<GameObject>& ref, bool on) {
    if (GameObject* g = ref.Get()) g->SetActive(on);
}
void ShowGameItems(bool show) {
    // With no menu registered there are no items to hide, and the call does nothing.
    if (MenuGameItems* items = MenuGameItems::Current()) items->ShowHideGameItems(show);
}
bool OpenStorePage(const char* who, const std::string& address) {
    Log::Info(std::string(who) + " OnClick " + address);
    return Application::OpenURL(address);  // a refused address is logged there
}
}  // namespace

RatingPrompt& SharedRatingPrompt() {
    auto& slot = State().prompt;
    if (!slot) slot = std::make_unique<RatingPrompt>();
    return *slot;
}

void RecordPlaceWon() {
    // A visit is one load of the place: its first root lives exactly as long.
    const auto& roots = SceneManager::ActiveScene().Roots();
    GameObject* marker = roots.empty() ? nullptr : roots.front().get();
    // When the win panel opens twice in one load, both calls see the same first root and one use
    // is counted. After a reload the old root is gone, the comparison fails and the new win
    // counts. A scene without roots has no marker, so each call there counts.
    if (marker && State().wonVisit.Get() == marker) return;
    State().wonVisit = Ref<GameObject>(marker);
    SharedRatingPrompt().RecordUse();
    Log::Info("RatingPrompt use recorded: " + std::to_string(SharedRatingPrompt().UsageCount()));
}

// ---------------------------------------------------------------- Rate
TW_REGISTER(Rate) {
    t.Field("RatePanel", &Rate::RatePanel);
    t.Field("BadRatePanel", &Rate::BadRatePanel);
    t.Field("usesBeforePrompt", &Rate::usesBeforePrompt);
    t.Field("StoreAddress", &Rate::StoreAddress);
    t.Op("CheckPrompt", &Rate::CheckPrompt);
    t.Op("ShowRatingPromptDelayed", &Rate::ShowRatingPromptDelayed);
    t.Op("ShowRatingPrompt", &Rate::ShowRatingPrompt);
    t.Op("RateHigh", &Rate::RateHigh);
    t.Op("DoRating", &Rate::DoRating);
    t.Op("RateLow", &Rate::RateLow);
    t.Op("SendBadRateEmail", &Rate::SendBadRateEmail);
    t.Op("CloseRatePanel", &Rate::CloseRatePanel);
}

void Rate::Awake() {
    RatingPrompt& prompt = SharedRatingPrompt();
    // Corrected before it reaches the prompt. Zero is accepted as it is.
    if (usesBeforePrompt < 0) {
        Log::Warning("Rate: usesBeforePrompt " + std::to_string(usesBeforePrompt) + " is negative; using 3");
        usesBeforePrompt = 3;
    }
    prompt.SetUsageThreshold(usesBeforePrompt);
    // An empty field keeps the address the prompt already has.
    if (!StoreAddress.empty()) prompt.SetStoreAddress(StoreAddress);
    prompt.SetCustomPromptView(true);
    // The prompt outlives this component, so the callback holds a Ref instead of a bare pointer.
    Ref<Rate> self(this);
    subscription_ = prompt.OnPromptDue([self] {
        if (Rate* r = self.Get()) r->ShowRatingPromptDelayed();
    });
}

void Rate::Start() { Invoke("CheckPrompt", kCheckDelay); }

void Rate::OnDisable() { Unsubscribe(); }
void Rate::OnDestroy() { Unsubscribe(); }

void Rate::Unsubscribe() {
    // Zero stands for no subscription. Disabling and then destroying the component calls this
    // twice, and the second call stops here.
    if (subscription_ == 0) return;
    SharedRatingPrompt().RemovePromptDue(subscription_);
    subscription_ = 0;
}

void Rate::CheckPrompt() { SharedRatingPrompt().CheckPromptDue(); }

void Rate::ShowRatingPromptDelayed() { Invoke("ShowRatingPrompt", kPromptDelay); }

void Rate::ShowRatingPrompt() {
    Log::Warning("ShowRatingPrompt");
    SetShown(RatePanel, true);
    ShowGameItems(false);
}

void Rate::RateHigh() {
    Log::Info("RateHigh");
    DoRating();
    CloseRatePanel();
}

void Rate::DoRating() {
    Log::Info("DoRating");
    RatingPrompt& prompt = SharedRatingPrompt();
    prompt.RateWhenNetworkAvailable();
    prompt.MarkRated();
}

void Rate::RateLow() {
    Log::Info("RateLow");
    SharedRatingPrompt().MarkRated();
    // The follow-up replaces the question while the game items stay hidden; they come back in
    // CloseRatePanel.
    SetShown(BadRatePanel, true);
    SetShown(RatePanel, false);
}

void Rate::SendBadRateEmail() {
    Log::Info("SendBadRateEmail");
    SetShown(RatePanel, false);
    CloseRatePanel();
}

// Shared way out of both panels. It restores the items ShowRatingPrompt hid, so a new exit that
// skips it would leave the stage empty.
void Rate::CloseRatePanel() {
    Log::Info("CloseRatePanel");
    SharedRatingPrompt().MarkDeclined();
    SetShown(RatePanel, false);
    SetShown(BadRatePanel, false);
    ShowGameItems(true);
}

// ---------------------------------------------------------------- store links
TW_REGISTER(RateButton) {
    t.Field("PackageName", &RateButton::PackageName);
    t.Op("OnClick", &RateButton::OnClick);
}
void RateButton::Awake() {
    // Filled in once here, so Address() can build the link from PackageName alone.
    if (PackageName.empty()) PackageName = Application::PackageName();
}
void RateButton::OnClick() { OpenStorePage("RateButton", Address()); }

TW_REGISTER(AdvertLink) {
    t.Field("AndroidAdLink", &AdvertLink::AndroidAdLink);
    t.Field("iOSLink", &AdvertLink::iOSLink);
    t.Op("OnClick", &AdvertLink::OnClick);
}
void AdvertLink::OnClick() { OpenStorePage("AdvertLink", AndroidAdLink); }

TW_REGISTER(MoreGamesButton) {
    t.Field("PublisherPage", &MoreGamesButton::PublisherPage);
    t.Op("OnClick", &MoreGamesButton::OnClick);
}
void MoreGamesButton::OnClick() { OpenStorePage("MoreGamesButton", PublisherPage); }

}  // namespace tw::game
