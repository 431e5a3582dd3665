// The command line: values that are missing, empty or of the wrong kind are refused with
// a message, before anything starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"

namespace tw::app {
namespace {

// Feeds argument lists to ParseOptions and checks the verdict, the fields it fills in and the
// start of the message it leaves. Parse puts a program name in front, so the cases list only what
// follows it, and owns the strings while the raw pointers to them are in use. The fixture lays out
// one folder and one plain file for each test, which the cases use as good or bad values.
bool Parse(std::vector<std::string> args, Options& o, std::string& err) {
    args.insert(args.begin(), "tailwag");
    // The pointers are taken after the insert, because inserting moves the strings and would leave
    // earlier pointers stale.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseOptions(int(argv.size()), argv.data(), o, err);
}

class CommandLine : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests do not share files. `dir` must stay declared
    // before `file`, whose initializer reads it.
    std::filesystem::path dir = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
                                (std::string("options-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string file = (dir / "file.txt").string();
    void SetUp() override {
        // Leftovers of an earlier run go first. Creating `folder` also creates `dir`, which the
        // file below needs.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "folder");
        std::ofstream(file) << "not a folder";
    }
};

TEST_F(CommandLine, BadValuesAreRefusedWithWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are compared as prefixes, so a row may stop early, as the "nan" and "86401" rows
    // do.
    const Case cases[] = {
        {{"--data", file}, "--data: '" + file + "' is not a folder"},
        {{"--data", "/dev/null"}, "--data: '/dev/null' is not a folder"},
        {{"--data", file + "/below"}, "--data: '" + file + "/below' cannot be used"},
        {{"--data", ""}, "--data needs a folder, saw an empty value"},
        {{"--scene", ""}, "--scene needs a scene name, saw an empty value"},
        {{"--script", ""}, "--script needs a file, saw an empty value"},
        {{"--script", (dir / "folder").string()},
         "--script: '" + (dir / "folder").string() + "' is a folder, not a script"},
        {{"--assets", ""}, "--assets needs a folder, saw an empty value"},
        {{"--host-socket", ""}, "--host-socket needs a socket path, saw an empty value"},
        {{"--config-url"}, "--config-url needs an address"},
        {{"--config-url", ""}, "--config-url needs an address, saw an empty value"},
        {{"--data"}, "--data needs a folder"},
        {{"--seed", "-1"}, "--seed: '-1' is not a number"},
        {{"--fps", "0"}, "--fps takes 1..1000"},
        {{"--wobble"}, "unknown argument '--wobble'"},
        {{"--record", (dir / "folder").string()},
         "--record: '" + (dir / "folder").string() + "' is a folder, not a file"},
        {{"--record", ""}, "--record needs a file, saw an empty value"},
        {{"--monkey", "0"}, "--monkey takes seconds of game time, above 0 and at most 86400"},
        {{"--monkey", "nan"}, "--monkey takes seconds of game time"},
        {{"--monkey", "86401"}, "--monkey takes seconds of game time"},
        {{"--monkey", "5", "--script", file}, "--monkey and --script cannot go together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Options o;
        std::string err;
        EXPECT_FALSE(Parse(c.args, o, err));
        // A message shorter than the expected text, or an empty one, fails here too.
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
    }
}

TEST_F(CommandLine, GoodValuesAreTaken) {
    Options o;
    std::string err;
    const std::string data = (dir / "folder").string(), fresh = (dir / "not-yet").string();
    ASSERT_TRUE(Parse({"--data", data, "--script", file, "--scene", "Menu", "--help-script"}, o, err)) << err;
    EXPECT_EQ(o.dataDir, data);
    EXPECT_EQ(o.script, file);
    // No argument above asks for headless; giving a script is enough.
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Menu");
    EXPECT_TRUE(o.helpScript);
    ASSERT_TRUE(Parse({"--data", fresh}, o, err)) << "a data folder that is not there yet is made: " << err;
    // A fresh object is needed: `o.headless` is already true and would hide a --monkey that does
    // not set it.
    Options m;
    ASSERT_TRUE(Parse({"--monkey", "120", "--record", (dir / "run.play").string()}, m, err)) << err;
    EXPECT_EQ(m.monkeySeconds, 120);
    EXPECT_TRUE(m.headless) << "the monkey plays headless";
    EXPECT_EQ(m.record, (dir / "run.play").string());
}

TEST_F(CommandLine, EchoedArgumentsAreCut) {
    Options o;
    std::string err;
    // The message may quote the argument, but not all 100000 characters of it.
    EXPECT_FALSE(Parse({"--" + std::string(100000, 'x')}, o, err));
    EXPECT_LT(err.size(), 400u);
    EXPECT_FALSE(Parse({"--seed", std::string(100000, '9')}, o, err));
    EXPECT_LT(err.size(), 400u);
}

}  // namespace
}  // namespace tw::app
