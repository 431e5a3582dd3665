#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/log.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tw {
namespace {

// Schema version 1, kept in PRAGMA user_version:
//   prefs(key TEXT PRIMARY KEY, type INTEGER 1|2|3, value)
//   type 1: value INTEGER, the int
//   type 2: value INTEGER, the float's 32-bit pattern (0..2^32-1), so it reads back bit-exactly
//   type 3: value TEXT, the bytes as given
// The value column has no declared type, so SQLite stores what is bound and never converts.
constexpr int kSchemaVersion = 1;
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;
// Keys and values quoted in log lines are cut to this many bytes: a hostile
// 50 MB key must not become a 50 MB log line.
constexpr size_t kQuoteBytes = 200;

// Owns one prepared statement. Every statement is a constant SQL text; values
// only ever enter through sqlite3_bind_*.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Ok() const { return rc_ == SQLITE_OK && s_ != nullptr; }
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* get() const { return s_; }
    int Step() { return rc_ = sqlite3_step(s_); }
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    int LastCode() const { return rc_; }

private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string DbError(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text + " (code " + std::to_string(rc) + ")";
}

// Errors that say nothing about the file's contents: someone else holds the
// database, or memory ran out. Such a file is left where it is.
bool IsTransient(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_INTERRUPT;
}

// Runs one constant statement to completion. On failure fills why and returns the code.
int Exec(sqlite3* db, const char* sql, std::string& why) {
    Stmt st(db, sql);
    if (!st.Ok()) {
        why = std::string(sql) + ": " + DbError(db, st.PrepareCode());
        return st.PrepareCode() == SQLITE_OK ? SQLITE_ERROR : st.PrepareCode();
    }
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        why = std::string(sql) + ": " + DbError(db, rc);
        return rc;
    }
    return SQLITE_OK;
}

// Runs a statement that yields one row and reads its first column as text.
int QueryText(sqlite3* db, const char* sql, std::string& out, std::string& why) {
    Stmt st(db, sql);
    if (!st.Ok()) {
        why = std::string(sql) + ": " + DbError(db, st.PrepareCode());
        return st.PrepareCode() == SQLITE_OK ? SQLITE_ERROR : st.PrepareCode();
    }
    int rc = st.Step();
    if (rc != SQLITE_ROW) {
        why = std::string(sql) + ": " + (rc == SQLITE_DONE ? std::string("no result") : DbError(db, rc));
        return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    }
    const unsigned char* t = sqlite3_column_text(st.get(), 0);
    out.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    return SQLITE_OK;
}

std::string SysError(const std::error_code& ec) { return ec.message(); }

// text cut to at most max bytes at a UTF-8 character boundary, with the full
// size noted when it was cut.
std::string Clip(std::string_view text, size_t max = kQuoteBytes) {
    if (text.size() <= max) return std::string(text);
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string Quoted(std::string_view text) { return "\"" + Clip(text) + "\""; }

// A storage class as the bad-row messages name it.
const char* ClassName(int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        default: return "null";
    }
}

// Column i of the current row described for a message: its class and a cut copy.
std::string DescribeColumn(sqlite3_stmt* s, int i) {
    const int c = sqlite3_column_type(s, i);
    std::string out = ClassName(c);
    if (c == SQLITE_INTEGER) {
        out += " " + std::to_string(sqlite3_column_int64(s, i));
    } else if (c == SQLITE_FLOAT) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(s, i));
        out += std::string(" ") + buf;
    } else if (c == SQLITE_TEXT) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        out += " " + Quoted(std::string_view(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, i))));
    } else if (c == SQLITE_BLOB) {
        out += " of " + std::to_string(sqlite3_column_bytes(s, i)) + " bytes";
    }
    return out;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::uintmax_t SizeOf(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// A rename is durable only once its folder is synced; a fresh database file's
// name likewise.
void SyncFolder(const std::string& filePath) {
#ifndef _WIN32
    fs::path dir = fs::path(filePath).parent_path();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)filePath;
#endif
}

