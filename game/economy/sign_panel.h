// The seven-day sign-in: one reward a day from the first sign-in on, missed days made up
// with a rewarded video. Days are "CheckInRecord" + 0..6 (0 never offered, 1 not yet
// signed, 2 signed), "checkDayCount" counts sign-ins and "checkDay" holds the cycle's
// first day as "yyyy/MM/dd". From the eighth day on a new cycle starts.
#pragma once
#include <vector>

#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// Settings: "SaveWearName", "closeBtn", "checkInButtons" (the seven day objects, whose
// children 3, 4 and 5 are the unavailable mark with its "MakeUp" button, the sign-now
// button and the signed mark), "rewardDay". Inspectable: "checkInRecords", "diffDay",
// "signId".
class SignPanel : public BasePanel {
    TW_TYPE(SignPanel, BasePanel)
public:
    static constexpr int kDays = 7;
    std::string SaveWearName = "RunItemWear";
    Ref<Button> closeBtn;
    std::vector<Ref<GameObject>> checkInButtons;
    std::vector<int> checkInRecords = std::vector<int>(kDays, 0);
    int diffDay = 0;
    int signId = 0;
    int rewardDay = 7;

    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    // Signs today (id is the day button's number, 1..7).
    void Sign(int id);
    // Makes up day id (1..7) with a video: only a day of this cycle before today that is
    // not signed; the answer pays even when the panel closed meanwhile.
    void BuSign(int id);
    void Close();
    // Pays the reward of day index `today` (coins, and a wearable on days 2, 4 and 6).
    static void GetReward(int today);
    // The coins and the wearable (-1: none) of a day index.
    static int RewardCoins(int day);
    static int RewardWearable(int day);

private:
    void ReadCycle();
    void ShowMarks();
    void StoreRecords() const;
    static int ReadRecord(int day);
    bool closeWired_ = false;  // Init runs again after every sign-in
};

}  // namespace tw::game
