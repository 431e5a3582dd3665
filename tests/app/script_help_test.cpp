// The play-script help: the README shows exactly what `tailwag --help-script` prints,
// and every row of the command and check tables is in it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/play_script.h"

namespace tw::app {
namespace {

// Both tests take the text ScriptHelpMarkdown builds in this process and hold it against a second
// source: the README's bytes between two marker comments, then the ScriptCommands and ScriptChecks
// tables. They share no state, so their order does not matter.
TEST(ScriptHelp, TheReadmeSectionIsTheHelpOutput) {
    std::ifstream in(std::string(TAILWAG_TEST_DATA) + "/../README.md", std::ios::binary);
    ASSERT_TRUE(in) << "README.md not found next to tests/";
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string readme = ss.str();
    const std::string begin = "<!-- script-commands:begin -->\n", end = "<!-- script-commands:end -->";
    const size_t b = readme.find(begin), e = readme.find(end);
    ASSERT_NE(b, std::string::npos) << "README.md lacks " << begin;
    ASSERT_NE(e, std::string::npos) << "README.md lacks " << end;
    // With the markers reversed, the unsigned length below would wrap round and substr would take
    // the rest of the file.
    ASSERT_LT(b, e);
    EXPECT_EQ(readme.substr(b + begin.size(), e - b - begin.size()), ScriptHelpMarkdown())
        << "README.md's play-script section is not the --help-script output; rewrite it with "
           "`cmake --build --preset debug --target readme-script-commands`";
}

TEST(ScriptHelp, EveryCommandIsOneTableRowAndEveryCheckIsListed) {
    const std::string help = ScriptHelpMarkdown();
    std::istringstream lines(help);
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("| `", 0) == 0) rows.push_back(l);
    // This has to stop the test, since the loop uses the row number as an index into
    // ScriptCommands().
    ASSERT_EQ(rows.size(), ScriptCommands().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name(ScriptCommands()[i].name);
        // The space (arguments follow) or backtick (none do) ends the name, so a longer command
        // with the same beginning does not match.
        EXPECT_TRUE(rows[i].rfind("| `" + name + " ", 0) == 0 || rows[i].rfind("| `" + name + "`", 0) == 0) << rows[i];
    }
    const std::string checks = help.substr(help.find("Checks"));
    for (const ScriptRow& row : ScriptChecks()) {
        const std::string name(row.name);
        EXPECT_TRUE(checks.find("`" + name + " ") != std::string::npos) << name;
    }
}

}  // namespace
}  // namespace tw::app
