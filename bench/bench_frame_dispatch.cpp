// Per-frame dispatch cost of 10,000 behaviours, the peer engine's dispatch scene in our
// engine (bench/peers/dispatch): each behaviour's Update moves its own transform along x
// by Time.deltaTime, as a simple game behaviour would. BM_EmptyUpdate10k has the same
// objects with an Update that only counts, so the gap between the two is the cost of
// the transform writes and the rest is the frame loop's own overhead per behaviour.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

class DispatchWalker : public tw::Behaviour {
    TW_TYPE(DispatchWalker, tw::Behaviour)
public:
    void Update() override {
        const float dt = tw::Time::DeltaTime();
        tw::Transform& t = GetTransform();
        glm::vec3 p = t.LocalPosition();
        p.x += dt;
        t.SetLocalPosition(p);
    }
};
TW_REGISTER(DispatchWalker) {}

class DispatchCounter : public tw::Behaviour {
    TW_TYPE(DispatchCounter, tw::Behaviour)
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};
TW_REGISTER(DispatchCounter) {}

// 10,000 objects under one unmoved root (as the peer's nodes sit under its scene root),
// one behaviour each; one frame at 60 frames per second per iteration.
template <class B>
void RunFrames(benchmark::State& state) {
    tw::World::Reset();
    const int n = int(state.range(0));
    auto* root = tw::GameObject::Create("root");
    for (int i = 0; i < n; ++i) tw::GameObject::Create("mover", &root->GetTransform())->AddComponent<B>();
    for (int i = 0; i < 60; ++i) tw::World::Get().RunFrame(1.0 / 60);  // starts, then warms up as the peer does
    for (auto _ : state) tw::World::Get().RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    tw::World::Reset();
}

void BM_MoveTransforms10k(benchmark::State& state) { RunFrames<DispatchWalker>(state); }
BENCHMARK(BM_MoveTransforms10k)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EmptyUpdate10k(benchmark::State& state) { RunFrames<DispatchCounter>(state); }
BENCHMARK(BM_EmptyUpdate10k)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
