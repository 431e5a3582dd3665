// tailwag: the game. A window when a display is there (and the desktop front end is
// built), else a headless run; --script runs a play script, see the README.
#include <cstdio>
#include <cstdlib>

#include "app/game_session.h"
#include "app/monkey.h"
#include "app/options.h"
#include "app/play_script.h"
#include "app/recorder.h"
#include "app/script_runner.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#if TAILWAG_HAS_SDL
#include "engine/platform/sdl/desktop.h"
#endif

namespace {

// What `tailwag --headless` plays without a script: a few seconds of the first
// scene, then a dump of what is on stage.
const char* kDemoScript =
    "# built-in demo\n"
    "frames 2\n"
    "dump\n"
    "wait 3\n"
    "dump\n";

// The script to run: --script FILE, else the built-in demo. false (said why) when it
// cannot be read or has a bad line.
bool LoadScript(const tw::app::Options& opts, tw::app::Script& script) {
    std::string text, name, err;
    if (!opts.script.empty()) {
        if (!tw::app::ReadScriptFile(opts.script, text, err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            return false;
        }
        name = opts.script;
    } else {
        text = kDemoScript;
        if (opts.demoFrames > 0) text = "frames " + std::to_string(opts.demoFrames) + "\ndump\n";
        name = "(demo)";
    }
    if (!tw::app::ParseScript(text, name, script, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return false;
    }
    return true;
}

#if TAILWAG_HAS_SDL
// The game's controls on a keyboard and a gamepad. Space is the game's own key and
// stays unbound; Escape (and B or Back on a gamepad) is the back key the game reads.
tw::sdl::ControlBindings DesktopControls(const tw::app::Options& opts) {
    using tw::Key;
    using tw::sdl::PadButton;
    tw::sdl::ControlBindings b;
    b.joystick = opts.joystickObject;
    b.moves = tw::sdl::ControlBindings::DefaultMoves();
    b.buttons = {
        {"PunchButton", {Key::F, Key::J}, {PadButton::X}},
        {"ActionButton", {Key::E, Key::Return}, {PadButton::A}},
    };
    b.padKeys = {{PadButton::B, Key::Escape}, {PadButton::Back, Key::Escape}};
    return b;
}

// The windowed run: frames on real time until the window closes, SIGINT or the game quits.
// The first frame runs right after the start, before any event is read (as a script's
// `scene` does), so a recording replays from the same first frame.
int RunWindowed(tw::app::GameSession& session, tw::sdl::Desktop& desktop) {
    const tw::app::Options& opts = session.Opts();
    tw::app::SessionRecorder* recorder = session.Recorder();
    desktop.SetControls(DesktopControls(opts));
    auto pause = [&session, recorder](bool paused) {
        session.Pause(paused);
        // No frame runs while the window is away; the clock jumps to the time it came back.
        if (!paused && recorder)
            recorder->Line("clock " + tw::app::SessionRecorder::Word(session.SetWallClockToNow().ToText()));
    };
    desktop.SetHandlers({[&] { session.Quit(); }, pause, nullptr});
    desktop.SetFrameRunner([&](double seconds) { session.RealFrame(seconds); });
    if (recorder) desktop.Events().SetObserver([recorder](const tw::FedInput& f) { recorder->Feed(f); });
    session.Start(opts.scene);
    session.RealFrame(1.0 / 60.0);
    desktop.Run();
    if (recorder) recorder->Finish(session.DigestHex());
    session.Quit();
    tw::Audio::Shutdown();  // the mixer closes before the platform does
    desktop.Shutdown();
    return 0;
}

// A window when a display and a GL context are there; false (said why) otherwise.
bool OpenDesktop(const tw::app::Options& opts, tw::sdl::Desktop& desktop) {
    if (!tw::sdl::DisplayPresent()) {
        std::fprintf(stderr, "tailwag: no display found; running the headless demo instead\n");
        return false;
    }
    if (!desktop.Init()) {
        std::fprintf(stderr, "tailwag: the display did not start; running the headless demo instead\n");
        return false;
    }
    tw::sdl::WindowSettings window;
    window.width = opts.width;
    window.height = opts.height;
    if (!desktop.OpenWindow(window)) {
        desktop.Shutdown();
        std::fprintf(stderr, "tailwag: no OpenGL window; running the headless demo instead\n");
        return false;
    }
    desktop.InstallRenderer();  // without it the window shows a plain colour (logged)
    // Before the session starts, so --lang still wins over the system's language.
    tw::sdl::Desktop::InstallServices();
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    tw::app::Options opts;
    std::string err;
    if (!tw::app::ParseOptions(argc, argv, opts, err)) {
        std::fprintf(stderr, "tailwag: %s\n%s", err.c_str(), tw::app::Usage());
        return 2;
    }
    if (opts.help) {
        std::fputs(tw::app::Usage(), stdout);
        return 0;
    }
    if (opts.helpScript) {
        std::fputs(tw::app::ScriptHelpMarkdown().c_str(), stdout);
        return 0;
    }
#if TAILWAG_HAS_SDL
    tw::sdl::Desktop desktop;
    if (!opts.headless && !OpenDesktop(opts, desktop)) opts.headless = true;
#else
    if (!opts.headless) {
        std::fprintf(stderr, "tailwag: this build has no window front end; running the headless demo instead\n");
        opts.headless = true;
    }
#endif
    // Read and check the script before the session starts (--script implies --headless,
    // so a bad script never opens a window).
    tw::app::Script script;
    if (opts.headless && opts.monkeySeconds <= 0 && !LoadScript(opts, script)) return 2;
    tw::app::GameSession session(opts, argv[0]);
    if (!session.Init()) return 2;
    if (!opts.scene.empty() && !tw::SceneManager::SceneExists(opts.scene)) {
        std::fprintf(stderr, "tailwag: no scene named %s\n", tw::app::ShownValue(opts.scene).c_str());
        return 2;
    }
    tw::app::SessionRecorder recorder;
    if (!opts.record.empty()) {
        if (!recorder.Open(opts.record, err)) {
            std::fprintf(stderr, "tailwag: %s\n", err.c_str());
            return 2;
        }
        recorder.WriteHeader(session, !opts.headless && opts.hostSocket.empty());
        session.SetRecorder(&recorder);
    }
#if TAILWAG_HAS_SDL
    if (!opts.headless) {
        int rc = RunWindowed(session, desktop);
        if (opts.stats) std::printf("%s\n", session.StatsLine().c_str());
        return rc;
    }
#endif
    if (!opts.scene.empty()) {
        session.Start(opts.scene);
        session.Frame();
    }
    // `scene` first: start straight there; else the game starts at its first other command.
    tw::app::ScriptRunner runner(session);
    int rc = 0;
    if (opts.monkeySeconds > 0)
        rc = tw::app::Monkey(session, runner, opts.seed.value_or(1)).Run(opts.monkeySeconds);
    else
        rc = runner.Run(script);
    if (recorder.IsOpen()) recorder.Finish(session.DigestHex());
    session.Quit();
    tw::Audio::Shutdown();
    if (opts.stats) std::printf("%s\n", session.StatsLine().c_str());
    return rc;
}
