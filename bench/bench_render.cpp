// Frames per second of the OpenGL backend at 1280 x 720 on whatever the offscreen
// context runs on (Mesa's software rasteriser on machines without a GPU): the render
// fixture scene, 2,000 lit cubes on a floor with shadows on and off, and the House as
// shipped or with its batching removed, seen from above or as played. Each frame is
// one pass of the frame loop with drawing on, finished on the GPU before the clock
// stops. Counters: fps, draw calls and triangles per frame, the machine's core count.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/scene/combine_meshes.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/room_renderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Installs the offscreen renderer at 1280 x 720; false (benchmark skipped) without GL.
bool Prepare(benchmark::State& state) {
    tw::World::Reset();
    tw::Input::SetScreenSize(kWidth, kHeight);
    tw::Render::SetScreenSizeSource([] { return glm::vec2(kWidth, kHeight); });
    if (!tw::Render::Renderer()) {
        std::string why;
        auto r = tw::RenderGl::CreateOffscreen(&why);
        if (!r) {
            state.SkipWithError(("no offscreen GL context: " + why).c_str());
            return false;
        }
        tw::Render::SetRenderer(std::move(r));
    }
    return true;
}

void RunFrames(benchmark::State& state) {
    tw::Render::SetWindowShown(true);     // draw every frame, as a window would
    tw::World::Get().RunFrame(1.0 / 60);  // uploads and shader warm-up stay out of the timing
    tw::gl::Finish();
    for (auto _ : state) {
        tw::World::Get().RunFrame(1.0 / 60);
        tw::gl::Finish();
    }
    tw::Render::SetWindowShown(false);
    const tw::RenderStats stats = tw::Render::LastStats();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["cores"] = std::thread::hardware_concurrency();
}

void BM_RenderFixtureScene(benchmark::State& state) {
    if (!Prepare(state)) return;
    tw::Assets::Init();
    tw::SceneManager::LoadScene("RenderFixture");
    tw::World::Get().RunFrame(1.0 / 60);
    if (tw::SceneManager::ActiveSceneName() != "RenderFixture") {
        state.SkipWithError("the fixture scene does not load");
        return;
    }
    RunFrames(state);
    tw::World::Reset();
}
BENCHMARK(BM_RenderFixtureScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 50 x 40 grid of cubes on a floor, seen from above at an angle, lit by a sun.
void BuildCubeYard(bool shadows) {
    auto floorMaterial = std::make_shared<tw::Material>(tw::ShaderKind::Lit);
    floorMaterial->SetColor({0.8f, 0.78f, 0.7f, 1});
    tw::GameObject* floor = tw::GameObject::Create("Floor");
    floor->GetTransform().SetLocalScale({12, 1, 10});
    floor->AddComponent<tw::MeshFilter>()->SetMeshByName("Plane");
    floor->AddComponent<tw::MeshRenderer>()->SetSharedMaterial(floorMaterial);
    std::shared_ptr<tw::Material> colours[4];
    for (int i = 0; i < 4; ++i) {
        colours[i] = std::make_shared<tw::Material>(tw::ShaderKind::Lit);
        colours[i]->SetColor({0.3f + 0.2f * float(i), 0.8f - 0.15f * float(i), 0.4f, 1});
    }
    for (int z = 0; z < 40; ++z)
        for (int x = 0; x < 50; ++x) {
            tw::GameObject* g = tw::GameObject::Create("Cube");
            g->GetTransform().SetPosition({float(x) * 2.0f - 49.0f, 0.5f, float(z) * 2.0f - 39.0f});
            g->AddComponent<tw::MeshFilter>()->SetMeshByName("Cube");
            g->AddComponent<tw::MeshRenderer>()->SetSharedMaterial(colours[(x + z) % 4]);
        }
    tw::GameObject* cam = tw::GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 45, -70});
    cam->GetTransform().LookAt({0, 0, 0});
    tw::Camera* c = cam->AddComponent<tw::Camera>();
    c->SetClearFlags(tw::CameraClearFlags::Color);
    tw::GameObject* sun = tw::GameObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<tw::Light>()->SetShadows(shadows ? tw::LightShadows::Hard : tw::LightShadows::None);
}

void BM_Render2000Cubes(benchmark::State& state) {
    if (!Prepare(state)) return;
    BuildCubeYard(state.range(0) != 0);
    RunFrames(state);
    tw::World::Reset();
}
BENCHMARK(BM_Render2000Cubes)->ArgName("shadows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The House at 1280 x 720. batched 0: every MeshBatcher and CombineMeshesAndTextures is
// switched off right after the load, before they start. view 0 (overview): every room on,
// the rig above the House looking down, the minimap camera off; view 1 (played): after
// 2 s of frames the rooms are switched, the pet stands in the hallway, the minimap is on.
void BM_RenderHouse(benchmark::State& state) {
    if (!Prepare(state)) return;
    const bool batched = state.range(0) != 0;
    const bool overview = state.range(1) == 0;
    tw::Assets::Init();
    const int hook = tw::SceneManager::AddSceneLoadedHook([&](const tw::Scene&) {
        if (!batched) {
            for (auto* b : tw::World::Get().FindAll<tw::game::MeshBatcher>()) b->SetEnabled(false);
            for (auto* c : tw::World::Get().FindAll<tw::game::CombineMeshesAndTextures>()) c->SetEnabled(false);
        }
        if (overview)
            for (auto* r : tw::World::Get().FindAll<tw::game::RoomRenderer>()) r->UseRoomRenderer = false;
    });
    tw::SceneManager::LoadScene("Game");
    tw::World::Get().RunFrame(1.0 / 60);
    tw::SceneManager::RemoveSceneLoadedHook(hook);
    if (tw::SceneManager::ActiveSceneName() != "Game") {
        state.SkipWithError("the House does not load");
        return;
    }
    if (overview) {
        tw::GameObject* rig = tw::GameObject::Find("Multipurpose Camera Rig");
        for (auto* b : rig->GetComponents<tw::Behaviour>()) b->SetEnabled(false);
        rig->GetTransform().SetPosition({0.0f, 26.0f, -9.0f});
        rig->GetTransform().LookAt({0.0f, 0.0f, 5.0f});
        if (tw::GameObject* map = tw::GameObject::Find("MinimapCamera"))
            map->GetComponent<tw::Camera>()->SetEnabled(false);
        for (auto* r : tw::World::Get().FindAll<tw::game::RoomRenderer>()) r->LoadAllRooms();
    } else {
        for (int i = 0; i < 120; ++i) tw::World::Get().RunFrame(1.0 / 60);
    }
    RunFrames(state);
    tw::World::Reset();
}
BENCHMARK(BM_RenderHouse)
    ->ArgNames({"batched", "view"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
