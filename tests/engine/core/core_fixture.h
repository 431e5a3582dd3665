// Small fixtures for the core tests: a behaviour that records its callbacks into
// one trace, and scene builders made in code.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw::test {

std::vector<std::string>& Trace();
inline void Note(const std::string& s) { Trace().push_back(s); }
// Entries of the trace that start with `prefix`, in order.
std::vector<std::string> TraceOf(const std::string& prefix);

// Records every lifecycle callback as "<label>.<Callback>".
class Recorder : public Behaviour {
    TW_TYPE(Recorder, Behaviour)
public:
    std::string label = "r";
    int count = 0;
    bool throwInUpdate = false;
    bool traceFixed = false;  // FixedUpdate is noted only when asked (frame times vary the step count)
    Ref<GameObject> other;
    std::vector<Ref<GameObject>> others;

    void Awake() override { Note(label + ".Awake"); }
    void OnEnable() override { Note(label + ".OnEnable"); }
    void Start() override { Note(label + ".Start"); }
    void Update() override;
    void FixedUpdate() override {
        if (traceFixed) Note(label + ".FixedUpdate");
    }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
    void Ping() {
        Note(label + ".Ping");
        ++count;
    }
    void Add(int n) {
        Note(label + ".Add" + std::to_string(n));
        count += n;
    }
    static void Shout(std::string s) { Note("Recorder.Shout " + s); }
};

// A behaviour with no callbacks of its own, for enumeration tests.
class Marker : public Behaviour {
    TW_TYPE(Marker, Behaviour)
public:
    int value = 0;
};

// A derived behaviour: found by GetComponent<Marker>.
class SubMarker : public Marker {
    TW_TYPE(SubMarker, Marker)
};

// Installs a scene builder serving scenes built by the given functions, and resets the world.
class CoreTest : public ::testing::Test {
protected:
    using Build = std::function<void(std::vector<std::unique_ptr<GameObject>>&)>;
    void SetUp() override;
    void TearDown() override;
    void AddScene(const std::string& name, Build build);
    // Loads a scene as a frame would: request, run one frame.
    void Load(const std::string& name);
    void Frames(int n, double seconds = 1.0 / 60);
    static Recorder* AddRecorder(GameObject& g, const std::string& label);
    std::map<std::string, Build> scenes_;
    LogCapture log_;
};

}  // namespace tw::test