// Looks at the raw bytes before SQLite touches any of the files, so that an
// obviously foreign file and its -wal/-shm are moved aside exactly as found.
// Returns false with why when the file is damaged.
bool RawCheck(const std::string& path, std::string& why) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    const std::string wal = path + "-wal";
    if (!fs::exists(st)) {
        // SQLite would delete a -wal whose database is missing; keep it instead.
        if (SizeOf(wal) > 0) {
            why = "database file missing but a -wal of " + std::to_string(SizeOf(wal)) + " bytes is left";
            return false;
        }
        return true;
    }
    if (!fs::is_regular_file(st)) {
        why = "not a regular file";
        return false;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        why = "cannot read its size: " + SysError(ec);
        return false;
    }
    if (size == 0) {
        // An empty file is a database never written, unless a -wal holds pages:
        // SQLite would delete that -wal.
        if (SizeOf(wal) > 0) {
            why = "empty database file with a -wal of " + std::to_string(SizeOf(wal)) + " bytes";
            return false;
        }
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    char header[100] = {};
    in.read(header, sizeof header);
    if (in.gcount() < static_cast<std::streamsize>(sizeof header)) {
        why = "too short for an SQLite database (" + std::to_string(size) + " bytes)";
        return false;
    }
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        why = "not an SQLite database";
        return false;
    }
    return true;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifndef _WIN32
    gmtime_r(&now, &tm);
#else
    gmtime_s(&tm, &now);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames path, path-wal and path-shm (those that exist) to one free
// "<path>.damaged-<UTC stamp>[-n]" name, keeping SQLite's -wal/-shm naming so
// the set still opens together. Never deletes or overwrites. Logs one line.
bool MoveAside(const std::string& path, const std::string& why) {
    static const char* kSuffixes[] = {"", "-wal", "-shm"};
    const std::string stamp = UtcStamp();
    std::string base;
    for (int n = 1; n < 1000 && base.empty(); ++n) {
        std::string candidate = path + ".damaged-" + stamp + (n == 1 ? "" : "-" + std::to_string(n));
        bool free = true;
        for (const char* s : kSuffixes) free = free && !Exists(candidate + s);
        if (free) base = candidate;
    }
    std::string line = "PrefsStore Open: damaged database " + path + " (" + why + ")";
    if (base.empty()) {
        Log::Error(line +
                   " could not be moved aside (no free name); working in memory only, changes will not be saved");
        return false;
    }
    // Sidecars first: if the database itself then fails to move it is found
    // damaged again next time, whereas a database moved without its -wal would
    // let SQLite discard that -wal.
    std::vector<std::string> moved;
    bool mainMoved = false;
    for (const char* s : {"-wal", "-shm", ""}) {
        const std::string from = path + s;
        if (!Exists(from)) continue;
        std::error_code ec;
        fs::rename(from, base + s, ec);
        if (ec) {
            std::string done;
            for (auto& m : moved) done += (done.empty() ? "; moved " : ", ") + m;
            Log::Error(line + done + "; could not move " + from + " to " + base + s + ": " + SysError(ec) +
                       "; working in memory only, changes will not be saved");
            SyncFolder(path);
            return false;
        }
        if (*s) moved.push_back(from + " to " + base + s);
        mainMoved = mainMoved || !*s;
    }
    SyncFolder(path);
    std::string text = mainMoved ? " moved to " + base : ": moved";
    for (size_t i = 0; i < moved.size(); ++i) text += (mainMoved || i > 0 ? ", " : " ") + moved[i];
    Log::Error(line + text);
    return true;
}

// Whether this process may write the file (when it exists) and its folder;
// root passes unless the medium itself is read-only.
bool CanWriteHere(const std::string& path) {
#ifndef _WIN32
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (::access(dir.c_str(), W_OK) != 0) return false;
    return !Exists(path) || ::access(path.c_str(), W_OK) == 0;
#else
    (void)path;
    return true;
#endif
}

