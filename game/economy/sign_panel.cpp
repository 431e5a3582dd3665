/*
 * Pays a daily sign-in reward over a seven-day cycle kept in the preferences. Init is the hub:
 * ReadCycle works out today's index from the stored first day, the records are loaded into
 * checkInRecords, and ShowMarks sets the day objects from them. Sign marks and pays today; BuSign
 * does the same for a missed day once a video has been watched. Both store the records before
 * running Init again, since Init reloads them and would drop a change held only in memory.
 */
#include "game/economy/sign_panel.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/datetime.h"
#include "game/economy/economy_common.h"
#include "game/panels/bk_music.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

using economy::ItemKey;

TW_REGISTER(SignPanel) {
    t.Field("SaveWearName", &SignPanel::SaveWearName);
    t.Field("closeBtn", &SignPanel::closeBtn);
    t.Field("checkInButtons", &SignPanel::checkInButtons);
    t.Field("rewardDay", &SignPanel::rewardDay);
    t.State("checkInRecords", &SignPanel::checkInRecords);
    t.State("diffDay", &SignPanel::diffDay);
    t.State("signId", &SignPanel::signId);
    t.Op("Sign", &SignPanel::Sign);
    t.Op("BuSign", &SignPanel::BuSign);
    t.Op("Close", &SignPanel::Close);
}

namespace {

// Day rewards by day index: coins, and the wearable granted with them (-1: none).
struct DayReward {
    int coins;
    int wearable;
};
// Rows count from 0, so the first belongs to day button 1; index 2 pays 200 coins and wearable 7.
constexpr DayReward kRewards[SignPanel::kDays] = {{200, -1}, {400, -1},  {200, 7}, {700, -1},
                                                  {200, 9},  {1000, -1}, {200, 5}};

void StartNewCycle(const char* why) {
    // The records are cleared with the count, or days signed in the last cycle would pass as
    // signed in the new one.
    for (int i = 0; i < SignPanel::kDays; ++i) Prefs::SetInt(ItemKey(Keys::CheckInRecord, i), 0);
    Prefs::SetInt(Keys::CheckDayCount, 0);
    Prefs::DeleteKey(Keys::CheckDay);
    Prefs::Save();
    Log::Info(std::string("SignPanel: a new seven-day cycle starts (") + why + ")");
}

}  // namespace

// Index 0 and indexes outside the table take the fallback of 200, which equals the first row;
// index 3 gives 700.
int SignPanel::RewardCoins(int day) { return day >= 1 && day < kDays ? kRewards[day].coins : 200; }

int SignPanel::RewardWearable(int day) { return day >= 0 && day < kDays ? kRewards[day].wearable : -1; }

int SignPanel::ReadRecord(int day) {
    const std::string key = ItemKey(Keys::CheckInRecord, day);
    const int v = Prefs::GetInt(key, 0);
    if (v >= 0 && v <= 2) return v;
    economy::WarnOnce(key, "SignPanel: preference " + key + " holds " + std::to_string(v) + ", not 0 to 2; read as 1");
    return 1;
}

void SignPanel::Init() {
    if (closeBtn.Get() && !closeWired_) {
        panel_detail::Wire(closeBtn, this, &SignPanel::Close);
        closeWired_ = true;
    }
    // Must run first: it sets diffDay for the loop below and may clear the records that loop
    // reads.
    ReadCycle();
    Log::Info("SignPanel diffDay " + std::to_string(diffDay));
    checkInRecords.assign(kDays, 0);
    for (int i = 0; i < kDays; ++i) {
        checkInRecords[size_t(i)] = ReadRecord(i);
        // Days still to come count as not yet signed: on index 0, seven stored zeros become 0, 1,
        // 1, 1, 1, 1, 1. This stays in memory until StoreRecords writes it.
        if (i > diffDay && checkInRecords[size_t(i)] != 2) checkInRecords[size_t(i)] = 1;
    }
    ShowMarks();
}

void SignPanel::ReadCycle() {
    // Set before the early returns, so a cycle not yet begun or just restarted stands at day 0.
    diffDay = 0;
    if (Prefs::GetInt(Keys::CheckDayCount, 0) <= 0) return;
    DateTime first;
    if (!DateTime::TryParseShortDate(Prefs::GetString(Keys::CheckDay, ""), first)) {
        StartNewCycle("\"checkDay\" cannot be read");
        return;
    }
    int64_t d = AdShow::AdDayDiff(first, DateTime::Now());
    if (d < 0) d = 0;  // the clock moved back: nothing can be signed twice
    // A difference of 6 is the last day and 7 starts over, which keeps diffDay within the seven
    // records.
    if (d >= kDays) {
        StartNewCycle("the eighth day");
        return;
    }
    diffDay = int(std::min<int64_t>(d, rewardDay));
}

