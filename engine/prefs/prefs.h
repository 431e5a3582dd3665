// Per-device preference store: typed key-value pairs (32-bit int, 32-bit float,
// UTF-8 text) kept in memory and saved to an SQLite database in the data folder.
//
// Reads and writes work on the in-memory copy, so a write (or delete) is visible
// to every later read at once. Save() writes every change made since the last
// save in one SQLite transaction and returns only once that transaction is
// durable: the database runs with journal_mode=WAL and synchronous=FULL, so the
// commit is fsync'ed to the -wal file before Save returns and survives the
// process being killed (and a power cut) right after. Changes not yet saved are
// lost if the process dies; that is the contract, so the app saves at the points
// where it may die:
//
//   // start-up, after the data folder is known
//   static tw::PrefsStore store;
//   store.Open(dataDir + "/prefs.db");   // false: memory only, already logged
//   tw::Prefs::Bind(&store);
//   ...
//   // on pause, on going to the background and on quit
//   tw::Prefs::Save();
//   // at quit, after the last Save
//   tw::Prefs::Bind(nullptr);
//   store.Close();
//
// Types are kept per key. A read with another type than the stored one returns
// the caller's default and never converts; a write with another type replaces
// the value and its type. Defaults are never stored or cached, so two readers of
// one absent key may pass different defaults. Floats are stored as their 32-bit
// pattern, so every value (0.1f, -0.0f, infinities, NaN payloads) reads back
// bit-exactly. Keys and texts are byte strings, meant to be UTF-8 (any script);
// texts may be long and may hold any byte except NUL.
//
// Damaged store: when Open finds a database that is not an SQLite file, is
// truncated, has another schema, fails PRAGMA integrity_check, or cannot be
// opened or read, the file and its -wal and -shm files are renamed aside with one
// timestamp (UTC) suffix, "prefs.db.damaged-20261223-033257" plus
// "prefs.db.damaged-20261223-033257-wal" and "-shm" (so the three can still be
// opened together by an SQLite tool), one error line names what was moved where,
// and a fresh empty store starts. Damaged bytes are never deleted or written to.
// If no database can be used at all (read-only or missing folder, a file that
// cannot be moved aside, a database locked by another process) the store works
// in memory only: Open returns false, one error line says so, and every Save
// returns false with a log line. A database that can be read but not written
// (read-only file, folder or medium) is no damage: it is loaded into memory,
// left untouched, and the store then works the same way. So is a database whose
// -wal or -shm name is taken by a directory (or anything else that is not a
// file): one line names that path, the values are read without it, and the
// store works in memory only until it is moved away.
//
// Bad rows: a row of a sound database that this store would never write (an
// int outside 32 bits, text or a blob where a number belongs, a float pattern
// outside 32 bits, a blob where text belongs, an unknown type, a key that is not
// text) is no reason to drop the rest. Open moves each such row, as found, into
// the table prefs_set_aside(key, type, value, reason, found) of the same file
// with one error line per row, and loads every other value. (A read-only
// database keeps the row where it is; the row is skipped, with a line too.)
//
// One store per file: Open takes an exclusive lock (flock) on a lock file next
// to the database, "prefs.lock" for "prefs.db", and keeps it until Close. When
// another process (or another PrefsStore of this one) holds it, Open touches
// nothing, logs one line, returns false and InUseElsewhere() tells the caller,
// which should not run a second game on one data folder. The lock file is left
// in place (removing it would race with the next instance); its content is the
// holder's process id, for the message. Where no lock file can be made (a
// read-only folder) no writer can run either and the store opens without it.
//
// A Save that finds the database held by another program (an SQLite tool)
// waits up to kBusyTimeoutMs for it, then fails with a line naming the keys not
// saved; at Close such changes are lost and a last line says which.
//
// Threading: like the rest of the engine, main thread only (no mutexes).
// Errors never throw; they return false or the default and log once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace tw {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "preference values are 32-bit");

enum class PrefType { None, Int, Float, String };

