// Load-error messages a designer can act on: a number too big for JSON at its real
// line and column, a missing or escaping template told at the scene file and JSON
// path that names it, and hostile huge values cut short in every line.
#include "assets_fixture.h"
#include "engine/assets/resources.h"

namespace tw::test {
namespace {

using Roots = std::vector<std::unique_ptr<GameObject>>;

TEST_F(AssetsTest, ANumberTooBigForJsonIsReportedWhereItStands) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;  // the whole error line after "scenes/Test.json: "
    };
    // The column is where the number starts, sign included. In the first row "speed" fills columns
    // 66 to 72, the colon is at 73 and a space at 74, so 1e309 stands at 75. In the last row the
    // name 猫 takes three bytes but counts as one column: the number is at 37, where counting bytes
    // would give 39. 2e308 is just past the largest double, about 1.8e308.
    const Case cases[] = {
        {"a setting", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "speed": 1e309}]}]})",
         "line 1, column 75: the number 1e309 is too large (a number must lie within about ±1.8e308)"},
        {"on a later line, negative",
         "{\n  \"objects\": [\n    {\"name\": \"A\", \"transform\": {\"position\": [0, -1e400, 0]}}\n  ]\n}",
         "line 3, column 49: the number -1e400 is too large (a number must lie within about ±1.8e308)"},
        {"after a comment and a multi-byte name", "// 猫 scene\n{\"objects\": [{\"name\": \"猫\", \"layer\": 2e308}]}",
         "line 2, column 37: the number 2e308 is too large (a number must lie within about ±1.8e308)"},
    };
    ASSERT_TRUE(InitAssets());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        Roots roots;
        EXPECT_FALSE(Read(c.text, roots));
        // Exactly one line: the number that is too large mustn't bring a second complaint about
        // the setting or layer it was meant for.
        ASSERT_EQ(errors_.size(), 1u) << Errors();
        EXPECT_EQ(errors_[0], std::string("scenes/Test.json: ") + c.expected);
    }
}

TEST_F(AssetsTest, ANumberTooBigInATemplateNamesTheTemplateFileAndPlace) {
    Write("templates/Big.json", "{\"name\": \"Big\",\n \"transform\": {\"scale\": [1e309, 1, 1]}}");
    ASSERT_TRUE(InitAssets());
    Roots roots;
    EXPECT_FALSE(Read(R"({"objects": [{"template": "Big"}]})", roots));
    const std::string file = Assets::DisplayName(root_ / "templates" / "Big.json");
    // Matches the start of the message and leaves out the note on the allowed range, which the
    // test above compares in full.
    EXPECT_TRUE(ErrorsContain(file + ": line 2, column 26: the number 1e309 is too large")) << Errors();
}

// Every line then names a file and a place in it: the reference's own problem is
// told at the scene file and the JSON path of the "template" key.
TEST_F(AssetsTest, AMissingOrEscapingTemplateIsToldAtTheSceneFileAndPath) {
    struct Case {
        const char* what;
        const char* path;
        const char* why;
    };
    // The first path is well formed but has no file, so the reason names the file looked for. The
    // other two are refused for the path itself, and the reason quotes it as written.
    const Case cases[] = {
        {"missing", "Props/Missing", "templates/Props/Missing.json: no such file in the asset folders"},
        {"outside the asset folder", "../../secret",
         "template path '../../secret' is not a path inside the templates folder"},
        {"absolute", "/etc/passwd", "template path '/etc/passwd' is not a path inside the templates folder"},
    };
    ASSERT_TRUE(InitAssets());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        Roots roots;
        // The reference sits one level down, in the children of Room, so the reported path must
        // carry both indexes: /objects/0/children/0/template.
        const std::string text = std::string(R"({"objects": [{"name": "Room", "children": [{"template": ")") + c.path +
                                 R"("}]}]})";
        EXPECT_FALSE(Read(text, roots));
        ASSERT_EQ(errors_.size(), 1u) << Errors();
        EXPECT_EQ(errors_[0], std::string("scenes/Test.json: /objects/0/children/0/template: template '") + c.path +
                                  "' did not load: " + c.why);
    }
}

TEST_F(AssetsTest, HugeValuesAreCutInEveryMessage) {
    const std::string huge(8 * 1024 * 1024, 'x');  // 8388608 bytes
    const std::string big(1024 * 1024, 'y');       // 1048576 bytes
    struct Case {
        const char* what;
        // Owns its text, since the rows are put together at run time from the long strings above.
        std::string text;
        const char* note;  // the size note of the cut value
    };
    // In the override row the long value isn't in the scene: it is the name of the Lamp template
    // written below, which the message quotes because Lamp has no child Shade. The last row puts a
    // raw control byte, not allowed inside a JSON string, after a megabyte of text. Its note is
    // empty, so just the line length is checked.
    const Case cases[] = {
        {"an 8 MB layer name", R"({"objects": [{"name": "A", "layer": ")" + huge + R"("}]})", "(8388608 bytes)"},
        {"a long object name in an override message",
         R"({"objects": [{"template": "Lamp", "overrides": {"children": {"Shade": {}}}}]})", "(1048576 bytes)"},
        {"an unknown key", R"({"objects": [{"name": "A", ")" + big + R"(": 1}]})", "(1048576 bytes)"},
        {"an unknown component type", R"({"objects": [{"name": "A", "components": [{"type": ")" + big + R"("}]}]})",
         "(1048576 bytes)"},
        {"a template path", R"({"objects": [{"template": ")" + big + R"("}]})", "(1048576 bytes)"},
        {"a reference path",
         R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "target": {"ref": ")" + big + R"("}}]}]})",
         "(1048576 bytes)"},
        {"a syntax error after a long text", R"({"objects": [{"name": ")" + big + "\x01\"}]}", ""},
    };
    Write("templates/Lamp.json", R"({"name": ")" + big + R"(", "children": [{"name": "Bulb"}]})");
    ASSERT_TRUE(InitAssets());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        Roots roots;
        EXPECT_FALSE(Read(c.text, roots));
        ASSERT_FALSE(errors_.empty());
        // Applies to every line reported, not just the one with the note. The failure text is cut
        // to 300 characters so that a broken limit doesn't flood the test output.
        for (const std::string& line : errors_) EXPECT_LT(line.size(), 2000u) << line.substr(0, 300);
        // An empty note starts with the terminating zero, which skips the check.
        if (*c.note) {
            EXPECT_TRUE(ErrorsContain(c.note)) << Errors().substr(0, 2000);
        }
    }
}

TEST_F(AssetsTest, HugeResourcePathsAreCutInTheLogLine) {
    ASSERT_TRUE(InitAssets());
    const std::string big(1024 * 1024, 'p');
    // One path that merely has no file and one that climbs out with "..", so both kinds of refusal
    // have to shorten what they quote.
    for (const std::string& path : {"Icons/" + big, "../" + big}) {
        SCOPED_TRACE(path.substr(0, 10));
        // Created inside the loop, so the count of one entry covers this path alone.
        LogCapture log;
        EXPECT_FALSE(Resources::Load(path));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_LT(log.Entries()[0].text.size(), 1000u);
        // The note gives the length of the whole path, not of the part kept: 1048576 + 6 = 1048582
        // bytes for "Icons/" and 1048579 for "../". It stands inside the closing quote.
        EXPECT_TRUE(log.Contains("... (" + std::to_string(path.size()) + " bytes)'")) << log.Entries()[0].text;
    }
}

}  // namespace
}  // namespace tw::test
