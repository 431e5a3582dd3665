// tailwag_check_layers on tiny trees written here: which includes it reports, in which
// words, and its exit status. Each case runs the real executable on its own folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom first: state; level and survival share a layer; menu on top.
const char* const kOrder =
    "# Layers\n\nSome prose.\n\n```sh\nnot the order\n```\n\n"
    "```layers\nstate\nlevel survival\nmenu\n```\n";

using Files = std::vector<std::pair<std::string, std::string>>;

// The defaults stand for a run that gave no result. A status of -1 matches none of the tool's exit
// codes 0, 1 and 2, so a command that could not be started, or that ended without a normal exit,
// fails the comparison in the test.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines;  // stdout
};

// Each test works in a folder named after itself, so tests run in parallel processes don't
// overwrite each other's trees. The cases inside one test share that folder and run one after the
// other.
class CheckLayers : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(TAILWAG_BINARY_DIR) / "check_layers_trees" / info->name();
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes a fresh tree (the layer order first unless `order` is null) and runs the tool on it.
    Outcome Check(const Files& files, const char* order = kOrder) {
        // The cases of one test reuse the folder, so the files of the case before must go first. A
        // leftover source file would be read too and could add faults or close a cycle.
        fs::remove_all(root_);
        fs::create_directories(root_);
        if (order) Write("docs/layers.md", order);
        for (const auto& [path, text] : files) Write(path, text);
        // The single quotes let both paths contain spaces, as long as neither contains a single
        // quote. The tool's fault count and its error messages go to stderr, which is dropped, so
        // only the fault lines reach the pipe.
        std::string command = "'" + std::string(CHECK_LAYERS_EXE) + "' '" + root_.string() + "' 2>/dev/null";
        Outcome run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        std::string out;
        char buffer[4096];
        // Reads until the tool closes its output, and only then is the pipe closed and the status
        // taken. Splitting into lines waits until all the text is there, so a line that crosses a
        // 4096 byte boundary stays whole.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        int status = pclose(pipe);
        // pclose returns a wait status, not the exit code itself, so the code has to be unpacked
        // before it can be compared with 1 or 2.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream in(out);
        // The final newline adds no empty entry, and empty output gives no lines at all, which is
        // what a passing tree is compared with.
        for (std::string line; std::getline(in, line);) run.lines.push_back(line);
        return run;
    }

private:
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before the tool starts. An empty text still creates the file, which an include
        // such as "../menu/menu.h" needs to be resolved.
        std::ofstream(root_ / path) << text;
    }
    fs::path root_;
};

TEST_F(CheckLayers, PassesOnATreeThatKeepsItsLayers) {
    // Level including survival is allowed because they share a layer and nothing leads back. A
    // file directly in engine/ belongs to no module and forms no edge. Headers written from the
    // root, such as game/menu/menu.h in app/main.cpp, are judged by their path alone and need not
    // exist here.
    const Files clean = {
        {"engine/pch.cpp", "#include \"engine/core/object.h\"\n"},
        {"engine/core/object.h", "#pragma once\n#include <vector>\n#include \"engine/math/vec.h\"\n"},
        {"engine/math/vec.h", "#pragma once\n#include \"vec_detail.h\"\n"},
        {"engine/math/vec_detail.h", "#pragma once\n"},
        {"game/state/saved.h", "#pragma once\n#include \"engine/core/object.h\"\n"},
        {"game/level/game.cpp",
         "#include \"game/level/game.h\"\n#include \"game/state/saved.h\"\n#include \"game/survival/wave.h\"\n"},
        {"game/level/game.h", "#pragma once\n"},
        {"game/survival/wave.h", "#pragma once\n#include \"game/state/saved.h\"\n"},
        {"game/menu/menu.cpp", "  #  include \"game/level/game.h\"\n#include \"../state/saved.h\"\n"},
        // A folder outside the order is fine while it includes only the engine.
        {"game/extra/tool.cpp", "#include \"engine/core/object.h\"\n"},
        {"app/main.cpp", "#include \"app/options.h\"\n#include \"game/menu/menu.h\"\n#include \"engine/pch.h\"\n"},
        {"tools/check.cpp", "#include \"app/options.h\"\n#include \"engine/core/object.h\"\n"},
        // Only source files are read.
        {"game/state/notes.txt", "#include \"game/menu/menu.h\"\n"},
    };
    Outcome run = Check(clean);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, std::vector<std::string>{});
}

