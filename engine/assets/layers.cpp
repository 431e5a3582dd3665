/*
 * Keeps the table that gives the numbered layers their names and turns names into numbers or bit
 * masks. The table is one shared array that starts with only "Default" named. LoadFromText checks
 * the JSON shape and hands the names to SetNames, which checks the names themselves and replaces
 * the table in one step.
 */
#include "engine/assets/layers.h"

#include "engine/assets/scene_file.h"
#include "engine/core/log.h"

namespace tw {
namespace Layers {
namespace {
std::array<std::string, kCount> DefaultNames() {
    std::array<std::string, kCount> n;
    n[0] = "Default";
    return n;
}
std::array<std::string, kCount>& Table() {
    // Created on first use, so it is ready even for code that runs during static initialisation.
    static std::array<std::string, kCount> names = DefaultNames();
    return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
    // Without this test an empty name would match the first unnamed layer, which is layer 1 in the
    // default table.
    if (name.empty()) return -1;
    const auto& t = Table();
    for (int i = 0; i < kCount; ++i)
        if (t[size_t(i)] == name) return i;
    return -1;
}

std::string LayerToName(int layer) { return layer >= 0 && layer < kCount ? Table()[size_t(layer)] : std::string(); }

uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        if (l < 0)
            Log::Warning("Layers GetMask: no layer is named '" + std::string(n) + "'");
        else
            mask |= 1u << l;
    }
    return mask;
}

// Refers to the live table, so a caller that holds on to it sees later changes.
const std::array<std::string, kCount>& Names() { return Table(); }

void SetDefaults() { Table() = DefaultNames(); }

// All names are checked before the table is assigned, so a false result leaves the current names
// in place.
bool SetNames(const std::array<std::string, kCount>& names, std::string& err) {
    if (names[0] != "Default") {
        err = "/layers/0: layer 0 must be named \"Default\"";
        return false;
    }
    for (int i = 1; i < kCount; ++i) {
        const std::string& n = names[size_t(i)];
        if (n.empty()) continue;
        if (n.find_first_not_of(' ') == std::string::npos) {
            err = "/layers/" + std::to_string(i) + ": a layer name cannot be blank";
            return false;
        }
        // Compares with lower layers only, so the message blames the later one: "UI" at 1 and 3 is
        // reported at /layers/3.
        for (int j = 0; j < i; ++j)
            if (names[size_t(j)] == n) {
                err = "/layers/" + std::to_string(i) + ": '" + n + "' already names layer " + std::to_string(j);
                return false;
            }
    }
    Table() = names;
    return true;
}

bool LoadFromText(std::string_view text, const std::string& fileName) {
    // Unlike SetNames, a failed load does not keep the previous names but resets the table.
    auto fail = [&](const std::string& what) {
        Log::Error(fileName + ": " + what + "; only the \"Default\" layer is named");
        SetDefaults();
        return false;
    };
    Json doc;
    std::string err;
    if (!SceneFile::ParseJson(text, doc, err)) return fail(err);
    if (!doc.is_object()) return fail("/: expected {\"layers\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "layers") return fail("/" + it.key() + ": unknown key");
    auto list = doc.find("layers");
    if (list == doc.end()) return fail("/layers: missing");
    if (!list->is_array()) return fail("/layers: expected an array of names");
    // Keeps the index into the fixed array below in range.
    if (list->size() > size_t(kCount))
        return fail("/layers: " + std::to_string(list->size()) + " names, at most " + std::to_string(kCount));
    // Layers past the end of a shorter list stay unnamed. An empty list fails in SetNames, as
    // layer 0 is then not "Default".
    std::array<std::string, kCount> names;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& n = (*list)[i];
        if (!n.is_string()) return fail("/layers/" + std::to_string(i) + ": expected a name (\"\" for none)");
        names[i] = n.get<std::string>();
    }
    if (!SetNames(names, err)) return fail(err);
    return true;
}

}  // namespace Layers
}  // namespace tw
