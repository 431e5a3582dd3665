// Configuration endpoint: the one address small configuration files are downloaded from
// ("config.txt", "remote_settings.json", ...). Set by the command line or a play script;
// by default there is none and nothing is fetched.
//
// Rules:
// - The address must be http or https and end with "/"; anything else is refused (one
//   log line) and the endpoint stays as it was.
// - A file name is plain: letters, digits, ".", "_" and "-", not empty, not "." or "..".
// - Fetches are bounded (default: 10 s, 64 KiB). A non-2xx answer, a time-out, an
//   oversize body, a refused connection or (FetchJson) a parse failure are errors: the
//   callback then gets ok == false and an error text, never a body to use.
// - Without an endpoint, or with a bad name, the callback runs at once with an error;
//   "no configuration endpoint" is logged once per file name.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/services/web.h"

namespace tw {

struct ConfigText {
    bool ok = false;
    std::string text;   // the body when ok
    std::string error;  // why not, when !ok ("HTTP 404", "timeout", "size limit", ...)
};

struct ConfigJson {
    bool ok = false;
    nlohmann::json value;  // the parsed body when ok
    std::string error;
};

namespace ConfigEndpoint {

inline constexpr double kTimeoutSeconds = 10;
inline constexpr size_t kMaxBytes = 64 * 1024;

// Sets the endpoint; false (logged, unchanged) when it is not http(s) or lacks the final "/".
bool SetAddress(const std::string& address);
// "" when none.
const std::string& Address();
// No endpoint, warnings forgotten (tests; a run keeps its endpoint across restarts).
void Reset();

// The default limits of a configuration fetch.
WebRequestOptions DefaultOptions();
// True for a plain file name (rules above).
bool IsPlainFileName(const std::string& name);

// GET endpoint + name as text. The returned request is done when the callback ran (an
// empty handle when the callback already ran because nothing could be fetched).
WebRequest FetchText(const std::string& name, std::function<void(const ConfigText&)> callback,
                     const WebRequestOptions& options = DefaultOptions());
// The same, with the text parsed as JSON (a parse failure is an error).
WebRequest FetchJson(const std::string& name, std::function<void(const ConfigJson&)> callback,
                     const WebRequestOptions& options = DefaultOptions());

}  // namespace ConfigEndpoint
}  // namespace tw
