// One run of the game as the executable drives it: services set up from the command
// line, the preference store opened in the data folder, the assets found, the first
// scene loaded, frames stepped, and quit / restart as a player would do them.
// Shared by the windowed and the headless front ends.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/platform/headless/headless.h"
#include "engine/prefs/prefs.h"
#include "engine/services/datetime.h"

namespace tw {
class ScriptedChannelHost;
}

namespace tw::app {

class SessionRecorder;

class GameSession {
public:
    // argv0 locates an installed assets folder next to the executable.
    GameSession(Options options, std::string argv0 = "");
    ~GameSession();

    // Services, preference store and assets; false when the game cannot start (logged).
    bool Init();
    // Loads the first scene: `scene` when given, else the one at build index 0.
    // Takes effect at the end of the next frame, as any immediate load.
    void Start(const std::string& scene = "");
    // One frame of the fixed headless clock (1 / fps seconds of game time).
    void Frame();
    // One frame of `realSeconds` measured by the windowed loop's clock.
    void RealFrame(double realSeconds);
    double FrameSeconds() const { return clock_.FrameSeconds(); }
    const HeadlessClock& Clock() const { return clock_; }
    HeadlessClock& Clock() { return clock_; }
    // The game quits as a player would: quit callbacks, then the store is saved.
    void Quit();
    // The window went away (minimised, unfocused, backgrounded) or came back: pause
    // callbacks; going away also saves the store.
    void Pause(bool paused);
    // Quit, reset every static state, start again on the same data folder.
    void Restart(const std::string& scene = "");
    bool Started() const { return started_; }
    // The scene the next Start loads when none is named: the one at build index 0.
    static std::string FirstScene();

    // The wall clock of the game (DateTime::Now) from `at` on, advancing with the time
    // the frames stand for (headless: the fixed clock; in a window: the measured time),
    // so a recording and its replay see the same dates. Until then the real clock runs.
    void SetWallClock(const DateTime& at);
    // Moves the set clock by whole seconds without running frames (first set to the real
    // time when it was not set); `restart` keeps it, as a device keeps its clock.
    void MoveWallClock(int64_t seconds);
    // The system clock again.
    void UseRealWallClock();
    bool WallClockSet() const { return wallClockSet_; }
    // The wall clock set to the real time now, in whole seconds; returns it.
    DateTime SetWallClockToNow();

    // Everything the session does that a replay must repeat (starts, restarts, frames)
    // goes to this recorder as well (none: nothing is recorded).
    void SetRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    SessionRecorder* Recorder() const { return recorder_; }

    // The host answers like the desktop host with these settings (desktop_host.json
    // text) instead of the scripted host, from the next start on: a replayed window
    // recording meets the host it was played with.
    bool UseDesktopHost(const std::string& settingsJson, std::string& why);

    // A scene that could not be loaded since the last ClearLoadFailure: "SCENE: error"
    // ("" when none). In a window the error screen shows it; headless runs stop on it.
    const std::string& LoadFailure() const { return loadFailure_; }
    void ClearLoadFailure() { loadFailure_.clear(); }

    Options& Opts() { return options_; }
    PrefsStore& Store() { return store_; }
    ScriptedChannelHost* Host() { return host_; }
    long long FramesRun() const { return frames_; }
    // CPU seconds per frame at quantile q (0.5: the median) over every frame so far,
    // within 1 %; the slowest frame exactly. Kept as a histogram of fixed size, so a
    // run of any length holds no per-frame memory.
    double FrameCpuQuantile(double q) const;
    double FrameCpuMax() const { return frameCpuMax_; }
    // The state digest (engine/core/digest.h) of the world and of the preference store's
    // keys, types and values: 16 hex digits.
    std::string DigestHex() const;
    // "frames N, cpu per frame median X ms, p99 Y ms, max Z ms, peak memory M MiB,
    // digest HEX".
    std::string StatsLine() const;

private:
    void ApplyStartSettings();
    template <class F>
    void Timed(F&& frame);
    void InstallHost();
    void WireEngine();
    Options options_;
    std::string argv0_;
    HeadlessClock clock_;
    PrefsStore store_;
    ScriptedChannelHost* host_ = nullptr;
    bool started_ = false;
    bool quitDone_ = false;
    long long frames_ = 0;
    int pollHook_ = -1;
    int failedHook_ = -1;
    std::string loadFailure_;
    SessionRecorder* recorder_ = nullptr;
    bool wallClockSet_ = false;  // DateTime's settable clock is in use (this session set it)
    bool desktopHost_ = false;   // headless, answered as the desktop host would
    bool hostPending_ = false;   // the host changes at the next start
    std::string desktopHostSettings_;
    void AdvanceWallClock(double seconds);
    // Frames per CPU time bucket: bucket i holds times from kCpuBucketBase * kCpuBucketGrowth^i.
    static constexpr double kCpuBucketBase = 1e-6, kCpuBucketGrowth = 1.02;
    std::vector<long long> frameCpuBuckets_;
    double frameCpuMax_ = 0;
};

}  // namespace tw::app
