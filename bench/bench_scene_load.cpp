// Reading a 2,000-object scene file (objects with a transform and two components,
// nested five deep) into detached trees, as a scene load does before activation.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/scene_file.h"
#include "engine/core/world.h"

namespace {

// Times how fast scene text turns into object trees. MakeScene builds the JSON once, outside the
// timed loop, and each iteration parses that same string into fresh root objects. Prop gives the
// reader a number, a string and an object reference to fill.
class Prop : public tw::Behaviour {
    TW_TYPE(Prop, tw::Behaviour)
public:
    float weight = 1;
    std::string label;
    tw::Ref<tw::GameObject> buddy;
};
TW_REGISTER(Prop) {
    // These keys must match the ones MakeScene writes into its components.
    t.Field("weight", &Prop::weight);
    t.Field("label", &Prop::label);
    t.Field("buddy", &Prop::buddy);
}

std::string MakeScene(int count) {
    std::string s = "{\"objects\": [";
    int made = 0;
    // The count covers roots and children together: 2000 gives 100 roots with 19 children each.
    for (int r = 0; made < count; ++r) {
        if (r) s += ",";
        std::string name = "Root" + std::to_string(r);
        s += "{\"name\": \"" + name + "\", \"transform\": {\"position\": [1, 2, 3], \"rotation\": [0, 90, 0]},";
        s += "\"components\": [{\"type\": \"Prop\", \"weight\": 2.5, \"label\": \"root\"}], \"children\": [";
        ++made;
        // Stops early once the count is reached, so 25 gives Root0 with 19 children and Root1 with
        // 4.
        for (int c = 0; c < 19 && made < count; ++c, ++made) {
            if (c) s += ",";
            s += "{\"name\": \"C" + std::to_string(c) + "\", \"tag\": \"Player\", \"transform\": {\"position\": [" +
                 std::to_string(c) +
                 ", 0, 0]}, \"components\": [{\"type\": \"Prop\", \"label\": \"child\", "
                 "\"buddy\": {\"ref\": \"" +
                 name + "\"}}, {\"type\": \"Prop\", \"weight\": 0.5}]}";
        }
        s += "]}";
    }
    return s + "]}";
}

void BM_ReadScene2000(benchmark::State& state) {
    tw::World::Reset();
    const std::string text = MakeScene(int(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop, so each pass starts empty and freeing the previous trees is
        // timed too.
        std::vector<std::unique_ptr<tw::GameObject>> roots;
        std::vector<std::string> errors;
        bool ok = tw::SceneFile::ReadScene(text, "bench.json", roots, errors);
        if (!ok) state.SkipWithError(errors.empty() ? "read failed" : errors.front().c_str());
        benchmark::DoNotOptimize(roots.data());
    }
    // Reports throughput as JSON bytes read per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadScene2000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
