/*
 * Keeps a table of texts per language in one function-local state and answers term lookups from
 * it. Load fills the tables from a folder of JSON files, naming each language after its file's
 * stem, and SetLanguage picks the table that Get and Has read first. Load leaves the chosen
 * language alone, so the two can be called in either order, though choosing first logs a warning.
 * Nothing here takes a lock, so callers must not load on one thread while reading on another.
 */
#include "engine/services/localisation.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/json.h"

namespace tw {
namespace {

constexpr const char* kFallbackLanguage = "en";

struct LocState {
    // The transparent comparator std::less<> lets find take a string_view, so a lookup builds no
    // temporary string.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
    std::string language = kFallbackLanguage;
    std::set<std::string> warned;  // "language/term"
};

LocState& State() {
    static LocState s;
    return s;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Adds the file's texts to the table and returns false if anything was wrong. With {"Hello": "Hi",
// "Bye": 3} it stores Hello, logs Bye and returns false, so the caller must look at the table as
// well as the result.
bool LoadFile(const std::filesystem::path& path, std::map<std::string, std::string, std::less<>>& table) {
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error("Localisation cannot read " + path.string());
        return false;
    }
    JsonResult parsed = JsonParse(text);
    if (!parsed.ok) {
        Log::Error("Localisation " + path.string() + ": " + parsed.error);
        return false;
    }
    if (!parsed.value.is_object()) {
        Log::Error("Localisation " + path.string() + ": expected an object of term to text, found " +
                   JsonTypeName(parsed.value));
        return false;
    }
    bool clean = true;
    for (auto it = parsed.value.begin(); it != parsed.value.end(); ++it) {
        if (!it.value().is_string()) {
            Log::Error("Localisation " + path.string() + ": term " + it.key() + " is " + JsonTypeName(it.value()) +
                       ", not a text");
            clean = false;
            continue;
        }
        table[it.key()] = it.value().get<std::string>();
    }
    return clean;
}

// The pointer refers into the tables and dangles once Load or Reset clears them, so callers copy
// the text at once.
const std::string* Lookup(std::string_view language, std::string_view term) {
    auto& s = State();
    auto t = s.tables.find(language);
    if (t == s.tables.end()) return nullptr;
    auto e = t->second.find(term);
    return e == t->second.end() ? nullptr : &e->second;
}

}  // namespace

namespace Localisation {

bool Load(const std::filesystem::path& folder) {
    auto& s = State();
    // The old tables go before the folder is read, so a failed Load leaves no language loaded.
    s.tables.clear();
    s.warned.clear();
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep a missing or unreadable folder from throwing; the error ends
    // the loop and is reported below.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        Log::Error("Localisation cannot read folder " + folder.string() + ": " + ec.message());
        return false;
    }
    if (files.empty()) {
        Log::Warning("Localisation no language files in " + folder.string());
        return false;
    }
    // Directory order is unspecified; sorting makes the load and its log lines come in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    bool clean = true;
    for (const auto& path : files) {
        std::map<std::string, std::string, std::less<>> table;
        bool ok = LoadFile(path, table);
        clean = clean && ok;
        // A damaged file leaves that language out; a file with only bad members keeps the rest.
        if (ok || !table.empty()) s.tables[path.stem().string()] = std::move(table);
    }
    return clean;
}

std::vector<std::string> Languages() {
    std::vector<std::string> out;
    for (const auto& [code, table] : State().tables) out.push_back(code);
    return out;
}

void SetLanguage(std::string code) {
    auto& s = State();
    // This check has to come before the move below, which empties code.
    if (!s.tables.count(code)) Log::Warning("Localisation SetLanguage " + code + ": language not loaded");
    s.language = std::move(code);
}

void SetLanguageFromSystem() { SetLanguage(Application::IsChineseLanguage() ? "zh" : "en"); }

const std::string& Language() { return State().language; }

std::string Get(std::string_view term) {
    auto& s = State();
    if (const std::string* text = Lookup(s.language, term)) return *text;
    // insert reports true only for a new entry, which limits the warning to one per pair. With
    // "zh" chosen and Bye only in English, the first Get logs "zh/Bye" and every call returns the
    // English text.
    if (s.warned.insert(s.language + "/" + std::string(term)).second)
        Log::Warning("Localisation missing term " + std::string(term) + " in " + s.language);
    if (const std::string* text = Lookup(kFallbackLanguage, term)) return *text;
    return std::string(term);
}

bool Has(std::string_view term) { return Lookup(State().language, term) != nullptr; }

void Reset() { State() = LocState{}; }

}  // namespace Localisation
}  // namespace tw