// path as the path part of an SQLite file: URI ('?', '#' and '%' escaped).
std::string UriPath(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            static const char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- PrefsStore

namespace Prefs {
namespace detail {
PrefsStore*& Bound() {
    static PrefsStore* bound = nullptr;
    return bound;
}
}  // namespace detail
}  // namespace Prefs

PrefsStore::~PrefsStore() {
    Close();
    if (Prefs::detail::Bound() == this) Prefs::detail::Bound() = nullptr;
}

bool PrefsStore::Open(const std::string& dbPath) {
    Close();
    path_ = dbPath;
    opened_ = true;

    std::error_code ec;
    fs::path parent = fs::path(dbPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // failure shows up as "cannot create" below

    if (!TakeLock()) return false;

    // SQLite cannot keep its -wal or -shm where a directory (or a device, a
    // socket...) has the name; it would then call a sound database unreadable.
    for (const char* sidecar : {"-wal", "-shm"}) {
        const auto st = fs::status(dbPath + sidecar, ec);
        if (fs::exists(st) && !fs::is_regular_file(st))
            return OpenBesideBlockedSidecar(dbPath + sidecar,
                                            fs::is_directory(st) ? "a directory" : "not a regular file");
    }

    std::string why;
    if (!RawCheck(dbPath, why)) {
        if (!MoveAside(dbPath, why)) return GoMemoryOnly("");
    }
    Attach result = AttachFile(why);
    if (result == Attach::Damaged) {
        CloseDb();
        values_.clear();
        badRows_.clear();
        if (!MoveAside(dbPath, why)) return GoMemoryOnly("");
        result = AttachFile(why);
        if (result == Attach::Damaged) result = Attach::Unavailable;  // a fresh file failing is not the file's fault
    }
    switch (result) {
        case Attach::Ok: SetAsideBadRows(); return true;
        case Attach::ReadOnly:
            SkipBadRows();
            return GoMemoryOnly("PrefsStore Open: database " + dbPath + " is read-only (" + why + "); " +
                                std::to_string(values_.size()) +
                                " values loaded, working in memory only, changes will not be saved");
        default:
            values_.clear();
            badRows_.clear();
            return GoMemoryOnly("PrefsStore Open: cannot use database " + dbPath + " (" + why +
                                "); working in memory only, changes will not be saved");
    }
}

std::string PrefsStore::LockPathFor(const std::string& dbPath) {
    fs::path p(dbPath);
    if (p.extension() == ".lock") return dbPath + ".lock";
    return p.replace_extension(".lock").string();
}

// The lock lives in its own file, not in the database: SQLite's locks come and
// go with each transaction, while this one must last as long as the game runs.
// flock is released by the kernel when the process dies, so a killed game never
// leaves a stale lock behind.
bool PrefsStore::TakeLock() {
#ifndef _WIN32
    const std::string lockPath = LockPathFor(path_);
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // no lock file can exist here, and no database can be written either
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (held) {
            char buf[32] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            std::string holder = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
            const bool pid = !holder.empty() && holder.find_first_not_of("0123456789") == std::string::npos;
            ::close(fd);
            inUse_ = true;
            return GoMemoryOnly("PrefsStore Open: " + path_ + " is in use by another running instance (" +
                                (pid ? "process " + holder + " holds " : "someone holds ") + lockPath +
                                "); not opened, working in memory only, changes will not be saved");
        }
        ::close(fd);  // a file system without locks (some network mounts): go on unguarded
        return true;
    }
    // The holder's id, for the message a second instance prints.
    if (::ftruncate(fd, 0) == 0) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    lockFd_ = fd;
#endif
    return true;
}

void PrefsStore::ReleaseLock() {
#ifndef _WIN32
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the last descriptor releases the flock
#endif
    lockFd_ = -1;
}

// The database is not damaged, but SQLite cannot open it for writing while its
// -wal or -shm name is taken: the values are read without it, nothing is moved
// or written, and the line says what to move away.
bool PrefsStore::OpenBesideBlockedSidecar(const std::string& blocked, const std::string& what) {
    const bool isWal = blocked.size() > 4 && blocked.compare(blocked.size() - 4, 4, "-wal") == 0;
    std::string line = "PrefsStore Open: " + blocked + " is " + what + ", where SQLite keeps the database's " +
                       (isWal ? "write-ahead log" : "shared-memory index") + "; the database " + path_ +
                       " is not damaged and is left as it is; ";
    std::string why;
    if (!Exists(path_)) {
        line += "there is no database yet";
    } else if (!RawCheck(path_, why) || !AttachReadOnly(why)) {
        values_.clear();
        badRows_.clear();
        line += "its values could not be read without it" + (why.empty() ? std::string() : " (" + why + ")");
    } else {
        SkipBadRows();
        line += std::to_string(values_.size()) + " values loaded";
    }
    return GoMemoryOnly(line + ", working in memory only, changes will not be saved until " + blocked +
                        " is moved away");
}

bool PrefsStore::GoMemoryOnly(const std::string& logLine) {
    CloseDb();
    if (!logLine.empty()) Log::Error(logLine);
    return false;
}

PrefsStore::Attach PrefsStore::AttachFile(std::string& why) {
    const bool existed = Exists(path_);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        why = (existed ? "cannot open: " : "cannot create: ") + DbError(db, rc);
        sqlite3_close_v2(db);
        if (IsTransient(rc)) return Attach::Unavailable;
        if (existed && !CanWriteHere(path_) && AttachReadOnly(why)) return Attach::ReadOnly;
        return existed ? Attach::Damaged : Attach::Unavailable;
    }
    db_ = db;
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known good, closing must not checkpoint: that would
    // write -wal pages into a damaged file and delete the -wal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // An error that only says the file cannot be written here (a read-only file,
    // folder or medium; a WAL database whose -shm cannot be made) is no damage:
    // the values are read without writing anything and the store stays in memory.
    auto fail = [&](int code) {
        if (IsTransient(code)) return Attach::Unavailable;
        if ((code & 0xff) == SQLITE_READONLY || !CanWriteHere(path_)) {
            CloseDb();
            values_.clear();
            if (AttachReadOnly(why)) return Attach::ReadOnly;
        }
        return Attach::Damaged;
    };

    bool fresh = false;
    if (int c = Inspect(fresh, why)) return c == kContentDamaged ? Attach::Damaged : fail(c);
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file or its folder cannot be written";
        return Attach::ReadOnly;
    }

    // Durability: WAL with synchronous=FULL fsyncs the -wal at every commit, so a
    // Save that returned is on disk whatever happens to the process or the device
    // afterwards; checkpoints (automatic, and at Close) fsync before the -wal is
    // reused. fullfsync makes Apple platforms flush the drive cache as well.
    std::string text;
    if (int c = QueryText(db, "PRAGMA journal_mode=WAL", text, why)) return fail(c);
    if (text != "wal")
        Log::Warning("PrefsStore Open: " + path_ + " cannot use WAL (journal mode " + text +
                     "); commits stay durable with synchronous=FULL");
    if (int c = Exec(db, "PRAGMA synchronous=FULL", why)) return fail(c);
    if (int c = Exec(db, "PRAGMA fullfsync=ON", why)) return fail(c);
    if (int c = Exec(db, "PRAGMA checkpoint_fullfsync=ON", why)) return fail(c);

    if (fresh) {
        if (int c = Exec(db, "BEGIN IMMEDIATE", why)) return fail(c);
        int c = Exec(db,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                     "type INTEGER NOT NULL CHECK(type IN (1, 2, 3)), value NOT NULL)",
                     why);
        if (!c) c = Exec(db, "PRAGMA user_version=1", why);
        static_assert(kSchemaVersion == 1, "update the user_version statement");
        if (!c) c = Exec(db, "COMMIT", why);
        if (c) {
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
            why = "creating the schema: " + why;
            return Attach::Unavailable;
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!existed) SyncFolder(path_);
    return Attach::Ok;
}

