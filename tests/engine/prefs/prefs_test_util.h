// Helpers for the preference store tests: a unique temp folder per test and
// raw file access for checking bytes on disk.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace tw::prefs_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float FromBits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Deterministic bytes without NUL, covering 1..255 (UTF-8 valid or not).
inline std::string NoNulBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(1 + (x >> 24) % 255);
    }
    return s;
}

// Names in dir that start with prefix, sorted.
inline std::vector<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds a database with SQLite directly, for files the store would never write.
inline void MakeDb(const std::string& path, const std::vector<const char*>& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const char* sql : statements) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    }
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A real store file of many pages, closed cleanly (no -wal left).
inline void MakeRealStore(const std::string& path, int keys) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), NoNulBytes(1000, i));
    ASSERT_TRUE(store.Close());
    ASSERT_FALSE(fs::exists(path + "-wal"));
}

// The first column of the first row of sql, read with SQLite itself from a
// connection of its own ("<none>" without a row, "<error: ...>" on failure).
inline std::string QueryOne(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    } else if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Runs body in a forked child that, once body is done, writes one byte to a
// pipe and sleeps; the parent then kills it with SIGKILL. body's return value is
// the byte ('k' for success), so a child failure shows up in the parent.
inline void RunAndKill(const std::function<char()>& body) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        char c = body();
        if (write(fds[1], &c, 1) != 1) _exit(3);
        for (;;) pause();  // killed here, with no chance to save or close
    }
    close(fds[1]);
    char c = 0;
    ssize_t n = read(fds[0], &c, 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(n, 1) << "child died before reporting";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(c, 'k') << "child step failed: " << c;
}

// Every test gets its own folder from mkdtemp, removed afterwards; the console
// echo of the log is off so expected error lines do not clutter the output.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tw_prefs_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir_ = tmpl;
        consoleWas_ = Log::ConsoleEnabled();
        Log::SetConsole(false);
    }
    void TearDown() override {
        Log::SetConsole(consoleWas_);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string DbPath() const { return (dir_ / "prefs.db").string(); }

    fs::path dir_;
    bool consoleWas_ = true;
};

}  // namespace tw::prefs_test
