/*
 * Gives the core tests a shared trace that recorders append to, and a set-up and tear-down that
 * start each test with a reset world, an empty trace and time scale 1. Scenes are functions kept
 * by name in scenes_; the builder and the scene check installed in SetUp both read that map when
 * called, so a test can add scenes after SetUp and load them later. Both lambdas capture the
 * fixture, so TearDown replaces them before the fixture is gone.
 */
#include "core_fixture.h"

namespace tw::test {

std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

std::vector<std::string> TraceOf(const std::string& prefix) {
    std::vector<std::string> out;
    // rfind from position 0 can match only at index 0, so this is a prefix test: "v.OnD" takes
    // "v.OnDisable" but not "vc.OnDisable".
    for (auto& s : Trace())
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

void Recorder::Update() {
    Note(label + ".Update");
    // The note comes before the throw, so a failing Update still shows in the trace.
    if (throwInUpdate) throw std::runtime_error("boom");
}

TW_REGISTER(Recorder) {
    t.Field("label", &Recorder::label);
    t.Field("other", &Recorder::other);
    t.Field("others", &Recorder::others);
    t.State("count", &Recorder::count);
    t.Op("Ping", &Recorder::Ping);
    t.Op("Add", &Recorder::Add);
    t.StaticOp("Shout", &Recorder::Shout);
}
TW_REGISTER(Marker) { t.Field("value", &Marker::value); }
TW_REGISTER(SubMarker) {}

void CoreTest::SetUp() {
    World::Reset();
    Trace().clear();
    Time::SetTimeScale(1);
    SceneManager::SetAsyncLoadFrames(10);
    SceneManager::SetBuildList({});
    SceneManager::SetExtraSceneCheck([this](const std::string& n) { return scenes_.count(n) > 0; });
    SceneManager::SetBuilder([this](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                    std::string& err) {
        auto it = scenes_.find(name);
        if (it == scenes_.end()) {
            err = "no scene " + name;
            return false;
        }
        it->second(roots);
        return true;
    });
}

void CoreTest::TearDown() {
    World::Reset();
    SceneManager::SetBuilder(nullptr);
    SceneManager::SetExtraSceneCheck(nullptr);
    Time::SetTimeScale(1);
}

void CoreTest::AddScene(const std::string& name, Build build) { scenes_[name] = std::move(build); }

void CoreTest::Load(const std::string& name) {
    SceneManager::LoadScene(name);
    World::Get().RunFrame(1.0 / 60);
}

void CoreTest::Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) World::Get().RunFrame(seconds);
}

Recorder* CoreTest::AddRecorder(GameObject& g, const std::string& label) {
    // Label first: attaching to a live object runs Awake inside the call.
    auto r = std::make_unique<Recorder>();
    r->label = label;
    // Taken before the move, which leaves r null.
    Recorder* raw = r.get();
    g.Attach(std::move(r));
    return raw;
}

}  // namespace tw::test
