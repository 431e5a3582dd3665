// The play-script reader: word splitting, command shapes and its messages.
#include <gtest/gtest.h>

#include "app/play_script.h"

namespace tw::app {
namespace {

// Checks how script text becomes commands, without starting a game. SplitWords turns one line into
// words, and ParseScript does so for a whole text, checks each command's shape and values, and
// yields lines that keep their arguments and 1-based line number. A refusal comes back as false
// with a message, which the tests compare in full or in part. The later tests cover numeric
// bounds, size limits, the shortening of echoed values and the lookup tables for commands and
// checks.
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
        // Fresh for each row, so words left by one line cannot pass for those of the next.
        std::vector<std::string> out;
        std::string err;
        ASSERT_TRUE(SplitWords(c.line, out, err)) << err;
        EXPECT_EQ(out, c.words);
    }
    std::vector<std::string> out;
    std::string err;
    EXPECT_FALSE(SplitWords("text A \"open", out, err));
    // The splitter knows neither file nor line, so its message is bare; ParseScript puts
    // "t.play:3: " or the like in front.
    EXPECT_EQ(err, "unterminated quote");
}

TEST(PlayScript, EveryCommandFamilyIsAcceptedInItsDocumentedShapes) {
    // The literals join into one text, so only the \n inside them end a line. A new command shape
    // needs a line here and a higher count below; adding it in the middle also shifts the indexes
    // used below.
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
        "expect host-sent onReady\nexpect host-sent ADShowVideo \"Coins\"\nexpect file photo.png\nexpect count Pet 1\n"
        // What recordings write.
        "frametime 0.016712\nframetime default\nclock \"2026/12/25 18:01:08\"\nhost-answer desktop \"{}\"\n"
        "feed key W down\nfeed key Escape up\nfeed move 10.5 20\nfeed mouse 0 down\nfeed scroll 0 -1\n"
        "feed touch 1 began 5 6\nfeed touch 1 canceled 5 6\nfeed letgo\nfeed text \"h i\"\nfeed edit backspace\n"
        "feed edit submit\nfeed joystick 0.5 -1\nfeed joystick release\nfeed button PunchButton down\n"
        "feed button ActionButton press\nfeed screen 1280 720\nexpect digest 0123456789abcdef\n"
        "until digest 0123456789abcdef 2\n";
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript(good, "good.play", s, err)) << err;
    // One entry for each command line; the text has no blank or comment lines that would make the
    // two differ.
    EXPECT_EQ(s.lines.size(), 78u);
    // Index 4 is the fifth line, as line numbers start at 1.
    EXPECT_EQ(s.lines[4].line, 5);
    EXPECT_TRUE(UntilHasTimeout(s.lines[4].args));
    EXPECT_FALSE(UntilHasTimeout(s.lines[3].args));
    // `until count Pet 2 5` waits for the count 2, and the 5 is the timeout.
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
        // A search rather than an equality, so that rows can leave out the position and the echoed
        // command.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace tw::app

