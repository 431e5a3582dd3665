// Command line of the tailwag executable.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tw::app {

struct Options {
    bool headless = false;
    std::string script;                  // --script FILE
    std::string dataDir;                 // --data DIR ("" = the user data folder)
    std::vector<std::string> assetDirs;  // --assets DIR, searched before the built-in assets
    std::optional<uint32_t> seed;        // --seed N
    std::string lang;                    // --lang en|zh ("" = the system's)
    int fps = 60;                        // --fps N: game-time frames per second of the headless clock
    bool stats = false;                  // --stats
    int width = 1280, height = 720;      // --size WxH
    bool offline = false;                // --offline: network unreachable at start
    std::string scene;                   // --scene NAME: start straight in this scene
    int loadFrames = 10;                 // --load-frames N: frames an asynchronous load takes at least
    int demoFrames = 0;                  // --frames N: how long the built-in demo runs (0 = its default)
    bool help = false;
    bool helpScript = false;  // --help-script: print the play-script commands and checks
    // Names the play-script runner uses; game names live here, never in the engine.
    std::string playerObject = "CharController";
    std::string joystickObject = "Move_Turn_Joystick";
    std::string menuScene = "CatDogStart";  // where the error screen's button goes
    std::string probePlace = "Game";        // the monkey's memory probe: round trips menu - this
    std::string record;                     // --record FILE: write a play script of the session
    double monkeySeconds = 0;  // --monkey SECONDS: random play for that much game time (implies --headless)
    // A scene that cannot be loaded ends a headless run (status 1) instead of leaving
    // the error screen up; tests of the screen itself turn this off.
    bool stopOnLoadFailure = true;
    std::string hostSocket;  // --host-socket PATH: an external channel host on a local socket
    std::string configUrl;   // --config-url URL: the configuration endpoint (http(s), ending with "/")
};

// Parses argv; false with err (and the usage text to print) on a bad argument: an
// unknown option, a missing or empty value, a number out of range, a --data that is not
// a folder or a --script that is one.
bool ParseOptions(int argc, char** argv, Options& out, std::string& err);
const char* Usage();

}  // namespace tw::app
