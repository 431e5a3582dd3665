/*
 * Does the calendar arithmetic, the text conversion and the choice of clock for DateTime.
 * Calculations turn the fields into wall-clock seconds counted from 1970/01/01, change that number
 * and split it again, with no time zone involved. Parsing checks the shape, lets strptime read the
 * fields and then checks their ranges. Now() takes the fixed override first, then the settable
 * clock, then the system clock; the first two are kept in function-local statics.
 */
#include "engine/services/datetime.h"

#include <cmath>
#include <ctime>

namespace tw {
namespace {

constexpr const char* kTextFormat = "%Y/%m/%d %H:%M:%S";
constexpr const char* kShortFormat = "%Y/%m/%d";
constexpr int64_t kSecondsPerDay = 86400;

std::optional<DateTime>& NowOverride() {
    static std::optional<DateTime> value;
    return value;
}

// The settable clock: the time it was set to and the unscaled seconds run since.
struct SetClockState {
    bool set = false;
    DateTime start;
    double seconds = 0;
};

SetClockState& DeviceClock() {
    static SetClockState state;
    return state;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The classic days-from-civil / civil-from-days conversions: exact for the proleptic Gregorian
// calendar, no time zone involved.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March here, so a leap day is the last day of its year: 2024/02/29
    // belongs to year 2023.
    y -= m <= 2;
    // Subtracting 399 makes the truncating division round down for negative years: -1 gives era
    // -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Five months from March hold 153 days, which this formula spreads as 31, 30, 31, 30, 31.
    // March 1 gives 0 and April 1 gives (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days separate 0000/03/01 from 1970/01/01.
    // For 1970/01/01 era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days before the division by 365. For the last day of an
    // era, 146096, this gives 145999 / 365 = 399; without them it would be year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March as 0, so 10 and 11 are January and February, and the next line moves
    // those two into the following year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t WallSeconds(const DateTime& t) {
    return t.DayNumber() * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime FromWallSeconds(int64_t s) {
    int64_t days = s / kSecondsPerDay;
    int64_t rest = s % kSecondsPerDay;
    // Division truncates toward zero, so times before 1970 leave a negative rest. For -1 s, days
    // goes from 0 to -1 and rest becomes 86399, which is 1969/12/31 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::tm ToTm(const DateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return tm;
}

std::string FormatTm(const DateTime& t, const char* format) {
    std::tm tm = ToTm(t);
    char buf[64];
    // strftime returns the length without the terminator, or 0 when the text does not fit, which
    // would give an empty string.
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// strptime alone is lenient (one-digit fields, leading blanks, "60" seconds), so the
// exact shape is checked first: digits where the pattern has digits, separators
// exactly where it has them, nothing after.
bool MatchesShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == 'd') {
            if (c < '0' || c > '9') return false;
        } else if (c != shape[i]) {
            return false;
        }
    }
    return true;
}

bool ParseWith(std::string_view text, std::string_view shape, const char* format, DateTime& out) {
    if (!MatchesShape(text, shape)) return false;
    std::string copy(text);  // strptime needs a terminated string
    // Fields the format does not name stay zero, which is how a short date comes out as midnight.
    std::tm tm{};
    const char* end = strptime(copy.c_str(), format, &tm);
    if (end == nullptr || *end != '\0') return false;
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // strptime checks day and month separately, so Feb 30 gets this far. Writing out only after
    // this test keeps it untouched on failure.
    if (!t.IsValid()) return false;
    out = t;
    return true;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::Now() {
    if (NowOverride()) return *NowOverride();
    // Whole seconds only: after 1.9 s of running, the clock shows start plus 1.
    if (const SetClockState& c = DeviceClock(); c.set) return c.start.AddSeconds(int64_t(std::floor(c.seconds)));
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
    return t;
}

// The settable clock is left alone, so AdvanceClock still counts under an override and its time
// shows again once the override is cleared.
void DateTime::SetNowOverride(std::optional<DateTime> now) { NowOverride() = now; }

void DateTime::SetClock(const DateTime& at) { DeviceClock() = SetClockState{true, at, 0}; }

void DateTime::AdvanceClock(double unscaledSeconds) {
    SetClockState& c = DeviceClock();
    if (!c.set || !std::isfinite(unscaledSeconds) || unscaledSeconds <= 0) return;
    c.seconds += unscaledSeconds;
}

void DateTime::MoveClock(int64_t seconds) {
    SetClockState& c = DeviceClock();
    if (!c.set) return;
    // Fold the whole seconds run so far into the start, keeping the fraction, so a move
    // lands on exactly start + run + seconds.
    const double whole = std::floor(c.seconds);
    // With start 10:00:00 and 2.75 s run, a move by 60 makes the start 10:01:02 and leaves 0.75 s,
    // so the next full second still comes a quarter second later.
    c.start = c.start.AddSeconds(int64_t(whole) + seconds);
    c.seconds -= whole;
}

void DateTime::UseRealClock() { DeviceClock() = SetClockState{}; }

bool DateTime::ClockIsSet() { return DeviceClock().set; }

bool DateTime::IsValid() const {
    // DaysInMonth depends on the year and month tested before it, so February 29 passes in leap
    // years only.
    return year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Carries run through all fields: 2026/12/31 23:59:59 plus 1 is 2027/01/01 00:00:00. The result is
// not held to the years IsValid accepts.
DateTime DateTime::AddSeconds(int64_t seconds) const { return FromWallSeconds(WallSeconds(*this) + seconds); }

DateTime DateTime::AddDays(int64_t days) const { return AddSeconds(days * kSecondsPerDay); }

DateTime DateTime::Date() const {
    DateTime t = *this;
    t.hour = t.minute = t.second = 0;
    return t;
}

int64_t DateTime::DayNumber() const { return DaysFromCivil(year, month, day); }

std::string DateTime::ToText() const { return FormatTm(*this, kTextFormat); }

std::string DateTime::ToShortDateText() const { return FormatTm(*this, kShortFormat); }

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    DateTime t;
    if (!TryParse(text, t)) return std::nullopt;
    return t;
}

bool DateTime::TryParse(std::string_view text, DateTime& out) {
    return ParseWith(text, "dddd/dd/dd dd:dd:dd", kTextFormat, out);
}

bool DateTime::TryParseShortDate(std::string_view text, DateTime& out) {
    return ParseWith(text, "dddd/dd/dd", kShortFormat, out);
}

TimeSpan DateTime::operator-(const DateTime& other) const { return TimeSpan{WallSeconds(*this) - WallSeconds(other)}; }

int64_t DaysBetween(const DateTime& a, const DateTime& b) { return b.DayNumber() - a.DayNumber(); }

}  // namespace tw
