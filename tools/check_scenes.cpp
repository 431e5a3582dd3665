// tailwag_check_scenes [--assets DIR]... [--builtin DIR]
//
// Loads every scene and template file of the built-in asset folder and of each extra
// folder (as the game would see them, extra folders first), checks the layer table, the
// build list and the place table (places.json) against the scenes, prints one line per
// problem on stdout and exits 1 when there is any (2 for a bad command line). --layout
// adds the screen layout check (tools/layout_check.h).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/layers.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"
#include "game/achievements/leaderboard_services.h"
#include "game/level/game.h"
#include "game/state/places.h"
#include "tools/layout_check.h"

namespace fs = std::filesystem;
using namespace tw;

namespace {

struct Checker {
    std::set<std::string> printed;
    int problems = 0;
    int scenes = 0;
    int templates = 0;

    void Problem(const std::string& line) {
        if (!printed.insert(line).second) return;
        ++problems;
        std::printf("%s\n", line.c_str());
    }

    // Every .json below folder/sub in a stable order, as asset paths ("scenes/A.json").
    static std::vector<std::string> JsonFiles(const fs::path& folder, const std::string& sub) {
        std::vector<std::string> out;
        std::error_code ec;
        fs::path base = folder / sub;
        if (!fs::is_directory(base, ec)) return out;
        for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
            std::u8string rel = fs::relative(it->path(), folder, ec).generic_u8string();
            out.emplace_back(rel.begin(), rel.end());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::optional<std::string> Read(const fs::path& file) {
        auto text = Assets::ReadFile(file);
        if (!text) Problem(Assets::DisplayName(file) + ": cannot be read");
        return text;
    }

    void CheckLayers(const fs::path& folder) {
        fs::path file = folder / "layers.json";
        std::error_code ec;
        if (!fs::exists(file, ec)) return;
        if (auto text = Read(file)) Layers::LoadFromText(*text, Assets::DisplayName(file));  // logs problems
    }

    void CheckBuildList(const fs::path& folder, bool required) {
        fs::path file = folder / "scenes" / "build.json";
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            if (required) Problem(Assets::DisplayName(file) + ": missing (the build list)");
            return;
        }
        auto text = Read(file);
        if (!text) return;
        std::vector<std::string> names, errors;
        Assets::ReadBuildList(*text, Assets::DisplayName(file), names, errors);
        for (auto& e : errors) Problem(e);
        for (size_t i = 0; i < names.size(); ++i)
            if (!Assets::SceneFileExists(names[i]))
                Problem(Assets::DisplayName(file) + ": /scenes/" + std::to_string(i) + ": no scene file scenes/" +
                        names[i] + ".json in the asset folders");
    }

