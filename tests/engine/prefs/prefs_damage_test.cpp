// Damaged or foreign databases are moved aside with their -wal/-shm, logged once,
// and a fresh store starts; the damaged bytes stay on disk unchanged.
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <regex>

#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsDamage = PrefsTest;

struct Moved {
    std::string base;  // full path of the renamed database, "<db>.damaged-<stamp>"
};

// Checks the log line and the renamed files, then that the fresh store works.
// expectedMain/Wal/Shm: the bytes each renamed file must hold (nullopt: no check).
void ExpectMovedAndFresh(PrefsStore& store, const LogCapture& log, const fs::path& dir, const std::string& dbPath,
                         const std::optional<std::string>& expectedMain, const std::optional<std::string>& expectedWal,
                         const std::optional<std::string>& expectedShm, Moved* moved = nullptr) {
    // Being open is not enough: no keys may be left, which shows that nothing was salvaged from
    // the damaged file.
    EXPECT_TRUE(store.IsOpen());
    EXPECT_TRUE(store.Keys().empty());
    ASSERT_EQ(log.Count("PrefsStore Open: damaged database"), 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Open: damaged database " + dbPath + " ("));

    auto names = FilesStartingWith(dir, "prefs.db.damaged-");
    ASSERT_FALSE(names.empty());
    std::string base = names.front();  // the database's name sorts before its -wal and -shm
    // With no database to move, the first name is a sidecar's. Cutting four characters turns
    // "prefs.db.damaged-<stamp>-wal" back into the shared base name.
    for (const char* sidecar : {"-wal", "-shm"})
        if (base.size() > 4 && base.compare(base.size() - 4, 4, sidecar) == 0) base.resize(base.size() - 4);
    // The stamp is eight digits, a dash and six digits, with an optional number after it. A
    // sidecar ending left on the name would fail the match.
    EXPECT_TRUE(std::regex_match(base, std::regex(R"(prefs\.db\.damaged-\d{8}-\d{6}(-\d+)?)"))) << base;
    const std::string basePath = (dir / base).string();
    if (moved) moved->base = basePath;
    if (expectedMain) {
        EXPECT_TRUE(log.Contains(" moved to " + basePath)) << log.Entries().front().text;
        ASSERT_TRUE(fs::exists(basePath));
        EXPECT_EQ(ReadFile(basePath), *expectedMain);
    }
    if (expectedWal) {
        ASSERT_TRUE(fs::exists(basePath + "-wal"));
        EXPECT_EQ(ReadFile(basePath + "-wal"), *expectedWal);
        EXPECT_TRUE(log.Contains(dbPath + "-wal to " + basePath + "-wal"));
    }
    if (expectedShm) {
        ASSERT_TRUE(fs::exists(basePath + "-shm"));
        EXPECT_EQ(ReadFile(basePath + "-shm"), *expectedShm);
        EXPECT_TRUE(log.Contains(dbPath + "-shm to " + basePath + "-shm"));
    }
    // Counted before the store is used again, so it covers the first Open alone.
    EXPECT_EQ(log.Entries().size(), 1u) << "one line, nothing else";

    // The fresh store works and persists.
    store.SetString("fresh", "新的");
    // Save, close and reopen prove that the new database at the old path is readable from disk,
    // not just held in memory.
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(store.GetString("fresh"), "新的");
    store.Close();
    if (expectedMain) {
        // Read a second time because the fresh store has since written to disk; none of that may
        // land in the renamed file.
        EXPECT_EQ(ReadFile(basePath), *expectedMain);  // still untouched
    }
}

TEST_F(PrefsDamage, GarbageFilesAreMovedAsideByteForByteWithWalAndShm) {
    struct Case {
        const char* name;
        std::string main;
        bool sidecars;
    };
    // The almost-header is 15 characters of magic plus 84 fillers, 99 bytes, one short of SQLite's
    // 100-byte header. The NUL case passes its length, 11, since a plain C string would end at the
    // first NUL.
    const Case cases[] = {
        {"random bytes", NoNulBytes(4096, 1), true},
        {"a text file", "this is not a database\n", true},
        {"one byte", "x", false},
        {"99 bytes of an almost header", std::string("SQLite format 3").append(84, 'z'), true},
        {"bytes with NULs", std::string("\0\0\0garbage\0", 11), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path sub = dir_ / c.name;
        fs::create_directories(sub);
        const std::string path = (sub / "prefs.db").string();
        WriteFile(path, c.main);
        // The sidecars differ in size, so swapping them during the move would fail the byte
        // comparison.
        const std::string wal = NoNulBytes(2000, 2), shm = NoNulBytes(32768, 3);
        if (c.sidecars) {
            WriteFile(path + "-wal", wal);
            WriteFile(path + "-shm", shm);
        }
        LogCapture log;
        PrefsStore store;
        EXPECT_TRUE(store.Open(path));
        ExpectMovedAndFresh(store, log, sub, path, c.main, c.sidecars ? std::optional(wal) : std::nullopt,
                            c.sidecars ? std::optional(shm) : std::nullopt);
        // Three files when sidecars were written, otherwise only the database: no empty -wal or
        // -shm may be invented.
        EXPECT_EQ(FilesStartingWith(sub, "prefs.db.damaged-").size(), c.sidecars ? 3u : 1u);
    }
}

// Files that look like SQLite until SQLite reads them. The database bytes are
// kept exactly; SQLite may have rebuilt the -shm index while finding the damage.
TEST_F(PrefsDamage, DamageFoundBySqliteIsMovedAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"truncated to half",
         [](const std::string& p) {
             MakeRealStore(p, 300);
             auto size = fs::file_size(p);
             // Over 100000 bytes, so the half that is kept still holds many whole pages and the
             // damage is not just a broken header. A failure here leaves only the lambda; the loop
             // below checks for it.
             ASSERT_GT(size, 100000u);
             fs::resize_file(p, size / 2);
         }},
        {"truncated to one and a half pages",
         [](const std::string& p) {
             MakeRealStore(p, 300);
             fs::resize_file(p, 4096 + 2048);
         }},
        {"a page in the middle overwritten",
         [](const std::string& p) {
             MakeRealStore(p, 300);
             std::string bytes = ReadFile(p);
             // Overwrites 4096 bytes centred on the middle of the file. In a 40960-byte file that
             // is 18432 to 22527, the halves of two neighbouring pages; the header stays intact.
             for (size_t i = 0; i < 4096; ++i) bytes[bytes.size() / 2 - 2048 + i] = static_cast<char>(0xA5);
             WriteFile(p, bytes);
         }},
        {"the header's page size wrecked",
         [](const std::string& p) {
             MakeRealStore(p, 10);
             std::string bytes = ReadFile(p);
             // These two bytes hold the page size, high byte first: 3 * 256 + 7 = 775, which is no
             // power of two, so SQLite rejects the file.
             bytes[16] = 3;
             bytes[17] = 7;
             WriteFile(p, bytes);
         }},
        {"SQLite magic followed by garbage",
         [](const std::string& p) { WriteFile(p, std::string("SQLite format 3", 16) + NoNulBytes(8000, 4)); }},
        {"another program's database",
         [](const std::string& p) { MakeDb(p, {"CREATE TABLE scores(name TEXT, points INTEGER)"}); }},
        {"a newer schema version",
         [](const std::string& p) {
             // The columns are right here and only the version differs; the next case is the
             // reverse, so each check is tested alone.
             MakeDb(p, {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)",
                        "PRAGMA user_version=7"});
         }},
        {"prefs table with other columns",
         [](const std::string& p) {
             MakeDb(p, {"CREATE TABLE prefs(k TEXT, v TEXT)", "PRAGMA user_version=1"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path sub = dir_ / c.name;
        fs::create_directories(sub);
        const std::string path = (sub / "prefs.db").string();
        c.make(path);
        if (HasFatalFailure()) return;
        // Each file's own -wal (if any) is moved with it and must hold its bytes.
        std::optional<std::string> wal;
        // Both files must be read before Open, which renames them.
        if (fs::exists(path + "-wal")) wal = ReadFile(path + "-wal");
        const std::string damaged = ReadFile(path);

        LogCapture log;
        PrefsStore store;
        EXPECT_TRUE(store.Open(path));
        ExpectMovedAndFresh(store, log, sub, path, damaged, wal, std::nullopt);
    }
}

TEST_F(PrefsDamage, LeftoverWalWithoutItsDatabaseIsKept) {
    struct Case {
        const char* name;
        bool emptyMain;
    };
    for (const Case& c : {Case{"database file missing", false}, Case{"database file empty", true}}) {
        SCOPED_TRACE(c.name);
        fs::path sub = dir_ / c.name;
        fs::create_directories(sub);
        const std::string path = (sub / "prefs.db").string();
        const std::string wal = NoNulBytes(5000, 9);
        // An empty database alone counts as a new store, as the last test shows; the -wal beside
        // it is what makes this one damage.
        if (c.emptyMain) WriteFile(path, "");
        WriteFile(path + "-wal", wal);
        LogCapture log;
        PrefsStore store;
        EXPECT_TRUE(store.Open(path));
        // A missing database leaves nothing to compare, while an empty one must be moved too and
        // stay empty.
        ExpectMovedAndFresh(store, log, sub, path, c.emptyMain ? std::optional<std::string>("") : std::nullopt, wal,
                            std::nullopt);
    }
}

TEST_F(PrefsDamage, RepeatedDamageGetsDistinctNamesAndKeepsEveryCopy) {
    const std::string path = DbPath();
    std::vector<std::string> copies;
    // The rounds can fall within the same second, so the time stamp alone may not keep the names
    // apart. Each round overwrites the fresh store that the one before left at this path.
    for (int i = 0; i < 3; ++i) {
        copies.push_back("garbage number " + std::to_string(i));
        WriteFile(path, copies.back());
        LogCapture log;
        PrefsStore store;
        EXPECT_TRUE(store.Open(path));
        EXPECT_EQ(log.Count("PrefsStore Open: damaged database"), 1);
    }
    auto names = FilesStartingWith(dir_, "prefs.db.damaged-");
    ASSERT_EQ(names.size(), 3u);
    std::vector<std::string> found;
    for (auto& n : names) found.push_back(ReadFile(dir_ / n));
    // Directory order need not follow the order of creation. The expected texts end in 0, 1 and 2,
    // so they are already sorted.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, copies);
}

TEST_F(PrefsDamage, EmptyFileIsANewStoreNotDamage) {
    WriteFile(DbPath(), "");
    LogCapture log;
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // A zero-byte file is taken over silently: no log line, and no renamed copy at the end.
    EXPECT_TRUE(log.Entries().empty());
    store.SetInt("k", 1);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetInt("k"), 1);
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.db.damaged-").empty());
}

}  // namespace
}  // namespace tw::prefs_test
