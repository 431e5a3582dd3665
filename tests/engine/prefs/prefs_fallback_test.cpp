// When no database can be used the store works in memory only, says so once,
// and every Save reports false with a log line.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsFallback = PrefsTest;

void ExpectWorksInMemory(PrefsStore& store, LogCapture& log) {
    EXPECT_FALSE(store.IsOpen());
    store.SetInt("coins", 5);
    store.SetString("name", "猫");
    EXPECT_EQ(store.GetInt("coins"), 5);
    EXPECT_EQ(store.GetString("name"), "猫");
    log.Clear();
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count("PrefsStore Save: memory only"), 2);
}

TEST_F(PrefsFallback, UncreatableDatabaseWorksInMemoryAndLogsOnce) {
    WriteFile(dir_ / "not-a-folder", "a file where the data folder should be");
    const std::string path = (dir_ / "not-a-folder" / "prefs.db").string();
    LogCapture log;
    PrefsStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(store.Path(), path);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Open: cannot use database " + path));
    EXPECT_TRUE(log.Contains("working in memory only"));
    ExpectWorksInMemory(store, log);
    EXPECT_FALSE(store.Close());  // unsaved changes could not be saved
    EXPECT_EQ(ReadFile(dir_ / "not-a-folder"), "a file where the data folder should be");
}

TEST_F(PrefsFallback, NeverOpenedStoreIsSilentMemory) {
    LogCapture log;
    PrefsStore store;
    store.SetInt("k", 1);
    EXPECT_EQ(store.GetInt("k"), 1);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Close());
    EXPECT_TRUE(log.Entries().empty());
}

// Runs body in a child that cannot write to dir_ (as "nobody" when the tests run
// as root, since root ignores permissions). With readOnlyFile set, that file gets
// filePerms (read-only by default) and the folder stays writable (for "nobody"
// too); otherwise the folder is made read-only. body returns "" or what failed.
void RunWithoutWriteAccess(const fs::path& dir, const std::function<std::string()>& body,
                           const fs::path& readOnlyFile = {},
                           fs::perms filePerms = fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read) {
    const auto rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec;
    if (readOnlyFile.empty()) {
        fs::permissions(dir, rx);
    } else {
        fs::permissions(dir, fs::perms::all);
        fs::permissions(readOnlyFile, filePerms);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            result = "SKIP cannot drop root";
        else
            result = body();
        if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    std::error_code ec;  // the file may have been moved aside
    if (!readOnlyFile.empty()) fs::permissions(readOnlyFile, fs::perms::owner_all, fs::perm_options::add, ec);
    if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child crashed";
    EXPECT_EQ(result, "");
}

#define CHILD_CHECK(cond) \
    if (!(cond)) return std::string("failed: " #cond " at line ") + std::to_string(__LINE__)

TEST_F(PrefsFallback, ReadOnlyFolderWithoutDatabaseWorksInMemory) {
    const std::string path = DbPath();
    RunWithoutWriteAccess(dir_, [&]() -> std::string {
        LogCapture log;
        PrefsStore store;
        CHILD_CHECK(!store.Open(path));
        CHILD_CHECK(log.Count("working in memory only") == 1);
        CHILD_CHECK(log.Entries().size() == 1);
        store.SetInt("k", 1);
        CHILD_CHECK(store.GetInt("k") == 1);
        CHILD_CHECK(!store.Save());
        CHILD_CHECK(log.Count("PrefsStore Save: memory only") == 1);
        return "";
    });
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PrefsFallback, DamagedDatabaseThatCannotBeMovedStaysUntouched) {
    const std::string path = DbPath();
    const std::string garbage = NoNulBytes(3000, 5);
    WriteFile(path, garbage);
    WriteFile(path + "-wal", "fake wal");
    RunWithoutWriteAccess(dir_, [&]() -> std::string {
        LogCapture log;
        PrefsStore store;
        CHILD_CHECK(!store.Open(path));
        CHILD_CHECK(log.Entries().size() == 1);
        CHILD_CHECK(log.Count("PrefsStore Open: damaged database " + path) == 1);
        CHILD_CHECK(log.Count("could not move") == 1);
        CHILD_CHECK(log.Count("working in memory only") == 1);
        store.SetInt("k", 1);
        CHILD_CHECK(store.GetInt("k") == 1);
        CHILD_CHECK(!store.Save());
        return "";
    });
    EXPECT_EQ(ReadFile(path), garbage);
    EXPECT_EQ(ReadFile(path + "-wal"), "fake wal");
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.db.damaged-").empty());
}

// A store that can be read but not written is loaded, reported as read-only and
// never as damaged, and its file stays as it was: in a read-only folder (where a
// WAL database cannot get its -shm) and as a read-only file in a writable folder.
TEST_F(PrefsFallback, ReadOnlyDatabaseIsReadButNotWritten) {
    for (const bool readOnlyFolder : {true, false}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "read-only file");
        const std::string path = DbPath();
        fs::remove(path);
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(path));
            store.SetInt("coins", 77);
            store.SetString("pet", "兔子");
        }
        ASSERT_FALSE(fs::exists(path + "-wal"));  // a clean close checkpoints the -wal away
        const std::string before = ReadFile(path);
        RunWithoutWriteAccess(
            dir_,
            [&]() -> std::string {
                LogCapture log;
                PrefsStore store;
                CHILD_CHECK(!store.Open(path));
                CHILD_CHECK(log.Entries().size() == 1);
                CHILD_CHECK(log.Count("PrefsStore Open: database " + path + " is read-only") == 1);
                CHILD_CHECK(log.Count("working in memory only") == 1);
                CHILD_CHECK(log.Count("damaged") == 0);
                CHILD_CHECK(store.GetInt("coins") == 77);
                CHILD_CHECK(store.GetString("pet") == "兔子");
                store.SetInt("coins", 1);
                CHILD_CHECK(store.GetInt("coins") == 1);
                CHILD_CHECK(!store.Save());
                return "";
            },
            readOnlyFolder ? fs::path() : fs::path(path));
        if (IsSkipped()) return;
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_TRUE(FilesStartingWith(dir_, "prefs.db.damaged-").empty());
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("coins"), 77);
        EXPECT_EQ(store.GetString("pet"), "兔子");
    }
}

