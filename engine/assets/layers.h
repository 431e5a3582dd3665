// The layer table: 32 numbered layers with names from assets/layers.json. Layer 0 is
// "Default". Scene files name layers; physics and cameras filter by layer masks.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tw {

namespace Layers {
inline constexpr int kCount = 32;

// Layer number for a name; -1 when no layer has that name.
int NameToLayer(std::string_view name);
// Name of a layer; "" when unnamed or out of range.
std::string LayerToName(int layer);
// Bit mask of the named layers; an unknown name adds nothing and logs a warning.
uint32_t GetMask(std::initializer_list<std::string_view> names);
// Every layer's name by number ("" for unnamed ones).
const std::array<std::string, kCount>& Names();

// Reads a layer table: {"layers": ["Default", "UI", "", "Water", ...]}, at most 32
// names by layer number, "" for an unnamed layer, layer 0 named "Default", no name
// twice. On any problem the table falls back to "Default" alone, each problem is
// logged as "<file>: <json path>: <message>", and the result is false.
bool LoadFromText(std::string_view text, const std::string& fileName);
// Only "Default" (layer 0) is named.
void SetDefaults();
// Replaces the table (tests, tools); the same rules as the file.
bool SetNames(const std::array<std::string, kCount>& names, std::string& err);
}  // namespace Layers

}  // namespace tw
