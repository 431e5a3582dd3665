// JSON helper messages on real bytes: a number too big for JSON is reported at its
// line and column in plain words, and long values are cut in every message.
#include "engine/services/json.h"
#include "services_test_util.h"

namespace tw::services_test {
namespace {

TEST(JsonMessages, ANumberTooBigIsReportedWhereItStands) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"alone", "1e309", "parse error at line 1, column 1: the number 1e309 is too large"},
        {"in an object", R"({"volume": 0.5, "rate": 1e309})",
         "parse error at line 1, column 25: the number 1e309 is too large"},
        {"negative, on line 3", "{\n \"a\": [1,\n  2, -1e400]}",
         "parse error at line 3, column 6: the number -1e400 is too large"},
        {"after text with accents", "{\"名字\": \"猫\", \"n\": 9e999}",
         "parse error at line 1, column 18: the number 9e999 is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JsonResult r = JsonParse(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.value.is_null());
        EXPECT_EQ(r.error, std::string(c.expected) + " (a number must lie within about ±1.8e308)");
    }
}

TEST(JsonMessages, LongValuesAreCutInMessages) {
    const std::string big(8 * 1024 * 1024, 'z');
    // A syntax error right after an 8 MB text: the parser quotes what it last read.
    const JsonResult r = JsonParse("{\"name\": \"" + big + "\x01\"}");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("parse error at line 1, column ", 0), 0u) << r.error.substr(0, 300);
    EXPECT_LT(r.error.size(), 1000u);
    EXPECT_NE(r.error.find("bytes)"), std::string::npos) << r.error;

    const nlohmann::json object = {{"mood", std::string(1024 * 1024, 'm')}};
    JsonReader reader(object, "pet");
    enum class Mood { Calm, Happy };
    EXPECT_EQ(reader.Enum("mood", Mood::Calm, {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}}), Mood::Calm);
    EXPECT_TRUE(reader.Failed());
    EXPECT_LT(reader.Error().size(), 1000u);
    EXPECT_EQ(reader.Error().rfind("pet.mood: expected one of Calm, Happy, found \"mmm", 0), 0u);
    EXPECT_NE(reader.Error().find("... (1048576 bytes)\""), std::string::npos) << reader.Error().substr(0, 300);
}

}  // namespace
}  // namespace tw::services_test
