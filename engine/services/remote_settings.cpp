/*
 * Holds the settings as one JSON object in memory, filled from a cached file by Load or from the
 * endpoint by Refresh. The typed getters share one template that reads through a JsonReader and
 * logs wrong types. Refresh writes the file before it touches memory, so a failed download or
 * write leaves both as they were. Load works the other way: it clears the values first, and a
 * failure leaves only defaults.
 */
#include "engine/services/remote_settings.h"

#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/json.h"

namespace tw {
namespace {

struct SettingsState {
    nlohmann::json values = nlohmann::json::object();
    std::string source;            // the file read, for log lines
    std::set<std::string> warned;  // keys that logged a wrong type
};

SettingsState& State() {
    static SettingsState s;
    return s;
}

// Runs one typed read; a wrong type logs once per key.
template <typename Read>
auto Get(std::string_view key, Read read) {
    auto& s = State();
    JsonReader reader(s.values);
    auto value = read(reader);
    if (reader.Failed() && s.warned.insert(std::string(key)).second)
        Log::Warning("RemoteSettings " + s.source + ": " + reader.Error() + "; using the default");
    return value;
}

}  // namespace

namespace RemoteSettings {

bool Load(const std::filesystem::path& folder) {
    Reset();
    auto& s = State();
    const std::filesystem::path path = folder / kFileName;
    s.source = path.string();
    std::error_code ec;
    // A missing file is a normal case and logs nothing, unlike one that exists but cannot be
    // opened.
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("RemoteSettings cannot read " + s.source + "; using defaults");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JsonResult parsed = JsonParse(text);
    if (!parsed.ok) {
        Log::Error("RemoteSettings " + s.source + ": " + parsed.error + "; using defaults");
        return false;
    }
    if (!parsed.value.is_object()) {
        Log::Error("RemoteSettings " + s.source + ": expected an object, found " + JsonTypeName(parsed.value) +
                   "; using defaults");
        return false;
    }
    s.values = std::move(parsed.value);
    Log::Info("RemoteSettings loaded " + std::to_string(s.values.size()) + " values from " + s.source);
    return true;
}

bool LoadFromDataFolder() { return Load(Application::DataFolder()); }

namespace {
// Writes text to path through a temporary file beside it; false (logged, nothing left) on failure.
bool ReplaceFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temp = path;
    // The temporary file sits in the same folder because a rename is only atomic within one
    // filesystem.
    temp += ".tmp";
    {
        // The enclosing block closes the stream before the rename, so the file is complete when it
        // takes the final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // Buffered bytes may fail only when written out, for example on a full disk; flushing
        // first lets the check below see that.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            Log::Warning(std::string("RemoteSettings: cannot write ") + kFileName + "; keeping the cached copy");
            return false;
        }
    }
    // Up to this point the old file is untouched, and a failed rename leaves it in place too.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        Log::Warning(std::string("RemoteSettings: cannot replace ") + kFileName + " (" + ec.message() +
                     "); keeping the cached copy");
        return false;
    }
    return true;
}
}  // namespace

WebRequest Refresh(const std::filesystem::path& folder, std::function<void(bool)> done,
                   const WebRequestOptions& options) {
    auto keep = [](const std::string& why) {
        Log::Info(std::string("RemoteSettings: ") + kFileName + " not refreshed (" + why +
                  "); keeping the cached copy");
    };
    // The callback owns copies of folder and done, since it may run after Refresh has returned and
    // the caller's arguments are gone.
    return ConfigEndpoint::FetchText(
        kFileName,
        [folder, keep, done = std::move(done)](const ConfigText& t) {
            bool replaced = false;
            if (!t.ok) {
                if (!ConfigEndpoint::Address().empty()) keep(t.error);  // no endpoint: already said once
            } else if (JsonResult parsed = JsonParse(t.text); !parsed.ok) {
                // parsed stays in scope for the remaining else branches, so the text is parsed
                // once and later moved into the state.
                keep(parsed.error);
            } else if (!parsed.value.is_object()) {
                keep("expected an object, found " + JsonTypeName(parsed.value));
            } else if (ReplaceFile(folder / kFileName, t.text)) {
                // Reached only once the file is on disk, so memory and cache hold the same values.
                // Clearing the warnings lets a key that is wrong in the new values be logged
                // again.
                auto& s = State();
                s.values = std::move(parsed.value);
                s.source = (folder / kFileName).string();
                s.warned.clear();
                Log::Info("RemoteSettings refreshed " + std::to_string(s.values.size()) + " values from the endpoint");
                replaced = true;
            }
            // Runs on every path, including the silent one without an endpoint, so a caller can
            // wait for it.
            if (done) done(replaced);
        },
        options);
}

bool GetBool(std::string_view key, bool def) {
    return Get(key, [&](JsonReader& r) { return r.Bool(key, def); });
}

int GetInt(std::string_view key, int def) {
    return Get(key, [&](JsonReader& r) { return r.Int(key, def); });
}

float GetFloat(std::string_view key, float def) {
    return Get(key, [&](JsonReader& r) { return r.Float(key, def); });
}

std::string GetString(std::string_view key, std::string def) {
    return Get(key, [&](JsonReader& r) { return r.String(key, def); });
}

// Tells only that the key is present; a value of the wrong type counts, although the typed getters
// would give the default for it.
bool Has(std::string_view key) { return State().values.contains(key); }

void Reset() { State() = SettingsState{}; }

}  // namespace RemoteSettings
}  // namespace tw