// Plain read-only first: it sees pages still in the -wal when the -shm exists.
// Without a -wal to miss, an immutable open reads the main file alone and needs
// no -shm, which a read-only folder cannot hold. On success the values are
// loaded, db_ is open read-only and why says the file cannot be written.
bool PrefsStore::AttachReadOnly(std::string& why) {
    for (const bool immutable : {false, true}) {
        if (immutable && SizeOf(path_ + "-wal") > 0) break;
        const std::string name = immutable ? "file:" + UriPath(path_) + "?immutable=1" : path_;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            continue;
        }
        db_ = db;
        sqlite3_extended_result_codes(db, 1);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool fresh = false;
        std::string readWhy;
        if (Inspect(fresh, readWhy) == SQLITE_OK) {
            why = "the file or its folder cannot be written";
            return true;
        }
        CloseDb();
        values_.clear();
    }
    return false;
}

int PrefsStore::Inspect(bool& fresh, std::string& why) {
    sqlite3* db = db_;
    std::string text;
    if (int c = QueryText(db, "PRAGMA integrity_check", text, why)) return c;
    if (text != "ok") {
        why = "integrity_check: " + text;
        return kContentDamaged;
    }
    if (int c = QueryText(db, "PRAGMA user_version", text, why)) return c;
    const std::string version = text;
    if (int c = QueryText(db, "SELECT count(*) FROM sqlite_master", text, why)) return c;
    const bool empty = text == "0";
    fresh = false;
    if (version == "0" && empty) {
        fresh = true;
        return SQLITE_OK;
    }
    if (version != std::to_string(kSchemaVersion)) {
        why = "wrong schema: user_version " + version + ", expected " + std::to_string(kSchemaVersion) +
              (empty ? "" : " or an empty database");
        return kContentDamaged;
    }
    Stmt cols(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    if (!cols.Ok()) {
        why = "reading the schema: " + DbError(db, cols.PrepareCode());
        return cols.PrepareCode() == SQLITE_OK ? SQLITE_ERROR : cols.PrepareCode();
    }
    std::string names;
    int c;
    while ((c = cols.Step()) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(cols.get(), 0);
        names += std::string(t ? reinterpret_cast<const char*>(t) : "") + ",";
    }
    if (c != SQLITE_DONE) {
        why = "reading the schema: " + DbError(db, c);
        return c;
    }
    if (names != "key,type,value,") {
        why = "wrong schema: table prefs has columns (" + names + ")";
        return kContentDamaged;
    }
    return LoadAll(why);
}

// Takes every row this store could have written; the others go to badRows_
// (set aside or skipped by the caller), so one bad value never costs the rest.
int PrefsStore::LoadAll(std::string& why) {
    badRows_.clear();
    Stmt st(db_, "SELECT rowid, key, type, value FROM prefs");
    if (!st.Ok()) {
        why = "reading values: " + DbError(db_, st.PrepareCode());
        return st.PrepareCode() == SQLITE_OK ? SQLITE_ERROR : st.PrepareCode();
    }
    Map loaded;
    std::vector<BadRow> bad;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = st.get();
        const sqlite3_int64 rowid = sqlite3_column_int64(s, 0);
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
            bad.push_back({rowid, "(" + DescribeColumn(s, 1) + ")", "the key is not text"});
            continue;
        }
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        const int type = sqlite3_column_type(s, 2) == SQLITE_INTEGER ? sqlite3_column_int(s, 2) : 0;
        const int vtype = sqlite3_column_type(s, 3);
        std::optional<Value> value;
        std::string reason;
        if (type == kTypeInt) {
            if (vtype == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 3);
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    value = Value(static_cast<int>(v));
                else
                    reason = "an int holding " + DescribeColumn(s, 3) + ", outside the 32-bit range";
            } else {
                reason = "an int holding " + DescribeColumn(s, 3);
            }
        } else if (type == kTypeFloat) {
            if (vtype == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, 3);
                if (v >= 0 && v <= 0xFFFFFFFFll) {
                    const std::uint32_t bits = static_cast<std::uint32_t>(v);
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    value = Value(f);
                } else {
                    reason = "a float holding " + DescribeColumn(s, 3) + ", which is no 32-bit pattern";
                }
            } else {
                reason = "a float holding " + DescribeColumn(s, 3);
            }
        } else if (type == kTypeString) {
            if (vtype == SQLITE_TEXT) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                value = Value(std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 3))));
            } else {
                reason = "a text holding " + DescribeColumn(s, 3);
            }
        } else {
            reason = "unknown type " + DescribeColumn(s, 2);
        }
        if (value && loaded.find(key) != loaded.end()) {
            value.reset();
            reason = "a second row for this key";
        }
        if (value)
            loaded.emplace(std::move(key), std::move(*value));
        else
            bad.push_back({rowid, Quoted(key), reason});
    }
    if (rc != SQLITE_DONE) {
        why = "reading values: " + DbError(db_, rc);
        return rc;
    }
    values_ = std::move(loaded);
    badRows_ = std::move(bad);
    return SQLITE_OK;
}

