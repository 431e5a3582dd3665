#include "app/options.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/play_script.h"

namespace tw::app {

const char* Usage() {
    return "usage: tailwag [--headless] [--script FILE] [--scene NAME] [--data DIR] [--assets DIR]...\n"
           "               [--seed N] [--lang en|zh] [--fps N] [--size WxH] [--load-frames N]\n"
           "               [--frames N] [--offline] [--host-socket PATH] [--stats] [--help-script]\n"
           "               [--record FILE] [--monkey SECONDS] [--config-url URL]\n"
           "  --headless      no window: a fixed game-time clock, as fast as the machine runs\n"
           "  --script FILE   run a play script (implies --headless); exit 0 when every check held,\n"
           "                  1 at the first failed check, 2 for an unreadable script\n"
           "  --scene NAME    start straight in a scene instead of build index 0\n"
           "  --data DIR      data folder (preferences, photos); default: the user data folder\n"
           "  --assets DIR    extra asset folder searched before the built-in one\n"
           "  --host-socket PATH  listen for an external channel host on a local socket\n"
           "  --config-url URL  the configuration endpoint (http or https, ending with /); default: none\n"
           "  --stats         print frames, CPU time per frame, peak memory and the state digest at exit\n"
           "  --help-script   print the play-script commands and checks (markdown)\n"
           "  --record FILE   write a play script of the session (window, script or monkey) that replays it\n"
           "  --monkey SECONDS  play randomly for SECONDS of game time (headless, seeded by --seed); exit 1\n"
           "                  on a crash, an error line, a failed check or growing memory\n";
}

namespace {
bool ToInt(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// "" when `dir` can be the data folder: a folder, or a path not there yet.
std::string DataFolderProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return "cannot be used (" + ec.message() + ")";
    if (fs::exists(st) && !fs::is_directory(st)) return "is not a folder";
    return "";
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                err = a + " needs " + what;
                return nullptr;
            }
            if (!*argv[i + 1]) {
                err = a + " needs " + what + ", saw an empty value";
                return nullptr;
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            const char* v = value("a file");
            if (!v) return false;
            std::error_code ec;
            if (std::filesystem::is_directory(v, ec))
                return err = "--script: '" + ShownValue(v) + "' is a folder, not a script", false;
            o.script = v;
            o.headless = true;
        } else if (a == "--data") {
            const char* v = value("a folder");
            if (!v) return false;
            if (std::string why = DataFolderProblem(v); !why.empty())
                return err = "--data: '" + ShownValue(v) + "' " + why, false;
            o.dataDir = v;
        } else if (a == "--assets") {
            const char* v = value("a folder");
            if (!v) return false;
            o.assetDirs.push_back(v);
        } else if (a == "--seed") {
            const char* v = value("a number");
            if (!v) return false;
            if (!ToInt(v, 0, 4294967295L, n)) return err = "--seed: '" + ShownValue(v) + "' is not a number", false;
            o.seed = uint32_t(n);
        } else if (a == "--lang") {
            const char* v = value("en or zh");
            if (!v) return false;
            if (std::strcmp(v, "en") && std::strcmp(v, "zh")) return err = "--lang takes en or zh", false;
            o.lang = v;
        } else if (a == "--fps") {
            const char* v = value("a number");
            if (!v) return false;
            if (!ToInt(v, 1, 1000, n)) return err = "--fps takes 1..1000", false;
            o.fps = int(n);
        } else if (a == "--load-frames") {
            const char* v = value("a number");
            if (!v) return false;
            if (!ToInt(v, 1, 100000, n)) return err = "--load-frames takes a positive number", false;
            o.loadFrames = int(n);
        } else if (a == "--frames") {
            const char* v = value("a number");
            if (!v) return false;
            if (!ToInt(v, 1, 100000000, n)) return err = "--frames takes a positive number", false;
            o.demoFrames = int(n);
        } else if (a == "--size") {
            const char* v = value("WxH");
            if (!v) return false;
            std::string s = v;
            auto x = s.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !ToInt(s.substr(0, x).c_str(), 16, 16384, w) ||
                !ToInt(s.substr(x + 1).c_str(), 16, 16384, h))
                return err = "--size takes WxH, e.g. 1280x720", false;
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return false;
            o.scene = v;
        } else if (a == "--host-socket") {
            const char* v = value("a socket path");
            if (!v) return false;
            o.hostSocket = v;
        } else if (a == "--config-url") {
            const char* v = value("an address");
            if (!v) return false;
            o.configUrl = v;  // checked when the session sets it: a refused one is logged, none is used
        } else if (a == "--record") {
            const char* v = value("a file");
            if (!v) return false;
            std::error_code ec;
            if (std::filesystem::is_directory(v, ec))
                return err = "--record: '" + ShownValue(v) + "' is a folder, not a file", false;
            o.record = v;
        } else if (a == "--monkey") {
            const char* v = value("a number of seconds");
            if (!v) return false;
            char* end = nullptr;
            const double seconds = std::strtod(v, &end);
            if (*end || !(seconds > 0) || seconds > 86400)
                return err = "--monkey takes seconds of game time, above 0 and at most 86400", false;
            o.monkeySeconds = seconds;
            o.headless = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--help-script") {
            o.helpScript = true;
        } else {
            err = "unknown argument '" + ShownValue(a) + "'";
            return false;
        }
    }
    if (o.monkeySeconds > 0 && !o.script.empty()) return err = "--monkey and --script cannot go together", false;
    return true;
}

}  // namespace tw::app
