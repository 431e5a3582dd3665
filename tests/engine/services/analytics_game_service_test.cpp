// Analytics events and the offline game service: each call is one log line and one
// recorded entry; nothing else happens.
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using AnalyticsTest = ServicesTest;
using GameServiceTest = ServicesTest;

// All cases are sent first and compared afterwards, so entry i of the log and of Events() must
// both belong to case i. The expected lines fix the format: "{}" for no fields, and fields in key
// order because std::map sorts them, so the shop event is given price first but logged as
// {item=collar, price=200}.
TEST_F(AnalyticsTest, EachEventIsOneLogLineAndOneRecordedEntry) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> fields;
        std::string line;
    };
    const Case cases[] = {
        {"start", {}, "Analytics event start {}"},
        {"level", {{"name", "Game"}}, "Analytics event level {name=Game}"},
        {"shop", {{"price", "200"}, {"item", "collar"}}, "Analytics event shop {item=collar, price=200}"},
        {"note", {{"text", "two\nlines\tand\r"}}, "Analytics event note {text=two\\nlines\\tand\\r}"},
        {"名字", {{"颜色", "红"}}, "Analytics event 名字 {颜色=红}"},
    };
    LogCapture log;
    for (const Case& c : cases) Analytics::CustomEvent(c.name, c.fields);
    // These stop the test on a mismatch, because the loop below indexes both lists by case number.
    ASSERT_EQ(log.Entries().size(), std::size(cases));
    ASSERT_EQ(Analytics::Events().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(log.Entries()[i].level, LogLevel::Info);
        EXPECT_EQ(log.Entries()[i].text, cases[i].line);
        // Matters for the "note" case, whose value holds a real newline: it must be written as a
        // backslash and an n, or one event would take two log lines.
        EXPECT_EQ(log.Entries()[i].text.find('\n'), std::string::npos);
        EXPECT_EQ(Analytics::Events()[i].name, cases[i].name);
        EXPECT_EQ(Analytics::Events()[i].fields, cases[i].fields);  // kept as given, unescaped
    }
    Analytics::Clear();
    EXPECT_TRUE(Analytics::Events().empty());
}

// Sends ten times the cap, each event numbered, so the ends of the list show which ones survived.
// With a cap of N they are 9N to 10N - 1, oldest first: the front is dropped to make room at the
// back.
TEST_F(AnalyticsTest, ALongSessionKeepsOnlyTheLatestEvents) {
    Log::SetConsole(false);
    for (size_t i = 0; i < 10 * Analytics::kKeptEvents; ++i) Analytics::CustomEvent("e", {{"i", std::to_string(i)}});
    Log::SetConsole(true);
    const auto& events = Analytics::Events();
    EXPECT_EQ(events.size(), Analytics::kKeptEvents);
    EXPECT_EQ(events.front().fields.at("i"), std::to_string(9 * Analytics::kKeptEvents));
    EXPECT_EQ(events.back().fields.at("i"), std::to_string(10 * Analytics::kKeptEvents - 1));
    Analytics::Clear();
    EXPECT_TRUE(Analytics::Events().empty());
}

// Covers both ways of being signed out: never having signed in, and a sign-in that was refused. A
// skipped call leaves a log line but no entry in Calls(), and the refused sign-in is not recorded
// either.
TEST_F(GameServiceTest, CallsWhileSignedOutAreSkippedAndNotRecorded) {
    LogCapture log;
    GameService::ReportScore("best", 10);
    GameService::ShowLeaderboard("best");
    EXPECT_TRUE(GameService::Calls().empty());
    EXPECT_EQ(log.Count("GameService ReportScore skipped: not signed in"), 1);
    EXPECT_EQ(log.Count("GameService ShowLeaderboard skipped: not signed in"), 1);

    GameService::SetSignInSucceeds(false);
    EXPECT_FALSE(GameService::SignIn());
    EXPECT_FALSE(GameService::IsSignedIn());
    EXPECT_TRUE(log.Contains("GameService SignIn failed"));
    EXPECT_TRUE(GameService::Calls().empty());
}

// A successful SignIn is itself a recorded call, so it takes index 0 and the first ReportScore is
// at index 1. Scores are passed on unchanged, negative ones included, and are stored as text.
TEST_F(GameServiceTest, SignedInCallsAreLoggedAndRecordedInOrder) {
    LogCapture log;
    ASSERT_TRUE(GameService::SignIn());
    GameService::ReportScore("best", 4200);
    GameService::ReportScore("best", -1);
    GameService::ReportProgress("friend", 50.5);
    GameService::ShowLeaderboard("best");
    GameService::ShowAchievements();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SignIn", "GameService SignIn"},
        {"ReportScore", "GameService ReportScore best 4200"},
        {"ReportScore", "GameService ReportScore best -1"},
        {"ReportProgress", "GameService ReportProgress friend 50.5"},
        {"ShowLeaderboard", "GameService ShowLeaderboard best"},
        {"ShowAchievements", "GameService ShowAchievements"},
    };
    ASSERT_EQ(GameService::Calls().size(), expected.size());
    ASSERT_EQ(log.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(GameService::Calls()[i].operation, expected[i].first);
        EXPECT_EQ(log.Entries()[i].text, expected[i].second);
    }
    EXPECT_EQ(GameService::Calls()[1].id, "best");
    EXPECT_EQ(GameService::Calls()[1].value, "4200");

    // SignOut adds no entry and keeps the earlier ones, so the count stays at 6 even after the
    // skipped score. Only Reset empties the list.
    GameService::SignOut();
    GameService::ReportScore("best", 1);
    EXPECT_EQ(GameService::Calls().size(), expected.size());
    GameService::Reset();
    EXPECT_TRUE(GameService::Calls().empty());
    EXPECT_FALSE(GameService::IsSignedIn());
}

}  // namespace
}  // namespace tw::services_test
