// tailwag: the game. A window when a display is there (and the desktop front end is
// built), else a headless run; --script runs a play script, see the README.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/game_session.h"
#include "app/options.h"
#include "app/play_script.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

// What `tailwag --headless` plays without a script: a few seconds of the first
// scene, then a dump of what is on stage.
const char* kDemoScript =
    "# built-in demo\n"
    "frames 2\n"
    "dump\n"
    "wait 3\n"
    "dump\n";

int RunScript(tw::app::GameSession& session, const std::string& text, const std::string& name) {
    tw::app::Script script;
    std::string err;
    if (!tw::app::ParseScript(text, name, script, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 2;
    }
    // `scene` first: start straight there; else the game starts at its first other command.
    tw::app::ScriptRunner runner(session);
    int rc = runner.Run(script);
    return rc;
}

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
    if (!opts.headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        bool hasDisplay = (display && *display) || (wayland && *wayland);
        std::fprintf(stderr, "tailwag: %s; running the headless demo instead\n",
                     hasDisplay ? "this build has no window front end yet" : "no display found");
        opts.headless = true;
    }
    std::string scriptText, scriptName;
    if (!opts.script.empty()) {
        std::ifstream in(opts.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tailwag: cannot read script %s\n", opts.script.c_str());
            return 2;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        scriptText = ss.str();
        scriptName = opts.script;
    } else {
        scriptText = kDemoScript;
        if (opts.demoFrames > 0) scriptText = "frames " + std::to_string(opts.demoFrames) + "\ndump\n";
        scriptName = "(demo)";
    }
    tw::app::GameSession session(opts, argv[0]);
    if (!session.Init()) return 2;
    if (!opts.scene.empty()) {
        if (!tw::SceneManager::SceneExists(opts.scene)) {
            std::fprintf(stderr, "tailwag: no scene named %s\n", opts.scene.c_str());
            return 2;
        }
        session.Start(opts.scene);
        session.Frame();
    }
    int rc = RunScript(session, scriptText, scriptName);
    session.Quit();
    if (opts.stats) std::printf("%s\n", session.StatsLine().c_str());
    return rc;
}
