/*
 * Builds the table of places from the places.json files along the asset search path and answers
 * lookups on it. Table() loads on first use and again when the search path changes; Load passes
 * each file to ReadTable, which merges its rows through RowReader. The lookups, the level list,
 * the unlock order and the name dictionary are computed from the merged rows on each call. Check
 * only reports contradictions and changes nothing. All lookups share one cache, so pointers and
 * references into it end with the next reload or Reset.
 */
#include "game/state/places.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/format.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "places.json";

// The file's spelling of each kind. The error text in RowReader::Kind repeats these names, so a
// new kind has to be added in both places.
const std::pair<const char*, PlaceKind> kKinds[] = {
    {"place", PlaceKind::Place},       {"tutorial", PlaceKind::Tutorial}, {"seasonal", PlaceKind::Seasonal},
    {"minigame", PlaceKind::MiniGame}, {"mode", PlaceKind::Mode},         {"menu", PlaceKind::Menu},
};

// ---------------------------------------------------------------- reading one row

constexpr const char* kSlotsExpected = "expected five handler indices, whole numbers from 0";

// Five handler indices; `out` is left alone when the value is not that.
bool ReadSlots(const Json& v, std::vector<int>& out) {
    // The count has to match kMissionSlots exactly; a shorter or longer list is refused as a
    // whole.
    if (!v.is_array() || v.size() != size_t(kMissionSlots)) return false;
    std::vector<int> slots;
    for (const Json& n : v) {
        // The range is checked as long long before the value is narrowed to int, so a large number
        // is refused instead of wrapping. Whether the index exists in the scene is a matter for
        // Check.
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 1000000) return false;
        slots.push_back(n.get<int>());
    }
    out = std::move(slots);
    return true;
}

// Reads the fields of one row into `row` (a copy of the row it overrides, or a fresh
// one). The first problem ends the row: the caller drops the copy.
class RowReader {
public:
    // The JSON and the row are held by reference, so both must outlive the reader.
    RowReader(const Json& json, std::string path, PlaceInfo& row) : json_(json), path_(std::move(path)), row_(row) {}

