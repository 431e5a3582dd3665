/*
 * Fills numbered placeholders in patterns and offers byte-level helpers for ASCII case, Base64 and
 * UTF-16 counting. Format walks the pattern once and hands each placeholder to FormatValue, which
 * turns a finite number into a Decimal that Fixed or Shortest prints. Rounding works on those
 * decimal digits, not on binary arithmetic, so it follows the digits a reader would see. A fault
 * does not stop the formatting; the first one of a call goes to WarnOnce, whose set of patterns is
 * the only state kept between calls.
 */
#include "engine/services/format.h"

#include <charconv>
#include <cmath>
#include <set>

#include "engine/core/log.h"

namespace tw {
namespace {

// A finite number as decimal digits: value = 0.digits × 10^point, digits without
// leading zeros; zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Counted from the left end of digits: 1234.5 is "12345" with point 4, 0.05 is "5" with point
    // -1.
    int point = 0;
};

Decimal FromInteger(int64_t v) {
    Decimal d;
    d.negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
    // 9223372036854775808 does not fit in int64_t.
    uint64_t mag = d.negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (mag == 0) return d;
    d.digits = std::to_string(mag);
    d.point = static_cast<int>(d.digits.size());
    return d;
}

// The shortest digits that read back as the same float/double.
template <typename T>
Decimal FromFloating(T v) {
    // v must be finite: the text of a NaN or infinity has no exponent to find. FormatValue prints
    // those before it gets here.
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0) return d;
    char buf[64];
    // T matters here: 0.1f gives "1e-01", but widened to double first it would give many more
    // digits.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));  // "d.ddde±XX"
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    int exp = 0;
    std::string_view expText = text.substr(e + 1);
    // from_chars does not accept a leading '+', so "+03" would leave exp at 0.
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Scientific form has one digit before the point, hence the 1: 1234.5 is "1.2345e+03", so exp
    // 3 gives point 4.
    d.point = exp + 1;
    return d;
}

