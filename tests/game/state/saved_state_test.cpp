// Saved state on the real preference store: booleans, string arrays (their text form
// and every damaged form), the first-run defaults.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_state.h"

namespace tw::game {
namespace {

// Checks how SavedState stores booleans, string arrays and first-run defaults in a real preference
// database. Each test gets a database file named after itself, deleted and reopened in SetUp, so
// nothing carries over between tests or runs. The same store is bound to Prefs, which lets a test
// write through SavedState and inspect the raw value through the store, or plant a raw value and
// read it back through SavedState.
class SavedStateTest : public ::testing::Test {
protected:
    PrefsStore store;
    std::filesystem::path file;
    void SetUp() override {
        file = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
               (std::string("state-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        std::filesystem::create_directories(file.parent_path());
        // The -wal and -shm files are SQLite's companions to the database; one left by an earlier
        // run must go with it.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
        ASSERT_TRUE(store.Open(file.string()));
        Prefs::Bind(&store);
        World::Reset();
    }
    void TearDown() override {
        // Unbinding comes before Close so that Prefs is not left pointing at a closed store.
        Prefs::Bind(nullptr);
        store.Close();
    }
};

TEST_F(SavedStateTest, BooleansAreOneAndZero) {
    EXPECT_TRUE(SavedState::GetBool(Keys::HDQualityPref, true)) << "absent reads as the default";
    EXPECT_TRUE(SavedState::GetBool(Keys::SoundOnPref, true));
    EXPECT_FALSE(SavedState::GetBool(Keys::Tutorial));
    EXPECT_TRUE(SavedState::SetBool(Keys::Tutorial, true));
    EXPECT_EQ(store.GetInt(Keys::Tutorial), 1);
    EXPECT_TRUE(SavedState::GetBool(Keys::Tutorial));
    store.SetInt(Keys::Tutorial, 2);
    EXPECT_FALSE(SavedState::GetBool(Keys::Tutorial, true)) << "any integer but 1 reads false";
    SavedState::SetBool(Keys::Tutorial, false);
    // The default of 7 tells a stored 0 from a missing key: false is written, not erased.
    EXPECT_EQ(store.GetInt(Keys::Tutorial, 7), 0);
}

TEST_F(SavedStateTest, StringArraysRoundTripInTheirTextForm) {
    struct Case {
        std::vector<std::string> values;
        const char* text;
    };
    // The text before the bar is Base64 of a tag byte 3 followed by one length byte per element;
    // the elements follow the bar unseparated. AwkL decodes to 3, 9, 11: pet_sammy has 9 units and
    // place_beach 11.
    const Case cases[] = {
        {{"pet_sammy", "place_beach"}, "AwkL|pet_sammyplace_beach"},
        {{}, "Aw==|"},
        {{"", "a"}, "AwAB|a"},
        {{"小狗", "accs_none"}, "AwIJ|小狗accs_none"},  // code units, not bytes
        {{"😀x"}, "AwM=|😀x"},                            // a surrogate pair counts two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SavedState::SetStringArray("arr", c.values));
        EXPECT_EQ(store.GetString("arr"), c.text);
        EXPECT_EQ(SavedState::GetStringArray("arr"), c.values);
    }
    EXPECT_TRUE(SavedState::GetStringArray("absent").empty());
}

TEST_F(SavedStateTest, ElementLengthLimitIsInCodeUnitsAndARefusedWriteKeepsTheOldValue) {
    LogCapture log;
    SavedState::SetStringArray("arr", {"old"});
    std::string ok255(255, 'a');
    EXPECT_TRUE(SavedState::SetStringArray("arr", {ok255}));
    EXPECT_EQ(SavedState::GetStringArray("arr"), std::vector<std::string>{ok255});
    std::string chinese256;
    for (int i = 0; i < 256; ++i) chinese256 += "狗";  // 768 bytes, 256 code units
    // One overlong element refuses the whole array, so the valid "x" is not stored either.
    EXPECT_FALSE(SavedState::SetStringArray("arr", {"x", chinese256}));
    EXPECT_TRUE(log.Contains("Strings cannot be longer than 255 characters when setting arr"));
    EXPECT_EQ(SavedState::GetStringArray("arr"), std::vector<std::string>{ok255});
    std::string chinese255;
    for (int i = 0; i < 255; ++i) chinese255 += "狗";
    // 255 characters take 765 bytes here and still pass, since the limit counts code units.
    EXPECT_TRUE(SavedState::SetStringArray("arr", {chinese255}));
}

TEST_F(SavedStateTest, DamagedArraysReadEmptyWithTheirMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // BAkL decodes to 4, 9, 11, so only the tag is wrong. AwkL with pet_sammy alone promises 11
    // more units that are not there. AwE= gives a length of 1, half of the emoji's two units.
    const Case cases[] = {
        {"|abc", "Corrupt preference file for arr"},
        {"A|abc", "Corrupt preference file for arr"},
        {"Aw|abc", "Corrupt preference file for arr"},
        {"Awk|abc", "Corrupt preference file for arr"},  // bar at position 3
        {"no bar at all", "Corrupt preference file for arr"},
        {"BAkL|pet_sammyplace_beach", "arr is not a string array"},  // tag 4
        {"AwkL|pet_sammy", "Corrupt preference file for arr"},       // a piece past the end
        {"!!!!|abc", "Corrupt preference file for arr"},             // not Base64
        {"AwE=|😀", "Corrupt preference file for arr"},               // cuts a surrogate pair
        {"====|abc", "Corrupt preference file for arr"},             // decodes to nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture per case keeps an earlier case's identical message from satisfying the
        // check.
        LogCapture log;
        store.SetString("arr", c.text);
        EXPECT_TRUE(SavedState::GetStringArray("arr").empty());
        EXPECT_TRUE(log.Contains(c.message)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    }
}

TEST_F(SavedStateTest, FirstRunDefaultsAreWrittenOnce) {
    EXPECT_TRUE(SavedState::WriteFirstRunDefaults());
    EXPECT_EQ(store.GetInt("RunItemSkin0"), 2);
    EXPECT_EQ(store.GetInt("RunItemWear0"), 2);
    EXPECT_EQ(store.GetInt("RunItemWear6"), 1);
    EXPECT_TRUE(store.HasKey("RunCurrentSkinNum"));
    EXPECT_TRUE(store.HasKey("RunCurrentWearNum"));
    EXPECT_EQ(store.GetInt(Keys::FirstTimePlay), 1);
    // Changing 1 to 2 makes a repeated write of the defaults visible, as it would put the 1 back.
    store.SetInt("RunItemWear6", 2);
    EXPECT_FALSE(SavedState::WriteFirstRunDefaults());
    EXPECT_EQ(store.GetInt("RunItemWear6"), 2);
}

}  // namespace
}  // namespace tw::game
