// 3D physics step cost, reported per 0.02 s fixed step (one step per frame).
//
// BM_PeerTriggerField: the peer engine's physics scene (bench/peers/physics) in our
// engine. A 200 x 2 x 200 static floor with its top at y = 0; 1,000 dynamic unit boxes on
// a 32 x 32 grid 1.5 m apart, unrotated, 1 to 2.2 m up; 500 sphere triggers of radius 1
// on a 25 x 20 grid at y = 0.5. Each trigger carries a kinematic Rigidbody, as the peer's
// trigger areas are bodies of their own: a trigger without a body would not report the
// static floor, and the peer counts the floor entering every area. Steps 50 to 550 are
// timed; "entries" counts OnTriggerEnter of solid colliders at the triggers over all 550
// steps ("floor_entries" the floor's share), the peer's count of bodies entering areas.
//
// BM_FallingBoxes / BM_SettledBoxes: 1,000 boxes dropped turned a little onto a floor so
// they tumble, among 500 static sphere triggers of radius 0.75; the first 150 steps (the
// boxes fall and land) and single steps once they have settled.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace tw;

// Counts what enters a trigger the way the peer counts bodies entering an area: solid
// colliders only (the triggers touch one another, which the peer reports elsewhere).
class TriggerTally : public Behaviour {
    TW_TYPE(TriggerTally, Behaviour)
public:
    static inline int entries = 0;
    static inline int floorEntries = 0;
    void OnTriggerEnter(Collider& other) override {
        if (other.IsTrigger()) return;
        ++entries;
        if (!other.AttachedRigidbody()) ++floorEntries;
    }
};
TW_REGISTER(TriggerTally) {}

void BuildPeerScene() {
    World::Reset();
    Log::SetConsole(false);
    TriggerTally::entries = TriggerTally::floorEntries = 0;
    GameObject* floor = GameObject::Create("Floor");
    floor->GetTransform().SetPosition({0, -1, 0});
    floor->AddComponent<BoxCollider>()->SetSize({200, 2, 200});
    for (int i = 0; i < 1000; ++i) {
        const int col = i % 32, row = (i / 32) % 32;
        GameObject* g = GameObject::Create("Box");
        g->GetTransform().SetPosition({float(col) * 1.5f - 24.0f, 1.0f + float(i / 1024) * 1.5f + float(i % 7) * 0.2f,
                                       float(row) * 1.5f - 24.0f});
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>();
    }
    for (int j = 0; j < 500; ++j) {
        GameObject* g = GameObject::Create("Area");
        g->GetTransform().SetPosition({float(j % 25) * 2.0f - 25.0f, 0.5f, float((j / 25) % 20) * 2.5f - 25.0f});
        auto* s = g->AddComponent<SphereCollider>();
        s->SetRadius(1.0f);
        s->SetTrigger(true);
        g->AddComponent<Rigidbody>()->SetKinematic(true);
        g->AddComponent<TriggerTally>();
    }
}

// Runs `steps` frames of one fixed step each; returns their wall time in seconds.
double TimeSteps(int steps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) World::Get().RunFrame(0.02);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PeerTriggerField(benchmark::State& state) {
    constexpr int kWarm = 50, kMeasured = 500;
    for (auto _ : state) {
        BuildPeerScene();
        TimeSteps(kWarm);
        state.SetIterationTime(TimeSteps(kMeasured) / kMeasured);
    }
    state.counters["entries"] = TriggerTally::entries;
    state.counters["floor_entries"] = TriggerTally::floorEntries;
    World::Reset();
}
BENCHMARK(BM_PeerTriggerField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BuildFallingScene() {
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
    constexpr int kSteps = 150;
    for (auto _ : state) {
        BuildFallingScene();
        state.SetIterationTime(TimeSteps(kSteps) / kSteps);
    }
    World::Reset();
}
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SettledBoxes(benchmark::State& state) {
    BuildFallingScene();
    TimeSteps(600);
    for (auto _ : state) World::Get().RunFrame(0.02);
    World::Reset();
}
BENCHMARK(BM_SettledBoxes)->Unit(benchmark::kMillisecond);

}  // namespace
