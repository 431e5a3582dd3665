// Application: language tags, data folder, quit and network flags, and which links
// may be opened.
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using ApplicationTest = ServicesTest;

// Normalising trims spaces, cuts the encoding after "." and the modifier after "@", turns
// underscores into hyphens and sets the case of each part: "zh_hant_tw" becomes "zh-Hant-TW". The
// locale names C and POSIX, and an empty tag, name no language and fall back to "en-US".
TEST_F(ApplicationTest, LanguageTagsNormaliseAndEveryChineseVariantIsChinese) {
    struct Case {
        const char* tag;
        const char* normalised;
        bool chinese;
    };
    // "zho" and "zhx" mark the edge of the Chinese check: comparing only the first two letters
    // would wrongly accept the second.
    const Case cases[] = {
        {"zh", "zh", true},
        {"zh_CN", "zh-CN", true},
        {"zh-Hant-TW", "zh-Hant-TW", true},
        {"zh_hant_tw", "zh-Hant-TW", true},
        {"zh_TW.UTF-8", "zh-TW", true},
        {"zh_HK.UTF-8@stroke", "zh-HK", true},
        {"ZH-cn", "zh-CN", true},
        {"zho", "zho", true},
        {"  zh_SG  ", "zh-SG", true},
        {"en_US.UTF-8", "en-US", false},
        {"en", "en", false},
        {"fr_FR@euro", "fr-FR", false},
        {"zhx", "zhx", false},
        {"C", "en-US", false},
        {"POSIX", "en-US", false},
        {"C.UTF-8", "en-US", false},
        {"", "en-US", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(Application::NormaliseLanguageTag(c.tag), c.normalised);
        EXPECT_EQ(Application::IsChineseLanguageTag(c.tag), c.chinese);
        // Asked again on the normalised tag, since callers may hold either form and must get the
        // same answer.
        EXPECT_EQ(Application::IsChineseLanguageTag(Application::NormaliseLanguageTag(c.tag)), c.chinese);
    }
}

// The first non-empty variable wins, in the order LC_ALL, LC_MESSAGES, LANG. In the third row all
// three are set and the German LC_ALL is the one used.
TEST_F(ApplicationTest, SystemLanguageComesFromTheOverrideThenTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "zh_TW.UTF-8", "zh-TW"},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "zh-CN"},
        {"de_DE.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8", "de-DE"},
        {"", "", "fr_CA", "fr-CA"},  // empty variables are skipped
        {nullptr, nullptr, nullptr, "en-US"},
        {nullptr, nullptr, "C", "en-US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each row controls all three variables, null meaning unset, so the language of the
        // machine running the tests cannot leak into the result.
        ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(Application::SystemLanguage(), c.expected);
        // The override beats whatever the row put in the environment, and it goes through the same
        // normalising as the variables do.
        Application::SetSystemLanguage("zh_hant_tw");
        EXPECT_EQ(Application::SystemLanguage(), "zh-Hant-TW");
        EXPECT_TRUE(Application::IsChineseLanguage());
        // An empty override means no override, not the "en-US" fallback: the environment is read
        // again. Without this the override would also hide the next row's variables.
        Application::SetSystemLanguage("");
        EXPECT_EQ(Application::SystemLanguage(), c.expected);
    }
}

TEST_F(ApplicationTest, DataFolderIsTheGivenOneElseTheUserDataFolderAndIsCreated) {
    // Two missing levels, so the folder's parents have to be created as well.
    const fs::path given = dir_ / "given" / "nested";
    Application::SetDataFolder(given);
    EXPECT_EQ(Application::DataFolder(), given);
    EXPECT_TRUE(fs::is_directory(given));

    // An empty path withdraws the given folder, and the environment decides from here on. HOME
    // points into the test's own folder so that the fallback below does not touch the real one.
    Application::SetDataFolder({});
    ScopedEnv home("HOME", (dir_ / "home").c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
        EXPECT_EQ(Application::DataFolder(), dir_ / "xdg" / "tailwag");
        EXPECT_TRUE(fs::is_directory(dir_ / "xdg" / "tailwag"));
    }
    // The cast gives the braced list a single element type; a bare nullptr next to string literals
    // would not compile here.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        ScopedEnv env("XDG_DATA_HOME", xdg);  // a relative XDG_DATA_HOME is ignored
        EXPECT_EQ(Application::DataFolder(), dir_ / "home" / ".local" / "share" / "tailwag");
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "home" / ".local" / "share" / "tailwag"));
    // A relative value that was used by mistake would have been created under the working
    // directory.
    EXPECT_FALSE(fs::exists("relative"));
}

