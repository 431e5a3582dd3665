// Per-frame dispatch cost: one frame of 10,000 behaviours whose Update does almost
// nothing, so the figure is the frame loop's own overhead per behaviour.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

class Spinner : public tw::Behaviour {
    TW_TYPE(Spinner, tw::Behaviour)
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};
TW_REGISTER(Spinner) {}

void BM_Update10k(benchmark::State& state) {
    tw::World::Reset();
    const int n = int(state.range(0));
    auto* root = tw::GameObject::Create("root");
    for (int i = 0; i < n; ++i) tw::GameObject::Create("s", &root->GetTransform())->AddComponent<Spinner>();
    tw::World::Get().RunFrame(1.0 / 60);  // starts
    for (auto _ : state) tw::World::Get().RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    tw::World::Reset();
}
BENCHMARK(BM_Update10k)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
