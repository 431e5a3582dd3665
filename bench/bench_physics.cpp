// 3D physics step cost: 1,000 dynamic boxes falling onto a floor among 500 sphere trigger
// volumes, one 0.02 s fixed step per frame. Reported per fixed step, while the boxes fall
// and land (the first 3 s, timed per 150 steps) and once they have settled (per step).
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace tw;

void BuildScene() {
    World::Reset();
    Log::SetConsole(false);
    GameObject* floor = GameObject::Create("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({80, 1, 80});
    // Boxes on a 32 x 32 grid 2 m apart, dropped from 1 to 3 m, turned a little so they tumble.
    for (int i = 0; i < 1000; ++i) {
        int x = i % 32, z = i / 32;
        GameObject* g = GameObject::Create("Box");
        g->GetTransform().SetPosition({float(x) * 2.0f - 31.0f, 1.0f + float(i % 3), float(z) * 2.0f - 31.0f});
        g->GetTransform().SetEulerAngles({float(i % 13) * 3.0f, float(i % 17) * 5.0f, 0});
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>();
    }
    for (int i = 0; i < 500; ++i) {
        GameObject* g = GameObject::Create("Volume");
        // Between the boxes' columns, some low enough for landed boxes to touch.
        int x = i % 25, z = i / 25;
        g->GetTransform().SetPosition({float(x) * 2.5f - 30.0f, 0.5f + float(i % 4), float(z) * 3.0f - 30.0f});
        auto* s = g->AddComponent<SphereCollider>();
        s->SetRadius(0.75f);
        s->SetTrigger(true);
    }
    World::Get().RunFrame(0.02);  // builds the world
}

void BM_FallingBoxes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BuildScene();
        state.ResumeTiming();
        for (int i = 0; i < 150; ++i) World::Get().RunFrame(0.02);
    }
    state.SetItemsProcessed(state.iterations() * 150);  // items/s = fixed steps per second
}
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettledBoxes(benchmark::State& state) {
    BuildScene();
    for (int i = 0; i < 600; ++i) World::Get().RunFrame(0.02);
    for (auto _ : state) World::Get().RunFrame(0.02);
    state.SetItemsProcessed(state.iterations());
    World::Reset();
}
BENCHMARK(BM_SettledBoxes)->Unit(benchmark::kMillisecond);

}  // namespace
