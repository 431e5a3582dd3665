/*
 * Holds the process-wide application state and the rules for reading it: where data lives, which
 * language applies, which links may open. The functions work on one AppState, and Reset replaces
 * it whole. Getters that return references point into that state, so a later setter or Reset
 * changes what they show. Language text passes through NormaliseLanguageTag whether it comes from
 * the override or the environment, and OpenURL acts only on links that CheckURL accepts.
 */
#include "engine/services/application.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <system_error>

#include "engine/core/log.h"

namespace tw {
namespace {

struct AppState {
    std::string version = "1.0";
    std::filesystem::path dataFolder;  // empty: the default
    std::string languageOverride;
    bool quit = false;
    int targetFrameRate = 0;
    bool reachable = true;
    std::vector<std::string> opened;
    std::function<bool(const std::string&)> opener;
    // Folders whose creation failure was already logged; DataFolder can run often and should not
    // repeat the error.
    std::set<std::string> folderWarnings;
};

// Built on first use, so it is ready even for calls made during static initialisation.
AppState& State() {
    static AppState s;
    return s;
}

// Unset and empty variables both give "", so callers need a single test.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Tries HOME, then the user's password database entry, then falls back to the current directory.
std::filesystem::path HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    // A return of 0 with a null result means the user has no entry. pw_dir points into buf, so it
    // has to be copied into the returned path before buf goes out of scope.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir) return result->pw_dir;
    return ".";
}

std::filesystem::path DefaultDataFolder() {
    std::filesystem::path xdg = Env("XDG_DATA_HOME");
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "tailwag";
    return HomeFolder() / ".local" / "share" / "tailwag";
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 0x7F may have.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool AllAlpha(std::string_view s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// For log lines: the link with control characters escaped, so one refusal is one line.
std::string Printable(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High four bits first, then the low four: a line feed (0x0A) becomes \x0A.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace

namespace Application {

const std::string& Version() { return State().version; }
void SetVersion(std::string version) { State().version = std::move(version); }

const std::string& PackageName() {
    static const std::string name = "org.tailwag.game";
    return name;
}

std::filesystem::path DataFolder() {
    auto& s = State();
    std::filesystem::path folder = s.dataFolder.empty() ? DefaultDataFolder() : s.dataFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        // The error_code overloads report failure without throwing. This call overwrites whatever
        // is_directory left in ec, so the test below sees only the creation result; the path is
        // returned even when creation failed.
        std::filesystem::create_directories(folder, ec);
        if (ec && s.folderWarnings.insert(folder.string()).second)
            Log::Error("Application DataFolder cannot create " + folder.string() + ": " + ec.message());
    }
    return folder;
}

void SetDataFolder(std::filesystem::path folder) { State().dataFolder = std::move(folder); }

std::string NormaliseLanguageTag(std::string_view tag) {
    while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.front()))) tag.remove_prefix(1);
    while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back()))) tag.remove_suffix(1);
    std::string_view core = tag.substr(0, tag.find_first_of(".@"));  // drop encoding and modifier
    if (core.empty() || core == "C" || core == "POSIX") return "en-US";
    std::vector<std::string> parts;
    size_t start = 0;
    // With <= the loop also runs at the very end of the text, so "en-" yields "en" and an empty
    // part, which is skipped further down. After the last part start is size + 1, which ends the
    // loop.
    while (start <= core.size()) {
        size_t end = core.find_first_of("-_", start);
        if (end == std::string_view::npos) end = core.size();
        parts.emplace_back(core.substr(start, end - start));
        start = end + 1;
    }
    // Returns the trimmed tag rather than core, so unrecognised text keeps its encoding suffix.
    if (parts[0].size() < 2 || parts[0].size() > 3 || !AllAlpha(parts[0])) return std::string(tag);
    std::string out = Lower(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string p = Lower(parts[i]);
        if (p.empty()) continue;
        // Case follows the length of the part: "sr_latn_rs" becomes "sr-Latn-RS". Parts of other
        // lengths or with digits stay lower case, as in "es-419".
        if (p.size() == 2 && AllAlpha(p)) {  // region
            for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (p.size() == 4 && AllAlpha(p)) {  // script
            p[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
        }
        out += "-" + p;
    }
    return out;
}

std::string SystemLanguage() {
    const auto& s = State();
    if (!s.languageOverride.empty()) return s.languageOverride;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = Env(name);
        if (!v.empty()) return NormaliseLanguageTag(v);
    }
    return "en-US";
}

