// One store per database file (a lock file next to it), and a Save that finds
// the database held by another program: it waits a bounded time, then says
// plainly which changes are not saved, and at Close which are lost.
#include <chrono>
#include <thread>

#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsLock = PrefsTest;

TEST_F(PrefsLock, TheLockFileSitsNextToTheStore) {
    EXPECT_EQ(PrefsStore::LockPathFor("data/prefs.db"), "data/prefs.lock");
    EXPECT_EQ(PrefsStore::LockPathFor("data/store"), "data/store.lock");
    // Swapping the extension, as for prefs.db, would give back the input here, so the suffix is
    // appended and the lock path always differs from the database path.
    EXPECT_EQ(PrefsStore::LockPathFor("data/odd.lock"), "data/odd.lock.lock") << "never the database itself";
}

// Both stores live in one process, so the refusal cannot rest on POSIX record locks alone: those
// belong to the process and never conflict within it.
TEST_F(PrefsLock, ASecondStoreOnOneFileIsRefusedAndTouchesNothing) {
    const std::string path = DbPath();
    const std::string lockPath = (dir_ / "prefs.lock").string();
    PrefsStore first;
    ASSERT_TRUE(first.Open(path));
    first.SetInt("coins", 300);
    ASSERT_TRUE(first.Save());
    // ReadFile opens and closes the lock file in the holder's own process, and the lock must
    // survive that for the second Open to be refused.
    EXPECT_EQ(ReadFile(lockPath), std::to_string(getpid()) + "\n") << "the holder's process id";

    LogCapture log;
    PrefsStore second;
    EXPECT_FALSE(second.Open(path));
    EXPECT_TRUE(second.InUseElsewhere());
    EXPECT_FALSE(first.InUseElsewhere());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Open: " + path +
                                                    " is in use by another running instance (process " +
                                                    std::to_string(getpid()) + " holds " + lockPath + ")"))
        << log.Entries().front().text;
    EXPECT_FALSE(second.HasKey("coins")) << "nothing is read";
    // This value exists only in the refused store's memory; reading 350 at the end, not 1, shows
    // that it neither reached the file nor outlived the reopening.
    second.SetInt("coins", 1);
    EXPECT_FALSE(second.Save());
    second.Close();

    // The first store never noticed.
    first.SetInt("coins", 350);
    ASSERT_TRUE(first.Save());
    ASSERT_TRUE(first.Close());
    ASSERT_TRUE(second.Open(path)) << "free again once the first closed";
    EXPECT_FALSE(second.InUseElsewhere());
    EXPECT_EQ(second.GetInt("coins"), 350);
}

// Across processes: a running holder keeps another process out; a killed one
// leaves no stale lock behind (the kernel drops it with the process).
TEST_F(PrefsLock, AnotherProcessIsKeptOutUntilTheHolderDies) {
    const std::string path = DbPath();
    {
        // The scope has to end before the fork: destruction saves coins = 40 and frees the lock,
        // which the child needs for its own Open.
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("coins", 40);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(fds[0]);
        auto& store = *new PrefsStore;  // never destroyed: killed while holding it
        const char c = store.Open(path) && store.GetInt("coins") == 40 ? 'k' : 'o';
        // The byte goes out only after Open has returned, so once the parent reads 'k' the lock is
        // known to be held and no sleep is needed.
        if (write(fds[1], &c, 1) != 1) _exit(3);
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes read return 0
    // instead of blocking forever.
    close(fds[1]);
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    close(fds[0]);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(c, 'k');
    {
        LogCapture log;
        PrefsStore store;
        EXPECT_FALSE(store.Open(path));
        EXPECT_TRUE(store.InUseElsewhere());
        // The process id named is the child's, not the caller's, so the message identifies the
        // real holder.
        EXPECT_TRUE(log.Contains("(process " + std::to_string(holder) + " holds "));
        EXPECT_FALSE(store.HasKey("coins"));
    }
    kill(holder, SIGKILL);
    int status = 0;
    // Reaping the child guarantees that it has ended and its descriptors are closed, so the Open
    // below does not race with the release of the lock.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("coins"), 40);
}

// Another program's connection holding the write lock, as an SQLite tool would.
class Holder {
public:
    // BEGIN IMMEDIATE takes the write lock at once without changing any data. In WAL mode readers
    // still get through, which lets QueryOne look at the file during the hold. EXPECT is used
    // because ASSERT cannot return from a constructor.
    explicit Holder(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~Holder() {
        Release();
        sqlite3_close(db_);
    }
    // May be called early and again by the destructor; held_ keeps the second call from issuing a
    // ROLLBACK with no transaction open.
    void Release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }
    sqlite3* db_ = nullptr;

private:
    bool held_ = true;
};

TEST_F(PrefsLock, ASaveWaitsForADatabaseHeldBrieflyByAnotherProgram) {
    const std::string path = DbPath();
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("coins", 5);
    Holder holder(path);
    // Save blocks this thread while it waits, so the lock has to be released from another one. The
    // 300 ms hold must stay below the store's busy timeout.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Release();
    });
    LogCapture log;
    const bool saved = store.Save();
    // Joining first ends the other thread's use of holder before its destructor runs Release
    // again.
    release.join();
    EXPECT_TRUE(saved) << "the busy timeout covers a short hold";
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'coins'"), "5");
}

TEST_F(PrefsLock, ASaveThatCannotCommitNamesWhatIsNotSavedAndCloseWhatIsLost) {
    const std::string path = DbPath();
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("coins", 5);
    ASSERT_TRUE(store.Save());
    LogCapture log;
    {
        Holder holder(path);
        store.SetInt("coins", 700);
        store.SetString("ItemsPurchasedPrefs", "AwkL|pet_sammypet_rex");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.Save());
        const auto waited = std::chrono::steady_clock::now() - start;
        // Half the timeout as the lower bound tells a real wait from an immediate failure without
        // depending on exact timing.
        EXPECT_GE(waited, std::chrono::milliseconds(PrefsStore::kBusyTimeoutMs / 2)) << "it retried before giving up";
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string line = log.Entries().front().text;
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Save: the database is held by another program"))
            << line;
        // The keys come out in byte order, not in the order they were set: 'I' sorts before 'c',
        // although coins was changed first.
        EXPECT_TRUE(log.Contains("2 changes (keys \"ItemsPurchasedPrefs\", \"coins\") not saved to " + path +
                                 "; they stay in memory and the next Save tries again"))
            << line;
        EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'coins'"), "5") << "nothing half-written";
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    // Free again: the kept changes go out together.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'coins'"), "700");
    EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'ItemsPurchasedPrefs'"), "AwkL|pet_sammypet_rex");

    // Held at exit: Close says the changes are lost, not that they are kept.
    log.Clear();
    Holder holder(path);
    store.SetInt("coins", 1);
    EXPECT_FALSE(store.Close());
    ASSERT_EQ(log.Entries().size(), 1u);
    const std::string line = log.Entries().front().text;
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "PrefsStore Close: the database is held by another program")) << line;
    // Only coins counts here, since the successful Save above cleared the two earlier changes.
    EXPECT_TRUE(log.Contains("1 change (keys \"coins\") not saved to " + path + " and lost")) << line;
    EXPECT_FALSE(log.Contains("next Save")) << line;
    holder.Release();
    // The file went from 5 to 700 and stays there: the 1 refused at Close is not written later,
    // even with the lock free.
    EXPECT_EQ(QueryOne(path, "SELECT value FROM prefs WHERE key = 'coins'"), "700");
}

}  // namespace
}  // namespace tw::prefs_test
