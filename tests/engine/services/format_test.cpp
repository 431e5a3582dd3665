// Text helpers: numbered placeholders with their specifiers, faults left as written,
// ASCII-only case handling, Base64, and UTF-16 lengths and slices.
#include <cmath>
#include <limits>

#include "services_test_util.h"

namespace tw::services_test {
namespace {

using FormatTest = ServicesTest;

struct FormatCase {
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
};

TEST_F(FormatTest, PlaceholdersAndSpecifiers) {
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and a result of zero loses
    // its minus sign. 1.005 is stored slightly below its decimal value, yet F2 has to give 1.01. A
    // float prints in its own shortest form: widened to double, 0.1f would show extra digits.
    const FormatCase cases[] = {
        {"{0} Coins", {5}, "5 Coins"},
        {"{0}", {"Bob"}, "Bob"},
        {"{0}", {std::string("猫")}, "猫"},
        {"{1} then {0}, {1} again", {"a", "b"}, "b then a, b again"},
        {"{0}", {1.5f}, "1.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {2.0}, "2"},
        {"{0}", {-7}, "-7"},
        {"{0}", {true}, "true"},
        {"{0:0}", {2.5f}, "3"},
        {"{0:0}", {2.4f}, "2"},
        {"{0:0}", {-2.5f}, "-3"},
        {"{0:0}", {-0.4f}, "0"},
        {"{0:0}", {7}, "7"},
        {"{0:0}:{1:00}", {3, 5}, "3:05"},
        {"{1:00}", {0, 7.6f}, "08"},
        {"{0:00}", {123}, "123"},
        {"{0:D2}", {7}, "07"},
        {"{0:d2}", {7}, "07"},
        {"{0:D2}:{1:D2}:{2:D2}", {1, 2, 30}, "01:02:30"},
        {"{0:D2}", {-5}, "-05"},
        {"{0:D2}", {123}, "123"},
        {"{0:F1}%", {99.95}, "100.0%"},
        {"{0:F2}", {1.005}, "1.01"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0}", {std::nan("")}, "NaN"},
        {"{0:0}", {-std::numeric_limits<float>::infinity()}, "-Infinity"},
        {"no placeholders", {1, 2}, "no placeholders"},  // extra arguments are fine
        {"{{0}} is literal", {1}, "{0} is literal"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A sound pattern must log nothing, and neither must arguments that no placeholder uses.
        LogCapture log;
        EXPECT_EQ(Format(c.pattern, c.args), c.expected);
        // The streamed part is evaluated only when the check fails, which is when the list has a
        // first entry to read.
        EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].text;
    }
    EXPECT_EQ(Format("{0}/{1}", 3, "x"), "3/x");  // the variadic form
}

TEST_F(FormatTest, FaultsAreLeftAsWrittenAndWarnOncePerPattern) {
    // A fault affects only its own placeholder and the rest is still filled in. In "{0:{1}}" the
    // outer opening brace stays as text, the inner {1} becomes 2 and the last brace is copied,
    // giving "{0:2}". The index of twenty nines doesn't fit in 64 bits and must not wrap round to
    // a valid one.
    const FormatCase cases[] = {
        {"{2} of {0}", {1}, "{2} of 1"},  // no such argument
        {"{0:D2}", {1.5f}, "{0:D2}"},     // D needs an integer
        {"{0:D3}", {"text"}, "{0:D3}"},   // numeric specifier on a text
        {"{0:X4}", {10}, "{0:X4}"},       // unknown specifier
        {"{0:0.}", {1.5f}, "{0:0.}"},
        {"{x}", {1}, "{x}"},
        {"{-1}", {1}, "{-1}"},
        {"{}", {1}, "{}"},
        {"{0", {1}, "{0"},
        {"a } b {0}", {1}, "a } b 1"},
        {"{0:{1}}", {1, 2}, "{0:2}"},
        {"{99999999999999999999}", {1}, "{99999999999999999999}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Format is called twice below and only the first call may warn, so it remembers the
        // patterns it has reported; each row therefore needs a pattern of its own.
        LogCapture log;
        EXPECT_EQ(Format(c.pattern, c.args), c.expected);
        EXPECT_EQ(Format(c.pattern, c.args), c.expected);
        ASSERT_EQ(log.Entries().size(), 1u) << "one warning for the pattern, not one per call";
        EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Format: "));
        EXPECT_TRUE(log.Contains(std::string("in \"") + c.pattern + "\""));
    }
}

TEST_F(FormatTest, CaseHandlingTouchesOnlyAsciiLetters) {
    EXPECT_EQ(ToLowerInvariant("Hello WORLD 123"), "hello world 123");
    // Bytes outside ASCII are copied unchanged, so the first letter of İSTANBUL stays while the
    // rest is lowered.
    EXPECT_EQ(ToLowerInvariant("ÄÖÜ İSTANBUL 猫"), "ÄÖÜ İstanbul 猫");
    EXPECT_EQ(ToUpperInvariant("straße i"), "STRAßE I");
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // "[" and "{", like "@" and "`", are 0x20 apart, just as an upper and a lower case letter are.
    // A comparison that only ignored that bit would wrongly call them equal.
    const Case cases[] = {
        {"Hello", "hELLO", true}, {"", "", true},     {"abc", "abd", false}, {"a", "ab", false},
        {"É", "é", false},        {"猫", "猫", true}, {"[", "{", false},     {"@", "`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
    }
}

TEST_F(FormatTest, Base64EncodesWithPaddingAndDecodesStrictly) {
    // Three bytes make four characters, so one byte left over ends in two padding signs and two
    // bytes in one. The last row needs its explicit length to keep the zero byte.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : vectors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64Encode(bytes), text);
        // Starts with old content, so a decoder that appended to out would fail.
        std::string out = "old";
        ASSERT_TRUE(Base64Decode(text, out));
        EXPECT_EQ(out, bytes);
    }
    std::string all;
    // Covers every byte value; 256 is 85 groups of three and one byte over, so the padded end is
    // used as well.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(all), back));
    EXPECT_EQ(back, all);

    // Refused are missing or misplaced padding, data after the padding, white space and the
    // letters of the URL alphabet; out has to stay as it was each time.
    for (const char* bad : {"Zg", "Zg=", "Z===", "====", "Zm9v!A==", "Zg==Zg==", " Zg==", "Zg==\n", "Zm-_"}) {
        SCOPED_TRACE(bad);
        std::string out = "kept";
        EXPECT_FALSE(Base64Decode(bad, out));
        EXPECT_EQ(out, "kept");
    }
}

TEST_F(FormatTest, Utf16LengthCountsCodeUnits) {
    // Characters above U+FFFF take two units, the others one, however many bytes they have in
    // UTF-8: 猫 has three bytes and counts as 1. Bytes that aren't valid UTF-8 count singly, so any
    // input has a length.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"猫", 1},
        {"é", 1},
        {"😀", 2},
        {"a😀b", 4},
        {"\xFF", 1},              // not UTF-8: one unit per byte
        {"\xE7\x8C", 2},          // a character cut short
        {"\xC0\xAF", 2},          // overlong form of '/'
        {"\xED\xA0\x80", 3},      // an encoded surrogate
        {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
    };
    for (const auto& [text, units] : cases) {
        // Some rows aren't valid UTF-8, so the text is printed in a readable form for the trace.
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Utf16Length(text), units);
    }
}

TEST_F(FormatTest, Utf16SubstringKeepsWholeCharactersOnly) {
    const std::string text = "a😀b猫";  // units: a | 😀 😀 | b | 猫
    struct Case {
        size_t start, length;
        std::string expected;
    };
    // The text has five units: a at 0, the pair at 1 and 2, b at 3, 猫 at 4. Start 2 with length 2
    // covers the second half of the pair and b, and gives only b. A start past the end gives an
    // empty text where std::string::substr would throw, and 3 + npos would wrap to 2, so the end
    // can't be found by plain addition.
    const Case cases[] = {
        {0, 1, "a"},
        {1, 2, "😀"},
        {1, 1, ""},  // half a pair is left out
        {2, 2, "b"},
        {0, 3, "a😀"},
        {3, std::string::npos, "b猫"},
        {0, std::string::npos, text},
        {5, 1, ""},
        {10, 2, ""},
        {0, 0, ""},
        {4, 100, "猫"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.length);
        EXPECT_EQ(Utf16Substring(text, c.start, c.length), c.expected);
    }
    // A stray byte is one unit here as in Utf16Length, and it is copied unchanged.
    EXPECT_EQ(Utf16Substring("x\xFFy", 1, 1), "\xFF");
    EXPECT_EQ(Utf16Substring("猫狗", 1), "狗");
}

}  // namespace
}  // namespace tw::services_test
