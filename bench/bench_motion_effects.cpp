// Motion effects and shattering per frame: 500 objects animated by RotateObject,
// BounceUpDown, RepeatSpin and RandomShake (125 of each) for one 1/60 s frame; and the
// 3 s after a 64-fragment shatter, the fragments flying, landing and vanishing (timed
// per 180 frames). The target is under 1 ms per frame for the 500 effects.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/physics/rigidbody.h"
#include "game/scene/motion_effects.h"

namespace {

using namespace tw;
using namespace tw::game;

void BuildEffects() {
    World::Reset();
    Log::SetConsole(false);
    for (int i = 0; i < 500; ++i) {
        GameObject* g = GameObject::Create("Prop");
        g->GetTransform().SetPosition({float(i % 25) * 2.0f, 1.0f, float(i / 25) * 2.0f});
        switch (i % 4) {
            case 0: g->AddComponent<RotateObject>()->axisSpeed = {0, 90, 0}; break;
            case 1: g->AddComponent<BounceUpDown>(); break;
            case 2: g->AddComponent<RepeatSpin>(); break;
            default: g->AddComponent<RandomShake>(); break;
        }
    }
    World::Get().RunFrame(1.0 / 60);  // Start: tweens and routines begin
}

void BM_FiveHundredMotionEffects(benchmark::State& state) {
    BuildEffects();
    for (auto _ : state) World::Get().RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations());  // items/s = frames per second
    World::Reset();
}
BENCHMARK(BM_FiveHundredMotionEffects)->Unit(benchmark::kMicrosecond);

void BM_ShatterSixtyFourFragments(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        World::Reset();
        Log::SetConsole(false);
        GameObject* floor = GameObject::Create("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        GameObject* computer = GameObject::Create("Computer");
        computer->GetTransform().SetPosition({0, 1, 0});
        computer->AddComponent<BoxCollider>()->SetSize({0.8f, 0.6f, 0.4f});
        auto* service = GameObject::Create("PlaceServices")->AddComponent<ShatterService>();
        service->SetFragmentCount(64);
        service->SetFragmentSize(0.15f);
        service->SetLifetime(3.0f);
        World::Get().RunFrame(1.0 / 60);
        state.ResumeTiming();
        service->Shatter(*computer);
        for (int i = 0; i < 180; ++i) World::Get().RunFrame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 180);  // items/s = frames per second
    World::Reset();
}
BENCHMARK(BM_ShatterSixtyFourFragments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