// Moves each bad row, as found, into the side table in one transaction, with
// one line per row. If that cannot be written the rows stay where they are and
// are skipped; the next Open finds them again.
void PrefsStore::SetAsideBadRows() {
    if (badRows_.empty()) return;
    std::string why;
    int c = Exec(db_, "BEGIN IMMEDIATE", why);
    if (!c)
        c = Exec(db_,
                 "CREATE TABLE IF NOT EXISTS prefs_set_aside(key, type, value, reason TEXT NOT NULL, "
                 "found TEXT NOT NULL)",
                 why);
    static_assert(std::string_view(kSetAsideTable) == "prefs_set_aside", "update the statements");
    if (!c) {
        Stmt copy(db_,
                  "INSERT INTO prefs_set_aside(key, type, value, reason, found) "
                  "SELECT key, type, value, ?1, ?2 FROM prefs WHERE rowid = ?3");
        Stmt del(db_, "DELETE FROM prefs WHERE rowid = ?1");
        if (!copy.Ok() || !del.Ok()) {
            c = copy.Ok() ? del.PrepareCode() : copy.PrepareCode();
            why = "preparing the move: " + DbError(db_, c);
        }
        const std::string found = UtcStamp();
        for (size_t i = 0; !c && i < badRows_.size(); ++i) {
            const BadRow& row = badRows_[i];
            sqlite3_bind_text(copy.get(), 1, row.reason.data(), static_cast<int>(row.reason.size()), SQLITE_STATIC);
            sqlite3_bind_text(copy.get(), 2, found.data(), static_cast<int>(found.size()), SQLITE_STATIC);
            sqlite3_bind_int64(copy.get(), 3, row.rowid);
            sqlite3_bind_int64(del.get(), 1, row.rowid);
            int rc = copy.Step();
            if (rc == SQLITE_DONE) rc = del.Step();
            copy.Reset();
            del.Reset();
            if (rc != SQLITE_DONE) {
                c = rc;
                why = "moving a row: " + DbError(db_, rc);
            }
        }
    }
    if (!c) c = Exec(db_, "COMMIT", why);
    if (c && sqlite3_get_autocommit(db_) == 0) {
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
    }
    for (const BadRow& row : badRows_) {
        const std::string head = "PrefsStore Open: bad value for key " + row.key + " in " + path_ + " (" + row.reason +
                                 ")";
        if (!c)
            Log::Error(head + " set aside in table prefs_set_aside; the other values are loaded");
        else
            Log::Error(head + " skipped; it could not be set aside (" + why + ") and stays in the file");
    }
    badRows_.clear();
}