    // "" when the row is good, else "<json path>: <what>".
    std::string Read(bool isNew) {
        // Fields are applied one by one, so after a failure the row may be half changed. That does
        // no harm, because the caller works on a copy and drops it.
        for (auto it = json_.begin(); it != json_.end(); ++it)
            if (!Field(it.key(), it.value())) return problem_;
        // An override states only what differs: {"scene": "X", "finished": true} on a known scene
        // changes that one flag. A new row has nothing to inherit, so its names and kind are
        // required.
        if (isNew) {
            if (!json_.contains("name")) return path_ + "/name: a new place needs its display names";
            if (!json_.contains("kind")) return path_ + "/kind: a new place needs its kind";
        }
        return "";
    }

private:
    bool Fail(const std::string& key, const std::string& what) {
        // Builds messages such as "/places/3/name/en: expected a display name". Returning false
        // lets a reader method report and stop in one statement.
        problem_ = path_ + "/" + key + ": " + what;
        return false;
    }
    bool String(const std::string& key, const Json& v, std::string& out) {
        if (!v.is_string()) return Fail(key, "expected a text");
        out = v.get<std::string>();
        return true;
    }
    bool Bool(const std::string& key, const Json& v, bool& out) {
        if (!v.is_boolean()) return Fail(key, "expected true or false");
        out = v.get<bool>();
        return true;
    }
    bool Slots(const Json& v) {
        if (!ReadSlots(v, row_.slots)) return Fail("slots", kSlotsExpected);
        return true;
    }
    bool Names(const Json& v) {
        if (!v.is_object()) return Fail("name", "expected {\"en\": \"...\", \"zh\": \"...\"}");
        // Unknown languages are looked for first, so a misspelt "eng" is reported by name and not
        // as a missing "en".
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "en" && it.key() != "zh")
                return Fail("name/" + it.key(), "unknown language (\"en\" or \"zh\")");
        // Both names are required even in an override; one language cannot be changed alone. The
        // row is written only after both have passed.
        for (const char* lang : {"en", "zh"}) {
            auto it = v.find(lang);
            if (it == v.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
                return Fail(std::string("name/") + lang, "expected a display name");
        }
        row_.english = v["en"].get<std::string>();
        row_.chinese = v["zh"].get<std::string>();
        return true;
    }
    bool Kind(const Json& v) {
        if (v.is_string())
            for (const auto& [name, kind] : kKinds)
                if (v.get_ref<const std::string&>() == name) {
                    row_.kind = kind;
                    return true;
                }
        // Reached both by a value that is no string and by an unknown kind name.
        return Fail("kind", "expected \"place\", \"tutorial\", \"seasonal\", \"minigame\", \"mode\" or \"menu\"");
    }
    bool Signs(const Json& v) {
        if (!v.is_array()) return Fail("signs", "expected a list of sign names");
        // Collected aside and then moved in, so an override replaces the sign list instead of
        // adding to it. An empty list removes all signs.
        std::vector<std::string> out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty())
                return Fail("signs/" + std::to_string(i), "expected a sign name");
            out.push_back(v[i].get<std::string>());
        }
        row_.signs = std::move(out);
        return true;
    }
    // Sends a field to the reader for its type. A key not listed here is an error and drops the
    // row, so a misspelt field is reported instead of ignored; a new PlaceInfo field needs a line
    // here to be readable.
    bool Field(const std::string& key, const Json& v) {
        if (key == "scene") return true;  // read by the caller
        if (key == "name") return Names(v);
        if (key == "kind") return Kind(v);
        if (key == "unlockId") return String(key, v, row_.unlockId);
        if (key == "unlocks") return String(key, v, row_.unlocks);
        if (key == "progressKey") return String(key, v, row_.progressKey);
        if (key == "slots") return Slots(v);
        if (key == "signs") return Signs(v);
        if (key == "idleClip") return String(key, v, row_.idleClip);
        if (key == "finished") return Bool(key, v, row_.finished);
        if (key == "keepShadows") return Bool(key, v, row_.keepShadows);
        if (key == "unlitAccessory") return Bool(key, v, row_.unlitAccessory);
        if (key == "redirect") return Bool(key, v, row_.redirect);
        if (key == "ceiling") {
            // Written as "not above 0" so that a NaN would be refused too.
            if (!v.is_number() || !(v.get<double>() > 0.0) || v.get<double>() > 1000.0)
                return Fail(key, "expected the rooms' ceiling height, metres above 0 and up to 1000");
            row_.ceiling = v.get<float>();
            return true;
        }
        if (key == "listOrder") {
            // Negative positions are refused, while LevelList takes a negative listOrder as
            // unlisted. A file can therefore move a listed scene but cannot take it off the list.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
                return Fail(key, "expected a list position, a whole number from 0");
            row_.listOrder = v.get<int>();
            return true;
        }
        return Fail(key, "unknown field");
    }

    const Json& json_;
    std::string path_;
    PlaceInfo& row_;
    std::string problem_;
};

// The result points into table.rows, so adding a row can invalidate it.
PlaceInfo* FindRow(PlaceTable& table, const std::string& scene) {
    for (PlaceInfo& r : table.rows)
        if (r.scene == scene) return &r;
    return nullptr;
}

// ---------------------------------------------------------------- the game's table

struct Cache {
    bool loaded = false;
    std::vector<fs::path> folders;  // the search path the table was read along
    PlaceTable table;
};

Cache& C() {
    static Cache* c = new Cache();  // never destroyed: lookups may run during static teardown
    return *c;
}

const bool kReset = [] {
    World::AddResetHandler([] { Places::Reset(); });
    return true;
}();

