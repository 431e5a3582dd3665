// The spin wheel, the nine-box draw and the holiday gift: the weighted draw over forced
// values, where the disc stops, what each sector pays, the buttons while a spin or a
// video answer is under way, five video spins, the grid's free and video draws, and the
// gift paid once.
#include <gtest/gtest.h>

#include <cmath>

#include "economy_stage.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "game/economy/draw_panels.h"

namespace tw::game {
namespace {

using Draws = EconomyStage;

// Calls the panels' own methods, runs frames so that spins, notices and host answers can arrive,
// then compares coins, stamina, stored keys, log lines and messages sent to the host. Coins and
// prize keys are set before the action under test, so the totals are exactly what it paid or
// spent. A finished spin leaves a reward notice open, and CollectNotice has to close it before the
// wheel's buttons work again or the next video spin starts. This helper reads a button that no
// longer exists as not interactable.
bool Interactable(const Ref<Button>& b) { return b.IsAlive() && b->Interactable(); }

// The result is the first sector whose running sum of weights is strictly above the drawn value.
// The full weights sum up to 7, 17, 27, 55, 87, 89, 99, 100, so 6 gives sector 0, 7 gives sector 1
// and 99 gives sector 7. Without the owned wearables the sums end at 77, so 77 and higher fall
// back to sector 0.
TEST_F(Draws, TheWeightedDrawOverForcedValues) {
    const std::vector<int> full{7, 10, 10, 28, 32, 2, 10, 1};
    const std::vector<int> owned{7, 0, 10, 28, 32, 0, 0, 0};  // the four wearables owned
    struct Case {
        const std::vector<int>* rate;
        int a;
        int sector;
    };
    const Case cases[] = {
        {&full, 1, 0},   {&full, 6, 0},   {&full, 7, 1},   {&full, 16, 1},   {&full, 17, 2},
        {&full, 54, 3},  {&full, 55, 4},  {&full, 99, 7},  {&full, 100, 0},  // no sum above 100
        {&owned, 76, 4}, {&owned, 77, 0}, {&owned, 88, 0}, {&owned, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(TurnPanel::SectorForDraw(*c.rate, c.a), c.sector);
    }
    for (int i = 0; i < 50; ++i) {
        const int s = TurnPanel::randomNum({}, 100);
        EXPECT_TRUE(s >= 0 && s <= 8) << "no weights: uniform over 0 to 8";
    }
}

TEST_F(Draws, OwnedWearablesLeaveTheWheel) {
    // These keys belong to sectors 1, 5, 6 and 7, whose weights must then be 0. They are set
    // before the panel opens, and AA is read right after.
    for (const char* key : {"RunItemWear2", "RunItemWear4", "RunItemWear8", "RunItemWear11"}) Prefs::SetInt(key, 1);
    TurnPanel* wheel = Open<TurnPanel>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->AA, (std::vector<int>{7, 0, 10, 28, 32, 0, 0, 0}));
    EXPECT_EQ(wheel->price->GetText(), "X200");
}

TEST_F(Draws, TheDiscStopsAtItsSectorFromAnyStartAngle) {
    for (float c : {0.0f, 37.5f, 180.0f, 315.0f, 359.0f})
        for (int sector = 0; sector <= 7; ++sector)
            for (int turns : {4, 5}) {
                // The disc starts at c, so the start angle has to be part of the computed turn for
                // the end to depend on the sector alone. fmod keeps the sign of its argument,
                // hence the added 360 for a negative result.
                float end = std::fmod(c + TurnPanel::SpinDegrees(turns, sector, c), 360.0f);
                if (end < 0) end += 360.0f;
                EXPECT_NEAR(end, TurnPanel::StopAngle(sector), 0.01f) << c << " " << sector;
                // Sectors lie 45 degrees apart with sector 1 at 0, so sector 0 stops at 315 and
                // sector 7 at 270. Adding 360 keeps sector 0 from giving -45.
                EXPECT_NEAR(TurnPanel::StopAngle(sector), std::fmod(45.0f * float(sector - 1) + 360.0f, 360.0f), 0.01f);
            }
    // On the template: a spin ends with the disc at the drawn sector's angle.
    SetCoins(200);
    TurnPanel* wheel = Open<TurnPanel>();
    wheel->PlayTurn();
    Frames(300);
    const float z = wheel->turnTable->LocalEulerAngles().z;
    // Draw 8 has no angle of its own in these checks: it shares sector 0's place on the disc, and
    // both pay 10 stamina.
    const int shown = wheel->dwId == 8 ? 0 : wheel->dwId;
    EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), TurnPanel::StopAngle(shown), 0.5f);
}

