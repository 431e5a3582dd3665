/*
 * Joins a plain file name to one stored base address and downloads the result as text or JSON.
 * SetAddress has to succeed first: the address starts empty, and until then Refusal turns each
 * fetch away. FetchJson is a layer over FetchText, which asks Refusal and then hands the request
 * to WebClient. The address and the names already warned about share one static state, which Reset
 * replaces whole.
 */
#include "engine/services/config_endpoint.h"

#include <set>

#include "engine/core/log.h"
#include "engine/services/json.h"

namespace tw::ConfigEndpoint {
namespace {

struct EndpointState {
    std::string address;
    std::set<std::string> warnedNoEndpoint;  // file names that logged "no endpoint"
};

EndpointState& State() {
    static EndpointState s;
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Printable ASCII without spaces: the web client gets no address a log line cannot show.
bool PlainAddressText(const std::string& s) {
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7f) return false;
    return true;
}

// "" when the request may go out, else the error for the callback.
std::string Refusal(const std::string& name) {
    // The name is tested before the endpoint, so a bad name is reported as such even when no
    // address is set.
    if (!IsPlainFileName(name)) {
        Log::Warning("ConfigEndpoint: '" + name.substr(0, 80) + "' is not a plain file name; nothing fetched");
        return "not a plain file name";
    }
    auto& s = State();
    if (s.address.empty()) {
        // insert().second is true just the first time a name is added, so repeated fetches of one
        // file log once but still get the error.
        if (s.warnedNoEndpoint.insert(name).second)
            Log::Info("ConfigEndpoint: no configuration endpoint; " + name + " not fetched");
        return "no configuration endpoint";
    }
    return "";
}

}  // namespace

bool SetAddress(const std::string& address) {
    const bool scheme = StartsWith(address, "http://") || StartsWith(address, "https://");
    const size_t hostAt = address.find("//") + 2;
    if (!scheme || address.size() <= hostAt + 1 || address.back() != '/' || !PlainAddressText(address)) {
        Log::Warning("ConfigEndpoint: refused '" + address.substr(0, 200) +
                     "': the endpoint must be an http or https address ending with /");
        return false;
    }
    State().address = address;
    Log::Info("ConfigEndpoint: " + address);
    return true;
}

const std::string& Address() { return State().address; }

void Reset() { State() = EndpointState{}; }

WebRequestOptions DefaultOptions() {
    WebRequestOptions o;
    o.timeoutSeconds = kTimeoutSeconds;
    o.maxBytes = kMaxBytes;
    return o;
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    // The name is appended to the address unescaped, so "/", "?" and "%" must not get through
    // here.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

WebRequest FetchText(const std::string& name, std::function<void(const ConfigText&)> callback,
                     const WebRequestOptions& options) {
    if (std::string why = Refusal(name); !why.empty()) {
        // This runs the callback before the caller has the returned handle, so a callback must not
        // depend on that handle.
        if (callback) callback(ConfigText{false, "", why});
        return {};
    }
    return WebClient::GetText(State().address + name, options, [cb = std::move(callback)](const WebResponse& r) {
        if (!cb) return;
        if (r.ok)
            cb(ConfigText{true, r.body, ""});
        else
            cb(ConfigText{false, "", r.error.empty() ? "failed" : r.error});
    });
}

WebRequest FetchJson(const std::string& name, std::function<void(const ConfigJson&)> callback,
                     const WebRequestOptions& options) {
    // The wrapper passed on is never empty, so an empty callback has to be caught inside it. The
    // name is captured by value because the parse warning may need it after this call has
    // returned.
    return FetchText(
        name,
        [name, cb = std::move(callback)](const ConfigText& t) {
            if (!cb) return;
            if (!t.ok) return cb(ConfigJson{false, nullptr, t.error});
            JsonResult parsed = JsonParse(t.text);
            if (!parsed.ok) {
                Log::Warning("ConfigEndpoint: " + name + ": " + parsed.error);
                return cb(ConfigJson{false, nullptr, parsed.error});
            }
            cb(ConfigJson{true, std::move(parsed.value), ""});
        },
        options);
}

}  // namespace tw::ConfigEndpoint
