// Typed values: round trips across Close/Open, type rules, deletes, visibility.
#include <cmath>
#include <limits>
#include <variant>

#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using Value = std::variant<int, float, std::string>;

// The alternative held by the variant chooses the setter in Set, and the getter and expected
// PrefType in Expect, so a row needs no separate type field.
struct Row {
    std::string key;
    Value value;
};

// Keys must stay unique. Set writes the rows in order, so a repeated key would leave only its last
// value and Expect would fail on the earlier row; the comparison with Keys() would also see one
// key too many.
std::vector<Row> RoundTripTable() {
    std::string longText;
    while (longText.size() < 64 * 1024) longText += "长文本 long text ✓ ";
    // With UTF-8 literals the phrase is 24 bytes, so the loop stops after 2731 copies at 65544
    // bytes, and this drops the last 8 to give exactly 65536.
    longText.resize(64 * 1024);  // cut anywhere: the store keeps bytes, not characters
    return {
        {"int_max", std::numeric_limits<int>::max()},
        {"int_min", std::numeric_limits<int>::min()},
        {"int_negative", -42},
        {"int_zero", 0},
        {"float_tenth", 0.1f},
        {"float_negative_zero", -0.0f},
        {"float_pi", 3.14159274f},
        {"float_max", std::numeric_limits<float>::max()},
        {"float_lowest", std::numeric_limits<float>::lowest()},
        {"float_denormal", std::numeric_limits<float>::denorm_min()},
        {"float_infinity", std::numeric_limits<float>::infinity()},
        {"float_minus_infinity", -std::numeric_limits<float>::infinity()},
        {"text_empty", std::string()},
        {"text_chinese", std::string("小猫和小狗在花园里玩")},
        {"text_long_64k", longText},
        {"text_every_byte_but_nul", NoNulBytes(5000, 7)},
        {"text_quotes_and_sql", std::string("'); DROP TABLE prefs; --\"\\%_")},
        {"中文键", std::string("value under a Chinese key")},
        {"", 7},  // the empty key is a key like any other
        {"key with spaces / and 'quotes'", 1.5f},
        {"emoji 🐶", std::string("🐱🐾")},
    };
}

// An ASSERT here returns from this helper alone, so the caller's loop goes on with the next row.
// The fallbacks 12345, 99.0f and "default" match no value in the table, so a getter that fell back
// would be noticed.
void Expect(const PrefsStore& store, const Row& row) {
    SCOPED_TRACE("key " + row.key);
    ASSERT_TRUE(store.HasKey(row.key));
    // get_if gives null unless the variant holds that type, so one branch runs per row and the
    // last one can rely on std::get<std::string> not throwing.
    if (auto* i = std::get_if<int>(&row.value)) {
        EXPECT_EQ(store.KeyType(row.key), PrefType::Int);
        EXPECT_EQ(store.GetInt(row.key, 12345), *i);
    } else if (auto* f = std::get_if<float>(&row.value)) {
        EXPECT_EQ(store.KeyType(row.key), PrefType::Float);
        // Compared as bits because -0.0f == 0.0f holds as numbers: a lost sign would turn
        // 0x80000000 into 0 unnoticed.
        EXPECT_EQ(Bits(store.GetFloat(row.key, 99.0f)), Bits(*f));
    } else {
        EXPECT_EQ(store.KeyType(row.key), PrefType::String);
        EXPECT_EQ(store.GetString(row.key, "default"), std::get<std::string>(row.value));
    }
}

// Writes through the setter that matches the row's type, which is what fixes the type Expect later
// asks KeyType for.
void Set(PrefsStore& store, const Row& row) {
    if (auto* i = std::get_if<int>(&row.value))
        store.SetInt(row.key, *i);
    else if (auto* f = std::get_if<float>(&row.value))
        store.SetFloat(row.key, *f);
    else
        store.SetString(row.key, std::get<std::string>(row.value));
}

using PrefsValues = PrefsTest;