namespace tw::app {
namespace {

// Reads `text` and returns the reader's message ("" when it took the script).
std::string ReadError(const std::string& text) {
    Script s;
    std::string err;
    return ParseScript(text, "t.play", s, err) ? "" : err;
}

// Values are refused while the script is read, so a bad number late in a script is found before
// its first line runs. The bound depends on the argument's role, not only on the command: in
// `drag` the first four numbers are coordinates within a million either way, while the fifth is a
// time from 0 to 86400, so nan gets a different message in each place.
TEST(PlayScript, NumbersOutOfTheirBoundsAndPathsOutOfTheDataFolderFailAtReading) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Text that is no number at all, such as `many`, gets a plainer message than a number of the
    // wrong kind, such as 1.5 for an int. nan and inf do parse as numbers, so the range check has
    // to turn them away. Several rows sit one step past a limit: 4294967296 is one above the
    // largest 32-bit seed, and +315360001 is one second above 3650 days. `shots/../../x.png` goes
    // down one folder and up two, so it ends outside the data folder.
    const Case cases[] = {
        {"frames 1000000000",
         "t.play:1: frames 1000000000: 'frames': '1000000000' is not a whole number from 0 to 10000000"},
        {"frames -1", "'frames': '-1' is not a whole number from 0 to 10000000"},
        {"frames 2.5", "'frames': '2.5' is not a whole number"},
        {"wait -1", "'wait': '-1' is not a number from 0 to 86400"},
        {"wait nan", "'wait': 'nan' is not a number from 0 to 86400"},
        {"wait inf", "'wait': 'inf' is not a number from 0 to 86400"},
        {"wait 86401", "'wait': '86401' is not a number from 0 to 86400"},
        {"until scene Game -5", "'until': '-5' is not a number from 0 to 86400"},
        {"until scene Game nan", "'until': 'nan' is not a number"},
        {"until count Pet 2 inf", "'until': 'inf' is not a number from 0 to 86400"},
        {"until field Pet.speed 3.5 -1", "'until': '-1' is not a number from 0 to 86400"},
        {"drag 1 2 3 4 nan", "'drag': 'nan' is not a number from 0 to 86400"},
        {"drag nan 2 3 4 1", "'drag': 'nan' is not a number from -1000000 to 1000000"},
        {"joystick nan 0", "'joystick': 'nan' is not a number from -1000000 to 1000000"},
        {"joystick 0 1 -2", "'joystick': '-2' is not a number from 0 to 86400"},
        {"tap 1e300 0", "'tap': '1e300' is not a number from -1000000 to 1000000"},
        {"teleport Sofa 0 inf 0", "'teleport': 'inf' is not a number from -1000000 to 1000000"},
        {"seed -1", "'seed': '-1' is not a whole number from 0 to 4294967295"},
        {"seed 4294967296", "'seed': '4294967296' is not a whole number from 0 to 4294967295"},
        {"set pref int K 99999999999",
         "'set': '99999999999' is not a 32-bit whole number from -2147483648 to 2147483647"},
        {"set pref int K -2147483649", "'set': '-2147483649' is not a 32-bit whole number"},
        {"set pref int K 1.5", "'set': '1.5' is not a 32-bit whole number"},
        {"set pref int K many", "'set': 'many' is not a number"},
        {"set pref float K 1e99", "'set': '1e99' is not a finite number in float range"},
        {"set pref float K nan", "'set': 'nan' is not a finite number in float range"},
        {"set pref float K -inf", "'set': '-inf' is not a finite number in float range"},
        {"expect pref int K 1e10", "'pref': '1e10' is not a 32-bit whole number"},
        {"expect count Pet -1", "'count': '-1' is not a whole number from 0 to 2147483647"},
        {"expect timescale inf", "'timescale': 'inf' is not a finite number"},
        {"screenshot /etc/x.png", "'screenshot': '/etc/x.png' is not a relative path inside the data folder"},
        {"screenshot ../../../x.png", "'screenshot': '../../../x.png' is not a relative path inside the data folder"},
        {"screenshot shots/../../x.png", "is not a relative path inside the data folder"},
        {"screenshot \"\"", "is not a relative path inside the data folder"},
        {"screenshot shots/", "is not a relative path inside the data folder"},
        {"screenshot .", "is not a relative path inside the data folder"},
        {"frametime 0", "'frametime': '0' is not a number of seconds above 0 and at most 10"},
        {"frametime -0.1", "'frametime': '-0.1' is not a number of seconds above 0 and at most 10"},
        {"frametime 11", "'frametime': '11' is not a number of seconds above 0 and at most 10"},
        {"frametime nan", "'frametime': 'nan' is not a number of seconds"},
        {"clock \"2026/02/30 10:00:00\"",
         "'clock': '2026/02/30 10:00:00' is not a date and time as yyyy/MM/dd HH:mm:ss"},
        {"clock 2026/01/01", "is not a date and time as yyyy/MM/dd HH:mm:ss"},
        {"clock 600", "is not a date and time as yyyy/MM/dd HH:mm:ss"},
        {"clock +1.5", "'clock': '+1.5' is not +N or -N whole seconds, at most ten years"},
        {"clock +315360001", "'clock': '+315360001' is not +N or -N whole seconds"},
        {"clock +-5", "'clock': '+-5' is not +N or -N whole seconds"},
        {"clock unreal", "is not a date and time"},
        {"app stop", "'app' takes pause|resume"},
        {"app", "'app' takes pause|resume"},
        {"feed mouse 3 down", "'feed': '3' is not a whole number from 0 to 2"},
        {"feed screen 0 720", "'feed': '0' is not a whole number from 1 to 16384"},
        {"feed touch -1 began 1 2", "'feed': '-1' is not a whole number from 0 to 2147483647"},
        {"feed move nan 2", "'feed': 'nan' is not a number from -1000000 to 1000000"},
        {"expect digest 12ab", "'digest': '12ab' is not a digest of 16 lower-case hex digits"},
        {"expect digest 0123456789ABCDEF", "is not a digest of 16 lower-case hex digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string err = ReadError(std::string(c.line) + "\n");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The counterpart of the test above: each limit itself is allowed, so a comparison that is off by
// one fails in one of the two tests.
TEST(PlayScript, ValuesAtTheirBoundsAreAccepted) {
    // A whole number may be written as 1e3. A path may contain .. as long as it stays inside, as
    // `./a/../b.png` does. Where the argument is text, as in `set pref string` or the value of
    // `expect field`, 1e99 and nan are taken without a numeric check.
    const char* good =
        "frames 0\nframes 10000000\nframes 1e3\nwait 0\nwait 86400\nuntil scene A 86400\nuntil host-sent onReady -5\n"
        "seed 0\nseed 4294967295\nset pref int K 2147483647\nset pref int K -2147483648\nset pref float K 3.4e38\n"
        "set pref float K -1e-30\nset pref string K 1e99\nscreenshot shots/a.png\nscreenshot ./a/../b.png\n"
        "tap -1000000 1000000\njoystick 0 1 0.5\nexpect pref string K nan\nexpect field P T.f nan\n"
        "expect count Pet 0\nexpect timescale 0.5\nframetime 10\nframetime 0.000001\nfeed mouse 2 up\n"
        "feed screen 16384 1\nclock \"9999/12/31 23:59:59\"\nclock +86400\nclock -315360000\nclock real\n"
        "app pause\napp resume\n";
    Script s;
    std::string err;
    ASSERT_TRUE(ParseScript(good, "good.play", s, err)) << err;
    EXPECT_EQ(s.lines.size(), 32u);
    // For `scene` the same -5 is refused as a timeout, so the kind of condition decides what a
    // trailing number means.
    EXPECT_FALSE(UntilHasTimeout(s.lines[6].args)) << "host-sent takes -5 as its argument";
}

TEST(PlayScript, NulBytesAndOverlongLinesOrScriptsAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {std::string("frames 1\nexpect text A \"a") + '\0' + "b\"\n", "t.play:2: NUL byte in line"},
        {"frames 1\n\nclick " + std::string(70000, 'x') + "\n", "t.play:3: line longer than 65536 bytes"},
        {"click " + std::string(kMaxScriptLineBytes - 6, 'x') + "\nframes -1\n", "t.play:2: frames -1: "},
        {std::string(kMaxScriptBytes, '\n') + "frames 1\n", "t.play:16777217: script larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string err = ReadError(c.text);
        // The rest of the message is left open, since the rows stop before any reason that
        // follows.
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
        EXPECT_LT(err.size(), 400u) << "the message does not echo the whole line";
    }
}

// Each place that quotes user text must shorten it: an argument, an unknown command, an unknown
// check and a choice from a fixed list. The cut must not split a UTF-8 character: 299 letters and
// two characters of three bytes make 305 bytes, and what is shown ends after the letters, followed
// by the full length.
TEST(PlayScript, EchoedValuesAreCutToAFewHundredBytes) {
    // Kept below the 65536-byte line limit; a longer value would be refused for its length and
    // never reach the messages meant here.
    const std::string big(60000, 'x');
    const std::string lines[] = {"frames " + big, "fly" + big, "expect colour" + big, "set pref int K " + big,
                                 "lang " + big};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 20));
        const std::string err = ReadError(line + "\n");
        ASSERT_FALSE(err.empty());
        // The bound is wider than in the test above because a message can quote the same text
        // twice, once in the echoed command and once in the reason.
        EXPECT_LT(err.size(), 1000u) << err.substr(0, 200);
        EXPECT_NE(err.find(" bytes)"), std::string::npos) << "says how long the value was: " << err;
    }
    // Cut on a character boundary, NUL shown as \0, short values untouched.
    EXPECT_EQ(ShownValue(std::string(299, 'a') + "小狗"), std::string(299, 'a') + "... (305 bytes)");
    // The length is passed because the literal contains a NUL, at which the plain constructor
    // would stop.
    EXPECT_EQ(ShownValue(std::string("a\0b", 3)), "a\\0b");
    EXPECT_EQ(ShownValue("小狗"), "小狗");
}

// Lookup by name must give back the row's own index. With two rows of the same name, the lookup
// can return only one index, so the other row fails the comparison.
TEST(PlayScriptTable, RowNamesAreUniqueAndEveryCommandSaysWhatItDoes) {
    for (size_t i = 0; i < ScriptCommands().size(); ++i) {
        const ScriptRow& row = ScriptCommands()[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(FindScriptCommand(row.name), int(i)) << "a second row with this name is never reached";
        EXPECT_FALSE(row.help.empty());
    }
    // Checks have a table of their own, so a check may share its name with a command.
    for (size_t i = 0; i < ScriptChecks().size(); ++i)
        EXPECT_EQ(FindScriptCheck(ScriptChecks()[i].name), int(i)) << ScriptChecks()[i].name;
    // An unknown name gives -1, which cannot be mistaken for an index.
    EXPECT_EQ(FindScriptCommand("jump"), -1);
}

}  // namespace
}  // namespace tw::app
