/*
 * Counts the chest's wait up to a fixed length T, then lets the player claim one random payout and
 * starts again. Update adds frame time until T is reached and switches the timer off, which
 * enables the claim button; RewardUser pays and switches it back on. StoreWait and LoadWait carry
 * the wait over pauses and restarts as a pair of seconds waited and time of storing, from which
 * offline time is worked out. The claim can arrive twice, from the button and from an animation
 * event, and the timer flag lets only the first one pay.
 */
#include "game/economy/hourly_reward.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "engine/services/datetime.h"
#include "engine/services/format.h"
#include "game/economy/economy_common.h"
#include "game/menu/start_ui.h"
#include "game/state/wallet.h"

namespace tw::game {

TW_REGISTER(HourlyReward) {
    t.Field("reward4ScreenOn", &HourlyReward::reward4ScreenOn);
    t.Field("rewardTimeInMinutes", &HourlyReward::rewardTimeInMinutes);
    t.Field("progressBar", &HourlyReward::progressBar);
    t.Field("chestAnimMain", &HourlyReward::chestAnimMain);
    t.Field("chestAnimPage", &HourlyReward::chestAnimPage);
    t.Field("claimRewardBtn", &HourlyReward::claimRewardBtn);
    t.Field("chestUIDialog", &HourlyReward::chestUIDialog);
    t.Field("coinAnim", &HourlyReward::coinAnim);
    t.Field("confettiParticle", &HourlyReward::confettiParticle);
    t.Field("RewardImage", &HourlyReward::RewardImage);
    t.Field("RewardNameText", &HourlyReward::RewardNameText);
    t.Field("UnlockText", &HourlyReward::UnlockText);
    t.Field("timerText", &HourlyReward::timerText);
    t.Field("displayTimerText", &HourlyReward::displayTimerText);
    t.Field("CoinSprite", &HourlyReward::CoinSprite);
    t.Field("DiamondSprite", &HourlyReward::DiamondSprite);
    t.Field("Coins", &HourlyReward::Coins);
    t.Field("Diamonds", &HourlyReward::Diamonds);
    t.State("time", &HourlyReward::time);
    t.State("TimerOn", &HourlyReward::_timerOn);
    t.State("RewardAmount", &HourlyReward::RewardAmount);
    t.State("textTime", &HourlyReward::textTime);
    t.Op("ClaimPlayerReward", &HourlyReward::ClaimPlayerReward);
    t.Op("RewardUser", &HourlyReward::RewardUser);
    t.Op("ShowHideDialog", &HourlyReward::ShowHideDialog);
}

HourlyReward* HourlyReward::Instance() {
    // Searches the world on each call and keeps nothing, so the result follows scene changes. With
    // several chests the first one found is used.
    auto all = World::Get().FindAll<HourlyReward>();
    return all.empty() ? nullptr : all.front();
}

float HourlyReward::timeAvailable() {
    // NaN fails the first test and infinity the second. The result is therefore above 0, which
    // Update needs because it divides by it.
    if (rewardTimeInMinutes > 0 && std::isfinite(rewardTimeInMinutes)) return rewardTimeInMinutes * 60.0f;
    if (!warnedTime_) {
        Log::Warning("HourlyReward: rewardTimeInMinutes " + std::to_string(rewardTimeInMinutes) +
                     " is not above 0; counted as 1 minute");
        warnedTime_ = true;
    }
    return 60.0f;
}

std::string HourlyReward::TimerText(float secondsLeft) {
    // For example 3725.9 becomes 3725 and gives "01:02:05". Hours are not wrapped into days, so
    // 100 hours print three digits.
    const long s = secondsLeft > 0 ? long(secondsLeft) : 0;  // whole seconds, truncated
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

std::string HourlyReward::UppercaseFirst(const std::string& s) {
    if (s.empty()) return s;
    std::string r = s;
    // Changes only a to z; a digit, a capital or a byte of a multi-byte character stays as it is.
    if (r[0] >= 'a' && r[0] <= 'z') r[0] = char(r[0] - 'a' + 'A');
    return r;
}

void HourlyReward::LoadWait() {
    const float T = timeAvailable();
    float stored = Prefs::GetFloat(TIMER_KEY, 0.0f);
    if (!std::isfinite(stored) || stored < 0 || stored > T) {
        economy::WarnOnce(TIMER_KEY, "HourlyReward: preference " + std::string(TIMER_KEY) + " holds " +
                                         std::to_string(stored) + "; clamped to 0.." + std::to_string(int(T)));
        // With T at 60, a stored 75 becomes 60, while -3 or a NaN becomes 0. A value above T can
        // also come from a wait length that was shortened in the settings.
        stored = std::isfinite(stored) && stored > T ? T : 0.0f;
    }
    time = stored;
    // In this mode only the time counted by Update fills the chest, so the stored date is not
    // looked at.
    if (reward4ScreenOn) return;
    const std::string saved = Prefs::GetString(LASTSAVEDTIME, "");
    if (saved.empty()) return;  // never saved: now, so nothing offline
    DateTime at;
    if (!DateTime::TryParse(saved, at)) {
        economy::WarnOnce(LASTSAVEDTIME, "HourlyReward: preference " + std::string(LASTSAVEDTIME) + " \"" + saved +
                                             "\" cannot be read; no offline time");
        return;
    }
    const double offline = (DateTime::Now() - at).TotalSeconds();
    // With T at 60 and 20 s stored, 25 s offline give 45, and 100 s offline give 60.
    if (offline > 0) time = float(std::min<double>(double(time) + offline, double(T)));  // a future time adds 0
}

void HourlyReward::StoreWait() {
    // Date and wait are written together because LoadWait adds the time since the date to the
    // wait; a stale half would count time twice or lose it.
    Prefs::SetString(LASTSAVEDTIME, DateTime::Now().ToText());
    // The last frame can carry time a little past T; the cap keeps LoadWait from reporting that as
    // damaged.
    Prefs::SetFloat(TIMER_KEY, std::min(time, timeAvailable()));
    Prefs::Save();
}

void HourlyReward::Start() {
    LoadWait();
    // Turned on even when the loaded wait is already full: the first Update then finds nothing
    // left and makes the chest ready.
    SetTimerOn(true);
}

void HourlyReward::Update() {
    if (!_timerOn) return;
    time += Time::DeltaTime();
    const float T = timeAvailable();
    // Equals time / T: 15 s of 60 give 1 - 45/60 = 0.25. The clamp covers the frame that
    // overshoots T.
    if (Image* bar = progressBar.Get()) bar->SetFillAmount(std::clamp(1 - (T - time) / T, 0.0f, 1.0f));
    if (T - time > 0) {
        textTime = TimerText(T - time);
        if (GameObject* u = UnlockText.Get()) u->SetActive(false);
    } else {
        // Ends the counting, since Update returns at its first line from now on, until RewardUser
        // turns the timer on again.
        SetTimerOn(false);
        textTime = "00:00:00";
        if (GameObject* u = UnlockText.Get()) u->SetActive(true);
    }
    if (Text* t = timerText.Get()) t->SetText(textTime);
    if (Text* t = displayTimerText.Get()) t->SetText(textTime);
}

void HourlyReward::SetTimerOn(bool on) {
    // Flag, button and chest clip change together here; setting the flag alone would leave the
    // other two showing the old state.
    _timerOn = on;
    if (Button* b = claimRewardBtn.Get()) b->SetInteractable(!on);
    Animate();
}

void HourlyReward::Animate() {
    for (const Ref<Animator>& a : {chestAnimMain, chestAnimPage})
        if (Animator* anim = a.Get(); anim && anim->GetGameObject().ActiveInHierarchy())
            anim->Play(_timerOn ? IDLE : EXCITED);
}

void HourlyReward::ShowHideDialog(bool state) {
    if (GameObject* d = chestUIDialog.Get()) d->SetActive(state);
    // Must follow the activation, because Animate skips animators that are inactive in the
    // hierarchy.
    Animate();
}

void HourlyReward::ClaimPlayerReward() {
    // Read before the payout, as RewardUser turns the timer on and the answer would then be false.
    const bool ready = !_timerOn;
    RewardUser();
    // After the payout, which restarts the wait (and its idle clip): the page plays the
    // claim, whose events show the coins and ask to pay again (refused: paid already).
    if (Animator* a = chestAnimPage.Get(); ready && a && a->GetGameObject().ActiveInHierarchy()) a->Play(CLICKED);
}

void HourlyReward::RewardUser() {
    if (_timerOn) {
        Log::Info("HourlyReward RewardUser: not ready; nothing paid");
        return;
    }
    time = 0;
    textTime = "00:00:00";
    if (Text* t = timerText.Get()) t->SetText(textTime);
    if (Text* t = displayTimerText.Get()) t->SetText(textTime);
    // Closes the guard at the top before anything is paid, so a second call from the clip's event
    // pays nothing.
    SetTimerOn(true);
    if (GameObject* c = confettiParticle.Get()) c->SetActive(true);
    if (Button* b = claimRewardBtn.Get()) b->GetGameObject().SetActive(false);
    if (Image* i = RewardImage.Get()) i->GetGameObject().SetActive(true);
    // Diamonds one draw in four; an empty list is never drawn.
    bool diamonds = Random::Range(0, 4) == 0;
    // If the drawn kind has an empty list the other kind is used. With both lists empty the amount
    // is 0 and the label reads "0 Coins".
    if (diamonds && Diamonds.empty()) diamonds = false;
    if (!diamonds && Coins.empty()) diamonds = !Diamonds.empty();
    const std::vector<int>& amounts = diamonds ? Diamonds : Coins;
    RewardAmount = amounts.empty() ? 0 : amounts[size_t(Random::Range(0, int(amounts.size())))];
    if (Image* i = RewardImage.Get()) i->SetSprite(diamonds ? DiamondSprite : CoinSprite);
    if (Text* t = RewardNameText.Get()) t->SetText(Format(diamonds ? "{0} Diamonds" : "{0} Coins", {RewardAmount}));
    // An amount of 0 or less leaves the wallet alone, but the wait still restarts and is saved.
    if (RewardAmount > 0) {
        if (diamonds)
            IAPStoreManager::AddDiamonds(RewardAmount);
        else
            IAPStoreManager::AddCoins(RewardAmount);
    }
    // The payout and the reset wait reach the disk together: a killed app cannot offer it again.
    Prefs::SetFloat(TIMER_KEY, 0.0f);
    // Renewed with the zero wait; with the older date, the next LoadWait would add time from
    // before this claim.
    Prefs::SetString(LASTSAVEDTIME, DateTime::Now().ToText());
    Prefs::Save();
    if (StartUI* menu = StartUI::Instance.Get()) menu->UpdateCoinsUI();
    economy::RefreshOpenLabels();
}

void HourlyReward::OnApplicationPause(bool paused) {
    if (paused) {
        StoreWait();
        return;
    }
    // Leaves the timer flag alone. A ready chest was stored as T and is capped at T on loading, so
    // it is still ready after the pause.
    LoadWait();
}

void HourlyReward::OnApplicationQuit() { StoreWait(); }

// ---------------------------------------------------------------- AnimEndEvent
TW_REGISTER(AnimEndEvent) {
    t.Op("EndAnim", &AnimEndEvent::EndAnim);
    t.Op("RewardUser", &AnimEndEvent::RewardUser);
}

void AnimEndEvent::EndAnim() {
    if (HourlyReward* chest = HourlyReward::Instance())
        if (GameObject* c = chest->coinAnim.Get()) c->SetActive(true);
}

void AnimEndEvent::RewardUser() {
    Log::Info("AnimEndEvent RewardUser");
    HourlyReward* chest = HourlyReward::Instance();
    if (!chest) return;
    chest->RewardUser();
    // Hidden even when the call above paid nothing, which is the usual case after the button has
    // already paid.
    if (GameObject* c = chest->coinAnim.Get()) c->SetActive(false);
}

}  // namespace tw::game
