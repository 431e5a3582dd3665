// The killed game: tailwag runs a script that buys pets and accessories, switches
// scenes and saves (restarts) in a loop, and is killed with SIGKILL at many moments
// (seeded). After each kill the store must open, pass SQLite's integrity check and be
// coherent: no negative balance, every bought item paid for (the coins left plus the
// prices of what was bought make the coins given at the start), and nothing lost that
// was committed before the kill (every purchase the run reported as saved, every item
// an earlier check saw). The runs go on with the same data folder until everything is
// bought, then start again on a fresh one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_state.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 60;
constexpr int kStartCoins = 20000;
constexpr unsigned kSeed = 20261225;
constexpr const char* kItemsKey = "ItemsPurchasedPrefs";

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Item id -> price in coins, from the menu scene's catalogue (PetIAPInfo, AccessoryIAPInfo).
std::map<std::string, int> Prices() {
    const fs::path scene = fs::path(TAILWAG_SOURCE_ASSETS) / "scenes" / "CatDogStart.json";
    nlohmann::json j = nlohmann::json::parse(ReadAll(scene), nullptr, false, true);
    std::map<std::string, int> prices;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.is_object()) {
            for (auto& [key, value] : n.items()) {
                const bool pets = key == "PetIAPInfo", accs = key == "AccessoryIAPInfo";
                if ((pets || accs) && value.is_array())
                    for (const auto& row : value) {
                        const std::string ref =
                            row.value(pets ? "Pet" : "Accessory", nlohmann::json::object()).value("ref", "");
                        const std::string name = ref.substr(ref.rfind('/') + 1);
                        prices[(pets ? "pet_" : "accs_") + Lower(name)] = row.value("NumCoins", 0);
                    }
                walk(value);
            }
        } else if (n.is_array()) {
            for (const auto& v : n) walk(v);
        }
    };
    walk(j);
    return prices;
}

// The loop the game plays: step to a pet and try to buy it, the same for an accessory,
// into the House and back, then a restart (which saves). Each run starts at another
// place of the catalogue, so every run has something left to buy. Long enough that no
// run reaches its end before the kill.
std::string LoopScript(int offset) {
    std::string s;
    for (int i = offset; i < offset + 200; ++i) {
        s += "scene CatDogStart\nframes 3\n";
        for (int k = 0; k <= i % 7; ++k) s += "call StartUI.PetSelectNext\nwait 0.3\n";
        s += "call StartUI.TryToBuy false\ncall StartUI.SwitchToAccessoryPanel\n";
        for (int k = 0; k <= i % 13; ++k) s += "call StartUI.AccSelectNext\nwait 0.3\n";
        s += "call StartUI.TryToBuy false\nscene Game\nframes 20\nscene CatDogStart\nframes 3\nrestart\n";
    }
    return s;
}

// A run's output: the purchases it reported as committed ("SaveBought X", then the
// list dumped once the Save returned, with no failed Save between).
std::set<std::string> ReportedCommits(const std::string& output) {
    std::set<std::string> done;
    std::string pending;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SaveBought ", 0) == 0) {
            pending = Lower(line.substr(11));
        } else if (line.find("PrefsStore Save:") != std::string::npos) {
            pending.clear();
        } else if (line == "-----DumpBoughtItems-----" && !pending.empty()) {
            done.insert(pending);
            pending.clear();
        }
    }
    return done;
}

struct ChildRun {
    int status = 0;  // exit status when it ended by itself; -1 when killed
    std::string output;
};

// Runs the game and kills it `after` the start, or, with atPurchase, that many
// microseconds after it reports a purchase (so the kill lands in the purchase's commit).
ChildRun RunAndKill(const fs::path& exe, const fs::path& script, const fs::path& data, std::chrono::microseconds after,
                    bool atPurchase) {
    const fs::path out = data.parent_path() / (data.filename().string() + ".out");
    ChildRun r;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(exe.c_str(), exe.c_str(), "--script", script.c_str(), "--data", data.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    auto deadline = atPurchase ? start + std::chrono::seconds(20) : start + after;
    bool armed = !atPurchase;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            r.output = ReadAll(out);
            return r;
        }
        if (!armed && ReadAll(out).find("SaveBought") != std::string::npos) {
            armed = true;
            deadline = std::chrono::steady_clock::now() + after;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(armed ? 50 : 500));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    r.status = -1;
    r.output = ReadAll(out);
    return r;
}

