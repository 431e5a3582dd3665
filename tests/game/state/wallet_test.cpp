// The wallet: the starting grant, the bought-items list, one coin balance for every
// class, and the stamina store's refill clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {
namespace {

class Wallet : public ::testing::Test {
protected:
    PrefsStore store;
    void SetUp() override {
        auto file = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
                    (std::string("wallet-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        std::filesystem::create_directories(file.parent_path());
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
        ASSERT_TRUE(store.Open(file.string()));
        Prefs::Bind(&store);
        World::Reset();
        DateTime::SetNowOverride(std::nullopt);
    }
    void TearDown() override {
        DateTime::SetNowOverride(std::nullopt);
        World::Reset();
        Prefs::Bind(nullptr);
        store.Close();
    }
};

TEST_F(Wallet, StartingGrantOnceAndOnlyForAnEmptyWallet) {
    LogCapture log;
    EXPECT_TRUE(GiveStartingGrant());
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 400);
    EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), 5);
    EXPECT_TRUE(log.Contains("Giving intial free coins : 400"));
    World::Reset();  // a restart keeps the store
    IAPStoreManager::RemoveCoins(400);
    IAPStoreManager::RemoveDiamonds(5);
    EXPECT_FALSE(GiveStartingGrant()) << "the flag stays set";

    store.DeleteAll();
    IAPStoreManager::AddDiamonds(3);
    EXPECT_FALSE(GiveStartingGrant()) << "0 coins but 3 diamonds: no grant";
    EXPECT_FALSE(SavedState::GetBool(Keys::InitialFreeCoinsGiven));
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 0);
}

TEST_F(Wallet, BoughtItemsIgnoreCaseKeepBuiltInsAndSurviveADirectStart) {
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("PET_Sammy"));
    EXPECT_FALSE(IAPStoreManager::CheckUnlocked("accs_hat"));
    IAPStoreManager::SaveUnlocked("Accs_Hat", true);
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("accs_hat"));
    EXPECT_EQ(SavedState::GetStringArray(Keys::ItemsPurchased),
              (std::vector<std::string>{"pet_sammy", "place_beach", "place_house", "accs_none", "accs_hat"}));
    // A new run that opens a place directly (no menu wallet object) must not drop it.
    World::Reset();
    IAPStoreManager::SaveUnlocked("place_farm", false);
    EXPECT_EQ(SavedState::GetStringArray(Keys::ItemsPurchased).size(), 6u);
    // Saving an id already there still writes the list.
    store.SetString(Keys::ItemsPurchased, "Aw==|");
    IAPStoreManager::SaveUnlocked("place_farm", false);
    EXPECT_EQ(SavedState::GetStringArray(Keys::ItemsPurchased).size(), 6u);
}

TEST_F(Wallet, DamagedListFallsBackToTheBuiltIns) {
    LogCapture log;
    store.SetString(Keys::ItemsPurchased, "garbage|x");
    IAPStoreManager::LoadBoughtItems();
    EXPECT_EQ(IAPStoreManager::BoughtItems, IAPStoreManager::BuiltInItems());
    EXPECT_TRUE(log.Contains("Corrupt preference file for ItemsPurchasedPrefs"));
}

TEST_F(Wallet, OneCoinBalanceWhicheverClassChangesIt) {
    auto& b = BrawnManager::instance();
    EXPECT_EQ(b.Coins(), 0);
    IAPStoreManager::AddCoins(2000);  // a rewarded video in the menu
    b.DelCoins(500);                  // buying a pet through the stamina store
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 1500);
    EXPECT_EQ(b.Coins(), 1500);
    IAPStoreManager::RemoveCoins(1500);
    EXPECT_EQ(b.Coins(), 0);
    b.AddCoins(7);
    EXPECT_EQ(store.GetInt(Keys::Coins), 7);
}

TEST_F(Wallet, StaminaClockRefillsCappedAndRestarts) {
    auto& b = BrawnManager::instance();
    DateTime start{2026, 12, 23, 10, 0, 0};
    DateTime::SetNowOverride(start);
    b.SetBrawns(9);
    b.SetGetBrawnsTime(start.ToText());
    DateTime::SetNowOverride(start.AddSeconds(640));
    TimeSpan shown = b.TickClock();
    EXPECT_EQ(shown.seconds, 640);
    EXPECT_EQ(b.Brawns(), 10) << "9 + 2 exceeds 10: capped";
    EXPECT_EQ(store.GetString(Keys::BrawnsTime), start.AddSeconds(640).ToText()) << "round trip of the refill time";
    // A reward above the cap stays until the next timed refill sets it back to the cap.
    b.AddBrawns(2);
    EXPECT_EQ(b.Brawns(), 12);
    DateTime::SetNowOverride(start.AddSeconds(640 + 301));
    b.TickClock();
    EXPECT_EQ(b.Brawns(), 10);
    // A future or unparsable refill time counts as now: nothing added, no failure.
    for (const char* text : {"2099/01/01 00:00:00", "not a time", ""}) {
        SCOPED_TRACE(text);
        b.SetBrawns(3);
        b.SetGetBrawnsTime(text);
        EXPECT_EQ(b.TickClock().seconds, 0);
        EXPECT_EQ(b.Brawns(), 3);
    }
}

TEST_F(Wallet, FirstRunOfThePanelsFillsStamina) {
    auto& b = BrawnManager::instance();
    EXPECT_TRUE(b.WriteFirstRunDefaults());
    EXPECT_EQ(b.Brawns(), 10);
    EXPECT_EQ(store.GetInt(Keys::ForestLevels), 1);
    EXPECT_EQ(store.GetInt(Keys::FirstForestValue), 1);
    DateTime t;
    EXPECT_TRUE(DateTime::TryParse(store.GetString(Keys::BrawnsTime), t));
    EXPECT_FALSE(b.WriteFirstRunDefaults());
}

}  // namespace
}  // namespace tw::game
