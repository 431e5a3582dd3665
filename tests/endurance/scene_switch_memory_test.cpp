// Memory across scene switches: round trips between the menu and the House, played by
// the script runner on the game's own scenes, leave nothing behind. The bytes held by
// C++ allocations (counted exactly by this test's operator new and delete) are compared
// at the same point of a trip (back in the menu), after a warm-up that fills the caches
// (assets, pools, first-time grants).
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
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

std::string Trips(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "scene Game\nframes 5\nscene CatDogStart\nframes 5\n";
    return s;
}

TEST(SceneSwitchMemory, RoundTripsBetweenTheMenuAndTheHouseKeepNoMemory) {
    const fs::path data = fs::path(TAILWAG_BINARY_DIR) / "test-data" / "endurance-scene-switch";
    fs::remove_all(data);
    World::Reset();
    Application::Reset();
    Options o;
    o.headless = true;
    o.dataDir = data.string();
    GameSession session(o);
    ASSERT_TRUE(session.Init());
    ScriptRunner runner(session);
    auto play = [&](const std::string& text) {
        Script s;
        std::string err;
        ASSERT_TRUE(ParseScript(text, "trips.play", s, err)) << err;
        ASSERT_EQ(runner.Run(s), 0) << runner.Failure();
    };
    constexpr int kWarmUp = 30, kMeasured = 120;
    // Far below the 1.5 KB a trip that a few log lines or host calls kept per trip make.
    constexpr long long kAllowedPerTrip = 16;
    play("scene CatDogStart\nframes 5\n" + Trips(kWarmUp));
    // The analytics list keeps the latest events by design (bounded; its own tests say so).
    Analytics::Clear();
    const long long before = gHeldBytes;
    play(Trips(kMeasured));
    Analytics::Clear();
    const long long after = gHeldBytes;
    session.Quit();
    const long long grown = after - before;
    EXPECT_LE(grown, kAllowedPerTrip * kMeasured)
        << grown / kMeasured << " bytes a trip stay behind (" << before << " -> " << after << " bytes in use)";
    World::Reset();
}

}  // namespace
}  // namespace tw::app
