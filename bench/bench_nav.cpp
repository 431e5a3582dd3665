// Navigation costs: one frame of 100 agents walking a 100 m x 100 m field with
// obstacles (crowd step, steering, transforms), and the bake of a house-sized place
// (40 m x 30 m floor, 30 pieces of furniture), which a scene switch waits for, next
// to loading the same place from its saved bake. The shipped House as a survival round:
// the bake of its walkable surface (target: under 200 ms in the release build) and one
// frame of the running round, two searchers checking and tracing, the crowd stepping
// (target: under 0.5 ms).
#include <benchmark/benchmark.h>

#include <random>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "game/state/run_state.h"
#include "game/survival/survival_mode.h"

namespace {

tw::GameObject* Box(glm::vec3 centre, glm::vec3 size, bool walkable) {
    tw::GameObject* g = tw::GameObject::Create("Box");
    g->SetStatic(true);
    g->GetTransform().SetPosition(centre);
    auto* b = g->AddComponent<tw::NavMeshBox>();
    b->SetSize(size);
    b->SetWalkable(walkable);
    return g;
}

// A floor of w x d metres with `pieces` boxes scattered on it (every third one a
// walkable table top, the rest obstacles); the same layout for every run.
tw::NavMeshSurface* Place(float w, float d, int pieces) {
    Box({0, -0.05f, 0}, {w, 0.1f, d}, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-w * 0.45f, w * 0.45f), z(-d * 0.45f, d * 0.45f), s(0.6f, 2.5f);
    for (int i = 0; i < pieces; ++i) {
        const float h = i % 3 == 0 ? 0.75f : 1.0f;
        Box({x(rng), h * 0.5f, z(rng)}, {s(rng), h, s(rng)}, i % 3 == 0);
    }
    return tw::GameObject::Create("Surface")->AddComponent<tw::NavMeshSurface>();
}

void BM_BakeHouse(benchmark::State& state) {
    tw::World::Reset();
    tw::NavMeshSurface* s = Place(40, 30, 30);
    for (auto _ : state) benchmark::DoNotOptimize(s->Bake());
    state.counters["polygons"] = s->PolygonCount();
    tw::World::Reset();
}
BENCHMARK(BM_BakeHouse)->Unit(benchmark::kMillisecond);

void BM_LoadSavedHouse(benchmark::State& state) {
    tw::World::Reset();
    tw::NavMeshSurface* s = Place(40, 30, 30);
    s->Bake();
    const std::string saved = s->BakedDataBytes();
    for (auto _ : state) benchmark::DoNotOptimize(s->LoadBakedData(saved, "house.navmesh"));
    state.counters["bytes"] = double(saved.size());
    tw::World::Reset();
}
BENCHMARK(BM_LoadSavedHouse)->Unit(benchmark::kMillisecond);

void BM_BakeField100m(benchmark::State& state) {
    tw::World::Reset();
    tw::NavMeshSurface* s = Place(100, 100, 60);
    for (auto _ : state) benchmark::DoNotOptimize(s->Bake());
    state.counters["polygons"] = s->PolygonCount();
    tw::World::Reset();
}
BENCHMARK(BM_BakeField100m)->Unit(benchmark::kMillisecond);

// 100 agents criss-crossing the field; each one given a new destination when it arrives.
void BM_Agents100Field100m(benchmark::State& state) {
    tw::World::Reset();
    Place(100, 100, 60);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-45.0f, 45.0f);
    std::vector<tw::NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        tw::GameObject* g = tw::GameObject::Create("Agent");
        g->GetTransform().SetPosition({coord(rng), 0, coord(rng)});
        agents.push_back(g->AddComponent<tw::NavMeshAgent>());
    }
    int arrivals = 0;
    auto retarget = [&] {
        for (tw::NavMeshAgent* a : agents)
            if (!a->PathPending() && !a->HasPath()) {
                a->SetDestination({coord(rng), 0, coord(rng)});
                ++arrivals;
            }
    };
    tw::World::Get().RunFrame(1.0 / 60);
    retarget();
    for (int i = 0; i < 30; ++i) tw::World::Get().RunFrame(1.0 / 60);  // paths planned, crowd moving
    arrivals = 0;
    float walked = 0.0f;
    for (auto _ : state) {
        retarget();
        tw::World::Get().RunFrame(1.0 / 60);
        walked += glm::length(agents[0]->Velocity()) / 60.0f;
    }
    // Proof of work: destinations reached, and metres one agent walked per frame.
    state.counters["arrivals"] = arrivals;
    state.counters["m/frame"] = benchmark::Counter(walked / float(state.iterations()));
    tw::World::Reset();
}
BENCHMARK(BM_Agents100Field100m)->Unit(benchmark::kMillisecond);

// The House loaded as a survival round; false (and the benchmark skipped) when it does not load.
bool LoadSurvivalHouse(benchmark::State& state) {
    tw::World::Reset();
    tw::Assets::Init();
    tw::game::gRunState.gameType = tw::game::GameTypeMode::Survival;
    tw::SceneManager::LoadScene("Game");
    tw::World::Get().RunFrame(1.0 / 60);
    tw::World::Get().RunFrame(1.0 / 60);
    if (!tw::game::SurvivalModeGame::Instance.Get()) {
        state.SkipWithError("the House does not load as a survival round");
        return false;
    }
    return true;
}

void BM_BakeHouseWalkableSurface(benchmark::State& state) {
    if (!LoadSurvivalHouse(state)) return;
    tw::GameObject* g = tw::GameObject::Find("SurvivalMode/WalkableSurface");
    tw::NavMeshSurface* s = g ? g->GetComponent<tw::NavMeshSurface>() : nullptr;
    if (!s) {
        state.SkipWithError("no walkable surface in the House");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(s->Bake());
    state.counters["polygons"] = s->PolygonCount();
    tw::World::Reset();
}
BENCHMARK(BM_BakeHouseWalkableSurface)->Unit(benchmark::kMillisecond);

void BM_SurvivalRoundFrame(benchmark::State& state) {
    if (!LoadSurvivalHouse(state)) return;
    // No catch ends the round however long the benchmark runs: the searchers keep following.
    for (auto* s : tw::World::Get().FindAll<tw::game::SurvivalModeSearcher>()) s->CaughtPetDistance = -1;
    tw::game::SurvivalModeGame::Instance->StartGame();
    for (int i = 0; i < 30; ++i) tw::World::Get().RunFrame(1.0 / 60);  // searchers under way
    for (auto _ : state) tw::World::Get().RunFrame(1.0 / 60);
    int searching = 0;
    for (auto* s : tw::World::Get().FindAll<tw::game::SurvivalModeSearcher>()) searching += s->Searching ? 1 : 0;
    state.counters["searching"] = searching;
    tw::World::Reset();
}
BENCHMARK(BM_SurvivalRoundFrame)->Unit(benchmark::kMillisecond);

}  // namespace
