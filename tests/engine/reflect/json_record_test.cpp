// JSON into registered records: nested records, arrays, maps and enums by name are
// filled through the registry; a bad document leaves the record as it was and
// names the JSON path of the fault.
#include <gtest/gtest.h>

#include "engine/reflect/json_record.h"

namespace tw {
namespace {

enum class JsonRecordMood { Calm, Happy };

// The member order matters to the brace initialiser {"kept", 1} used below: name first, then
// price.
struct JsonRecordToy {
    std::string name;
    int price = 0;
    TW_RECORD_TYPE(JsonRecordToy)
};

// The initial values are part of what is tested: a member absent from the JSON leaves them in
// place, as with label and "unnamed".
struct JsonRecordShelf {
    std::string label = "unnamed";
    JsonRecordToy featured;
    std::vector<JsonRecordToy> toys;
    std::vector<int> counts;
    std::map<std::string, float> weights;
    JsonRecordMood mood = JsonRecordMood::Calm;
    TW_RECORD_TYPE(JsonRecordShelf)
};

// The numbers repeat the enumerators' own values, Calm 0 and Happy 1, so reordering the enum means
// changing this table too.
TW_REGISTER_ENUM(JsonRecordMood, {{"Calm", 0}, {"Happy", 1}});

TW_REGISTER_RECORD(JsonRecordToy) {
    t.Field("name", &JsonRecordToy::name);
    t.Field("price", &JsonRecordToy::price);
}

TW_REGISTER_RECORD(JsonRecordShelf) {
    // The string is the key looked up in the JSON and also the name that appears in error paths.
    t.Field("label", &JsonRecordShelf::label);
    t.Field("featured", &JsonRecordShelf::featured);
    t.Field("toys", &JsonRecordShelf::toys);
    t.Field("counts", &JsonRecordShelf::counts);
    t.Field("weights", &JsonRecordShelf::weights);
    t.Field("mood", &JsonRecordShelf::mood);
}

TEST(JsonRecord, NestedRecordsArraysMapsAndEnumsAreRead) {
    JsonRecordShelf shelf;
    std::string error;
    ASSERT_TRUE(JsonTextToRecord(R"({
        "label": "窗边", "featured": {"name": "ball", "price": 5},
        "toys": [{"name": "rope", "price": 2}, {"name": "bone"}],
        "counts": [1, 2, 3], "weights": {"ball": 0.5}, "mood": "Happy"
    })",
                                 shelf, error))
        << error;
    EXPECT_EQ(shelf.label, "窗边");
    EXPECT_EQ(shelf.featured.name, "ball");
    EXPECT_EQ(shelf.featured.price, 5);
    ASSERT_EQ(shelf.toys.size(), 2u);
    EXPECT_EQ(shelf.toys[0].name, "rope");
    EXPECT_EQ(shelf.toys[1].name, "bone");
    // "bone" gives no price, so the new array element keeps the member's initial 0.
    EXPECT_EQ(shelf.toys[1].price, 0);
    EXPECT_EQ(shelf.counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(shelf.weights.at("ball"), 0.5f);
    EXPECT_EQ(shelf.mood, JsonRecordMood::Happy);

    // Written back and read again, the record is the same.
    JsonRecordShelf copy;
    ASSERT_TRUE(JsonToRecord(RecordToJsonValue(shelf), copy, error)) << error;
    // Comparing both sides as JSON covers the registered fields, nested ones included, without
    // needing an equality operator on the records.
    EXPECT_EQ(RecordToJsonValue(copy), RecordToJsonValue(shelf));
    EXPECT_EQ(RecordToJsonValue(shelf)["mood"], "Happy");
}

TEST(JsonRecord, MembersLeftOutKeepTheirValues) {
    JsonRecordShelf shelf;
    // Set before reading so that the nested object is seen to be filled in place: a freshly built
    // featured would have price 0, not 9.
    shelf.featured.price = 9;
    std::string error;
    ASSERT_TRUE(JsonTextToRecord(R"({"featured": {"name": "ball"}})", shelf, error)) << error;
    EXPECT_EQ(shelf.label, "unnamed");
    EXPECT_EQ(shelf.featured.name, "ball");
    EXPECT_EQ(shelf.featured.price, 9);
}

TEST(JsonRecord, BadDocumentsNameThePathAndLeaveTheRecordUntouched) {
    struct Case {
        const char* text;
        const char* error;  // the start of the error
    };
    // Array positions in a path count from zero. In the toys case element 0 is valid and the fault
    // lies in element 1, so a reader that wrote straight into the record would already have
    // replaced the kept toy. The byte 0xFF cannot occur in UTF-8, so that text fails as a parse
    // error.
    const Case cases[] = {
        {R"({"label": 5})", "label: expected a string"},
        {R"({"toys": [{"name": "a"}, {"price": "cheap"}]})", "toys[1].price: expected a whole number"},
        {R"({"featured": {"colour": "red"}})", "featured.colour: JsonRecordToy has no setting colour"},
        {R"({"mood": "Grumpy"})", "mood: 'Grumpy' is not a value of JsonRecordMood"},
        {R"({"counts": {"a": 1}})", "counts: expected an array"},
        {R"({"weights": {"ball": "heavy"}})", "weights.ball: expected a number"},
        {R"([1, 2])", "(root): expected an object for JsonRecordShelf"},
        {R"({"label": "x",)", "(root): parse error"},
        {"", "(root): parse error"},
        {"{\"label\": \"\xFF\"}", "(root): parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonRecordShelf shelf;
        // Values that differ from the initial ones, so a record reset to its defaults would fail
        // just like a half-filled one.
        shelf.label = "before";
        shelf.toys = {{"kept", 1}};
        std::string error;
        EXPECT_FALSE(JsonTextToRecord(c.text, shelf, error));
        // rfind with position 0 returns 0 only if the error starts with the expected text, which
        // leaves room for further detail after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(shelf.label, "before");
        ASSERT_EQ(shelf.toys.size(), 1u);
        EXPECT_EQ(shelf.toys[0].name, "kept");
    }
}

}  // namespace
}  // namespace tw
