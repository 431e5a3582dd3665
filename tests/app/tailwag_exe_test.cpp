// The tailwag executable itself: bad options and bad scripts exit with status 2 and a
// message naming what is wrong (FILE:LINE for script lines) before a frame runs, and
// --help-script prints exactly the README's play-script section.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/play_script.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing output file shows up as a
// failed comparison in the test.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Inside single quotes the shell leaves every character as it is except the quote itself, which is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'. An empty
// argument becomes a bare pair of quotes and so still reaches the program.
std::string ShellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the built program through the shell, with its files in a folder named after the test that
// is emptied before the test starts.
class Executable : public ::testing::Test {
protected:
    fs::path exe = fs::path(TAILWAG_BINARY_DIR) / "app" / "tailwag";
    fs::path dir = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
                   (std::string("exe-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program gives
        // this one message.
        if (!fs::exists(exe)) GTEST_FAIL() << "build the tailwag target first: " << exe;
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        fs::create_directories(dir / "data");
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed out. Writing a std::string keeps NUL bytes in it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    struct Ran {
        int status = -1;
        std::string out, err;
    };
    Ran Run(const std::vector<std::string>& args) {
        std::string cmd = ShellQuoted(exe.string());
        for (auto& a : args) cmd += " " + ShellQuoted(a);
        // Every Run in a test overwrites the same two files, so they are read back before it
        // returns.
        cmd += " >" + ShellQuoted((dir / "out.txt").string()) + " 2>" + ShellQuoted((dir / "err.txt").string());
        Ran r;
        int raw = std::system(cmd.c_str());
        // std::system returns a wait status, from which the exit code has to be extracted; -1
        // marks an end without a normal exit.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadAll(dir / "out.txt");
        r.err = ReadAll(dir / "err.txt");
        return r;
    }
};

TEST_F(Executable, BadOptionsAndScriptsExitTwoWithTheirMessage) {
    const std::string data = (dir / "data").string();
    const std::string file = Write("file.txt", "x");
    const std::string frames = Write("frames.play", "scene Menu\nframes -1\n");
    // The NUL is added as a char because a string literal with it inside would be cut off there on
    // conversion to std::string.
    const std::string nul = Write("nul.play", std::string("frames 1\nkey A") + '\0' + " down\n");
    const std::string shot = Write("shot.play", "screenshot ../../x.png\n");
    const std::string pref = Write("pref.play", "set pref float K 1e99\n");
    // The line is 7 + 60000 + 1 = 60008 bytes, below the limit of 65536, so it reaches the number
    // check and tests how a long value is echoed.
    const std::string huge = Write("huge.play", "frames " + std::string(60000, '7') + "x\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // /dev/zero has no newline and no end, so that case finishes only because reading stops at the
    // line limit. Messages about a script line begin with the script's path; those about an option
    // begin with "tailwag:".
    const Case cases[] = {
        {{"--script", "/dev/zero", "--data", data}, "/dev/zero:1: line longer than 65536 bytes"},
        {{"--script", (dir / "folder").string(), "--data", data},
         "tailwag: --script: '" + (dir / "folder").string() + "' is a folder, not a script"},
        {{"--script", frames, "--data", data}, frames + ":2: frames -1: 'frames': '-1' is not a whole number"},
        {{"--script", nul, "--data", data}, nul + ":2: NUL byte in line"},
        {{"--script", shot, "--data", data},
         shot + ":1: screenshot ../../x.png: 'screenshot': '../../x.png' is not a relative path"},
        {{"--script", pref, "--data", data}, pref + ":1: set pref float K 1e99: 'set': '1e99' is not a finite number"},
        {{"--script", huge, "--data", data}, huge + ":1: frames 7777"},
        {{"--script", frames, "--data", file}, "tailwag: --data: '" + file + "' is not a folder"},
        {{"--headless", "--data", "/dev/null"}, "tailwag: --data: '/dev/null' is not a folder"},
        {{"--headless", "--data", ""}, "tailwag: --data needs a folder, saw an empty value"},
        {{"--headless", "--scene", "", "--data", data}, "tailwag: --scene needs a scene name, saw an empty value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Ran r = Run(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        // Compares the beginning only, so more text may follow the message.
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size(), 2000u) << "no value is echoed whole";
        // The cases share this data folder, so a store created by one would also fail the cases
        // after it.
        EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db")) << "nothing started";
    }
}

TEST_F(Executable, ASceneThatCannotBeLoadedEndsAHeadlessRunWithStatusOne) {
    // The menu damaged: the opening screen would wait for it for ever; a script stops at
    // once (not at its time-out), and so does the built-in demo.
    fs::create_directories(dir / "assets" / "scenes");
    std::ofstream(dir / "assets" / "scenes" / "CatDogStart.json") << "{ broken";
    const std::string data = (dir / "data").string(), assets = (dir / "assets").string();
    const std::string script = Write("menu.play", "until scene CatDogStart 600\n");
    Ran r = Run({"--script", script, "--data", data, "--assets", assets});
    // The script itself is valid, so this is the run's failure status 1 and not the 2 given for a
    // bad script.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(script + ":1: until scene CatDogStart 600: the scene CatDogStart: "), std::string::npos)
        << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    EXPECT_NE(r.err.find("CatDogStart.json"), std::string::npos) << "the file is named";
    // Without a script the built-in demo runs, on the same damaged assets.
    r = Run({"--headless", "--data", data, "--assets", assets});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the scene CatDogStart: "), std::string::npos);
}

TEST_F(Executable, ARecordedScriptRunReplaysToTheDigestItPrinted) {
    const std::string data = (dir / "data").string(), recording = (dir / "run.play").string();
    const std::string script = Write("walk.play",
                                     "scene Game\nwait 1\njoystick 0 1 0.5\nbutton JumpButton press\nwait 1\n");
    // The file written by --record is itself a play script, which the second run takes through
    // --script.
    const Ran first = Run({"--script", script, "--data", data, "--record", recording, "--stats"});
    ASSERT_EQ(first.status, 0) << first.err.substr(first.err.size() > 2000 ? first.err.size() - 2000 : 0);
    const size_t at = first.out.find("digest ");
    ASSERT_NE(at, std::string::npos) << first.out;
    // The replay gets its own folder, so preferences saved by the first run cannot change its
    // start.
    fs::create_directories(dir / "replay");
    const Ran replay = Run({"--script", recording, "--data", (dir / "replay").string(), "--stats"});
    EXPECT_EQ(replay.status, 0) << replay.err.substr(replay.err.size() > 2000 ? replay.err.size() - 2000 : 0);
    // The 23 characters are the 7 of "digest " and the 16 after them, so the rest of the
    // statistics may differ between the runs.
    EXPECT_NE(replay.out.find(first.out.substr(at, 23)), std::string::npos) << first.out << replay.out;
}

TEST_F(Executable, HelpScriptPrintsTheTableAndChecks) {
    const Ran r = Run({"--help-script"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Together with the README comparison in the ScriptHelp tests, this ties the program's real
    // output to the README.
    EXPECT_EQ(r.out, ScriptHelpMarkdown());
}

}  // namespace
}  // namespace tw::app
