// Remote settings: operator-tunable switches and values read from the file
// "remote_settings.json" in the data folder; without the file every Get gives its default.
//
// The file is one JSON object of key → value, e.g. {"showAds": false, "maxItems": 3}.
// A damaged file (not JSON, not an object, unreadable) logs one error and leaves only
// defaults; a value of the wrong type logs one warning per key and gives the default.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

namespace RemoteSettings {

inline constexpr const char* kFileName = "remote_settings.json";

// Reads folder/remote_settings.json, replacing what was loaded before. True when the
// file exists and is a valid JSON object; false (defaults only) otherwise.
bool Load(const std::filesystem::path& folder);
// Load(Application::DataFolder()).
bool LoadFromDataFolder();

bool GetBool(std::string_view key, bool def);
int GetInt(std::string_view key, int def);  // 32-bit integer (3.0 counts, 3.5 does not)
float GetFloat(std::string_view key, float def);
std::string GetString(std::string_view key, std::string def);
bool Has(std::string_view key);

// No values, warnings forgotten.
void Reset();

}  // namespace RemoteSettings

}  // namespace tw
