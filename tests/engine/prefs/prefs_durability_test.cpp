// Durability: a Save survives SIGKILL right after it returns; unsaved changes do
// not reach the disk. Also checks the database settings that durability rests on.
#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsDurability = PrefsTest;

TEST_F(PrefsDurability, SavedValuesSurviveSigkillAndLaterChangesDoNot) {
    const std::string path = DbPath();
    const std::string longText = NoNulBytes(64 * 1024, 3);
    RunAndKill([&]() -> char {
        auto& store = *new PrefsStore;  // never destroyed: destruction would save
        if (!store.Open(path)) return 'o';
        store.SetInt("coins", 100);
        store.SetFloat("volume", 0.1f);
        store.SetString("pet", "小狗");
        store.SetString("long", longText);
        store.SetInt("deleted_later", 1);
        if (!store.Save()) return 's';
        // Second save: only the changes since the first one.
        store.SetInt("coins", 250);
        store.DeleteKey("deleted_later");
        if (!store.Save()) return 't';
        // Not saved: must be gone after the kill.
        store.SetInt("coins", 999);
        store.SetString("pet", "unsaved");
        store.SetInt("unsaved_key", 1);
        store.DeleteKey("volume");
        return 'k';
    });
    // The commit lives in the -wal (no checkpoint, no clean close) and is read back from it.
    EXPECT_TRUE(fs::exists(path + "-wal"));

    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("coins"), 250);
    EXPECT_EQ(store.GetFloat("volume"), 0.1f);
    EXPECT_EQ(store.GetString("pet"), "小狗");
    EXPECT_EQ(store.GetString("long"), longText);
    EXPECT_FALSE(store.HasKey("deleted_later"));
    EXPECT_FALSE(store.HasKey("unsaved_key"));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"coins", "long", "pet", "volume"}));
    EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "PrefsStore"));
}

TEST_F(PrefsDurability, ChangesWithoutSaveAreNotOnDisk) {
    const std::string path = DbPath();
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("kept", 1);
    }  // destructor closes, which saves
    RunAndKill([&]() -> char {
        auto& store = *new PrefsStore;  // never destroyed: destruction would save
        if (!store.Open(path)) return 'o';
        if (store.GetInt("kept") != 1) return 'r';
        store.SetInt("kept", 2);
        store.SetInt("new", 3);
        store.DeleteAll();
        store.SetInt("other", 4);
        return 'k';
    });
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"kept"});
    EXPECT_EQ(store.GetInt("kept"), 1);
}

// The persistent settings the store depends on, read with SQLite itself
// (synchronous=FULL is per connection and cannot be seen from outside).
TEST_F(PrefsDurability, DatabaseIsInWalModeWithSchemaVersion) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.SetInt("k", 1);
        ASSERT_TRUE(store.Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto one = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(one("PRAGMA journal_mode"), "wal");  // persistent in the file
    EXPECT_EQ(one("PRAGMA user_version"), "1");
    EXPECT_EQ(one("SELECT type || ':' || value FROM prefs WHERE key = 'k'"), "1:1");
    sqlite3_close(db);
}

}  // namespace
}  // namespace tw::prefs_test
