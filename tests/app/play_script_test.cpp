// The play-script reader: word splitting, command shapes and its messages.
#include <gtest/gtest.h>

#include "app/play_script.h"

namespace tw::app {
namespace {

TEST(PlayScript, WordsSplitAsAShellDoes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"frames 10", {"frames", "10"}},
        {"  expect   text  Title \"Hello world\"  ", {"expect", "text", "Title", "Hello world"}},
        {"type Box \"say \\\"hi\\\" \\\\ ok\"", {"type", "Box", "say \"hi\" \\ ok"}},
        {"expect text A \"\"", {"expect", "text", "A", ""}},
        {"host callMsg \"a#b\" # a comment", {"host", "callMsg", "a#b"}},
        {"# only a comment", {}},
        {"set pref string name \"小狗\"", {"set", "pref", "string", "name", "小狗"}},
        {"tap 1 2\r", {"tap", "1", "2"}},
        {"key a#b down", {"key", "a#b", "down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> out;
        std::string err;
        ASSERT_TRUE(SplitWords(c.line, out, err)) << err;
        EXPECT_EQ(out, c.words);
    }
    std::vector<std::string> out;
    std::string err;
    EXPECT_FALSE(SplitWords("text A \"open", out, err));
    EXPECT_EQ(err, "unterminated quote");
}

TEST(PlayScript, EveryCommandFamilyIsAcceptedInItsDocumentedShapes) {
    const char* good =
        "scene Menu\nframes 3\nwait 0.5\nuntil scene Game\nuntil scene Game 20\nuntil count Pet 2 5\n"
        "until field Pet.speed 3.5 10\nuntil field Stage Pet.speed 3.5\nclick Root/Button\ntap 10 20\n"
        "drag 1 2 3 4 0.5\ncall Game.Win\ncall Stage Game.Win\ncall Game.Add 5\ncall Stage Game.Add \"{\\\"a\\\":1}\"\n"
        "joystick 0 1\njoystick 0 1 2\nrelease\nbutton Jump press\nkey Space down\ntype Field \"abc\"\n"
        "teleport Sofa\nteleport Sofa 0 1 0\nhost callMsg \"x\"\nhost-answer video no\nhost-answer channel \"{}\"\n"
        "set pref int Coins 5\nset pref string Name \"x y\"\ndelete pref Coins\nrestart\nseed 7\nlang zh\nmark\n"
        "screenshot shot.png\ndump\ndump Stage\nset network off\nexpect opened \"https://example.org\"\n"
        "expect scene A\nexpect active A true\nexpect exists A false\nexpect text A \"t\"\nexpect text A ~ \"t\"\n"
        "expect pref int K 1\nexpect pref string K ~ \"x\"\nexpect pref absent K\nexpect log \"x\"\n"
        "expect nolog \"x\"\nexpect field T.f 1\nexpect field P T.f 1\nexpect fill Bar 0.5\nexpect timescale 0\n"
        "expect host-sent onReady\nexpect host-sent ADShowVideo \"Coins\"\nexpect file photo.png\nexpect count Pet 1\n";
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript(good, "good.play", s, err)) << err;
    EXPECT_EQ(s.lines.size(), 56u);
    EXPECT_EQ(s.lines[4].line, 5);
    EXPECT_TRUE(UntilHasTimeout(s.lines[4].args));
    EXPECT_FALSE(UntilHasTimeout(s.lines[3].args));
    EXPECT_TRUE(UntilHasTimeout(s.lines[5].args));
    EXPECT_TRUE(UntilHasTimeout(s.lines[6].args)) << "a number is never TYPE.FIELD";
    EXPECT_FALSE(UntilHasTimeout(s.lines[7].args));
}

TEST(PlayScript, BadLinesNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\njump 3\n", "t.play:2: jump 3: unknown command 'jump'"},
        {"frames\n", "t.play:1: frames: 'frames' takes 1 arguments, got 0"},
        {"frames many\n", "t.play:1: frames many: 'frames': 'many' is not a number"},
        {"expect colour A red\n", "t.play:1: expect colour A red: unknown check 'colour'"},
        {"expect active A maybe\n", "'active' takes PATH true|false"},
        {"key Space hold\n", "'key' takes NAME down|up|press"},
        {"set pref bool K 1\n", "'set' takes pref int|float|string KEY VALUE or network on|off"},
        {"lang fr\n", "'lang' takes en|zh"},
        {"\n\n  text \"x\n", "t.play:3: unterminated quote"},
        {"teleport A 1 2\n", "'teleport' takes PATH [DX DY DZ]"},
        {"expect pref string K ! x\n", "'pref' takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Script s;
        std::string err;
        EXPECT_FALSE(ParseScript(c.text, "t.play", s, err));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace tw::app