// Rounds |value| half away from zero to `decimals` places; intPart has no leading
// zeros (at least "0"), fracPart exactly `decimals` digits.
void RoundDecimal(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart) {
    const int len = static_cast<int>(d.digits.size());
    // Example: 1.005 to 2 places is "1005" with point 1, so keep is 3, units is "100" and the next
    // digit '5' rounds it up to "101", split into "1" and "01".
    const int keep = d.point + decimals;  // digits that stay
    std::string units;                    // |value| in units of 10^-decimals
    bool roundUp = false;
    if (keep <= 0) {
        // With keep 0 the first digit lies just past the last place, so 0.05 to 1 place rounds up
        // to 0.1. With keep below 0 the value is under a tenth of a unit and becomes zero.
        roundUp = keep == 0 && len > 0 && d.digits[0] >= '5';
    } else {
        units = d.digits.substr(0, static_cast<size_t>(std::min(keep, len)));
        // Fills the places the digits do not reach: 2.5 to 2 places keeps "25" and gets one zero,
        // "250".
        units.append(static_cast<size_t>(std::max(0, keep - len)), '0');
        roundUp = keep < len && d.digits[static_cast<size_t>(keep)] >= '5';
    }
    if (roundUp) {
        // The carry runs through trailing nines: 9.96 to 1 place has units "99", which turn into
        // "00" and then "100", read as 10.0. Empty units simply become "1".
        int i = static_cast<int>(units.size()) - 1;
        while (i >= 0 && units[static_cast<size_t>(i)] == '9') units[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            units.insert(units.begin(), '1');
        else
            ++units[static_cast<size_t>(i)];
    }
    // One digit must remain before the point, or the subtraction in the split below would wrap:
    // 0.05 to 2 places has units "5", padded to "005" for "0" and "05".
    if (units.size() < static_cast<size_t>(decimals) + 1)
        units.insert(0, static_cast<size_t>(decimals) + 1 - units.size(), '0');
    intPart = units.substr(0, units.size() - static_cast<size_t>(decimals));
    fracPart = units.substr(units.size() - static_cast<size_t>(decimals));
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

std::string Group(const std::string& intPart) {
    std::string out;
    const size_t n = intPart.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets
        // them before i = 1 and i = 4.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(intPart[i]);
    }
    return out;
}

std::string Fixed(const Decimal& d, int decimals, int minIntDigits, bool grouped) {
    std::string ip, fp;
    RoundDecimal(d, decimals, ip, fp);
    // Padding waits until after rounding, which can add a digit: 9.5 with "00" becomes "10". The
    // sign is added later and does not count, so -7 with three digits is "-007".
    if (ip.size() < static_cast<size_t>(minIntDigits)) ip.insert(0, minIntDigits - ip.size(), '0');
    if (minIntDigits == 0 && ip == "0") ip.clear();
    std::string out;
    // A value that rounds to zero prints without a sign ("-0.04" with F1 is "0.0").
    bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    if (d.negative && !zero) out.push_back('-');
    out += grouped ? Group(ip) : ip;
    if (decimals > 0) {
        out.push_back('.');
        out += fp;
    }
    return out;
}

// Shortest round-trip text, plain between 1e-5 and 1e15, exponent form outside.
std::string Shortest(const Decimal& d) {
    // Zero has no digits to index below. -0.0 also ends here and prints without a sign.
    if (d.digits.empty()) return "0";
    const int sciExp = d.point - 1;
    if (sciExp >= -5 && sciExp < 15) {
        // Just enough places for all the digits, so Fixed has nothing to round: 0.00001 is "1"
        // with point -4 and gets 5 places, 120 is "12" with point 3 and gets none.
        const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.point);
        return Fixed(d, decimals, 1, false);
    }
    std::string out = d.negative ? "-" : "";
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back('.');
        out += d.digits.substr(1);
    }
    std::string exp = std::to_string(std::abs(sciExp));
    // Pads the exponent to two digits; longer ones stay as they are, as in "1E+100".
    if (exp.size() < 2) exp.insert(0, "0");
    out += sciExp < 0 ? "E-" : "E+";
    return out + exp;
}

template <typename T>
std::string NonFinite(T v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Parses "F2", "D", "n0" … into its letter and precision (D alone: 1, F and N alone:
// 2); false when not of that shape.
bool StandardFormat(std::string_view format, char& letter, int& precision) {
    // Three characters at most limit the precision to 0..99. letter and precision may be written
    // even when the result is false, so use them only on true.
    if (format.empty() || format.size() > 3) return false;
    letter = static_cast<char>(format[0] & ~0x20);  // upper case
    if (letter != 'D' && letter != 'F' && letter != 'N') return false;
    if (format.size() == 1) {
        precision = letter == 'D' ? 1 : 2;
        return true;
    }
    precision = 0;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9') return false;
        precision = precision * 10 + (c - '0');
    }
    return true;
}

// Parses "0", "00", "0.00", "00.0" … into integer digits and decimals.
bool ZeroPadFormat(std::string_view format, int& minInt, int& decimals) {
    size_t dot = format.find('.');
    std::string_view ip = format.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : format.substr(dot + 1);
    // A zero is needed before the point and, if there is a point, after it, so ".00" and "0." are
    // refused.
    if (ip.empty() || ip.find_first_not_of('0') != std::string_view::npos) return false;
    if (dot != std::string_view::npos && (fp.empty() || fp.find_first_not_of('0') != std::string_view::npos))
        return false;
    if (ip.size() > 99 || fp.size() > 99) return false;
    minInt = static_cast<int>(ip.size());
    decimals = static_cast<int>(fp.size());
    return true;
}

std::set<std::string>& WarnedPatterns() {
    static std::set<std::string> s;
    return s;
}

// Patterns built at run time could fill the set without end; past the cap a fault
// logs every time rather than growing memory.
constexpr size_t kMaxWarnedPatterns = 1024;

void WarnOnce(std::string_view pattern, const std::string& problem) {
    auto& warned = WarnedPatterns();
    // At the cap the set is only searched, so patterns already in it stay silent and others log
    // each time. The key is the pattern alone; a different fault in a known pattern is not logged.
    const bool inserted = warned.size() >= kMaxWarnedPatterns ? warned.count(std::string(pattern)) == 0
                                                              : warned.emplace(pattern).second;
    if (inserted) Log::Warning("Format: " + problem + " in \"" + std::string(pattern) + "\"");
}

}  // namespace

