// Remote boolean settings: the defaults unless remote_settings.json in the data
// folder sets a value; a damaged file logs and leaves the defaults.
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using RemoteSettingsTest = ServicesTest;

// Loads remote_settings.json from a temp folder and reads settings back through typed getters that
// take the caller's default. A missing file is a quiet false, a damaged one a logged false, and in
// both cases the getters return the defaults. Loaded values are process-wide, so each test relies
// on the fixture's reset.
TEST_F(RemoteSettingsTest, WithoutAFileEveryGetGivesItsDefaultQuietly) {
    Application::SetDataFolder(dir_);
    LogCapture log;
    EXPECT_FALSE(RemoteSettings::LoadFromDataFolder());
    EXPECT_TRUE(RemoteSettings::GetBool("showAds", true));
    EXPECT_FALSE(RemoteSettings::GetBool("showAds", false));
    EXPECT_FALSE(RemoteSettings::Has("showAds"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(RemoteSettingsTest, TheFileSetsValuesAndAWrongTypeWarnsOncePerKey) {
    Application::SetDataFolder(dir_);
    WriteFile(dir_ / RemoteSettings::kFileName,
              R"({"showAds": false, "newShop": true, "count": 3, "title": "猫", "flag": "yes"})");
    ASSERT_TRUE(RemoteSettings::LoadFromDataFolder());
    struct Case {
        const char* key;
        bool def;
        bool expected;
    };
    // A key that is absent, or holds another type such as 3 or "yes", gives back the caller's
    // default. showAds and newShop use defaults opposite to the stored value, so a getter that
    // ignored the file would fail.
    const Case cases[] = {
        {"showAds", true, false}, {"newShop", false, true}, {"absent", true, true},
        {"absent", false, false}, {"count", true, true},    {"flag", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RemoteSettings::GetBool(c.key, c.def), c.expected);
    }
    EXPECT_EQ(RemoteSettings::GetInt("count", 0), 3);
    EXPECT_EQ(RemoteSettings::GetString("title", ""), "猫");

    // Created after the loop above, which already spent the one warning for flag. title has only
    // been read as the string it is, so its first GetInt still warns.
    LogCapture log;
    EXPECT_TRUE(RemoteSettings::GetBool("flag", true));
    EXPECT_TRUE(RemoteSettings::GetBool("flag", true));
    EXPECT_EQ(log.Count("RemoteSettings "), 0) << "flag already warned above";
    EXPECT_EQ(RemoteSettings::GetInt("title", 9), 9);
    EXPECT_EQ(RemoteSettings::GetInt("title", 9), 9);
    EXPECT_EQ(log.Count("title: expected a 32-bit integer, found string; using the default"), 1);
}

TEST_F(RemoteSettingsTest, DamagedFileLogsAndLeavesOnlyDefaults) {
    // In the UTF-8 case C3 opens a two-byte character, but 28 cannot continue it.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", R"({"showAds": fal)"},
        {"not UTF-8", "{\"showAds\": \"\xC3\x28\"}"},
        {"binary", std::string("\0\x01\x02garbage", 10)},
        {"empty", ""},
        {"an array", "[false]"},
        {"a bare value", "false"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        // A good file is loaded first so that false is in memory. After the damaged load, asking
        // with a default of true can give true only if that earlier value was dropped.
        WriteFile(folder / RemoteSettings::kFileName, R"({"showAds": false})");
        ASSERT_TRUE(RemoteSettings::Load(folder));
        ASSERT_FALSE(RemoteSettings::GetBool("showAds", true));

        WriteFile(folder / RemoteSettings::kFileName, bytes);
        LogCapture log;
        EXPECT_FALSE(RemoteSettings::Load(folder));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error,
                                   "RemoteSettings " + (folder / RemoteSettings::kFileName).string() + ": "));
        EXPECT_TRUE(log.Contains("using defaults"));
        EXPECT_TRUE(RemoteSettings::GetBool("showAds", true)) << "the earlier value is gone, not kept";
        EXPECT_EQ(ReadFile(folder / RemoteSettings::kFileName), bytes);
    }
}

}  // namespace
}  // namespace tw::services_test