    void CheckFolder(const fs::path& folder, bool builtIn) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            Problem(Assets::DisplayName(folder) + ": no such asset folder");
            return;
        }
        CheckBuildList(folder, builtIn);
        for (const std::string& rel : JsonFiles(folder, "scenes")) {
            if (rel == "scenes/build.json") continue;
            fs::path file = Assets::Join(folder, rel);
            auto text = Read(file);
            if (!text) continue;
            ++scenes;
            std::vector<std::unique_ptr<GameObject>> roots;
            std::vector<std::string> errors;
            SceneFile::ReadScene(*text, Assets::DisplayName(file), roots, errors);
            for (auto& e : errors) Problem(e);
        }
        for (const char* sub : {"templates", "resources"})
            for (const std::string& rel : JsonFiles(folder, sub)) {
                fs::path file = Assets::Join(folder, rel);
                auto text = Read(file);
                if (!text) continue;
                ++templates;
                std::vector<std::string> errors;
                SceneFile::ReadTemplate(*text, Assets::DisplayName(file), errors);
                for (auto& e : errors) Problem(e);
            }
    }

    // What the place table needs to know of a scene as the game would build it.
    struct SceneFacts {
        bool built = false;
        int handlers = 0;         // AchievementHandler components, inactive ones too
        bool controller = false;  // has a level controller (Game)
    };
    std::map<std::string, SceneFacts> facts;

    const SceneFacts& Facts(const std::string& scene) {
        auto it = facts.find(scene);
        if (it != facts.end()) return it->second;
        SceneFacts f;
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        // A scene that does not build was reported by the folder checks already.
        if (Assets::SceneFileExists(scene) && Assets::BuildScene(scene, roots, err)) {
            f.built = true;
            for (auto& r : roots) {
                f.handlers += int(r->GetComponentsInChildren<game::AchievementHandler>(true).size());
                f.controller = f.controller || !r->GetComponentsInChildren<game::Game>(true).empty();
            }
        }
        return facts.emplace(scene, f).first->second;
    }

    // The merged place table (its row problems are logged as it is read) against the
    // scenes; then every scene of the build list with a level controller has a row.
    void CheckPlaces() {
        game::Places::Reset();
        const game::PlaceTable& table = game::Places::Table();
        game::Places::CheckFacts check;
        check.sceneExists = [](const std::string& scene) { return Assets::SceneFileExists(scene); };
        check.handlerCount = [this](const std::string& scene) {
            const SceneFacts& f = Facts(scene);
            return f.built ? f.handlers : -1;
        };
        for (const std::string& p : game::Places::Check(table, check)) Problem(p);

        auto file = Assets::FindFile("scenes/build.json");
        auto text = file ? Assets::ReadFile(*file) : std::nullopt;
        if (!text) return;  // reported by the build list check
        std::vector<std::string> names, errors;
        if (!Assets::ReadBuildList(*text, Assets::DisplayName(*file), names, errors)) return;
        for (size_t i = 0; i < names.size(); ++i)
            if (!game::Places::ByScene(names[i]) && Facts(names[i]).controller)
                Problem(Assets::DisplayName(*file) + ": /scenes/" + std::to_string(i) + ": '" + names[i] +
                        "' has a level controller (Game) but no row in places.json");
    }
};

int Usage() {
    std::fprintf(stderr, "usage: tailwag_check_scenes [--assets DIR]... [--builtin DIR]\n");
    std::fprintf(stderr, "%s", layout::UsageText());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    AssetsOptions options;
    layout::Options layoutOptions;
    options.builtInFolder = Assets::DefaultBuiltInFolder(argc > 0 ? argv[0] : "");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--assets" || a == "--builtin") && i + 1 < argc) {
            if (a == "--assets")
                options.extraFolders.emplace_back(argv[++i]);
            else
                options.builtInFolder = argv[++i];
        } else if (!layout::ParseArgument(argc, argv, i, layoutOptions)) {
            return Usage();
        }
    }

    Checker checker;
    bool capture = true;
    Log::SetConsole(false);
    Log::AddSink([&](const LogEntry& e) {
        if (capture && e.level == LogLevel::Error) checker.Problem(e.text);
    });

    // Every layer table on its own first; then Init leaves the one the game would use.
    // Init's own complaints are the folder checks' findings in other words.
    for (auto& f : options.extraFolders) checker.CheckLayers(f);
    checker.CheckLayers(options.builtInFolder);
    capture = false;
    Assets::Init(options);
    capture = true;

    for (auto& f : options.extraFolders) checker.CheckFolder(f, false);
    checker.CheckFolder(options.builtInFolder, true);
    checker.CheckPlaces();
    capture = false;  // the game's own log lines while it runs are no findings
    if (layoutOptions.enabled) layout::Run(layoutOptions, options, [&](const std::string& l) { checker.Problem(l); });

    std::fprintf(stderr, "tailwag_check_scenes: %d scene file(s), %d template file(s), %d problem(s)\n", checker.scenes,
                 checker.templates, checker.problems);
    return checker.problems ? 1 : 0;
}
