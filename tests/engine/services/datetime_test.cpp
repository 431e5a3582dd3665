// Date and time: the local clock, the one text form and the short date, spans as
// totals and as components, and whole-day differences.
#include <ctime>
#include <limits>

#include "services_test_util.h"

namespace tw::services_test {
namespace {

using DateTimeTest = ServicesTest;

// Leaving out the time gives midnight, so At(2026, 12, 3) is also the value expected from a parsed
// short date.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateTime{y, mo, d, h, mi, s}; }

// Now is read between two calls to time, so its value has to lie between them.
TEST_F(DateTimeTest, NowIsTheLocalClockAndRoundTripsThroughItsText) {
    const std::time_t before = std::time(nullptr);
    const DateTime now = DateTime::Now();
    const std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    // localtime_r fills the caller's own struct; with localtime the second call could overwrite
    // the result of the first.
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    EXPECT_TRUE(now.IsValid());
    // Either reading will do, because the hour can turn between the calls: with 10:59:59 before
    // and 11:00:00 after, both 10 and 11 are right. The same holds for the minute and the year.
    EXPECT_TRUE(now.Hour() == a.tm_hour || now.Hour() == b.tm_hour);
    EXPECT_TRUE(now.Minute() == a.tm_min || now.Minute() == b.tm_min);
    // tm_year counts from 1900, so 2026 is stored as 126.
    EXPECT_TRUE(now.year == a.tm_year + 1900 || now.year == b.tm_year + 1900);

    DateTime back;
    ASSERT_TRUE(DateTime::TryParse(now.ToText(), back)) << now.ToText();
    // The text stops at whole seconds, so equality also shows that Now carries no finer part.
    EXPECT_EQ(back, now);
    ASSERT_TRUE(DateTime::TryParseShortDate(now.ToShortDateText(), back));
    // The short text has no time of day, so what comes back is midnight of the same day.
    EXPECT_EQ(back, now.Date());

    DateTime::SetNowOverride(At(2026, 12, 23, 3, 32, 57));
    EXPECT_EQ(DateTime::Now().ToText(), "2026/12/23 03:32:57");
    DateTime::SetNowOverride(std::nullopt);
    EXPECT_NE(DateTime::Now().year, 0);
}

// The rows form one running sequence: each starts from the clock and the fraction left by the row
// before, so adding, removing or moving one changes what the later rows expect.
TEST_F(DateTimeTest, TheSetClockRunsOnWholeUnscaledSecondsAndMoves) {
    DateTime::SetClock(At(2026, 12, 31, 23, 59, 58));
    ASSERT_TRUE(DateTime::ClockIsSet());
    struct Step {
        const char* what;
        double advance;
        int64_t move;
        const char* now;
    };
    // The fraction in numbers: 0.9 gives no second, 0.2 more makes 1.1, which is one second with
    // 0.1 kept. The ignored steps and the move by a day leave that 0.1 alone, so 0.9 more
    // completes the next second and turns 23:59:59 into midnight of 2027/01/02.
    const Step steps[] = {
        {"set", 0, 0, "2026/12/31 23:59:58"},
        {"0.9 s is no whole second yet", 0.9, 0, "2026/12/31 23:59:58"},
        {"0.2 s more makes one", 0.2, 0, "2026/12/31 23:59:59"},
        {"a negative step is ignored", -5, 0, "2026/12/31 23:59:59"},
        {"a non-finite step is ignored", std::numeric_limits<double>::infinity(), 0, "2026/12/31 23:59:59"},
        {"+86400 is the next day, the fraction kept", 0, 86400, "2027/01/01 23:59:59"},
        {"0.9 s more completes the kept fraction", 0.9, 0, "2027/01/02 00:00:00"},
        {"-3600 an hour back", 0, -3600, "2027/01/01 23:00:00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Both calls run on every row, with zero meaning no change, so a row can test one of them
        // without a branch.
        DateTime::AdvanceClock(s.advance);
        DateTime::MoveClock(s.move);
        EXPECT_EQ(DateTime::Now().ToText(), s.now);
    }
    DateTime::SetNowOverride(At(2030, 1, 1));
    EXPECT_EQ(DateTime::Now().ToText(), "2030/01/01 00:00:00") << "a test override wins over the set clock";
    DateTime::SetNowOverride(std::nullopt);
    // The set clock reads the same as before the override, so the override hid it without changing
    // it.
    EXPECT_EQ(DateTime::Now().ToText(), "2027/01/01 23:00:00");
    DateTime::UseRealClock();
    EXPECT_FALSE(DateTime::ClockIsSet());
    // 50 years of 365 days; had the move been applied to the real clock, the year would be past
    // the limit below.
    DateTime::MoveClock(86400 * 365 * 50);
    EXPECT_LT(DateTime::Now().year, 2070) << "moving the real clock does nothing";
}

// Single digits are padded with zeros, and the largest unit comes first, so for years of four
// digits the texts sort in the same order as the dates.
TEST_F(DateTimeTest, TextFormsAreFixedWidth) {
    EXPECT_EQ(At(2026, 1, 2, 3, 4, 5).ToText(), "2026/01/02 03:04:05");
    EXPECT_EQ(At(1999, 12, 31, 23, 59, 59).ToText(), "1999/12/31 23:59:59");
    EXPECT_EQ(At(2026, 1, 2, 3, 4, 5).ToShortDateText(), "2026/01/02");
}

TEST_F(DateTimeTest, ParseAcceptsExactlyTheOneForm) {
    struct Case {
        // A std::string and not a const char*, so that the row with a NUL inside keeps all 20
        // bytes; a plain C string would end after the date.
        std::string text;
        bool ok;
        DateTime value;
    };
    // The leap-year rows cover the whole rule: 2024 divides by 4, 1900 divides by 100 and is no
    // leap year, 2000 divides by 400 and is one again. Most of the other refused rows differ from
    // a good text in a single place.
    const Case cases[] = {
        {"2026/12/03 04:05:06", true, At(2026, 12, 3, 4, 5, 6)},
        {"2024/02/29 23:59:59", true, At(2024, 2, 29, 23, 59, 59)},
        {"2000/02/29 00:00:00", true, At(2000, 2, 29)},
        {"2023/02/29 00:00:00", false, {}},  // not a leap year
        {"1900/02/29 00:00:00", false, {}},
        {"2026/13/01 00:00:00", false, {}},
        {"2026/00/01 00:00:00", false, {}},
        {"2026/04/31 00:00:00", false, {}},
        {"2026/12/03 24:00:00", false, {}},
        {"2026/12/03 23:60:00", false, {}},
        {"2026/12/03 23:59:60", false, {}},
        {"2026/1/03 04:05:06", false, {}},
        {" 2026/12/03 04:05:06", false, {}},
        {"2026/12/03 04:05:06 ", false, {}},
        {"2026/12/03 04:05:06x", false, {}},
        {"2026-12-03 04:05:06", false, {}},
        {"2026/12/03T04:05:06", false, {}},
        {"2026/12/03", false, {}},
        {"0999/01/01 00:00:00", false, {}},
        {"", false, {}},
        {"not a date at all!!", false, {}},
        {std::string("2026/12/03\0 04:05:06", 20), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A date that no row expects, so a parser that wrote some fields before it failed would be
        // seen.
        DateTime out = At(1111, 1, 1);
        EXPECT_EQ(DateTime::TryParse(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : At(1111, 1, 1)) << "untouched on failure";
        EXPECT_EQ(DateTime::Parse(c.text).has_value(), c.ok);
        if (c.ok) {
            // Writing the value gives the same text back, so an accepted date has just one
            // spelling.
            EXPECT_EQ(out.ToText(), c.text);
        }
    }
}

TEST_F(DateTimeTest, ShortDateParsesToMidnight) {
    struct Case {
        const char* text;
        bool ok;
        DateTime value;
    };
    // The full form with a time is refused here, just as a bare date is refused by TryParse:
    // neither parser takes the other's text.
    const Case cases[] = {
        {"2026/12/03", true, At(2026, 12, 3)},
        {"2024/02/29", true, At(2024, 2, 29)},
        {"2023/02/29", false, {}},
        {"2026/12/3", false, {}},
        {"2026/12/03 04:05:06", false, {}},
        {"2026/12/03 ", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The time of day starts at 01:01:01, so a parser that set only the date and left the time
        // alone would fail the rows that expect midnight.
        DateTime out = At(1111, 1, 1, 1, 1, 1);
        EXPECT_EQ(DateTime::TryParseShortDate(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : At(1111, 1, 1, 1, 1, 1));
    }
}

// Totals give the whole span in one unit, components what is left after the larger units: 26 hours
// are 26.0 in total, but 1 day and 2 hours as components.
TEST_F(DateTimeTest, SpansReadAsTotalsAndAsComponents) {
    struct Case {
        TimeSpan span;
        double totalHours;
        int64_t days;
        int hours, minutes, seconds;
    };
    // 90061 seconds are 86400 + 3600 + 60 + 1, one of each component. Negative spans are cut
    // towards zero and every component that isn't zero carries the sign: -247 is -4 minutes and -7
    // seconds, not -5 minutes and 53 seconds.
    const Case cases[] = {
        {TimeSpan::FromDays(1) + TimeSpan::FromHours(2), 26.0, 1, 2, 0, 0},
        {TimeSpan::FromSeconds(247), 247 / 3600.0, 0, 0, 4, 7},
        {TimeSpan::FromSeconds(-247), -247 / 3600.0, 0, 0, -4, -7},
        {TimeSpan::FromSeconds(90061), 90061 / 3600.0, 1, 1, 1, 1},
        {TimeSpan::FromMinutes(150), 2.5, 0, 2, 30, 0},
        {TimeSpan::FromDays(-3), -72.0, -3, 0, 0, 0},
        {TimeSpan{}, 0.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.seconds);
        EXPECT_DOUBLE_EQ(c.span.TotalHours(), c.totalHours);
        // The expected value is reached by a different order of divisions, so the last bits may
        // differ; EXPECT_DOUBLE_EQ allows for that where EXPECT_EQ would not.
        EXPECT_DOUBLE_EQ(c.span.TotalMinutes(), c.totalHours * 60);
        EXPECT_DOUBLE_EQ(c.span.TotalDays(), c.totalHours / 24);
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
    }
}

TEST_F(DateTimeTest, DifferencesAndArithmeticWorkOnTheCalendar) {
    struct Case {
        DateTime from, to;
        int64_t seconds;
        int64_t days;  // DaysBetween: calendar days, times of day dropped
    };
    // Two minutes across midnight count as one day, while twelve hours within a day count as none.
    // The last row is 26 years of 365 days plus 7 leap days from 2000 to 2024, 9490 + 7 = 9497.
    const Case cases[] = {
        {At(2026, 1, 1, 23, 59), At(2026, 1, 2, 0, 1), 120, 1},
        {At(2026, 1, 2, 0, 1), At(2026, 1, 1, 23, 59), -120, -1},
        {At(2026, 3, 10, 8), At(2026, 3, 10, 20), 12 * 3600, 0},
        {At(2024, 2, 28), At(2024, 3, 1), 2 * 86400, 2},  // leap day in between
        {At(2023, 2, 28), At(2023, 3, 1), 86400, 1},
        {At(2025, 12, 31, 12), At(2026, 1, 1, 12), 86400, 1},
        {At(2000, 1, 1), At(2026, 1, 1), 9497LL * 86400, 9497},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.ToText() + " to " + c.to.ToText());
        EXPECT_EQ((c.to - c.from).seconds, c.seconds);
        EXPECT_EQ(DaysBetween(c.from, c.to), c.days);
        // Adding or subtracting the difference has to lead back to the other end exactly, also for
        // the row where it is negative.
        EXPECT_EQ(c.from + (c.to - c.from), c.to);
        EXPECT_EQ(c.to - (c.to - c.from), c.from);
    }
    EXPECT_EQ(At(2026, 1, 31, 10).AddDays(1), At(2026, 2, 1, 10));
    // One second carries through every field up to the year.
    EXPECT_EQ(At(2024, 12, 31, 23, 59, 59).AddSeconds(1), At(2025, 1, 1));
    EXPECT_EQ(At(2025, 3, 1).AddSeconds(-1), At(2025, 2, 28, 23, 59, 59));
    EXPECT_EQ(At(2026, 5, 6, 7, 8, 9).Date(), At(2026, 5, 6));
    // The larger unit decides first: one second past midnight comes before one minute past, though
    // its seconds field is larger.
    EXPECT_LT(At(2026, 1, 1, 0, 0, 1), At(2026, 1, 1, 0, 1, 0));
    // Day numbers count from 1970/01/01 and go on below zero for earlier dates.
    EXPECT_EQ(At(1970, 1, 1).DayNumber(), 0);
    EXPECT_EQ(At(1969, 12, 31).DayNumber(), -1);
}

}  // namespace
}  // namespace tw::services_test