bool FormatValue(const FormatArg& arg, std::string_view format, std::string& out) {
    // out is assigned only on paths that return true. The zero forms and the letter forms cannot
    // both match, as they differ in the first character.
    const auto& v = arg.value();
    if (const auto* s = std::get_if<std::string>(&v)) {
        // FormatArg stores bool and char as text, so a format on them fails here too.
        if (!format.empty()) return false;
        out = *s;
        return true;
    }
    bool isInteger = std::holds_alternative<int64_t>(v);
    // NaN and infinities print as words whatever the format says.
    if (const auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
        out = NonFinite(*f);
        return true;
    }
    if (const auto* f = std::get_if<double>(&v); f && !std::isfinite(*f)) {
        out = NonFinite(*f);
        return true;
    }
    Decimal d = isInteger                          ? FromInteger(std::get<int64_t>(v))
                : std::holds_alternative<float>(v) ? FromFloating(std::get<float>(v))
                                                   : FromFloating(std::get<double>(v));
    if (format.empty()) {
        // Integers bypass Shortest, which would switch to exponent form from 1e15 on.
        out = isInteger ? std::to_string(std::get<int64_t>(v)) : Shortest(d);
        return true;
    }
    int minInt = 0, decimals = 0;
    if (ZeroPadFormat(format, minInt, decimals)) {
        out = Fixed(d, decimals, minInt, false);
        return true;
    }
    char letter = 0;
    int precision = 0;
    if (!StandardFormat(format, letter, precision)) return false;
    switch (letter) {
        case 'D':
            // For D the precision is a count of integer digits, not of decimals: 7 with D3 gives
            // "007".
            if (!isInteger) return false;
            out = Fixed(d, 0, precision, false);
            return true;
        case 'F': out = Fixed(d, precision, 1, false); return true;
        case 'N': out = Fixed(d, precision, 1, true); return true;
    }
    return false;
}

std::string Format(std::string_view pattern, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::string problem;
    auto fault = [&](std::string p) {
        if (problem.empty()) problem = std::move(p);
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out.push_back('}');
                i += 2;
            } else {
                fault("stray '}' at " + std::to_string(i));
                out.push_back('}');
                ++i;
            }
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // Searching for either brace keeps a placeholder from running into the next: in "{0 {1}"
        // the first brace is printed as text, and {1} is still filled in.
        const size_t close = pattern.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || pattern[close] != '}') {
            fault("unclosed '{' at " + std::to_string(i));
            out.push_back('{');
            ++i;
            continue;
        }
        const std::string_view whole = pattern.substr(i, close + 1 - i);
        const std::string_view inner = pattern.substr(i + 1, close - i - 1);
        // Steps past the placeholder before the checks, so each failing branch can just continue.
        // "{0}}}" gives the value and then one '}'.
        i = close + 1;
        const size_t colon = inner.find(':');
        const std::string_view indexText = inner.substr(0, colon);
        // "{0:}" yields an empty format and so prints like "{0}".
        const std::string_view format = colon == std::string_view::npos ? std::string_view() : inner.substr(colon + 1);
        size_t index = 0;
        auto [ptr, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The index must use up its whole text: "0x" leaves ptr short of the end, while "-1" or a
        // number too large for size_t sets ec.
        if (indexText.empty() || ec != std::errc() || ptr != indexText.data() + indexText.size()) {
            fault("bad placeholder " + std::string(whole));
            out += whole;
            continue;
        }
        if (index >= args.size()) {
            fault("placeholder " + std::string(whole) + " has no argument (" + std::to_string(args.size()) + " given)");
            out += whole;
            continue;
        }
        std::string value;
        if (!FormatValue(args[index], format, value)) {
            fault("bad specifier " + std::string(whole));
            out += whole;
            continue;
        }
        // Inserted text is not scanned again, so braces inside an argument print as they are.
        out += value;
    }
    if (!problem.empty()) WarnOnce(pattern, problem);
    return out;
}