void SignPanel::ShowMarks() {
    for (int i = 0; i < kDays && size_t(i) < checkInButtons.size(); ++i) {
        GameObject* day = checkInButtons[size_t(i)].Get();
        if (!day) continue;
        Transform& t = day->GetTransform();
        if (t.ChildCount() < 6) {
            economy::WarnOnce("SignPanel day " + day->Name(),
                              "SignPanel: day " + day->Name() + " has fewer than six children; skipped");
            continue;
        }
        GameObject& unavailable = t.GetChild(3)->GetGameObject();
        GameObject& signNow = t.GetChild(4)->GetGameObject();
        GameObject& signed_ = t.GetChild(5)->GetGameObject();
        const int s = checkInRecords[size_t(i)];
        auto marks = [&](bool u, bool n, bool d) {
            unavailable.SetActive(u);
            signNow.SetActive(n);
            signed_.SetActive(d);
        };
        if (s == 0 && i == diffDay) marks(false, true, false);
        // For example, with diffDay 3, a 1 on index 1 shows the unavailable mark with its make-up
        // button, on index 3 the sign-now button, and on index 5 the unavailable mark alone.
        if (s == 1) marks(i != diffDay, i == diffDay, false);
        if (s == 2) marks(false, false, true);
        // The make-up button only on days before today.
        if (Transform* makeUp = unavailable.GetTransform().Find("MakeUp"))
            makeUp->GetGameObject().SetActive(i < diffDay);
    }
}

void SignPanel::StoreRecords() const {
    for (int i = 0; i < kDays; ++i) Prefs::SetInt(ItemKey(Keys::CheckInRecord, i), checkInRecords[size_t(i)]);
}

void SignPanel::Sign(int id) {
    signId = id - 1;
    // A count above 0 means the first day is already signed, so index 0 is refused; with a count
    // of 0 this is the cycle's first sign-in.
    if (Prefs::GetInt(Keys::CheckDayCount, 0) > 0 && diffDay < 1) {
        AdShow::AdAlert("今日已签到!", "Signed in!");
        return;
    }
    if (checkInRecords[size_t(diffDay)] == 2) {
        Log::Info("今日已签到");
        StoreRecords();
        Prefs::Save();
        Init();
        return;
    }
    checkInRecords[size_t(diffDay)] = 2;
    int unsigned_ = 0;
    for (int r : checkInRecords) unsigned_ += r == 0;
    Log::Info("今日签到成功，未签到天数为" + std::to_string(unsigned_));
    Prefs::SetInt(Keys::CheckDayCount, Prefs::GetInt(Keys::CheckDayCount, 0) + 1);
    // Only the first sign-in writes the date. ReadCycle measures from it, so a later write would
    // move the whole cycle.
    if (diffDay == 0) Prefs::SetString(Keys::CheckDay, DateTime::Now().ToShortDateText());
    GetReward(diffDay);
    StoreRecords();
    Prefs::Save();
    Init();
}

void SignPanel::BuSign(int id) {
    signId = id - 1;
    Log::Info("补签" + std::to_string(signId));
    const bool inCycle = Prefs::GetInt(Keys::CheckDayCount, 0) > 0;
    // With diffDay 3, button 2 gives index 1 and may go on, while button 4 gives index 3, which is
    // today, and is refused.
    if (!inCycle || signId < 0 || signId >= diffDay || checkInRecords[size_t(signId)] == 2) {
        Log::Info("SignPanel BuSign: day " + std::to_string(signId) + " is no missed day of this cycle; no video");
        return;
    }
    // Copied for the callback, because another press could change signId before the video ends.
    const int day = signId;
    Ref<SignPanel> self(this);
    ClientIdeSystem::Control(ClientIde::Video, "sign", true, [self, day](bool watched) {
        if (!watched) {
            AdShow::AdAlert("观看完整视频才能补签成功!",
                            "Only by watching the complete video can the endorsement be successful!");
            return;
        }
        // Paid from the stored days, so a panel closed meanwhile loses nothing.
        if (ReadRecord(day) == 2) return;
        Prefs::SetInt(ItemKey(Keys::CheckInRecord, day), 2);
        GetReward(day);
        Prefs::Save();
        if (SignPanel* p = self.Get()) {
            // The memory copy is updated first, because StoreRecords writes all seven days and
            // would put the old record over the 2 just stored.
            p->checkInRecords[size_t(day)] = 2;
            p->StoreRecords();
            Prefs::Save();
            p->Init();
        }
    });
}

void SignPanel::GetReward(int today) {
    // The test is for 0 or more because 0 is a wearable id too; only a negative value means none.
    if (const int wear = RewardWearable(today); wear >= 0) economy::GrantWearable(wear);
    BrawnManager::instance().AddCoins(RewardCoins(today));
    economy::RefreshOpenLabels();
    AdShow::AdAlert("恭喜签到获得奖励!", "Congratulations on signing get rewards!");
}

void SignPanel::Close() {
    BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().HidePanel<SignPanel>();
}

void SignPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

}  // namespace tw::game
