// Localisation: the shipped English and Chinese files, the fallback order (current
// language, then English, then the term itself) and damaged files read by the real
// parser.
#include <set>

#include "engine/services/json.h"
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using LocalisationTest = ServicesTest;

// Exercises the static Localisation tables, first with the shipped files and then with small ones
// written into the fixture's temp folder. Each test loads a folder and checks what can then be
// read, most of them with a LogCapture counting the messages on the way. Load can return false and
// still leave usable texts, so its result, the log and the readable terms are checked separately.
// The loaded tables and the chosen language are process-wide.
const fs::path kShipped = fs::path(TAILWAG_TEST_DATA) / ".." / "assets" / "localisation";

TEST_F(LocalisationTest, ShippedFilesLoadCleanlyAndTranslateTheSameTerms) {
    LogCapture log;
    ASSERT_TRUE(Localisation::Load(kShipped));
    EXPECT_EQ(Localisation::Languages(), (std::vector<std::string>{"en", "zh"}));
    EXPECT_TRUE(log.Entries().empty());

    // Index 0 holds the English keys and index 1 the Chinese ones. Comparing whole sets finds a
    // term missing on either side, which Get would hide at run time by falling back.
    std::set<std::string> terms[2];
    const char* files[2] = {"en.json", "zh.json"};
    for (int i = 0; i < 2; ++i) {
        JsonResult parsed = JsonParse(ReadFile(kShipped / files[i]));
        ASSERT_TRUE(parsed.ok) << files[i] << ": " << parsed.error;
        for (auto it = parsed.value.begin(); it != parsed.value.end(); ++it) {
            terms[i].insert(it.key());
            EXPECT_FALSE(it.value().get<std::string>().empty()) << files[i] << " " << it.key();
        }
    }
    EXPECT_FALSE(terms[0].empty());
    EXPECT_EQ(terms[0], terms[1]) << "every term needs both languages";

    Localisation::SetLanguage("zh");
    EXPECT_EQ(Localisation::Get("ChooseTitle"), "选择你的宠物");
    Localisation::SetLanguage("en");
    EXPECT_EQ(Localisation::Get("ChooseTitle"), "Choose your pet");
}

// Loads an English file with two terms and a Chinese one lacking Bye, so a test can reach each
// step of the fallback: Hello is in both, Bye only in English, other terms in neither.
class LocalisationFallback : public LocalisationTest {
protected:
    void SetUp() override {
        LocalisationTest::SetUp();
        WriteFile(dir_ / "en.json", R"({"Hello": "Hello", "Bye": "Goodbye"})");
        WriteFile(dir_ / "zh.json", R"({"Hello": "你好"})");
        ASSERT_TRUE(Localisation::Load(dir_));
    }
};

TEST_F(LocalisationFallback, MissingTermFallsBackToEnglishThenToTheTermItself) {
    struct Case {
        const char* language;
        const char* term;
        const char* text;
        bool warns;
    };
    const Case cases[] = {
        {"zh", "Hello", "你好", false},     {"zh", "Bye", "Goodbye", true},  // not in Chinese: English
        {"zh", "Unknown", "Unknown", true},                                  // nowhere: the term itself
        {"en", "Bye", "Goodbye", false},    {"en", "Unknown", "Unknown", true},
        {"fr", "Hello", "Hello", true},  // a language never loaded reads as English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.term);
        Localisation::SetLanguage(c.language);
        // Capturing starts after SetLanguage, so only messages from the two lookups are counted.
        LogCapture log;
        EXPECT_EQ(Localisation::Get(c.term), c.text);
        // The second lookup must give the same text without a second warning. Unknown is read
        // under zh and again under en and warns once for each, so a warning is remembered by
        // language and term together.
        EXPECT_EQ(Localisation::Get(c.term), c.text);
        EXPECT_EQ(log.Count(std::string("Localisation missing term ") + c.term + " in " + c.language), c.warns ? 1 : 0)
            << "a missing term warns once per language";
    }
}

TEST_F(LocalisationFallback, LanguageFollowsTheSystemLanguage) {
    // The region and encoding after the language do not matter, nor does the separator:
    // zh_TW.UTF-8 and zh-Hant-HK both give zh. fr_FR has no loaded file and gives en.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_TW.UTF-8", "zh"}, {"zh-Hant-HK", "zh"}, {"zh", "zh"}, {"en_GB", "en"}, {"fr_FR", "en"},
    };
    for (const auto& [system, language] : cases) {
        SCOPED_TRACE(system);
        Application::SetSystemLanguage(system);
        Localisation::SetLanguageFromSystem();
        EXPECT_EQ(Localisation::Language(), language);
    }
}

TEST_F(LocalisationTest, DamagedFileIsLoggedAndItsLanguageFallsBackToEnglish) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* logPart;
    };
    // The first five cases fail in the parser; the last two are valid JSON of the wrong shape, so
    // the message names the type found. The cut character has E4 BD, two of the three bytes of 你.
    // The binary case passes its length, since its trailing zero bytes would otherwise end the
    // string early.
    const Case cases[] = {
        {"truncated", R"({"Hello": "你好", "Bye": )", "parse error"},
        {"cut inside a character", std::string("{\"Hello\": \"\xE4\xBD") + "\"}", "parse error"},
        {"not UTF-8", "{\"Hello\": \"\xFF\xFE\"}", "parse error"},
        {"empty", "", "parse error"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "parse error"},
        {"an array", R"(["Hello", "你好"])", "expected an object of term to text, found array"},
        {"a text", R"("你好")", "expected an object of term to text, found string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / c.name;
        fs::create_directories(folder);
        WriteFile(folder / "en.json", R"({"Hello": "Hello"})");
        WriteFile(folder / "zh.json", c.bytes);
        LogCapture log;
        EXPECT_FALSE(Localisation::Load(folder));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Localisation " + (folder / "zh.json").string() + ": "));
        EXPECT_TRUE(log.Contains(c.logPart)) << log.Entries()[0].text;
        EXPECT_EQ(Localisation::Languages(), std::vector<std::string>{"en"});
        Localisation::SetLanguage("zh");
        EXPECT_EQ(Localisation::Get("Hello"), "Hello");
        EXPECT_EQ(ReadFile(folder / "zh.json"), c.bytes);  // never rewritten
    }
}

TEST_F(LocalisationTest, MembersThatAreNotTextsAreSkippedAndTheRestKept) {
    WriteFile(dir_ / "en.json", R"({"Hello": "Hello", "Count": 3, "Nested": {"a": "b"}, "Bye": "Goodbye"})");
    LogCapture log;
    EXPECT_FALSE(Localisation::Load(dir_));
    EXPECT_EQ(log.Count("is number, not a text"), 1);
    EXPECT_EQ(log.Count("is object, not a text"), 1);
    EXPECT_EQ(Localisation::Get("Bye"), "Goodbye");
    // A skipped member counts as missing, so Get returns the term and not the number 3.
    EXPECT_EQ(Localisation::Get("Count"), "Count");
    EXPECT_FALSE(Localisation::Has("Nested"));
}

TEST_F(LocalisationTest, MissingOrEmptyFolderLogsAndTermsReadAsThemselves) {
    for (const fs::path& folder : {dir_ / "missing", dir_}) {
        SCOPED_TRACE(folder.string());
        LogCapture log;
        EXPECT_FALSE(Localisation::Load(folder));
        // Counted before Get runs, since a missing term can log a warning of its own.
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(folder.string()));
        EXPECT_TRUE(Localisation::Languages().empty());
        EXPECT_EQ(Localisation::Get("Hello"), "Hello");
    }
}

}  // namespace
}  // namespace tw::services_test
