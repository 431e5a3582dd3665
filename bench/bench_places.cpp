// Every place as a player meets it, headless and in the software-rendered window size:
//   BM_PlaceLoad/<place>    from the menu to the end of the place's first frame (one load
//                           per iteration; the way back to the menu is not timed)
//   BM_PlaceWalk/<place>    600 frames of play with the joystick pushed forward and turning
//                           every 100 frames; counters: median and p99 CPU per frame (ms)
//   BM_PlaceRender/<place>  frames drawn by the OpenGL backend at 1280 x 720 offscreen
//                           (Mesa's software rasteriser without a GPU), the pet walking;
//                           counters: fps, draw calls and triangles per frame
// The places are the rows of the places table of the kinds place, tutorial and seasonal.
// Each run starts on an empty data folder of its own, so a first visit is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_session.h"
#include "app/options.h"
#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/renderer.h"
#include "game/state/places.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWalkFrames = 600;

struct Session {
    fs::path data;
    std::unique_ptr<tw::app::GameSession> game;

    explicit Session(const std::string& tag) {
        data = fs::temp_directory_path() / ("tailwag-bench-places-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        tw::app::Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.seed = 1;
        o.lang = "en";
        o.loadFrames = 1;
        tw::Log::SetConsole(false);
        game = std::make_unique<tw::app::GameSession>(o);
        ok = game->Init();
        if (ok) game->Start("CatDogStart");
    }
    ~Session() {
        game.reset();
        tw::World::Reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    bool ok = false;

    // Loads a scene and runs frames until it is the active one (and one frame more, its first).
    bool Enter(const std::string& scene) {
        tw::SceneManager::LoadScene(scene);
        for (int i = 0; i < 600; ++i) {
            game->Frame();
            if (tw::SceneManager::ActiveSceneName() == scene) {
                game->Frame();
                return true;
            }
        }
        return false;
    }
    void Walk(int frame) {
        tw::OnScreenJoystick* j = tw::OnScreenJoystick::Find("Move_Turn_Joystick");
        if (!j) return;
        const float turn = (frame / 100) % 2 ? 0.6f : -0.6f;
        j->SetScriptedAxis({turn, 1.0f});
    }
};

std::vector<std::string> PlaceScenes() {
    std::vector<std::string> out;
    for (const auto& row : tw::game::Places::All())
        if (row.kind == tw::game::PlaceKind::Place || row.kind == tw::game::PlaceKind::Tutorial ||
            row.kind == tw::game::PlaceKind::Seasonal)
            out.push_back(row.scene);
    return out;
}

void BM_PlaceLoad(benchmark::State& state, std::string scene) {
    Session s("load");
    if (!s.ok || !s.Enter("CatDogStart")) return state.SkipWithError("the game did not start in the menu");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool entered = s.Enter(scene);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!entered) return state.SkipWithError(("no way into " + scene).c_str());
        if (!s.Enter("CatDogStart")) return state.SkipWithError("no way back to the menu");
    }
}

void BM_PlaceWalk(benchmark::State& state, std::string scene) {
    Session s("walk");
    if (!s.ok || !s.Enter(scene)) return state.SkipWithError(("no way into " + scene).c_str());
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        for (int f = 0; f < kWalkFrames; ++f) {
            s.Walk(f);
            const auto t0 = Clock::now();
            s.game->Frame();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
}

void BM_PlaceRender(benchmark::State& state, std::string scene) {
    tw::World::Reset();
    if (!tw::Render::Renderer()) {
        std::string why;
        auto r = tw::RenderGl::CreateOffscreen(&why);
        if (!r) return state.SkipWithError(("no offscreen GL context: " + why).c_str());
        tw::Render::SetRenderer(std::move(r));
    }
    Session s("render");
    if (!s.ok || !s.Enter(scene)) return state.SkipWithError(("no way into " + scene).c_str());
    tw::Render::SetWindowShown(true);
    s.game->Frame();  // uploads and shader warm-up stay out of the timing
    tw::gl::Finish();
    int f = 0;
    for (auto _ : state) {
        s.Walk(f++);
        s.game->Frame();
        tw::gl::Finish();
    }
    tw::Render::SetWindowShown(false);
    const tw::RenderStats stats = tw::Render::LastStats();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}

void RegisterPlaces() {
    tw::Log::SetConsole(false);
    tw::Assets::Init(tw::AssetsOptions{});
    for (const std::string& scene : PlaceScenes()) {
        benchmark::RegisterBenchmark(("BM_PlaceLoad/" + scene).c_str(), BM_PlaceLoad, scene)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlaceWalk/" + scene).c_str(), BM_PlaceWalk, scene)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlaceRender/" + scene).c_str(), BM_PlaceRender, scene)
            ->MinTime(1.0)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

// The places come from the asset folder's table, so they are registered once the engine is
// up, not during static initialisation.
int main(int argc, char** argv) {
    RegisterPlaces();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