void ResetFormatWarnings() { WarnedPatterns().clear(); }

// ---------------------------------------------------------------- case

std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding never changes the byte count, so texts of different size cannot match; the check
    // also keeps b[i] in range.
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// ---------------------------------------------------------------- Base64

namespace {
// The position in the string is the 6-bit value. Base64Value is the inverse, so the two must
// change together.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts through unsigned char, a byte of 0x80 or more could sign-extend over
        // its neighbours. "Man" becomes 0x4D616E and prints as "TWFu".
        const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kBase64Alphabet[(n >> shift) & 63]);
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte fills two characters and two bytes fill three, the missing bits being
    // zero: "M" gives "TQ==", "Ma" gives "TWE=".
    if (rest > 0) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(kBase64Alphabet[(n >> 18) & 63]);
        out.push_back(kBase64Alphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // Built apart from out, which may change only once every character has been accepted.
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3);
    const size_t dataChars = text.size() - padding;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < dataChars; ++i) {
        const int v = Base64Value(text[i]);
        if (v < 0) return false;  // a third '=' or any other character
        // Old bits may shift off the top of acc, since at most the low 12 are still needed. For
        // "TWE=" 18 bits arrive, two bytes come out and the last 2 bits are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    out = std::move(decoded);
    return true;
}

// ---------------------------------------------------------------- UTF-16 units

namespace {
// Length in bytes of the well-formed UTF-8 sequence at s[i] and its UTF-16 units;
// 0 when the bytes there are not one (overlong, surrogate, beyond U+10FFFF, cut short).
size_t Utf8Sequence(std::string_view s, size_t i, int& units) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // i must be below s.size(). units can already be 2 when the result is 0, as for a four-byte
    // sequence cut short, so callers must ignore it then.
    const unsigned char c = b(i);
    units = 1;
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so they join the stray continuation
    // bytes in the last branch.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        units = 2;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}
}  // namespace

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        int u = 1;
        const size_t len = Utf8Sequence(utf8, i, u);
        // Stepping one byte over bad input keeps the loop moving; a sequence cut short counts one
        // unit for each of its bytes.
        i += len ? len : 1;
        units += len ? static_cast<size_t>(u) : 1;
    }
    return units;
}

std::string Utf16Substring(std::string_view utf8, size_t start, size_t length) {
    // The sum saturates, because the default length npos plus a start above zero would wrap round
    // to a small end.
    const size_t end = length > SIZE_MAX - start ? SIZE_MAX : start + length;
    std::string out;
    size_t unit = 0;
    for (size_t i = 0; i < utf8.size() && unit < end;) {
        int u = 1;
        size_t len = Utf8Sequence(utf8, i, u);
        if (len == 0) len = 1, u = 1;
        // Testing both ends keeps a two-unit character whole or leaves it out. For 'a', U+1F600,
        // 'b' the units are 0, 1-2 and 3, so start 2 with length 2 gives "b".
        if (unit >= start && unit + static_cast<size_t>(u) <= end) out.append(utf8.substr(i, len));
        unit += static_cast<size_t>(u);
        i += len;
    }
    return out;
}

}  // namespace tw