class PrefsStore {
public:
    PrefsStore() = default;
    ~PrefsStore();  // Close(); also unbinds itself from tw::Prefs if bound
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (or creates) the database at dbPath, moving a damaged one aside, and
    // loads every value into memory. An open store is closed (saved) first.
    // Returns true when the store is backed by the file; false when it works in
    // memory only (see above). Either way the store is usable afterwards.
    bool Open(const std::string& dbPath);
    // Saves, closes the database, releases the lock and empties the store.
    // Returns Save()'s result (true too when there was nothing to close); when
    // that save fails, one line names the changes that are lost.
    bool Close();

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, const std::string& def = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    PrefType KeyType(std::string_view key) const;
    std::vector<std::string> Keys() const;  // sorted bytewise (code point order for UTF-8)

    // Commits every change since the last Save in one durable transaction, so
    // changes made together (a purchase: coins, the unlocked list, the worn item)
    // reach the disk together or not at all. True when nothing is left unsaved
    // on disk. False when the store is memory only or the write failed (after
    // waiting up to kBusyTimeoutMs for a database another program holds), with
    // one line naming the keys not saved; the changes then stay pending and the
    // next Save tries again. A store never opened returns false silently.
    bool Save();

    bool IsOpen() const { return db_ != nullptr; }  // backed by a database file
    std::string Path() const { return path_; }      // path given to Open; "" before
    bool HasUnsavedChanges() const { return clearAll_ || !dirty_.empty(); }
    // The last Open found the lock file held: another instance uses this store.
    bool InUseElsewhere() const { return inUse_; }
    // The lock file Open uses for dbPath: "<folder>/<name without extension>.lock".
    static std::string LockPathFor(const std::string& dbPath);

    // How long a Save (or Open) waits for a database another program holds.
    static constexpr int kBusyTimeoutMs = 2000;
    // Where Open keeps the rows it sets aside (see "Bad rows" above).
    static constexpr const char* kSetAsideTable = "prefs_set_aside";

private:
    using Value = std::variant<int, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    enum class Attach { Ok, Damaged, Unavailable, ReadOnly };
    struct BadRow {
        long long rowid;
        std::string key;     // as text for messages (cut)
        std::string reason;  // what is wrong with it
    };

    void Put(std::string_view key, Value value);
    void MarkDirty(std::string_view key);
    Attach AttachFile(std::string& why);
    bool AttachReadOnly(std::string& why);
    // SQLITE_OK, an SQLite error code, or kContentDamaged when the file holds
    // something other than this store's schema and rows; fresh: an empty database.
    int Inspect(bool& fresh, std::string& why);
    static constexpr int kContentDamaged = -1;
    int LoadAll(std::string& why);  // same outcomes as Inspect
    void CloseDb();
    bool GoMemoryOnly(const std::string& logLine);
    bool TakeLock();
    void ReleaseLock();
    bool OpenBesideBlockedSidecar(const std::string& blocked, const std::string& what);
    void SetAsideBadRows();
    void SkipBadRows();
    std::string DescribeUnsaved() const;  // "3 changes (keys \"a\", \"b\", \"c\")"
    bool Commit(bool closing);

    Map values_;
    std::set<std::string, std::less<>> dirty_;  // keys changed since the last Save
    bool clearAll_ = false;                     // DeleteAll since the last Save
    sqlite3* db_ = nullptr;
    std::string path_;
    bool opened_ = false;          // Open was called (file-backed or fallen back to memory)
    bool inUse_ = false;           // the last Open found the lock held elsewhere
    int lockFd_ = -1;              // the flock'ed lock file while open
    std::vector<BadRow> badRows_;  // rows the last LoadAll could not take
};

// The game's store: one process-wide PrefsStore. Until a store is bound (and
// after Bind(nullptr)) the calls go to a built-in in-memory store, so code using
// preferences runs in unit tests without a file. The bound store is not owned.
namespace Prefs {
void Bind(PrefsStore* store);
PrefsStore& Store();

int GetInt(std::string_view key, int def = 0);
float GetFloat(std::string_view key, float def = 0.0f);
std::string GetString(std::string_view key, const std::string& def = "");
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
PrefType KeyType(std::string_view key);
std::vector<std::string> Keys();
bool Save();
bool IsOpen();
std::string Path();
}  // namespace Prefs

}  // namespace tw
