// JSON helpers: parsing with an error outcome on real bytes, typed member reads that
// give the default for a missing or wrong-typed member, enums by name.
#include <limits>

#include "engine/services/json.h"
#include "services_test_util.h"

namespace tw::services_test {
namespace {

// Text, error and value have to agree: a good text leaves the error empty, a bad one gives an
// error and a null value.
TEST(JsonParse, GoodAndBadTexts) {
    struct Case {
        const char* name;
        // The row with a NUL inside is built with its length of 9, so the bytes after the NUL
        // reach the parser too.
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"object", R"({"a": 1, "b": [true, null, "猫"]})", true},
        {"number", "42", true},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", true},
        {"truncated", R"({"a": 1, "b": [)", false},
        {"missing value", R"({"a": })", false},
        {"trailing comma", R"({"a": 1,})", false},
        {"comment", "// note\n{}", false},
        {"two values", "{} {}", false},
        {"empty", "", false},
        {"bad word", "nul", false},
        {"invalid UTF-8", "\"\xFF\"", false},
        {"NUL inside", std::string("{\"a\":\0 1}", 9), false},
        {"deeply unclosed", std::string(100000, '['), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonResult r = JsonParse(c.text);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.error.empty(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(r.value.is_null());
            // rfind with position 0 looks only at the start, so this is a prefix test.
            EXPECT_EQ(r.error.rfind("parse error", 0), 0u) << r.error;
            // The JSON library puts a tag like this in front of its exception texts; the helper's
            // message must not show it.
            EXPECT_EQ(r.error.find("[json.exception"), std::string::npos);
        }
    }
    // Depth alone is no error: 20000 nested arrays parse when each is closed. A recursive parser
    // could run out of stack here or on the 100000 unclosed brackets above.
    const JsonResult deep = JsonParse(std::string(20000, '[') + std::string(20000, ']'));
    EXPECT_TRUE(deep.ok);
}

// Parsed before main runs, where an exception would end the whole program, so the text has to stay
// valid JSON. The numbers sit at type limits: 4294967296 is 2^32, too big for a 32-bit integer but
// not for 64 bits, and 1e39 is beyond float's range of about 3.4e38 but within double's.
const nlohmann::json kSample = nlohmann::json::parse(R"({
    "int": 7, "whole": 3.0, "half": 3.5, "big": 4294967296, "negative": -12,
    "float": 0.25, "huge": 1e39, "flag": true, "text": "猫", "numberText": "3",
    "none": null, "list": [1, 2], "object": {"x": 1},
    "mood": "Happy", "badMood": "happy", "numberMood": 1,
    "settings": {"window": {"width": "wide", "height": 600}}
})");

enum class Mood { Calm, Happy, Sad };

TEST(JsonReader, TypedReadsGiveTheDefaultForMissingOrWrongMembers) {
    struct Case {
        const char* name;
        // Where a row reads a good value, the default passed in differs from it, so a reader that
        // always gave the default would fail.
        std::function<bool(JsonReader&)> read;  // true when the value read is the expected one
        bool fails;
    };
    // A missing member and one of the wrong type both give the default, but only the wrong type
    // counts as a failure, and null is a wrong type, not a missing member. A float is taken as an
    // integer if it is whole: 3.0 gives 3, while 3.5 is refused and not rounded.
    const Case cases[] = {
        {"int", [](JsonReader& r) { return r.Int("int", -1) == 7; }, false},
        {"whole float as int", [](JsonReader& r) { return r.Int("whole", -1) == 3; }, false},
        {"fraction as int", [](JsonReader& r) { return r.Int("half", -1) == -1; }, true},
        {"out of 32-bit range", [](JsonReader& r) { return r.Int("big", -1) == -1; }, true},
        {"int64 holds it", [](JsonReader& r) { return r.Int64("big", -1) == 4294967296LL; }, false},
        {"negative", [](JsonReader& r) { return r.Int("negative", 0) == -12; }, false},
        {"text as int", [](JsonReader& r) { return r.Int("numberText", -1) == -1; }, true},
        {"null as int", [](JsonReader& r) { return r.Int("none", -1) == -1; }, true},
        {"missing int", [](JsonReader& r) { return r.Int("absent", 5) == 5; }, false},
        {"float", [](JsonReader& r) { return r.Float("float", 0) == 0.25f; }, false},
        {"int as float", [](JsonReader& r) { return r.Float("int", 0) == 7.0f; }, false},
        {"float out of range", [](JsonReader& r) { return r.Float("huge", 1) == 1.0f; }, true},
        {"double holds it", [](JsonReader& r) { return r.Double("huge", 1) == 1e39; }, false},
        {"bool", [](JsonReader& r) { return r.Bool("flag", false); }, false},
        {"number as bool", [](JsonReader& r) { return r.Bool("int", true); }, true},
        {"string", [](JsonReader& r) { return r.String("text", "") == "猫"; }, false},
        {"number as string", [](JsonReader& r) { return r.String("int", "d") == "d"; }, true},
        {"array", [](JsonReader& r) { return r.Array("list").size() == 2; }, false},
        {"object as array", [](JsonReader& r) { return r.Array("object").empty(); }, true},
        {"object", [](JsonReader& r) { return r.Object("object").contains("x"); }, false},
        {"enum by name",
         [](JsonReader& r) {
             return r.Enum("mood", Mood::Calm, {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}, {"Sad", Mood::Sad}}) ==
                    Mood::Happy;
         },
         false},
        {"enum name is case-sensitive",
         [](JsonReader& r) {
             // Sad isn't in the list of names, so it can only be the default: "happy" matched
             // nothing.
             return r.Enum("badMood", Mood::Sad, {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}}) == Mood::Sad;
         },
         true},
        {"enum as number",
         [](JsonReader& r) {
             // The stored number 1 is also the underlying value of Mood::Happy; getting Sad shows
             // that numbers aren't cast to the enum.
             return r.Enum("numberMood", Mood::Sad, {{"Happy", Mood::Happy}}) == Mood::Sad;
         },
         true},
        {"missing enum",
         [](JsonReader& r) {
             return r.Enum("absent", Mood::Calm, {{"Happy", Mood::Happy}}) == Mood::Calm;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each row, because a failure stays set and would mark all the rows after
        // it as failed.
        JsonReader reader(kSample);
        EXPECT_TRUE(c.read(reader));
        EXPECT_EQ(reader.Failed(), c.fails) << reader.Error();
    }
}

TEST(JsonReader, FirstErrorIsKeptWithItsPath) {
    JsonReader root(kSample);
    // The reader for settings is a temporary that ends with this statement, so window must work
    // without it and still report its failures to root.
    JsonReader window = root.Child("settings").Child("window");
    EXPECT_EQ(window.Int("width", 800), 800);
    EXPECT_EQ(window.Int("height", 0), 600);  // later reads still work
    // This is a second failure, a fraction read as an integer. It must not replace the first one,
    // which the check of the error text below still expects.
    EXPECT_EQ(root.Int("half", 0), 0);
    EXPECT_TRUE(root.Failed()) << "a child shares its parent's failure";
    EXPECT_EQ(root.Error(), "settings.window.width: expected a 32-bit integer, found string");

    // Starts from a new reader, since root already holds an error and would keep that one.
    JsonReader moods(kSample);
    moods.Enum("badMood", Mood::Calm, {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}});
    EXPECT_EQ(moods.Error(), "badMood: expected one of Calm, Happy, found \"happy\"");

    JsonReader missingChild(kSample);
    // A child that isn't there behaves like an empty object: its reads give their defaults and
    // nothing is marked as failed.
    EXPECT_EQ(missingChild.Child("absent").Int("x", 4), 4);
    EXPECT_FALSE(missingChild.Failed());
    // Here the member exists but is the number 7. The read still gives its default, and the error
    // names the member itself, not the x asked of it.
    EXPECT_EQ(missingChild.Child("int").Int("x", 4), 4);
    EXPECT_EQ(missingChild.Error(), "int: expected an object, found number 7");

    const nlohmann::json notObject = nlohmann::json::array({1, 2});
    JsonReader list(notObject, "pack");
    // Fails before anything is read, since the value given to the reader isn't an object. The
    // second constructor argument becomes the start of the path in the message.
    EXPECT_TRUE(list.Failed());
    EXPECT_EQ(list.Error(), "pack: expected an object, found array");
    // Reads on a failed reader go on giving defaults, so a caller can read all its members and
    // check for failure once at the end.
    EXPECT_EQ(list.String("a", "def"), "def");
}

}  // namespace
}  // namespace tw::services_test
