// The wallet: the starting grant, the bought-items list, one coin balance for every
// class, and the stamina store's refill clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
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
    std::string file;
    void SetUp() override {
        file = (std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
                (std::string("wallet-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                   .string();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file + ext);
        ASSERT_TRUE(store.Open(file));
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

// What the file on disk says now, read with SQLite itself beside the store.
std::string OnDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "<absent>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(Wallet, APurchaseIsOneCommitOfCoinsItemAndChoice) {
    IAPStoreManager::AddCoins(1000);
    ASSERT_TRUE(store.Save());
    const std::string listBefore = OnDisk(file, Keys::ItemsPurchased);
    bool ran = false;
    EXPECT_TRUE(IAPStoreManager::BuyWithCoins("Pet_Rex", 300, [&] {
        ran = true;
        // Everything of the purchase is written in memory, and nothing of it is on disk yet.
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), 700);
        EXPECT_TRUE(IAPStoreManager::CheckUnlocked("pet_rex"));
        EXPECT_EQ(OnDisk(file, Keys::Coins), "1000") << "the coins must not be committed on their own";
        EXPECT_EQ(OnDisk(file, Keys::ItemsPurchased), listBefore);
        Prefs::SetString(Keys::PetName, "Rex");
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(OnDisk(file, Keys::Coins), "700");
    EXPECT_EQ(OnDisk(file, Keys::PetName), "Rex");
    World::Reset();
    IAPStoreManager::LoadBoughtItems();
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("pet_rex")) << "the list on disk has the pet";
}

// The kill between paying and unlocking: the game dies inside the purchase, after
// every change is made in memory and before the commit. The next run finds the
// coins it had and no pet, never the coins gone without the pet.
TEST_F(Wallet, AKillInsideAPurchaseLosesNeitherCoinsNorThePet) {
    IAPStoreManager::AddCoins(1000);
    ASSERT_TRUE(store.Close());  // the child opens the file itself (one store per file)
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto& child = *new PrefsStore;  // never destroyed: killed with it open
        if (!child.Open(file)) _exit(3);
        Prefs::Bind(&child);
        World::Reset();
        IAPStoreManager::BuyWithCoins("pet_rex", 300, [] { raise(SIGKILL); });
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(store.Open(file));
    World::Reset();
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 1000);
    EXPECT_FALSE(IAPStoreManager::CheckUnlocked("pet_rex"));
}

TEST_F(Wallet, TooFewCoinsOrNoPriceBuysNothing) {
    IAPStoreManager::AddCoins(100);
    ASSERT_TRUE(store.Save());
    struct Case {
        const char* what;
        int price;
    };
    for (const Case& c : {Case{"dearer than the balance", 101}, Case{"free", 0}, Case{"a negative price", -50}}) {
        SCOPED_TRACE(c.what);
        bool ran = false;
        EXPECT_FALSE(IAPStoreManager::BuyWithCoins("pet_rex", c.price, [&] { ran = true; }));
        EXPECT_FALSE(ran);
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), 100);
        EXPECT_FALSE(IAPStoreManager::CheckUnlocked("pet_rex"));
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    EXPECT_TRUE(IAPStoreManager::BuyWithCoins("pet_rex", 100)) << "exactly the balance";
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 0);
}

// A negative balance on disk (a hand-edited or damaged store) reads as 0 with one
// log line; changes never go below 0 or past the int range.
TEST_F(Wallet, BalancesAreNeverNegativeAndNeverWrap) {
    store.SetInt(Keys::Coins, -50);
    store.SetInt(Keys::Diamonds, -3);
    ASSERT_TRUE(store.Close());
    ASSERT_TRUE(store.Open(file));
    LogCapture log;
    auto& b = BrawnManager::instance();
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 0);
    EXPECT_EQ(b.Coins(), 0);
    EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), 0);
    EXPECT_EQ(log.Count("Wallet: the stored balance New_CoinsPrefsKey is -50, below 0; read as 0"), 1)
        << "one line, however often it is read";
    EXPECT_EQ(log.Count("Wallet: the stored balance New_DiamondsPrefsKey is -3, below 0; read as 0"), 1);

    IAPStoreManager::AddCoins(10);
    EXPECT_EQ(store.GetInt(Keys::Coins), 10) << "counted from 0, not from -50";
    struct Change {
        const char* what;
        std::function<void()> apply;
        int coins;
    };
    const Change changes[] = {
        {"remove more than there is", [] { IAPStoreManager::RemoveCoins(100); }, 0},
        {"the stamina store takes more than there is", [&] { b.DelCoins(5); }, 0},
        {"add up to the top", [] { IAPStoreManager::AddCoins(INT_MAX); }, INT_MAX},
        {"add past the top", [] { IAPStoreManager::AddCoins(5); }, INT_MAX},
        {"the stamina store adds past the top", [&] { b.AddCoins(INT_MAX); }, INT_MAX},
        {"remove a negative amount past the top", [] { IAPStoreManager::RemoveCoins(INT_MIN); }, INT_MAX},
        {"set below 0", [&] { b.SetCoins(-7); }, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_EQ(store.GetInt(Keys::Coins), c.coins);
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), c.coins);
    }
    IAPStoreManager::RemoveDiamonds(1);
    EXPECT_EQ(store.GetInt(Keys::Diamonds), 0);
}

}  // namespace
}  // namespace tw::game