void Load(Cache& c, std::vector<fs::path> folders) {
    c.table = PlaceTable{};
    c.folders = std::move(folders);
    // Set even when no file is found, so a missing table is reported once and not searched for
    // again at every lookup.
    c.loaded = true;
    bool any = false;
    // Lowest priority first, so the folders searched earlier override.
    for (auto it = c.folders.rbegin(); it != c.folders.rend(); ++it) {
        // With the search path [A, B], B's file is read first and A's rows are then laid over it.
        const fs::path file = *it / kFileName;
        std::error_code ec;
        // The error_code form makes a file system error count as "no file here" instead of
        // throwing.
        if (!fs::is_regular_file(file, ec)) continue;
        // Set before the read, so an unreadable file gives its own error and not the one about no
        // folder having the file.
        any = true;
        const std::string name = Assets::DisplayName(file);
        auto text = Assets::ReadFile(file);
        if (!text) {
            Log::Error(name + ": cannot be read; its places are left out");
            continue;
        }
        std::vector<std::string> errors;
        Places::ReadTable(*text, name, c.table, errors);
        for (const std::string& e : errors) Log::Error(e);
    }
    if (!any) Log::Error(std::string("Places: ") + kFileName + " is in no asset folder; no scene has a place row");
}

const PlaceInfo* FindPlace(const PlaceTable& table, const std::string& english) {
    // Only rows of kind Place take part in the unlock chain. Names read from files are never
    // empty, so an empty "unlocks" finds nothing and ends the chain.
    for (const PlaceInfo& r : table.rows)
        if (r.kind == PlaceKind::Place && r.english == english) return &r;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the parser

bool Places::ReadTable(std::string_view text, const std::string& fileName, PlaceTable& table,
                       std::vector<std::string>& errors) {
    // The result is false only when the file as a whole is unusable. Problems in single rows are
    // added to `errors`, the good rows are still merged, and the result is true, so callers must
    // look at `errors` as well.
    auto error = [&](const std::string& what) { errors.push_back(fileName + ": " + what); };
    Json doc;
    std::string err;
    if (!SceneFile::ParseJson(text, doc, err)) {
        error(err + " (no place of this file is read)");
        return false;
    }
    if (!doc.is_object() || !doc.contains("places") || !doc["places"].is_array()) {
        error("/places: expected {\"places\": [rows]} (no place of this file is read)");
        return false;
    }
    // An unknown key is reported but does not stop the rows from being read.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "places" && it.key() != "defaultSlots")
            error("/" + it.key() + ": unknown key (a place table has \"places\" and \"defaultSlots\")");
    // ReadSlots does the storing inside this condition; the body runs only when the key is present
    // and its value is bad.
    if (auto d = doc.find("defaultSlots"); d != doc.end() && !ReadSlots(*d, table.defaultSlots))
        error(std::string("/defaultSlots: ") + kSlotsExpected + " (the default row stays as it was)");
    std::map<std::string, std::string> seenHere;  // scene -> path of its row in this file
    const Json& rows = doc["places"];
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string path = "/places/" + std::to_string(i);
        const Json& json = rows[i];
        auto scene = json.is_object() ? json.find("scene") : json.end();
        // The order of the tests matters: the iterator is dereferenced only once the row is known
        // to be an object that has the key. The name must be a relative path because it becomes
        // part of a file name, scenes/<scene>.json.
        if (!json.is_object() || scene == json.end() || !scene->is_string() ||
            !Assets::IsSafeRelativePath(scene->get_ref<const std::string&>())) {
            error(path + "/scene: expected the scene name of the row (the row is left out)");
            continue;
        }
        const std::string name = scene->get<std::string>();
        // A repeated scene is an error only within one file; in a file read later it is an
        // override.
        if (auto seen = seenHere.find(name); seen != seenHere.end()) {
            error(path + "/scene: '" + name + "' has a row above, at " + seen->second + " (this row is left out)");
            continue;
        }
        PlaceInfo* existing = FindRow(table, name);
        // Working on a copy keeps the table as it was when the row turns out bad.
        PlaceInfo row = existing ? *existing : PlaceInfo{};
        row.scene = name;
        RowReader reader(json, path, row);
        if (std::string problem = reader.Read(existing == nullptr); !problem.empty()) {
            error(problem + " (the row for '" + name + "' is left out)");
            continue;
        }
        // Noted only once the row is accepted, so a later row of this file may still supply a
        // scene whose first row was refused.
        seenHere[name] = path;
        // Check appends the field to this text, giving for example "places.json:
        // /places/3/unlocks: ...". After an override it names the overriding row.
        row.source = fileName + ": " + path;
        // Assigning in place keeps the row's position, so an override does not change which row
        // the first-match lookups find. The pointer is still good, as nothing was added to the
        // rows since FindRow.
        if (existing)
            *existing = std::move(row);
        else
            table.rows.push_back(std::move(row));
    }
    return true;
}