TEST_F(Draws, EachSectorPaysItsPrize) {
    struct Case {
        int sector;
        int coins, stamina;
        const char* wearKey;
        int type, amount;
        const char* log;
    };
    const Case cases[] = {
        {0, 0, 10, "", 2, 10, "奖励10体力"},
        {1, 0, 0, "RunItemWear2", 3, 1, "奖励迷彩帽子"},
        {2, 1000, 0, "", 1, 1000, "奖励1000金币"},
        {3, 200, 0, "", 1, 200, "奖励200金币"},
        {4, 0, 2, "", 2, 2, "奖励2体力"},
        {5, 0, 0, "RunItemWear4", 4, 1, "奖励高顶礼帽"},
        {6, 0, 0, "RunItemWear8", 5, 1, "奖励护目镜"},
        {7, 0, 0, "RunItemWear11", 6, 1, "奖励粉色猫眼镜"},
        {8, 0, 10, "", 2, 10, "奖励10体力"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sector);
        // Clears the wearable keys left by earlier rows; with both balances at zero, the totals
        // below equal the prize itself, and a payment into the wrong balance shows up.
        Prefs::DeleteAll();
        SetCoins(0);
        BrawnManager::instance().SetBrawns(0);
        LogCapture log;
        const auto [type, amount] = TurnPanel::PayPrize(c.sector);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(Coins(), c.coins);
        EXPECT_EQ(BrawnManager::instance().Brawns(), c.stamina);
        if (*c.wearKey) {
            EXPECT_EQ(Prefs::GetInt(c.wearKey), 1);
        }
        EXPECT_TRUE(log.Contains(c.log));
    }
}

TEST_F(Draws, AWearablePrizeIsSavedAtOnce) {
    UseFileStore();
    // Nothing here calls a save, so the store can be free of unsaved changes only if PayPrize
    // saved the goggles' key itself.
    TurnPanel::PayPrize(6);
    EXPECT_EQ(Prefs::GetInt("RunItemWear8"), 1);
    EXPECT_FALSE(fileStore->HasUnsavedChanges());
}

TEST_F(Draws, ButtonsRestDuringASpinAndAPendingVideo) {
    SetCoins(150);
    TurnPanel* wheel = Open<TurnPanel>();
    // A spin costs 200: with 150 coins the call opens the coin panel and takes nothing, while with
    // exactly 200 it starts and leaves 0.
    wheel->PlayTurn();
    EXPECT_EQ(Coins(), 150) << "too few coins: nothing spent";
    EXPECT_NE(ui().GetPanel("GetCoinsPanel"), nullptr);
    SetCoins(200);
    wheel->PlayTurn();
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(Interactable(wheel->coinDrawBtn));
    EXPECT_FALSE(Interactable(wheel->adDrawBtn));
    EXPECT_FALSE(Interactable(wheel->closeBtn));
    Frames(300);
    EXPECT_FALSE(Interactable(wheel->coinDrawBtn)) << "until the notice is closed";
    ASSERT_TRUE(CollectNotice());
    EXPECT_TRUE(Interactable(wheel->coinDrawBtn));
    EXPECT_TRUE(wheel->Drawflag);

    // From the video request to its answer nothing else can start.
    host->SetVideoAnswer(false);
    SetCoins(1000);
    wheel->AdPlayTurn();
    EXPECT_FALSE(Interactable(wheel->coinDrawBtn));
    wheel->PlayTurn();
    EXPECT_EQ(Coins(), 1000) << "no coin spin while the answer is on its way";
    Frames(3);
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Lottery failed!"));
    EXPECT_TRUE(Interactable(wheel->coinDrawBtn));
}

TEST_F(Draws, FiveVideoSpinsPayFivePrizesEachAnnouncedFirst) {
    // A fixed seed makes the five draws the same on each run.
    Random::Seed(7);
    TurnPanel* wheel = Open<TurnPanel>();
    LogCapture log;
    wheel->AdPlayTurn();
    EXPECT_TRUE(host->WasSent("TestADShowVideo", "Draws"));
    for (int spin = 1; spin <= 5; ++spin) {
        SCOPED_TRACE(spin);
        Frames(300);
        // The count must equal the spin number exactly: a higher one would mean that the wheel
        // went on spinning behind an open notice.
        EXPECT_EQ(log.Count("奖牌ID:"), spin) << "the next spin waits for this notice";
        ASSERT_TRUE(CollectNotice());
    }
    Frames(5);
    EXPECT_TRUE(log.Contains("结束抽奖"));
}

