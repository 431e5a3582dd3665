// Memory across scene switches and restarts: round trips between the menu and the
// House, and a player's restarts, played by the script runner on the game's own scenes,
// leave nothing behind. The bytes held by C++ allocations (counted exactly by this
// test's operator new and delete) are compared at the same point of a trip (back in the
// menu), after a warm-up that fills the caches (assets, pools, first-time grants).
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/game_session.h"
#include "app/play_script.h"
#include "app/script_runner.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"

namespace {
std::atomic<long long> gHeldBytes{0};
}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    gHeldBytes += (long long)malloc_usable_size(p);
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
    if (!p) return;
    gHeldBytes -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace tw::app {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// A session on the game's own scenes, played by the runner on a fresh data folder.
class Memory : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
                              (std::string("endurance-memory-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        World::Reset();
        Application::Reset();
        Options o;
        o.headless = true;
        o.dataDir = data.string();
        session = std::make_unique<GameSession>(o);
        ASSERT_TRUE(session->Init());
        runner = std::make_unique<ScriptRunner>(*session);
    }
    void TearDown() override {
        session->Quit();
        runner.reset();
        session.reset();
        World::Reset();
    }
    void Play(const std::string& text) {
        Script s;
        std::string err;
        ASSERT_TRUE(ParseScript(text, "memory.play", s, err)) << err;
        ASSERT_EQ(runner->Run(s), 0) << runner->Failure();
    }
    // The bytes `unit` leaves behind each time, over `times` after `warmUp` of them.
    long long LeftBehind(const std::string& unit, int warmUp, int times) {
        Play(Repeat(unit, warmUp));
        // The analytics list keeps the latest events by design (bounded; its own tests say so).
        Analytics::Clear();
        const long long before = gHeldBytes;
        Play(Repeat(unit, times));
        Analytics::Clear();
        return (gHeldBytes - before) / times;
    }
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ScriptRunner> runner;
};

// Far below the 1.5 KB a trip that a few log lines or host calls kept per trip make,
// and the hook a restart once left behind.
constexpr long long kAllowed = 16;

TEST_F(Memory, RoundTripsBetweenTheMenuAndTheHouseKeepNoMemory) {
    Play("scene CatDogStart\nframes 5\n");
    EXPECT_LE(LeftBehind("scene Game\nframes 5\nscene CatDogStart\nframes 5\n", 30, 120), kAllowed);
}

TEST_F(Memory, APlayersRestartKeepsNoMemory) {
    // Quit, reset and a new start through the privacy gate and the opening screen.
    Play("until scene CatDogStart 10\n");
    EXPECT_LE(LeftBehind("restart\nuntil scene CatDogStart 10\nframes 5\n", 3, 20), kAllowed);
}

}  // namespace
}  // namespace tw::app