// ---------------------------------------------------------------- lookups

const PlaceTable& Places::Table() {
    Cache& c = C();
    std::vector<fs::path> folders = Assets::SearchFolders();
    // The search path is compared on every call, so a change of asset folders takes effect at the
    // next lookup without an explicit Reset.
    if (!c.loaded || folders != c.folders) Load(c, std::move(folders));
    return c.table;
}

const std::vector<PlaceInfo>& Places::All() { return Table().rows; }

const PlaceInfo* Places::ByScene(const std::string& scene) {
    for (const PlaceInfo& r : All())
        if (r.scene == scene) return &r;
    return nullptr;
}

const PlaceInfo* Places::ByName(const std::string& displayName) {
    // Without this, a row with an empty display name would match an empty request.
    if (displayName.empty()) return nullptr;
    // Either language matches, whichever is current, and rows of every kind are searched. The
    // first row in table order wins.
    for (const PlaceInfo& r : All())
        if (r.english == displayName || r.chinese == displayName) return &r;
    return nullptr;
}

const PlaceInfo* Places::BySign(const std::string& signName) {
    for (const PlaceInfo& r : All())
        if (std::find(r.signs.begin(), r.signs.end(), signName) != r.signs.end()) return &r;
    return nullptr;
}

std::vector<int> Places::SlotRow(const std::string& scene) {
    // Three steps: the scene's own row, then the file's default row, then the indices 0 to 4. The
    // result always has kMissionSlots entries, because ReadSlots accepts no other length.
    if (const PlaceInfo* r = ByScene(scene); r && !r->slots.empty()) return r->slots;
    const PlaceTable& t = Table();
    if (t.defaultSlots.size() == size_t(kMissionSlots)) return t.defaultSlots;
    std::vector<int> firstFive(kMissionSlots);
    for (int i = 0; i < kMissionSlots; ++i) firstFive[size_t(i)] = i;
    return firstFive;
}

std::string Places::IdleClip(const std::string& scene, const std::string& fallback) {
    const PlaceInfo* r = ByScene(scene);
    // An unknown scene and a row without a clip both give the fallback.
    return r && !r->idleClip.empty() ? r->idleClip : fallback;
}

void Places::Reset() {
    Cache& c = C();
    // Only empties the cache; the files are read again at the next lookup.
    c.loaded = false;
    c.folders.clear();
    c.table = PlaceTable{};
}

// ---------------------------------------------------------------- derived lists

std::vector<std::string> Places::LevelList(const PlaceTable& table) {
    std::vector<const PlaceInfo*> listed;
    for (const PlaceInfo& r : table.rows)
        if (r.listOrder >= 0) listed.push_back(&r);
    // Stable, so scenes sharing a position stay in table order. Positions 2, -1 and 0 for A, B and
    // C give the list C, A.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const PlaceInfo* a, const PlaceInfo* b) { return a->listOrder < b->listOrder; });
    std::vector<std::string> out;
    for (const PlaceInfo* r : listed) out.push_back(r->scene);
    return out;
}
std::vector<std::string> Places::LevelList() { return LevelList(Table()); }

