// Remote settings: operator-tunable switches and values read from the file
// "remote_settings.json" in the data folder; without the file every Get gives its default.
//
// The file is one JSON object of key → value, e.g. {"showAds": false, "maxItems": 3}.
// A damaged file (not JSON, not an object, unreadable) logs one error and leaves only
// defaults; a value of the wrong type logs one warning per key and gives the default.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/config_endpoint.h"

namespace tw {

namespace RemoteSettings {

inline constexpr const char* kFileName = "remote_settings.json";

// Reads folder/remote_settings.json, replacing what was loaded before. True when the
// file exists and is a valid JSON object; false (defaults only) otherwise.
bool Load(const std::filesystem::path& folder);
// Load(Application::DataFolder()).
bool LoadFromDataFolder();

// Downloads "remote_settings.json" once from the configuration endpoint. A JSON object
// within the limits replaces folder/remote_settings.json atomically (a temporary file,
// then a rename) and the values in memory; anything else (no endpoint, offline, an
// error status, a time-out, an oversize or damaged body) keeps the cached file byte for
// byte and its values, with one log line. `done` (may be empty) gets whether it replaced.
WebRequest Refresh(const std::filesystem::path& folder, std::function<void(bool)> done = {},
                   const WebRequestOptions& options = ConfigEndpoint::DefaultOptions());

bool GetBool(std::string_view key, bool def);
int GetInt(std::string_view key, int def);  // 32-bit integer (3.0 counts, 3.5 does not)
float GetFloat(std::string_view key, float def);
std::string GetString(std::string_view key, std::string def);
bool Has(std::string_view key);

// No values, warnings forgotten.
void Reset();

}  // namespace RemoteSettings

}  // namespace tw
