// The hourly chest on a small fixture: time open and time away, a future and an
// unreadable saved time, one payout when the button and the clip event both ask, the
// diamond share, pause and resume, and damaged settings and preferences.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "game/economy/hourly_reward.h"

namespace tw::game {
namespace {

// Gives every test here one chest at a time. Make builds it, Frames runs its timer, Now sets the
// wall clock it compares with, and Remove ends its life. What passes from one chest to the next is
// in the preferences, TIMER_REWARD for the seconds already waited and LASTSAVEDTIME for the wall
// clock, so a test sets those and the clock before Make.
class Chest : public EconomyStage {
protected:
    HourlyReward* chest = nullptr;
    // Belongs to the chest made last, so its text is read before Remove.
    Text* timer = nullptr;
    // A chest of T = minutes x 60 with a timer label, a claim button and the amounts.
    HourlyReward* Make(float minutes, bool screenOnly = false, std::vector<int> coins = {100, 200, 300, 500},
                       std::vector<int> diamonds = {1, 2, 3}) {
        GameObject* g = GameObject::Create("Chest");
        GameObject* label = GameObject::Create("TimerText", &g->GetTransform());
        timer = label->AddComponent<Text>();
        GameObject* claim = GameObject::Create("ClaimButton", &g->GetTransform());
        // The component is added first and its fields are filled afterwards; that works because
        // its start comes only with the frame at the end of Make.
        chest = g->AddComponent<HourlyReward>();
        chest->rewardTimeInMinutes = minutes;
        chest->reward4ScreenOn = screenOnly;
        chest->timerText = timer;
        chest->claimRewardBtn = claim->AddComponent<Button>();
        chest->Coins = std::move(coins);
        chest->Diamonds = std::move(diamonds);
        Frames(1, 0.0);  // its start, with no time run yet
        return chest;
    }
    void Remove() {
        Destroy(&chest->GetGameObject());
        // The frame lets the destruction finish, so the old chest cannot take part in the next
        // case.
        Frames(1);
        chest = nullptr;
    }
    // The set time stands still while frames run, so a test that needs both kinds of time moves
    // the clock itself.
    void Now(const DateTime& t) { DateTime::SetNowOverride(t); }
};

// The wait is 3600 s. With 1000 s open and 1000 s away, 1600 s are left, which is 00:26:40; when
// only open time counts, 2600 s are left, which is 00:43:20.
TEST_F(Chest, TimeOpenAndTimeAwayFillIt) {
    struct Case {
        bool screenOnly;
        const char* left;
    };
    const Case cases[] = {{false, "00:26:40"}, {true, "00:43:20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Prefs::DeleteAll();
        Now({2030, 5, 1, 10, 0, 0});
        Make(60, c.screenOnly);
        Frames(4000, 0.25);  // 1000 s open
        // The clock is moved by the same 1000 s the frames ran, before the quit call stores it.
        // Left at 10:00:00, the open time would be counted again as time away.
        Now({2030, 5, 1, 10, 16, 40});
        chest->OnApplicationQuit();
        Remove();
        Now({2030, 5, 1, 10, 33, 20});  // 1000 s away
        Make(60, c.screenOnly);
        EXPECT_EQ(timer->GetText(), c.left);
        Remove();
    }
}

// Each case starts with 600 s waited, so 3000 s or 00:50:00 are left when nothing is added. The
// last row is the control: ten minutes away add 600 s and leave 2400 s, 00:40:00.
TEST_F(Chest, SavedTimesInTheFutureOrUnreadableAddNothing) {
    struct Case {
        const char* saved;
        const char* left;
        const char* logged;
    };
    const Case cases[] = {
        {"2030/05/01 11:00:00", "00:50:00", ""},  // the clock moved back: 0 s away
        {"1 May, ten", "00:50:00", "cannot be read"},
        {"2030/05/01 09:50:00", "00:40:00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Prefs::DeleteAll();
        Prefs::SetFloat("TIMER_REWARD", 600);
        Prefs::SetString("LASTSAVEDTIME", c.saved);
        Now({2030, 5, 1, 10, 0, 0});
        LogCapture log;
        Make(60);
        EXPECT_EQ(timer->GetText(), c.left);
        // Only a row that names a log text is checked for one; the others do not prove that the
        // log stayed empty.
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        Remove();
    }
}

// A negative or NaN wait counts as 0 s, so the full hour is left, while 1e30 is cut to the full
// wait and the chest is ready. A wait time of 0 minutes becomes 1, hence 00:01:00.
TEST_F(Chest, DamagedWaitsAndAZeroWaitTimeAreSafe) {
    struct Case {
        float minutes;
        float stored;
        const char* left;
        const char* logged;
    };
    const Case cases[] = {
        {60, -50, "01:00:00", "TIMER_REWARD holds"},
        {60, 1e30f, "00:00:00", "TIMER_REWARD holds"},
        {60, std::numeric_limits<float>::quiet_NaN(), "01:00:00", "TIMER_REWARD holds"},
        {0, 0, "00:01:00", "counted as 1 minute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        Prefs::DeleteAll();
        World::Reset();  // the once-only warnings start again
        Prefs::SetFloat("TIMER_REWARD", c.stored);
        LogCapture log;
        Make(c.minutes);
        EXPECT_EQ(timer->GetText(), c.left);
        EXPECT_TRUE(log.Contains(c.logged));
        Remove();
    }
}

TEST_F(Chest, TheButtonAndTheClipEventPayOnce) {
    UseFileStore();
    // 3600 s is the whole wait of a 60 minute chest, so it is ready from its first frame.
    Prefs::SetFloat("TIMER_REWARD", 3600);
    Make(60);
    ASSERT_FALSE(chest->TimerOn());
    EXPECT_TRUE(chest->claimRewardBtn->Interactable());
    // The draw may pay coins or diamonds, so the two balances are added and the test holds for
    // either.
    const int before = IAPStoreManager::GetNumCoins() + IAPStoreManager::GetNumDiamonds();
    LogCapture log;
    chest->ClaimPlayerReward();
    GameObject* page = GameObject::Create("Page");
    // The event sits on an object unrelated to the chest and still reaches it. The first payout
    // has started the timer again, and that is what turns this second request away.
    page->AddComponent<AnimEndEvent>()->RewardUser();  // the "clicked" clip's event
    const int after = IAPStoreManager::GetNumCoins() + IAPStoreManager::GetNumDiamonds();
    EXPECT_EQ(after - before, chest->RewardAmount);
    EXPECT_GT(chest->RewardAmount, 0);
    EXPECT_TRUE(log.Contains("HourlyReward RewardUser: not ready; nothing paid"));
    EXPECT_TRUE(chest->TimerOn());
    EXPECT_FALSE(chest->claimRewardBtn->Interactable());
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetFloat("TIMER_REWARD", -1), 0.0f);
    EXPECT_EQ(Prefs::GetString("LASTSAVEDTIME"), "2030/05/01 12:00:00");
    EXPECT_FALSE(fileStore->HasUnsavedChanges()) << "the payout is saved with the reset wait";
}

// The first part measures the share of diamonds over 400 seeded draws; 0.25 within 0.07 allows
// roughly 72 to 128 of them. The second part empties one list or both and checks the exact totals.
TEST_F(Chest, DiamondsComeOneDrawInFourAndEmptyListsAreNeverDrawn) {
    Random::Seed(11);
    Make(1);
    int diamonds = 0;
    const int draws = 400;
    for (int i = 0; i < draws; ++i) {
        // Each payout starts the wait again, and a running wait pays nothing, so the timer is
        // stopped before every draw.
        chest->SetTimerOn(false);
        const int d0 = IAPStoreManager::GetNumDiamonds();
        chest->RewardUser();
        diamonds += IAPStoreManager::GetNumDiamonds() != d0;
    }
    EXPECT_NEAR(double(diamonds) / draws, 0.25, 0.07);
    Remove();
    struct Case {
        std::vector<int> coins, diamonds;
        int coinsPaid;  // -1: diamonds only
    };
    // Eight payouts per row: {2} alone gives 16 diamonds, {50} alone gives 400 coins, and two
    // empty lists give nothing.
    const Case cases[] = {{{}, {2}, -1}, {{50}, {}, 50}, {{}, {}, 0}};
    for (const Case& c : cases) {
        SetCoins(0);
        IAPStoreManager::RemoveDiamonds(IAPStoreManager::GetNumDiamonds());
        Make(1, false, c.coins, c.diamonds);
        for (int i = 0; i < 8; ++i) {
            chest->SetTimerOn(false);
            chest->RewardUser();
        }
        if (c.coinsPaid < 0) {
            EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), 16);
        } else {
            EXPECT_EQ(IAPStoreManager::GetNumCoins(), 8 * c.coinsPaid);
            EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), 0);
        }
        Remove();
    }
}

TEST_F(Chest, PauseStoresTheWaitAndResumeAddsTheTimeAway) {
    Now({2030, 5, 1, 10, 0, 0});
    Make(60);
    // 240 frames of 0.25 s make the 60 s that the pause has to store.
    Frames(240, 0.25);
    chest->OnApplicationPause(true);
    EXPECT_EQ(Prefs::GetString("LASTSAVEDTIME"), "2030/05/01 10:00:00");
    EXPECT_NEAR(Prefs::GetFloat("TIMER_REWARD"), 60.0f, 1.5f);
    Now({2030, 5, 1, 10, 10, 0});
    chest->OnApplicationPause(false);
    Frames(1, 0.0);
    // 60 s waited plus the 600 s between the two clock settings. That leaves 2940 s, so the label
    // reads 49 minutes.
    EXPECT_NEAR(chest->time, 660.0f, 2.0f);
    EXPECT_EQ(timer->GetText().substr(0, 5), "00:49");
}

}  // namespace
}  // namespace tw::game