void PrefsStore::SkipBadRows() {
    for (const BadRow& row : badRows_)
        Log::Error("PrefsStore Open: bad value for key " + row.key + " in " + path_ + " (" + row.reason +
                   ") skipped; the database cannot be written, so it stays in the file");
    badRows_.clear();
}

void PrefsStore::CloseDb() {
    if (!db_) return;
    int rc = sqlite3_close_v2(db_);
    if (rc != SQLITE_OK) Log::Warning("PrefsStore Close: " + DbError(db_, rc));
    db_ = nullptr;
}

bool PrefsStore::Close() {
    bool ok = true;
    if (db_)
        ok = Commit(true);
    else if (opened_ && HasUnsavedChanges())
        ok = Save();  // memory only: its own line says what is not saved
    CloseDb();
    ReleaseLock();
    values_.clear();
    dirty_.clear();
    badRows_.clear();
    clearAll_ = false;
    inUse_ = false;
    path_.clear();
    opened_ = false;
    return ok;
}

std::string PrefsStore::DescribeUnsaved() const {
    constexpr size_t kShownKeys = 8;
    const size_t count = dirty_.size() + (clearAll_ ? 1 : 0);
    std::string text = std::to_string(count) + (count == 1 ? " change (" : " changes (");
    std::string list = clearAll_ ? "every key deleted" : "";
    size_t shown = 0;
    for (const std::string& key : dirty_) {
        if (shown == kShownKeys) break;
        list += std::string(list.empty() ? "" : ", ") + (shown == 0 ? "keys " : "") + Quoted(key);
        ++shown;
    }
    if (dirty_.size() > shown) list += " and " + std::to_string(dirty_.size() - shown) + " more";
    if (list.empty()) return "0 changes";
    return text + list + ")";
}

bool PrefsStore::Save() {
    if (!db_) {
        if (opened_) Log::Error("PrefsStore Save: memory only, " + DescribeUnsaved() + " not saved to " + path_);
        return false;
    }
    return Commit(false);
}