std::string IntegrityCheck(const fs::path& db) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string e = h ? sqlite3_errmsg(h) : "cannot open";
        sqlite3_close(h);
        return e;
    }
    std::string result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return result;
}

TEST(KilledGame, TheStoreSurvivesEveryKillWholeAndCoherent) {
    const fs::path exe = fs::path(TAILWAG_BINARY_DIR) / "app" / "tailwag";
    ASSERT_TRUE(fs::exists(exe)) << "build the tailwag target first: " << exe;
    const fs::path work = fs::path(TAILWAG_BINARY_DIR) / "test-data" / "endurance-kill";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path script = work / "loop.play";
    const std::map<std::string, int> prices = Prices();
    ASSERT_GE(prices.size(), 10u) << "the menu's catalogue";
    int cheapest = 1 << 30, total = 0;
    for (auto& [id, price] : prices)
        if (price > 0) cheapest = std::min(cheapest, price), total += price;

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> moment(20'000, 1'200'000);  // µs after the start
    std::uniform_int_distribution<int> afterPurchase(0, 3'000);    // µs after a purchase began
    std::uniform_int_distribution<int> offset(0, 90);
    int folder = 0, mid = 0;
    fs::path data;
    std::set<std::string> seen;  // items an earlier check found in this folder
    for (int kill = 0; kill < kKills; ++kill) {
        if (data.empty()) {
            data = work / ("data" + std::to_string(folder++));
            fs::create_directories(data);
            PrefsStore fresh;
            ASSERT_TRUE(fresh.Open((data / "prefs.db").string()));
            fresh.SetInt(game::Keys::Coins, kStartCoins);
            fresh.SetInt(game::Keys::Diamonds, 5);
            ASSERT_TRUE(fresh.Close());
            seen.clear();
        }
        // Every other kill lands at a purchase; the rest anywhere in the run.
        const bool atPurchase = kill % 2 == 1;
        const int us = atPurchase ? afterPurchase(random) : moment(random);
        std::ofstream(script, std::ios::trunc) << LoopScript(offset(random));
        SCOPED_TRACE("kill " + std::to_string(kill) + " " + std::to_string(us) + " µs after " +
                     (atPurchase ? "a purchase began" : "the start") + " in " + data.string());
        const ChildRun run = RunAndKill(exe, script, data, std::chrono::microseconds(us), atPurchase);
        ASSERT_EQ(run.status, -1) << "the loop ended by itself:\n"
                                  << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
        if (run.output.find("SaveBought") != std::string::npos) ++mid;

        ASSERT_EQ(IntegrityCheck(data / "prefs.db"), "ok");
        LogCapture log;
        PrefsStore store;
        ASSERT_TRUE(store.Open((data / "prefs.db").string())) << "the store opens backed by its file";
        for (const LogEntry& e : log.Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
        const int coins = store.GetInt(game::Keys::Coins, -1);
        EXPECT_GE(coins, 0) << "coins never negative";
        std::vector<std::string> items;
        if (store.HasKey(kItemsKey)) {
            ASSERT_TRUE(game::SavedState::DecodeStringArray(store.GetString(kItemsKey), kItemsKey, items));
        }
        std::set<std::string> have(items.begin(), items.end());
        int spent = 0;
        for (const std::string& id : have)
            if (auto p = prices.find(id); p != prices.end()) spent += p->second;
        EXPECT_EQ(coins + spent, kStartCoins) << "every bought item was paid for, nothing paid for is missing";
        for (const std::string& id : ReportedCommits(run.output))
            EXPECT_TRUE(have.count(id)) << id << " was saved before the kill and is gone";
        for (const std::string& id : seen) EXPECT_TRUE(have.count(id)) << id << " was there before and is gone";
        seen = have;
        store.Close();
        // Everything bought (or too few coins for anything left): a fresh folder next.
        if (coins < cheapest || spent == total) data.clear();
    }
    EXPECT_GE(mid, kKills / 4) << "enough kills land in runs that were buying";
}

}  // namespace
}  // namespace tw
