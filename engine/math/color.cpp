/*
 * Converts colours between floats, bytes and hex text, and supplies their blending, arithmetic,
 * comparison and printing. Float channels stay unclamped through the arithmetic; clamping and
 * rounding happen on the way to bytes in ToByte, which ToHex also goes through by way of
 * ToColor32.
 */
#include "engine/math/color.h"

#include <ostream>

namespace tw {

namespace {

// Clamping comes first so that the cast cannot wrap: 1.2 becomes 255, and 0.5 gives 127.5, which
// rounds to 128.
uint8_t ToByte(float channel) { return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f)); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::optional<Color> Color::FromHex(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 255, so the forms without an alpha digit come out opaque.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < channels; ++i) {
        int value;
        if (shortForm) {
            const int d = HexDigit(text[i]);
            if (d < 0) return std::nullopt;
            value = d * 17;  // #F80 means #FF8800
        } else {
            const int hi = HexDigit(text[2 * i]);
            const int lo = HexDigit(text[2 * i + 1]);
            // Both digits are checked before they are combined, since a -1 would otherwise blend
            // into a plausible value. "80" gives 8 * 16 + 0 = 128.
            if (hi < 0 || lo < 0) return std::nullopt;
            value = hi * 16 + lo;
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]}.ToColor();
}

// The result has no leading '#', so it must be added before the text can go back through FromHex.
std::string Color::ToHex() const {
    static const char kDigits[] = "0123456789ABCDEF";
    const Color32 c = ToColor32();
    std::string out;
    for (uint8_t v : {c.r, c.g, c.b, c.a}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

Color Color32::ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Color32 Color32::Lerp(const Color32& x, const Color32& y, float t) {
    t = Mathf::Clamp01(t);
    auto mix = [t](uint8_t p, uint8_t q) {
        // With t inside 0..1 the result stays between p and q, so it fits a byte: 200 to 100 at
        // 0.25 gives 175.
        return static_cast<uint8_t>(Mathf::RoundToInt(p + (static_cast<float>(q) - p) * t));
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
Color operator*(float s, const Color& c) { return c * s; }
Color operator/(const Color& c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }

bool operator==(const Color& x, const Color& y) {
    const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    // One byte step, 1/255, squares to about 1.5e-5 and so still counts as different. A NaN
    // channel makes a colour unequal even to itself.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

std::ostream& operator<<(std::ostream& os, const Color32& c) {
    // The casts to int make the bytes print as numbers; a uint8_t would be written as a character.
    return os << "Color32(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace tw