bool PrefsStore::Commit(bool closing) {
    if (!HasUnsavedChanges()) return true;

    std::string why;
    auto failed = [&](const std::string& what) {
        if (sqlite3_get_autocommit(db_) == 0) {
            std::string ignored;
            Exec(db_, "ROLLBACK", ignored);
        }
        if (closing)
            Log::Error("PrefsStore Close: " + what + "; " + DescribeUnsaved() + " not saved to " + path_ + " and lost");
        else
            Log::Error("PrefsStore Save: " + what + "; " + DescribeUnsaved() + " not saved to " + path_ +
                       "; they stay in memory and the next Save tries again");
        return false;
    };
    // A busy database has already been waited for (the busy timeout); say so plainly.
    auto plain = [&](const std::string& sqlWhy, int rc) {
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return "the database is held by another program (waited " + std::to_string(kBusyTimeoutMs) + " ms; " +
                   sqlWhy + ")";
        return sqlWhy;
    };

    if (int c = Exec(db_, "BEGIN IMMEDIATE", why)) return failed(plain(why, c));
    if (clearAll_) {
        if (int c = Exec(db_, "DELETE FROM prefs", why)) return failed(plain(why, c));
    }
    Stmt put(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    Stmt del(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!put.Ok()) return failed("preparing the write: " + DbError(db_, put.PrepareCode()));
    if (!del.Ok()) return failed("preparing the delete: " + DbError(db_, del.PrepareCode()));

    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        Stmt& st = it == values_.end() ? del : put;
        sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            const Value& v = it->second;
            if (const int* i = std::get_if<int>(&v)) {
                sqlite3_bind_int(st.get(), 2, kTypeInt);
                sqlite3_bind_int64(st.get(), 3, *i);
            } else if (const float* f = std::get_if<float>(&v)) {
                std::uint32_t bits;
                std::memcpy(&bits, f, sizeof bits);
                sqlite3_bind_int(st.get(), 2, kTypeFloat);
                sqlite3_bind_int64(st.get(), 3, static_cast<sqlite3_int64>(bits));
            } else {
                const std::string& s = std::get<std::string>(v);
                sqlite3_bind_int(st.get(), 2, kTypeString);
                sqlite3_bind_text64(st.get(), 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        const int rc = st.Step();
        st.Reset();
        if (rc != SQLITE_DONE) return failed(plain("writing key " + Quoted(key) + ": " + DbError(db_, rc), rc));
    }
    if (int c = Exec(db_, "COMMIT", why)) return failed(plain(why, c));
    dirty_.clear();
    clearAll_ = false;
    return true;
}

void PrefsStore::MarkDirty(std::string_view key) {
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefsStore::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const Value& old = it->second;
        bool same = old.index() == value.index();
        if (same && std::holds_alternative<float>(value)) {
            same = std::memcmp(&std::get<float>(old), &std::get<float>(value), sizeof(float)) == 0;
        } else if (same) {
            same = old == value;
        }
        if (same) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    MarkDirty(key);
}

int PrefsStore::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefsStore::GetString(std::string_view key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefsStore::SetInt(std::string_view key, int value) { Put(key, Value(value)); }
void PrefsStore::SetFloat(std::string_view key, float value) { Put(key, Value(value)); }
void PrefsStore::SetString(std::string_view key, std::string_view value) { Put(key, Value(std::string(value))); }

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    MarkDirty(key);
}

void PrefsStore::DeleteAll() {
    if (values_.empty() && !HasUnsavedChanges()) return;
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

PrefType PrefsStore::KeyType(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return PrefType::None;
    switch (it->second.index()) {
        case 0: return PrefType::Int;
        case 1: return PrefType::Float;
        default: return PrefType::String;
    }
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

// ---------------------------------------------------------------- Prefs facade

namespace Prefs {
namespace {
PrefsStore& MemoryStore() {
    static PrefsStore store;
    return store;
}
}  // namespace

void Bind(PrefsStore* store) { detail::Bound() = store; }
PrefsStore& Store() {
    PrefsStore* s = detail::Bound();
    return s ? *s : MemoryStore();
}

int GetInt(std::string_view key, int def) { return Store().GetInt(key, def); }
float GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
std::string GetString(std::string_view key, const std::string& def) { return Store().GetString(key, def); }
void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool HasKey(std::string_view key) { return Store().HasKey(key); }
void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void DeleteAll() { Store().DeleteAll(); }
PrefType KeyType(std::string_view key) { return Store().KeyType(key); }
std::vector<std::string> Keys() { return Store().Keys(); }
bool Save() { return Store().Save(); }
bool IsOpen() { return Store().IsOpen(); }
std::string Path() { return Store().Path(); }
}  // namespace Prefs

}  // namespace tw
