// Text helpers: formatting with numbered placeholders as scene settings and UI texts
// write it ("{0} Coins", "{0:0}:{1:00}", "{0:D2}"), locale-independent case handling,
// Base64, and UTF-16 code-unit lengths and slices of UTF-8 text.
//
// Examples: "{0:D2}:{1:D2}:{2:D2}", "Loading {0:F1}%".
//
// Placeholders: "{N}" or "{N:FORMAT}", N an argument index (may repeat, any order).
// FORMAT, letters case-insensitive:
//   0, 00, 000 …      number rounded to an integer, at least that many digits (zero padded)
//   0.0, 0.00, 00.0 … number with exactly that many decimals, at least as many integer digits
//   D, D2, D3 …       integer argument only, zero padded to that many digits
//   F, F1, F2 …       fixed decimals (F alone: 2)
//   N, N0, N2 …       fixed decimals with thousands separators "1,234.5" (N alone: 2)
// Rounding is half away from zero, done on the shortest decimal form of the value, so
// 1.005 with F2 gives "1.01" and 2.5 with 0 gives "3". "{{" and "}}" are literal braces.
// Without a FORMAT, floats print in their shortest round-trip form (1.5, 2, 0.1f → "0.1"),
// switching to exponent form ("1E+20", "1E-07") only outside 1e-5 .. 1e15.
// A placeholder whose index is beyond the arguments, a FORMAT that is not one of the
// above (or a numeric FORMAT for a text argument), or a stray brace is left as written;
// each distinct pattern with such a fault logs one warning "Format: …", and never throws.
#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tw {

// One argument of Format: an integer, a float, a double or a text.
class FormatArg {
public:
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v) : value_(static_cast<int64_t>(v)) {}
    FormatArg(bool v) : value_(std::string(v ? "true" : "false")) {}
    FormatArg(char c) : value_(std::string(1, c)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}

    using Value = std::variant<int64_t, float, double, std::string>;
    const Value& value() const { return value_; }

private:
    Value value_;
};

std::string Format(std::string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return Format(pattern, std::vector<FormatArg>{FormatArg(args)...});
}

// One argument as "{0}" or "{0:FORMAT}" would print it; false for a bad FORMAT.
bool FormatValue(const FormatArg& arg, std::string_view format, std::string& out);

// Forgets which patterns already logged their warning (tests).
void ResetFormatWarnings();

// ---- case, the same in every locale: only ASCII letters change, every other byte
// (UTF-8 sequences included) is kept as it is.
std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// ---- Base64, standard alphabet (A-Z a-z 0-9 + /) with '=' padding.
std::string Base64Encode(std::string_view bytes);
// Accepts padded text only (length a multiple of 4, at most two '=' at the end), no
// whitespace; false for anything else, out then untouched.
bool Base64Decode(std::string_view text, std::string& out);

// ---- UTF-16 code units of UTF-8 text, the unit text fields count in: a character up
// to U+FFFF is one unit, above it two. A byte that does not start a well-formed
// UTF-8 sequence counts as one unit and is kept as it is.
size_t Utf16Length(std::string_view utf8);
// The characters lying wholly inside code units [start, start + length), as UTF-8;
// both ends clamped to the text, so a surrogate pair cut at either end is left out.
std::string Utf16Substring(std::string_view utf8, size_t start, size_t length = std::string_view::npos);

}  // namespace tw