// A bad row in a database that cannot be written is skipped with its line and
// stays in the file; the other values are loaded.
TEST_F(PrefsFallback, BadRowInAReadOnlyDatabaseIsSkippedAndLeftInTheFile) {
    const std::string path = DbPath();
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("coins", 77);
    }
    MakeDb(path, {"INSERT INTO prefs VALUES('Brawns', 1, 'ten')"});
    sqlite3* db = nullptr;  // checkpointed, so the file alone holds every row
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadFile(path);
    RunWithoutWriteAccess(dir_, [&]() -> std::string {
        LogCapture log;
        PrefsStore store;
        CHILD_CHECK(!store.Open(path));
        CHILD_CHECK(store.GetInt("coins") == 77);
        CHILD_CHECK(!store.HasKey("Brawns"));
        CHILD_CHECK(log.Entries().size() == 2);
        CHILD_CHECK(log.Count("PrefsStore Open: bad value for key \"Brawns\" in " + path +
                              " (an int holding text \"ten\") skipped; the database cannot be written") == 1);
        CHILD_CHECK(log.Count("is read-only") == 1);
        return "";
    });
    if (IsSkipped()) return;
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'Brawns'"), "ten");
}

// A database this process cannot even read is moved aside like a damaged one
// and a fresh store starts in its place; the unreadable bytes are kept.
TEST_F(PrefsFallback, UnreadableDatabaseIsMovedAsideAndAFreshStoreStarts) {
    const std::string path = DbPath();
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("coins", 77);
    }
    const std::string before = ReadFile(path);
    RunWithoutWriteAccess(
        dir_,
        [&]() -> std::string {
            LogCapture log;
            PrefsStore store;
            CHILD_CHECK(store.Open(path));
            CHILD_CHECK(log.Count("PrefsStore Open: damaged database " + path) == 1);
            CHILD_CHECK(log.Count(" moved to " + path + ".damaged-") == 1);
            CHILD_CHECK(!store.HasKey("coins"));
            store.SetInt("coins", 5);
            CHILD_CHECK(store.Save());
            return "";
        },
        path, fs::perms::none);
    if (IsSkipped()) return;
    const auto moved = FilesStartingWith(dir_, "prefs.db.damaged-");
    ASSERT_EQ(moved.size(), 1u);
    fs::permissions(dir_ / moved[0], fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadFile(dir_ / moved[0]), before);
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("coins"), 5);
}

}  // namespace
}  // namespace tw::prefs_test

namespace tw::prefs_test {
namespace {

// A directory where SQLite keeps the -wal or -shm is no damage: one line names it,
// the values are read, nothing on disk changes, and once it is moved away the
// store is backed by its file again with every value.
TEST_F(PrefsFallback, DirectoryInPlaceOfTheWalOrShmIsReportedAndTheDataKept) {
    struct Case {
        const char* sidecar;
        const char* role;
    };
    for (const Case& c : {Case{"-wal", "write-ahead log"}, Case{"-shm", "shared-memory index"}}) {
        SCOPED_TRACE(c.sidecar);
        fs::path sub = dir_ / (std::string("blocked") + c.sidecar);
        fs::create_directories(sub);
        const std::string path = (sub / "prefs.db").string();
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(path));
            store.SetInt("coins", 77);
            store.SetString("pet", "兔子");
        }
        const std::string before = ReadFile(path);
        const fs::path blocked = path + c.sidecar;
        fs::create_directories(blocked);
        WriteFile(blocked / "note.txt", "someone's files");

        LogCapture log;
        PrefsStore store;
        EXPECT_FALSE(store.Open(path));
        EXPECT_FALSE(store.InUseElsewhere());
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string line = log.Entries().front().text;
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Open: " + blocked.string() +
                                                        " is a directory, where SQLite keeps the database's " + c.role +
                                                        "; the database " + path +
                                                        " is not damaged and is left as it is; 2 values loaded, "
                                                        "working in memory only"))
            << line;
        EXPECT_FALSE(log.Contains("damaged database"));
        EXPECT_EQ(store.GetInt("coins"), 77);
        EXPECT_EQ(store.GetString("pet"), "兔子");
        store.SetInt("coins", 1);
        EXPECT_FALSE(store.Save());
        store.Close();

        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(ReadFile(blocked / "note.txt"), "someone's files");
        EXPECT_TRUE(FilesStartingWith(sub, "prefs.db.damaged-").empty());

        fs::remove_all(blocked);
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.GetInt("coins"), 77);
        EXPECT_EQ(store.GetString("pet"), "兔子");
    }
}

}  // namespace
}  // namespace tw::prefs_test