// ---------------------------------------------------------------- the nine boxes
TEST_F(Draws, TheGridsFreeDrawsVideoDrawsAndTheEnd) {
    struct Case {
        const char* what;
        int openedBefore;
        bool freeShown;
    };
    const Case cases[] = {{"none opened", 0, true}, {"one opened", 1, true}, {"two opened: video only", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteAll();
        // Each stored 1 marks a box as opened and uses up a free draw, so two of them leave 7
        // boxes and only the video button.
        for (int i = 0; i < c.openedBefore; ++i) Prefs::SetInt("GirdBox" + std::to_string(i), 1);
        GirdPanel* grid = Open<GirdPanel>();
        EXPECT_EQ(grid->dwIds.size(), size_t(9 - c.openedBefore));
        EXPECT_EQ(grid->freeBtn->GetGameObject().ActiveSelf(), c.freeShown);
        EXPECT_EQ(grid->openBtn->GetGameObject().ActiveSelf(), !c.freeShown);
        ui().HidePanel<GirdPanel>();
        Frames(60);
    }
    // Free draws up to the limit, then only the video button.
    Prefs::DeleteAll();
    SetCoins(0);
    GirdPanel* grid = Open<GirdPanel>();
    ASSERT_EQ(grid->drawLimitCount, 2);
    grid->DrawBox();
    CollectNotice();
    grid->DrawBox();
    CollectNotice();
    EXPECT_EQ(grid->dwIds.size(), 7u);
    EXPECT_FALSE(grid->freeBtn->GetGameObject().ActiveSelf());
    EXPECT_TRUE(grid->openBtn->GetGameObject().ActiveSelf());
    // Calls the method directly although its button is hidden, so the limit must hold in DrawBox
    // itself.
    grid->DrawBox();
    EXPECT_EQ(grid->dwIds.size(), 7u) << "no third free draw";
    // Videos open the rest; each box pays once and is stored.
    for (int i = 0; i < 7; ++i) {
        grid->AdDrawBox();
        Frames(3);
        CollectNotice();
    }
    EXPECT_TRUE(grid->dwIds.empty());
    int stored = 0;
    for (int i = 0; i < 9; ++i) stored += Prefs::GetInt("GirdBox" + std::to_string(i));
    EXPECT_EQ(stored, 9);
    // Every box is open by now, so the total of 3000 does not depend on the draw order; a box paid
    // twice or skipped would change it. The boxes that add no coins are covered by the stored
    // flags above.
    EXPECT_EQ(Coins(), 100 + 200 + 300 + 400 + 2000);
    // Forgets the requests of the seven video draws, which would otherwise make the check for no
    // new video fail.
    host->ClearSent();
    grid->AdDrawBox();
    Frames(3);
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Congratulations on receiving all the Nine Palaces rewards!"));
    EXPECT_FALSE(host->WasSent("TestADShowVideo", "GirdDraw")) << "nothing left: no video";
}

TEST_F(Draws, ADamagedBoxCountsAsOpened) {
    LogCapture log;
    Prefs::SetInt("GirdBox4", -3);
    GirdPanel* grid = Open<GirdPanel>();
    // Any stored value other than 0 has to take the box out of the draw, so a bad value cannot pay
    // a prize again; the log names the key and the value.
    EXPECT_EQ(grid->dwIds.size(), 8u);
    EXPECT_TRUE(log.Contains("GirdBox4 holds -3"));
}

// ---------------------------------------------------------------- the holiday gift
TEST_F(Draws, TheGiftIsPaidOnceAndItsFlagIsSavedWithIt) {
    UseFileStore();
    // A stored 2 means worn and 1 means owned, so paying the bow tie by simply writing 1 would
    // take it off the pet.
    Prefs::SetInt("RunItemWear10", 2);  // the bow tie is worn
    SetCoins(0);
    HolidayGiftPanel* gift = Open<HolidayGiftPanel>();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->Rewardtext->GetText(), "Reward");
    EXPECT_TRUE(gift->Ad->ActiveSelf());
    gift->PlayTurn();
    Frames(3);
    EXPECT_EQ(Coins(), 2000);
    EXPECT_EQ(Prefs::GetInt("HolidayGiftTimes"), 1);
    EXPECT_FALSE(fileStore->HasUnsavedChanges()) << "the flag is on disk with the prizes";
    EXPECT_EQ(Prefs::GetInt("RunItemWear3"), 1);
    EXPECT_EQ(Prefs::GetInt("RunItemWear10"), 2) << "a worn wearable stays worn";
    EXPECT_EQ(gift->Rewardtext->GetText(), "Rewarded");
    EXPECT_FALSE(gift->coinDrawBtn->Interactable());
    host->ClearSent();
    // The button is already disabled; calling the method directly shows that PlayTurn itself
    // refuses a second claim, with neither coins nor a video request.
    gift->PlayTurn();
    Frames(3);
    EXPECT_EQ(Coins(), 2000);
    EXPECT_FALSE(host->WasSent("TestADShowVideo", "Draws"));
}

TEST_F(Draws, TheGiftInChineseAndADamagedFlag) {
    // Set before the panel opens, because the label is checked without any later refresh.
    LanguageManager::mLanguage = Language::Chinese;
    LogCapture log;
    Prefs::SetInt("HolidayGiftTimes", 5);
    HolidayGiftPanel* gift = Open<HolidayGiftPanel>();
    EXPECT_EQ(gift->Rewardtext->GetText(), "已领取");
    EXPECT_TRUE(log.Contains("HolidayGiftTimes holds 5"));
    gift->PlayTurn();
    Frames(3);
    EXPECT_EQ(Coins(), 0) << "a damaged flag counts as claimed";
}

}  // namespace
}  // namespace tw::game
