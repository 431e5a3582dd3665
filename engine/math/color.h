// Colours: Color (float channels, 0..1 nominal, unclamped) for materials,
// lights, UI tints and tweens, and Color32 (bytes) for textures and pixels.
// Channels are linear numbers; no gamma conversion happens here.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/vec.h"

namespace tw {

struct Color32;

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;  // Color{r, g, b} is opaque

    static const Color White;    // 1, 1, 1, 1
    static const Color Black;    // 0, 0, 0, 1
    static const Color Clear;    // 0, 0, 0, 0
    static const Color Red;      // 1, 0, 0, 1
    static const Color Green;    // 0, 1, 0, 1
    static const Color Blue;     // 0, 0, 1, 1
    static const Color Yellow;   // 1, 0.92156863, 0.015686275, 1 (235/255, 4/255: a warm yellow, not 1, 1, 0)
    static const Color Grey;     // 0.5, 0.5, 0.5, 1
    static const Color Cyan;     // 0, 1, 1, 1
    static const Color Magenta;  // 1, 0, 1, 1

    // a + (b - a) * t per channel, t clamped to 0..1.
    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);
    // "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (hex digits in either case); empty on anything else.
    static std::optional<Color> FromHex(std::string_view text);
    // "RRGGBBAA" in upper case, through Color32 (rounded and clamped).
    std::string ToHex() const;

    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
    // Same colour with another alpha.
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Bytes: each channel clamped to 0..1, times 255, rounded to nearest (halves to even).
    Color32 ToColor32() const;
};

Color operator*(const Color& x, const Color& y);  // per channel
Color operator*(const Color& c, float s);         // all four channels
Color operator*(float s, const Color& c);
Color operator/(const Color& c, float s);
Color operator+(const Color& x, const Color& y);
Color operator-(const Color& x, const Color& y);
// Equal when the squared distance of the four channels is below 1e-10
// (so tiny float noise from tweens and conversions still compares equal).
bool operator==(const Color& x, const Color& y);
inline bool operator!=(const Color& x, const Color& y) { return !(x == y); }
std::ostream& operator<<(std::ostream& os, const Color& c);

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    // Each byte / 255.
    Color ToColor() const;
    static Color32 FromColor(const Color& c) { return c.ToColor32(); }
    // Per channel, t clamped to 0..1, rounded to the nearest byte.
    static Color32 Lerp(const Color32& a, const Color32& b, float t);
};

inline bool operator==(const Color32& x, const Color32& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }
std::ostream& operator<<(std::ostream& os, const Color32& c);

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::Grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Magenta{1.0f, 0.0f, 1.0f, 1.0f};

}  // namespace tw