TEST_F(PrefsValues, EveryTypeRoundTripsAcrossCloseAndOpen) {
    const auto table = RoundTripTable();
    {
        // The scope destroys this store before a second object opens the same path, so the later
        // reads cannot lean on its memory.
        PrefsStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        EXPECT_TRUE(store.IsOpen());
        EXPECT_EQ(store.Path(), DbPath());
        // The whole table is written before the first check, so a write that disturbed another key
        // would show up too.
        for (auto& row : table) Set(store, row);
        for (auto& row : table) Expect(store, row);  // visible before any save
        // Save is not called in this test, so Close itself has to put the values into the file.
        EXPECT_TRUE(store.Close());
        EXPECT_FALSE(store.IsOpen());
        // A closed store lists no keys, which shows that the checks after the next Open read
        // values loaded from the file.
        EXPECT_TRUE(store.Keys().empty());

        // The same object reopens the file.
        LogCapture log;
        ASSERT_TRUE(store.Open(DbPath()));
        for (auto& row : table) Expect(store, row);
        // The capture starts just before the reopening, so neither loading the file nor reading
        // the rows may log anything.
        EXPECT_TRUE(log.Entries().empty());
    }
    // A new object reads the same values; Keys() lists them sorted by bytes.
    PrefsStore again;
    ASSERT_TRUE(again.Open(DbPath()));
    for (auto& row : table) Expect(again, row);
    std::vector<std::string> expected;
    for (auto& row : table) expected.push_back(row.key);
    // std::string compares chars as unsigned bytes, so the empty key comes first and the Chinese
    // key, whose first UTF-8 byte is above 0x7f, comes last.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(again.Keys(), expected);
}

// NaN is unequal even to itself, so these values can only be checked through their bits.
TEST_F(PrefsValues, FloatsKeepTheirExactBitsIncludingNaNPayloads) {
    const std::uint32_t patterns[] = {0x3dcccccdu /*0.1f*/,
                                      0x80000000u,
                                      0x00000001u,
                                      0x7f7fffffu,
                                      0x7fc00000u /*quiet NaN*/,
                                      0xffc12345u /*NaN with payload*/,
                                      0x7f800001u /*signalling NaN*/};
    {
        // Neither Save nor Close is called on this store: the values must be in the file by the
        // time its scope ends.
        PrefsStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        // The key is built from the pattern in decimal, for instance "f1036831949" for 0x3dcccccd,
        // so different patterns get different keys and the read loop can rebuild them.
        for (auto p : patterns) store.SetFloat("f" + std::to_string(p), FromBits(p));
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // A signalling NaN may turn quiet when it is converted or computed with, which would change
    // its bits and fail here.
    for (auto p : patterns) EXPECT_EQ(Bits(store.GetFloat("f" + std::to_string(p))), p) << std::hex << p;
    EXPECT_EQ(store.GetFloat("f" + std::to_string(0x3dcccccdu)), 0.1f);
}

TEST_F(PrefsValues, WrongTypeReadReturnsTheCallersDefaultWithoutConverting) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    store.SetInt("n", 1);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "3");
    // The first pass reads what was just set. The Close and Open at the end of the body make the
    // second pass read the same keys from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
        EXPECT_EQ(store.GetFloat("n", -1.0f), -1.0f);
        EXPECT_EQ(store.GetString("n", "dflt"), "dflt");
        EXPECT_EQ(store.GetInt("f", -1), -1);
        EXPECT_EQ(store.GetString("f", "dflt"), "dflt");
        EXPECT_EQ(store.GetInt("s", -1), -1);  // "3" is not converted
        EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);
        // Reading with the right type after the wrong ones shows that a failed read leaves the
        // stored value and type alone.
        EXPECT_EQ(store.GetInt("n"), 1);
        EXPECT_EQ(store.GetFloat("f"), 2.5f);
        EXPECT_EQ(store.GetString("s"), "3");
        store.Close();
        ASSERT_TRUE(store.Open(DbPath()));
    }
}