std::vector<std::string> Places::UnlockOrder(const PlaceTable& table) {
    // The chain starts at the first place that no other place unlocks. With A unlocking B, B
    // unlocking C and C unlocking nothing, the set holds B, C and "", so A starts and the order is
    // A, B, C.
    std::set<std::string> unlocked;
    const PlaceInfo* first = nullptr;
    for (const PlaceInfo& r : table.rows)
        if (r.kind == PlaceKind::Place) {
            unlocked.insert(r.unlocks);
            if (!first) first = &r;
        }
    const PlaceInfo* start = nullptr;
    for (const PlaceInfo& r : table.rows)
        if (r.kind == PlaceKind::Place && !unlocked.count(r.english)) {
            start = &r;
            break;
        }
    if (!start) start = first;  // every place is unlocked by another: a loop; start anywhere
    std::vector<std::string> out;
    std::set<std::string> seen;
    // The insert fails on a name already listed, which ends the walk in a loop: A and B unlocking
    // each other give A, B. Places off this one chain are left out, and Check reports them.
    for (const PlaceInfo* r = start; r && seen.insert(r->english).second; r = FindPlace(table, r->unlocks))
        out.push_back(r->english);
    return out;
}
std::vector<std::string> Places::UnlockOrder() { return UnlockOrder(Table()); }

std::map<std::string, std::string> Places::LevelDict(const PlaceTable& table) {
    std::map<std::string, std::string> out;
    // Of two places with the same English name the first keeps the entry, since emplace does not
    // overwrite.
    for (const PlaceInfo& r : table.rows)
        if (r.kind == PlaceKind::Place) out.emplace(r.english, r.scene);
    return out;
}
std::map<std::string, std::string> Places::LevelDict() { return LevelDict(Table()); }

// ---------------------------------------------------------------- the checker's rules

