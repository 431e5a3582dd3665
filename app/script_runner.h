// Runs a play script against a game session: input goes through the same paths as a
// player's (input feed, UI event system, on-screen controls), checks read the live
// objects through the type registry. Durations count seconds of the headless clock,
// unscaled, so they pass at time scale 0.
#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/play_script.h"
#include "app/script_table.h"
#include "engine/anim/follow_camera.h"
#include "engine/core/log.h"
#include "engine/platform/headless/fed_input.h"
#include "engine/reflect/registry.h"

namespace tw {
class GameObject;
class Component;
}  // namespace tw

namespace tw::app {

class ServeServer;

class ScriptRunner {
public:
    explicit ScriptRunner(GameSession& session);
    ~ScriptRunner();
    // 0 when every check held, 1 at the first failed check (message printed to stderr).
    int Run(const Script& script);
    // The message of the failure, "FILE:LINE: COMMAND: expected …, saw …".
    const std::string& Failure() const { return failure_; }

    // Path forms: "Root/Child/…", a bare object name, or TYPE.FIELD naming a reference
    // field of the first active component of TYPE. Active objects are preferred; an
    // inactive one is found when no active one matches (so `expect active X false` works).
    GameObject* ResolvePath(const std::string& path, std::string& why);

private:
    using CheckWords = std::span<const std::string>;  // [0] is the check name
    // One member per row of app/script_table.h: a command runs its line, a check
    // evaluates the words after `expect` or `until`; false with fail set when it fails.
#define TW_RUNNER_COMMAND(name, forms, help, member) bool member(const ScriptLine& line, std::string& fail);
#define TW_RUNNER_CHECK(name, forms, help, member) bool member(CheckWords w, std::string& fail);
    TW_SCRIPT_COMMANDS(TW_RUNNER_COMMAND)
    TW_SCRIPT_CHECKS(TW_RUNNER_CHECK)
#undef TW_RUNNER_COMMAND
#undef TW_RUNNER_CHECK

    bool Exec(const ScriptLine& l, std::string& fail);
    bool Evaluate(CheckWords w, std::string& fail);
    bool CheckPresence(CheckWords w, bool wantExists, std::string& fail);
    bool CheckLogWindow(CheckWords w, bool wantSeen, std::string& fail);
    void EnsureStarted();
    // Notes the parts of every `log` / `nolog` check of the script, so lines are matched
    // against them as they are logged.
    void WatchLogParts(const Script& script);
    void ForgetLogLines();  // a `mark`: no part seen since
    // The quit and reset of a `restart`, then the start: in `scene` when given, else at
    // build index 0.
    void FinishRestart(const std::string& scene);
    // A `restart` not followed by `scene`: finished at build index 0 and one frame run.
    void FinishPendingRestart();
    // Feeds one piece of input as the window would, and writes it to the recording.
    bool Feed(const FedInput& f, std::string& fail);
    void RunFrames(long long n);
    void RunSeconds(double seconds);
    long long FramesFor(double seconds) const;
    Component* FindComponent(const std::string* path, const TypeInfo& type, std::string& why);
    bool SplitMember(const std::string& s, const TypeInfo*& type, std::string& member) const;
    // Widget helpers
    bool Click(const std::string& path, std::string& fail);
    void PointerDownUp(glm::vec2 at);
    // A scene failed to load while stopping on that is asked for: the message, else "".
    std::string StoppingLoadFailure() const;
    std::string Dump(GameObject* root);

    // What the follow camera did in the frames since the last `mark` (`camera` checks):
    // sampled after every frame that has an active follow camera with a target.
    struct CameraWindow {
        long long frames = 0;
        std::string blocker;           // the first frame with a collider in the way, described
        glm::vec3 lo{0.0f}, hi{0.0f};  // the box the camera stayed in
        std::string loAt[3], hiAt[3];  // the frame of each extreme, described
    };
    void SampleCamera();
    bool CheckCameraInside(CheckWords w, std::string& fail) const;

    GameSession& session_;
    std::string failure_;
    // The parts the script's `log` and `nolog` checks look for, each with whether a log
    // line since the last `mark` held it. Only these are kept, never the lines
    // themselves, so a long run does not pile up its log in memory.
    std::map<std::string, bool, std::less<>> logSeen_;
    int sink_ = -1;
    bool joystickHeld_ = false;
    bool restartPending_ = false;  // a `restart` waits to see whether a `scene` follows it
    CameraWindow camera_;
    Ref<FollowCamera> followCamera_;
    long long framesRun_ = 0;
    std::unique_ptr<ServeServer> server_;  // started by the first `serve`, kept across restarts
};

// Compares a field value (as its JSON form) with a script's text: numbers within
// `tolerance`, booleans as true/false, enums by name or number, strings exactly.
bool ValueMatches(const Json& actual, const FieldInfo* field, const std::string& expected, double tolerance,
                  std::string& shown);

}  // namespace tw::app