void SetSystemLanguage(std::string language) {
    // Empty must bypass the normaliser, which would turn it into "en-US" and so set an override
    // instead of clearing it.
    State().languageOverride = language.empty() ? std::string() : NormaliseLanguageTag(language);
}

bool IsChineseLanguageTag(std::string_view tag) {
    std::string t = Lower(tag);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
    if (t.rfind("chinese", 0) == 0) return true;
    // Cutting at the first separator compares the whole language code, so "zh_CN.UTF-8" matches
    // through "zh" while "zhx" does not.
    size_t end = t.find_first_of("-_.@ ");
    std::string lang = t.substr(0, end);
    return lang == "zh" || lang == "zho" || lang == "chi";
}

bool IsChineseLanguage() { return IsChineseLanguageTag(SystemLanguage()); }

void Quit() {
    // Repeated requests log once; the flag stays set until Reset.
    if (!State().quit) Log::Info("Application Quit requested");
    State().quit = true;
}
bool QuitRequested() { return State().quit; }

bool IsNetworkReachable() { return State().reachable; }
void SetNetworkReachable(bool reachable) { State().reachable = reachable; }

std::string CheckURL(std::string_view url) {
    if (url.empty()) return "empty";
    for (char ch : url) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Space (0x20) is refused along with the control characters; bytes from 0x80 up pass.
        if (c <= 0x20 || c == 0x7f) return "whitespace or control character";
    }
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    std::string_view scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return "no scheme";
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "no scheme";
    std::string lower = Lower(scheme);
    std::string_view rest = url.substr(colon + 1);
    if (lower == "http" || lower == "https") {
        if (rest.substr(0, 2) != "//") return "no host";
        // The search starts after "//", and its position less 2 is the host's length: for
        // "//a.b/c" the slash is at 5, giving the 3 characters "a.b". With no delimiter the length
        // is huge and substr stops at the end.
        std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
        if (host.empty()) return "no host";
        return "";
    }
    if (lower == "market" || lower == "itms-apps") {
        if (rest.empty() || rest == "//") return "nothing after the scheme";
        return "";
    }
    return "scheme " + std::string(scheme) + " not allowed";
}

bool OpenURL(const std::string& url) {
    std::string reason = CheckURL(url);
    if (!reason.empty()) {
        // A refused link may contain line breaks, hence Printable; an accepted one has passed the
        // control character check and is logged as it is.
        Log::Warning("Application OpenURL refused: " + Printable(url) + " (" + reason + ")");
        return false;
    }
    auto& s = State();
    // Recorded before the opener runs, so a link that the opener fails to open is still listed.
    s.opened.push_back(url);
    Log::Info("Application OpenURL " + url);
    if (!s.opener) return true;
    auto opener = s.opener;  // the opener may replace itself
    bool ok = false;
    try {
        ok = opener(url);
    } catch (const std::exception& e) {
        // ok is still false here, so a throwing opener also gets the failure warning below and
        // returns false.
        Log::Error("Application OpenURL opener threw: " + std::string(e.what()));
    }
    if (!ok) Log::Warning("Application OpenURL failed: " + url);
    return ok;
}

const std::vector<std::string>& OpenedURLs() { return State().opened; }

void SetUrlOpener(std::function<bool(const std::string&)> opener) { State().opener = std::move(opener); }

int TargetFrameRate() { return State().targetFrameRate; }
void SetTargetFrameRate(int fps) { State().targetFrameRate = fps <= 0 ? 0 : fps > 1000 ? 1000 : fps; }

void Reset() { State() = AppState{}; }

}  // namespace Application
}  // namespace tw
