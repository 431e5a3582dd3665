// A sound database with a few rows this store would never write: each bad row
// is moved, as found, into the side table with one log line, and every other
// value (the player's progress) is loaded and kept.
#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsBadRows = PrefsTest;

// The good part of every fixture: what a player has saved.
void MakeProgress(const std::string& path) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("New_CoinsPrefsKey", 250);
    store.SetString("ItemsPurchasedPrefs", "AwkL|pet_sammyplace_beach");
    store.SetFloat("GameMusicValue", 0.5f);
    ASSERT_TRUE(store.Close());
}

void ExpectProgress(const PrefsStore& store) {
    EXPECT_EQ(store.GetInt("New_CoinsPrefsKey"), 250);
    EXPECT_EQ(store.GetString("ItemsPurchasedPrefs"), "AwkL|pet_sammyplace_beach");
    EXPECT_EQ(store.GetFloat("GameMusicValue"), 0.5f);
}

TEST_F(PrefsBadRows, EachBadRowIsSetAsideAndTheRestIsKept) {
    struct Case {
        const char* name;
        const char* insert;    // the bad row, written with SQLite directly
        const char* key;       // as the log line quotes it
        const char* reason;    // part of the log line
        const char* setAside;  // type|typeof(value)|quote(value) in the side table
    };
    const Case cases[] = {
        {"coins 2^40 stored as an integer", "INSERT INTO prefs VALUES('Brawns', 1, 1099511627776)", "\"Brawns\"",
         "an int holding an integer 1099511627776, outside the 32-bit range", "1|integer|1099511627776"},
        {"text where an integer belongs", "INSERT INTO prefs VALUES('ForestLevels', 1, 'three')", "\"ForestLevels\"",
         "an int holding text \"three\"", "1|text|'three'"},
        {"a real number where an integer belongs", "INSERT INTO prefs VALUES('Score', 1, 2.5)", "\"Score\"",
         "an int holding a real number 2.5", "1|real|2.5"},
        {"a float row holding text", "INSERT INTO prefs VALUES('GameSoundValue', 2, 'loud')", "\"GameSoundValue\"",
         "a float holding text \"loud\"", "2|text|'loud'"},
        {"a float pattern past 32 bits", "INSERT INTO prefs VALUES('GameSoundValue', 2, 4294967296)",
         "\"GameSoundValue\"", "a float holding an integer 4294967296, which is no 32-bit pattern",
         "2|integer|4294967296"},
        {"a text row holding a blob", "INSERT INTO prefs VALUES('PetName', 3, x'00ff')", "\"PetName\"",
         "a text holding a blob of 2 bytes", "3|blob|X'00FF'"},
        {"a text row holding an integer", "INSERT INTO prefs VALUES('PetName', 3, 12)", "\"PetName\"",
         "a text holding an integer 12", "3|integer|12"},
        {"a key that is a blob", "INSERT INTO prefs VALUES(x'6b6579', 1, 5)", "(a blob of 3 bytes)",
         "the key is not text", "1|integer|5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path sub = dir_ / c.name;
        fs::create_directories(sub);
        const std::string path = (sub / "prefs.db").string();
        MakeProgress(path);
        MakeDb(path, {c.insert});
        if (HasFatalFailure()) return;

        LogCapture log;
        PrefsStore store;
        ASSERT_TRUE(store.Open(path)) << "the store stays backed by its file";
        ExpectProgress(store);
        EXPECT_EQ(store.Keys().size(), 3u) << "the bad row is not loaded";
        ASSERT_EQ(log.Entries().size(), 1u) << "one line for the row, nothing else";
        const std::string line = log.Entries().front().text;
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, std::string("PrefsStore Open: bad value for key ") + c.key +
                                                        " in " + path + " (" + c.reason + ") set aside in table " +
                                                        PrefsStore::kSetAsideTable))
            << line;
        EXPECT_TRUE(FilesStartingWith(sub, "prefs.db.damaged-").empty()) << "the store is not set aside";

        // The row is kept as found, for inspection, and is gone from the values.
        EXPECT_EQ(QueryOne(path, "SELECT type || '|' || typeof(value) || '|' || quote(value) FROM prefs_set_aside"),
                  c.setAside);
        EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM prefs_set_aside"), "1");
        EXPECT_EQ(QueryOne(path, "SELECT reason FROM prefs_set_aside"), c.reason);
        EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM prefs"), "3");

        // Set aside once: the next Open is clean, and the key can be written anew.
        store.SetInt("Brawns", 7);
        ASSERT_TRUE(store.Close());
        log.Clear();
        ASSERT_TRUE(store.Open(path));
        EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
        ExpectProgress(store);
        EXPECT_EQ(store.GetInt("Brawns"), 7);
        store.Close();
    }
}

// A prefs table made by another tool without the type check can hold a type
// this store does not know; that row goes aside like the others.
TEST_F(PrefsBadRows, AnUnknownTypeInATableWithoutTheTypeCheckIsSetAside) {
    const std::string path = DbPath();
    MakeDb(path, {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)",
                  "PRAGMA user_version=1", "INSERT INTO prefs VALUES('coins', 1, 250)",
                  "INSERT INTO prefs VALUES('Mute', 9, 1)"});
    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"coins"});
    EXPECT_EQ(store.GetInt("coins"), 250);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains("bad value for key \"Mute\" in " + path + " (unknown type an integer 9) set aside"))
        << log.Entries().front().text;
    EXPECT_EQ(QueryOne(path, "SELECT key || '|' || type || '|' || value FROM prefs_set_aside"), "Mute|9|1");
}

TEST_F(PrefsBadRows, SeveralBadRowsGiveOneShortLineEach) {
    const std::string path = DbPath();
    MakeProgress(path);
    const std::string hugeKey(8 * 1024 * 1024, 'k');
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES(?1, 1, 'x')", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, hugeKey.data(), static_cast<int>(hugeKey.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('a', 1, 'one'); INSERT INTO prefs VALUES('b', 2, 'two');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    ExpectProgress(store);
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Count("set aside in table prefs_set_aside"), 3);
    for (const auto& e : log.Entries()) EXPECT_LT(e.text.size(), 1000u) << "values are cut in log lines";
    EXPECT_EQ(log.Count("(8388608 bytes)"), 1) << "the cut key says how long it was";
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM prefs_set_aside"), "3");
    EXPECT_EQ(QueryOne(path, "SELECT max(length(key)) FROM prefs_set_aside"), "8388608") << "kept whole";
}

}  // namespace
}  // namespace tw::prefs_test
