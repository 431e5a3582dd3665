// Local wall-clock date and time with whole seconds, spans between two of them and
// the one fixed text form the game stores in preferences ("yyyy/MM/dd HH:mm:ss").
//
// Arithmetic works on the calendar fields (days from the civil epoch), so a daylight
// saving change never turns "one calendar day" into 23 or 25 hours.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// A signed length of wall-clock time in whole seconds.
struct TimeSpan {
    int64_t seconds = 0;

    static TimeSpan FromSeconds(int64_t s) { return TimeSpan{s}; }
    static TimeSpan FromMinutes(int64_t m) { return TimeSpan{m * 60}; }
    static TimeSpan FromHours(int64_t h) { return TimeSpan{h * 3600}; }
    static TimeSpan FromDays(int64_t d) { return TimeSpan{d * 86400}; }

    // Totals: the whole span in one unit (247 s is 4.1166… minutes).
    double TotalSeconds() const { return static_cast<double>(seconds); }
    double TotalMinutes() const { return static_cast<double>(seconds) / 60.0; }
    double TotalHours() const { return static_cast<double>(seconds) / 3600.0; }
    double TotalDays() const { return static_cast<double>(seconds) / 86400.0; }

    // Components: the span split into d h m s (247 s is 0 d 0 h 4 m 7 s). A negative
    // span has every non-zero component negative (-247 s is -4 m -7 s).
    int64_t Days() const { return seconds / 86400; }
    int Hours() const { return static_cast<int>((seconds / 3600) % 24); }
    int Minutes() const { return static_cast<int>((seconds / 60) % 60); }
    int Seconds() const { return static_cast<int>(seconds % 60); }

    TimeSpan operator-() const { return TimeSpan{-seconds}; }
    TimeSpan operator+(TimeSpan o) const { return TimeSpan{seconds + o.seconds}; }
    TimeSpan operator-(TimeSpan o) const { return TimeSpan{seconds - o.seconds}; }
    auto operator<=>(const TimeSpan&) const = default;
};

// Local wall time as the player's clock shows it. Valid years are 1000..9999 so that
// the text form always has four year digits.
struct DateTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..days in month
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    // The current local time (localtime_r), or the test override when one is set.
    static DateTime Now();
    // Makes Now() return a fixed time (tests); nullopt restores the clock. Wins over a
    // set clock while it is there.
    static void SetNowOverride(std::optional<DateTime> now);

    // The settable device clock (play scripts, recordings): after SetClock(at), Now() is
    // `at` plus the whole unscaled seconds AdvanceClock was given since. MoveClock shifts
    // it without running time (+86400: the same time next day); UseRealClock gives the
    // system clock back. Not part of the game-wide state a restart resets: a device's
    // clock does not go back when the game starts again.
    static void SetClock(const DateTime& at);
    static void AdvanceClock(double unscaledSeconds);  // negative and non-finite steps are ignored
    static void MoveClock(int64_t seconds);            // no effect on the real clock
    static void UseRealClock();
    static bool ClockIsSet();

    int Hour() const { return hour; }
    int Minute() const { return minute; }

    // True when every field is in range (month 13 and Feb 30 are not).
    bool IsValid() const;
    // Field arithmetic on the wall clock: AddSeconds(86400) is the same time next day.
    DateTime AddSeconds(int64_t seconds) const;
    DateTime AddDays(int64_t days) const;
    // Midnight of the same day.
    DateTime Date() const;
    // Days since 1970/01/01 of this calendar date (negative before it).
    int64_t DayNumber() const;

    // "yyyy/MM/dd HH:mm:ss", e.g. "2026/12/23 03:32:57".
    std::string ToText() const;
    // "yyyy/MM/dd", e.g. "2026/12/23".
    std::string ToShortDateText() const;

    // Exactly "yyyy/MM/dd HH:mm:ss" with every field in range; anything else (trailing
    // text, single-digit fields, month 13, Feb 30, second 60) is rejected.
    static std::optional<DateTime> Parse(std::string_view text);
    static bool TryParse(std::string_view text, DateTime& out);  // out untouched on failure
    // Exactly "yyyy/MM/dd"; the result is midnight of that day.
    static bool TryParseShortDate(std::string_view text, DateTime& out);

    auto operator<=>(const DateTime&) const = default;
    // Wall-clock difference this − other. Across a daylight saving change this differs
    // from the real elapsed time by the shift; it is exactly undone by AddSeconds.
    TimeSpan operator-(const DateTime& other) const;
    DateTime operator+(TimeSpan span) const { return AddSeconds(span.seconds); }
    DateTime operator-(TimeSpan span) const { return AddSeconds(-span.seconds); }
};

// Whole calendar days from a's date to b's date, times of day dropped first; signed
// (23:59 to 00:01 the next day is 1, b before a is negative).
int64_t DaysBetween(const DateTime& a, const DateTime& b);

// Days in the month (1..12) of the year, Gregorian leap years; 0 for a bad month.
int DaysInMonth(int year, int month);

}  // namespace tw