TEST_F(CheckLayers, NamesEveryIncludeThatBreaksTheLayers) {
    struct Case {
        const char* name;
        Files files;
        // The whole of stdout in order: layer faults first, by file path and line, then the cycle
        // faults.
        std::vector<std::string> faults;
    };
    // A cycle gives one line for each folder edge in it. In the wrong-way case two includes
    // therefore give three lines: one for state (layer 1) including level (layer 2), and one for
    // each direction of the cycle. Two includes along the same edge share a line, placed at the
    // first of them with the count added. In the ring, engine/input includes engine/core but
    // nothing leads back to it, so it is not named.
    const Case cases[] = {
        {"a game folder includes a higher layer",
         {{"game/state/saved.cpp", "// saved state\n\n#include \"game/menu/menu.h\"\n"}, {"game/menu/menu.h", ""}},
         {"game/state/saved.cpp:3: includes game/menu/menu.h: game/menu is in a higher layer than game/state "
          "(docs/layers.md)"}},
        {"a relative include is resolved before it is judged",
         {{"game/level/game.cpp", "#include \"../menu/menu.h\"\n"}, {"game/menu/menu.h", ""}},
         {"game/level/game.cpp:1: includes ../menu/menu.h: game/menu is in a higher layer than game/level "
          "(docs/layers.md)"}},
        {"the engine includes the game or the app, the game the app",
         {{"engine/core/world.cpp", "#include \"game/state/saved.h\"\n#include \"app/options.h\"\n"},
          {"game/menu/menu.cpp", "#include <vector>\n#include \"app/options.h\"\n"}},
         {"engine/core/world.cpp:1: includes game/state/saved.h: engine/ must not include game/ (it is above it)",
          "engine/core/world.cpp:2: includes app/options.h: engine/ must not include app/ (it is above it)",
          "game/menu/menu.cpp:2: includes app/options.h: game/ must not include app/ (it is above it)"}},
        {"a wrong-way include that closes a cycle",
         {{"game/state/saved.h", "#include \"game/level/game.h\"\n"},
          {"game/level/game.h", "#include \"game/state/saved.h\"\n"}},
         {"game/state/saved.h:1: includes game/level/game.h: game/level is in a higher layer than game/state "
          "(docs/layers.md)",
          "game/level/game.h:1: includes game/state/saved.h: cycle between folders game/level -> game/state -> "
          "game/level",
          "game/state/saved.h:1: includes game/level/game.h: cycle between folders game/state -> game/level -> "
          "game/state"}},
        {"two folders of one layer include each other",
         {{"game/level/game.cpp", "#include \"game/survival/wave.h\"\n#include \"game/survival/horde.h\"\n"},
          {"game/survival/wave.cpp", "#include \"game/level/game.h\"\n"}},
         {"game/level/game.cpp:1: includes game/survival/wave.h: cycle between folders game/level -> game/survival "
          "-> game/level (2 includes from game/level into game/survival)",
          "game/survival/wave.cpp:1: includes game/level/game.h: cycle between folders game/survival -> game/level "
          "-> game/survival"}},
        {"three engine modules in a ring",
         {{"engine/core/object.h", "#include \"engine/math/vec.h\"\n"},
          {"engine/math/vec.h", "#include \"engine/ui/canvas.h\"\n"},
          {"engine/ui/canvas.h", "#include \"engine/core/object.h\"\n"},
          {"engine/input/keys.h", "#include \"engine/core/object.h\"\n"}},
         {"engine/core/object.h:1: includes engine/math/vec.h: cycle between folders engine/core -> engine/math -> "
          "engine/ui -> engine/core",
          "engine/math/vec.h:1: includes engine/ui/canvas.h: cycle between folders engine/math -> engine/ui -> "
          "engine/core -> engine/math",
          "engine/ui/canvas.h:1: includes engine/core/object.h: cycle between folders engine/ui -> engine/core -> "
          "engine/math -> engine/ui"}},
        {"a game folder missing from the order",
         {{"game/extra/tool.cpp", "#include \"game/state/saved.h\"\n"}},
         {"game/extra/tool.cpp:1: includes game/state/saved.h: game/extra is not in the layer order of "
          "docs/layers.md"}},
    };
    for (const Case& c : cases) {
        // All cases fail on the same source lines, so the trace is what tells which one it was.
        SCOPED_TRACE(c.name);
        Outcome run = Check(c.files);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.lines, c.faults);
    }
}

TEST_F(CheckLayers, RefusesToJudgeWithoutAReadableOrder) {
    // With a readable order this include would be a fault, since menu lies above state. Empty
    // output therefore shows that the tool stopped before judging anything.
    const Files tree = {{"game/state/saved.h", "#include \"game/menu/menu.h\"\n"}};
    struct Case {
        const char* name;
        const char* order;  // null: no docs/layers.md
    };
    // A plain fence does not open the block: the line must be exactly ```layers. In the last case
    // menu is already on layer 1 when layer 2 names it again, and the tool refuses to choose
    // between them.
    const Case cases[] = {
        {"no file", nullptr},
        {"no layers block", "# Layers\n\n```\nstate\nmenu\n```\n"},
        {"a folder listed twice", "```layers\nstate menu\nmenu\n```\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = Check(tree, c.order);
        // Status 2 keeps "could not judge" apart from status 1, "found faults".
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.lines, std::vector<std::string>{});
    }
}

}  // namespace