TEST_F(PrefsValues, DefaultsAreNeverCached) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // Two different defaults in a row: had the first call stored its 5, the second would return 5
    // instead of 9.
    EXPECT_EQ(store.GetInt("absent", 5), 5);
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetFloat("absent", 1.25f), 1.25f);
    EXPECT_EQ(store.GetString("absent", "a"), "a");
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.KeyType("absent"), PrefType::None);
    // A read that stored its default would count as a change here, and the key would turn up after
    // the reopening below.
    EXPECT_FALSE(store.HasUnsavedChanges());
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(PrefsValues, WritingAnotherTypeReplacesValueAndType) {
    struct Case {
        const char* name;
        // Plain function pointers are enough because the lambdas capture nothing; the store is
        // passed in.
        void (*first)(PrefsStore&);
        void (*second)(PrefsStore&);
        PrefType type;
    };
    const Case cases[] = {
        {"int then text", [](PrefsStore& s) { s.SetInt("k", 7); }, [](PrefsStore& s) { s.SetString("k", "seven"); },
         PrefType::String},
        {"text then float", [](PrefsStore& s) { s.SetString("k", "x"); }, [](PrefsStore& s) { s.SetFloat("k", 0.5f); },
         PrefType::Float},
        {"float then int", [](PrefsStore& s) { s.SetFloat("k", 0.5f); }, [](PrefsStore& s) { s.SetInt("k", -3); },
         PrefType::Int},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        // The cases share one file, so the "k" left by the previous case must go before the first
        // write.
        store.DeleteAll();
        c.first(store);
        ASSERT_TRUE(store.Save());  // the old type is on disk, the new one replaces it
        c.second(store);
        // Pass 0 checks the replacement before it is saved, pass 1 after Close has written it and
        // Open has read it back.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(store.KeyType("k"), c.type);
            // One entry is expected, so the old value may not live on beside the new one under its
            // former type.
            EXPECT_EQ(store.Keys(), std::vector<std::string>{"k"});
            // Only the getter of the new type may return a value; the other two give their
            // defaults. The values -3, 0.5f and "seven" are those of the second setters, so a new
            // case must use the same value for its type.
            EXPECT_EQ(store.GetInt("k", 100), c.type == PrefType::Int ? -3 : 100);
            EXPECT_EQ(store.GetFloat("k", 100.0f), c.type == PrefType::Float ? 0.5f : 100.0f);
            EXPECT_EQ(store.GetString("k", "d"), c.type == PrefType::String ? "seven" : "d");
            store.Close();
            ASSERT_TRUE(store.Open(DbPath()));
        }
    }
}

TEST_F(PrefsValues, HasKeyDeleteKeyAndDeleteAllPersist) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "3");
    ASSERT_TRUE(store.Save());

    store.DeleteKey("b");
    store.DeleteKey("never-there");  // no effect
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));  // visible at once
    EXPECT_EQ(store.GetFloat("b", -1.0f), -1.0f);
    // The deletion of "b" has not been saved yet, so Close has to carry deletions to the file as
    // well as new values.
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));

    // DeleteAll, then new writes before the save: only those survive.
    store.DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_FALSE(store.HasKey("a"));
    store.SetInt("after", 5);
    // "a" was on disk as 1 when DeleteAll ran. Reading 10 afterwards shows that the clearing comes
    // before the later writes, and the absence of "c" that it reaches the saved rows.
    store.SetInt("a", 10);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "after"}));
    EXPECT_EQ(store.GetInt("a"), 10);

    // A key set and deleted between two saves leaves nothing behind.
    store.SetInt("brief", 1);
    store.DeleteKey("brief");
    // Also removes "a" and "after" from the previous step, so the final list can be compared with
    // empty.
    store.DeleteAll();
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(PrefsValues, SaveWritesOnlyChangesAndRepeatedSavesAreCheap) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_TRUE(store.Save());  // nothing to do
    store.SetInt("x", 1);
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    store.SetInt("x", 1);  // same value: nothing to save
    store.SetFloat("y", -0.0f);
    ASSERT_TRUE(store.Save());
    // A comparison with == would see no change from -0.0f and leave the old sign in the file.
    store.SetFloat("y", 0.0f);  // equal as numbers, different bits: a change
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(DbPath()));
    // The default 1.0f has non-zero bits, so a missing key cannot pass for the stored 0.0f.
    EXPECT_EQ(Bits(store.GetFloat("y", 1.0f)), 0u);
}

TEST_F(PrefsValues, MissingDataFolderIsCreated) {
    // The path goes two folder levels below dir_, and Open must succeed without the test creating
    // either of them.
    const std::string path = (dir_ / "data" / "tailwag" / "prefs.db").string();
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("k", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace tw::prefs_test