// A regular file stands where the parent folder should be, so creating the folder must fail. The
// capture starts after SetDataFolder, so the one line counted comes from the DataFolder calls, and
// the second call must not repeat it. The file in the way must keep its contents.
TEST_F(ApplicationTest, UncreatableDataFolderLogsOnceAndIsStillReturned) {
    WriteFile(dir_ / "file", "in the way");
    const fs::path folder = dir_ / "file" / "data";
    Application::SetDataFolder(folder);
    LogCapture log;
    EXPECT_EQ(Application::DataFolder(), folder);
    EXPECT_EQ(Application::DataFolder(), folder);
    EXPECT_EQ(log.Count("Application DataFolder cannot create " + folder.string()), 1);
    EXPECT_EQ(ReadFile(dir_ / "file"), "in the way");
}

TEST_F(ApplicationTest, FlagsAndVersionStartAtTheirDefaultsAndReset) {
    EXPECT_EQ(Application::Version(), "1.0");
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_TRUE(Application::IsNetworkReachable());
    Application::SetVersion("2.3.1");
    Application::SetNetworkReachable(false);
    LogCapture log;
    // Quit only raises a flag and the process carries on; a second request is not logged again.
    Application::Quit();
    Application::Quit();
    EXPECT_EQ(log.Count("Application Quit requested"), 1);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_FALSE(Application::IsNetworkReachable());
    EXPECT_EQ(Application::Version(), "2.3.1");
    Application::Reset();
    EXPECT_EQ(Application::Version(), "1.0");
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_TRUE(Application::IsNetworkReachable());
}

// Requests are clamped to 0 to 1000, where 0 means no request: -1 is kept as 0 and 5000 as 1000,
// while 1 and 1000 pass unchanged.
TEST_F(ApplicationTest, AFrameRateRequestIsKeptWithinItsBoundsUntilReset) {
    EXPECT_EQ(Application::TargetFrameRate(), 0) << "no request at start";
    struct Case {
        int asked, kept;
    } cases[] = {{60, 60}, {1, 1}, {0, 0}, {-1, 0}, {1000, 1000}, {5000, 1000}};
    for (const Case& c : cases) {
        Application::SetTargetFrameRate(c.asked);
        EXPECT_EQ(Application::TargetFrameRate(), c.kept) << "asked " << c.asked;
    }
    Application::SetTargetFrameRate(60);
    Application::Reset();
    EXPECT_EQ(Application::TargetFrameRate(), 0);
}

TEST_F(ApplicationTest, OnlyWebAndStoreLinksAreOpenedAndRecorded) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/page?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=com.example.game", true},
        {"itms-apps://apps.example.com/app/id123", true},
        {"", false},
        {"file:///save/slot1.db", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"/relative/path", false},
        {"relative.html", false},
        {"//example.com/no-scheme", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"http:/one-slash", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nsecond-line", false},
        {"market:", false},
        {"data:text/html,hi", false},
    };
    std::vector<std::string> handed;
    Application::SetUrlOpener([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh capture for each link, so the counts below belong to this case alone.
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted);
        EXPECT_EQ(Application::CheckURL(c.url).empty(), c.accepted);
        if (c.accepted) {
            expected.push_back(c.url);
            EXPECT_FALSE(log.Contains("refused"));
        } else {
            // CheckURL returns the reason for a refusal, or an empty string for an accepted link,
            // and OpenURL puts that reason in brackets at the end of its single warning.
            ASSERT_EQ(log.Count("Application OpenURL refused: "), 1);
            EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "(" + Application::CheckURL(c.url) + ")"));
            EXPECT_EQ(log.Entries().size(), 1u);
        }
    }
    EXPECT_EQ(Application::OpenedURLs(), expected);
    EXPECT_EQ(handed, expected);
}

TEST_F(ApplicationTest, WithoutAnOpenerLinksAreOnlyRecordedAndAFailingOpenerIsReported) {
    EXPECT_TRUE(Application::OpenURL("https://example.com/a"));
    EXPECT_EQ(Application::OpenedURLs(), std::vector<std::string>{"https://example.com/a"});

    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit an opener returning bool. OpenURL catches the exception and turns it into
    // a false result and log lines.
    Application::SetUrlOpener([](const std::string&) -> bool { throw std::runtime_error("no browser"); });
    LogCapture log;
    EXPECT_FALSE(Application::OpenURL("https://example.com/b"));
    EXPECT_TRUE(log.Contains("opener threw: no browser"));
    EXPECT_TRUE(log.Contains("Application OpenURL failed: https://example.com/b"));
    EXPECT_EQ(Application::OpenedURLs().size(), 2u);  // accepted links are recorded either way

    Application::Reset();
    EXPECT_TRUE(Application::OpenedURLs().empty());
}

}  // namespace
}  // namespace tw::services_test