std::vector<std::string> Places::Check(const PlaceTable& table, const CheckFacts& facts) {
    std::vector<std::string> out;
    // The row's source already ends in its JSON path, so `what` starts with "/field" or, for the
    // row as a whole, with ": ".
    auto problem = [&](const PlaceInfo& r, const std::string& what) { out.push_back(r.source + what); };

    if (table.defaultSlots.size() != size_t(kMissionSlots))
        out.push_back(std::string(kFileName) + ": no file gives \"defaultSlots\", the slot row of places without one");

    const std::vector<std::string> order = UnlockOrder(table);
    const std::string firstPlace = order.empty() ? "" : order.front();
    // Each map remembers the first row that claimed a sign, name or position, so a clash is
    // reported on the later row and names the earlier one.
    std::map<std::string, const PlaceInfo*> signs, names;
    std::map<int, const PlaceInfo*> positions;

    // A loop: following "unlocks" from some place comes back to it.
    std::set<std::string> inLoop;
    for (const PlaceInfo& r : table.rows) {
        if (r.kind != PlaceKind::Place || inLoop.count(r.english)) continue;
        std::vector<std::string> path;
        const PlaceInfo* p = &r;
        // Ends at a place that unlocks nothing known or at a name met before. Each step adds a new
        // name, so the walk is finite.
        while (p && std::find(path.begin(), path.end(), p->english) == path.end()) {
            path.push_back(p->english);
            p = FindPlace(table, p->unlocks);
        }
        // Reported only when the walk returns to its own start. With A -> B -> C -> B, the walk
        // from A stops at B and reports nothing; the walk from B reports "B -> C -> B". C is then
        // in inLoop and is skipped, so one loop gives one message.
        if (p && p == &r) {
            std::string chain;
            for (const std::string& n : path) {
                chain += n + " -> ";
                inLoop.insert(n);
            }
            problem(r, "/unlocks: the unlock chain loops: " + chain + r.english);
        }
    }
    for (const PlaceInfo& r : table.rows) {
        // The facts are optional; a check whose function is not set is skipped.
        if (facts.sceneExists && !facts.sceneExists(r.scene))
            problem(r, "/scene: no scene file scenes/" + r.scene + ".json in the asset folders");

        // -1 skips the slot check, for unfinished places and when no handler count can be had.
        if (const int handlers = r.finished && facts.handlerCount ? facts.handlerCount(r.scene) : -1; handlers >= 0) {
            // Uses the row that SlotRow would choose. Indices count from 0, so with 3 handlers the
            // index 2 passes and 3 is reported.
            const std::vector<int> slots = r.slots.empty() ? table.defaultSlots : r.slots;
            for (size_t s = 0; s < slots.size(); ++s)
                if (slots[s] >= handlers)
                    problem(r, (r.slots.empty() ? ": the default slot row's index "
                                                : "/slots/" + std::to_string(s) + ": index ") +
                                   std::to_string(slots[s]) + " is past the " + std::to_string(handlers) +
                                   " AchievementHandler components of '" + r.scene + "'");
        }

        if (r.kind == PlaceKind::Place) {
            // An empty "unlocks" is allowed: it marks the end of the chain.
            if (!r.unlocks.empty() && !FindPlace(table, r.unlocks))
                problem(r, "/unlocks: '" + r.unlocks + "' is the English name of no place");
            // Finds places on a second chain, which winning from the first place never opens. Loop
            // members already have their own message.
            if (!inLoop.count(r.english) && std::find(order.begin(), order.end(), r.english) == order.end())
                problem(r, ": the unlock chain from '" + firstPlace + "' never reaches '" + r.english + "'");
            // The expected id is the store prefix followed by the English name in lower case, so
            // renaming a place in English also changes the id it needs.
            const std::string id = std::string(IAPStoreManager::PlacePrefix) + ToLowerInvariant(r.english);
            if (r.unlockId != id)
                problem(r, "/unlockId: a win saves this place as '" + id + "', not '" + r.unlockId + "'");
        } else {
            // Tutorials and seasonal scenes must name the first place. Mini-games, modes and the
            // menu may leave "unlocks" empty, but a value they do give must be that place too.
            const bool hasWin = r.kind == PlaceKind::Tutorial || r.kind == PlaceKind::Seasonal;
            // A win outside the order unlocks the order's first place (Game::NextUnlockPlace).
            if ((hasWin || !r.unlocks.empty()) && r.unlocks != firstPlace)
                problem(r, "/unlocks: a scene outside the unlock order unlocks its first place, '" + firstPlace +
                               "', not '" + r.unlocks + "'");
        }

        const std::string key = std::string(Keys::LevelProgress) + r.scene;
        // A place must state its key; other kinds may leave it out, but a key they give has to
        // match.
        if ((r.kind == PlaceKind::Place || !r.progressKey.empty()) && r.progressKey != key)
            problem(r, "/progressKey: the level controller keeps the progress as '" + key + "', not '" + r.progressKey +
                           "'");

        for (size_t i = 0; i < r.signs.size(); ++i) {
            auto [it, added] = signs.emplace(r.signs[i], &r);
            // The same sign twice within one row is harmless, as it still chooses the same scene.
            if (!added && it->second != &r)
                problem(r, "/signs/" + std::to_string(i) + ": '" + r.signs[i] + "' already chooses '" +
                               it->second->scene + "'");
        }
        // Both languages share one map because ByName searches both: the English name of one row
        // may not be the Chinese name of another. A row whose two names are equal passes.
        for (const std::string* n : {&r.english, &r.chinese}) {
            auto [it, added] = names.emplace(*n, &r);
            if (!added && it->second != &r) problem(r, "/name: '" + *n + "' already names '" + it->second->scene + "'");
        }
        if (r.listOrder >= 0) {
            auto [it, added] = positions.emplace(r.listOrder, &r);
            // Needs no test for the same row, since each row enters one position only.
            if (!added)
                problem(r, "/listOrder: position " + std::to_string(r.listOrder) + " is taken by '" +
                               it->second->scene + "'");
        }
    }

    return out;
}

}  // namespace tw::game
