/*
 * Turns relative asset paths into files by trying an ordered list of folders, then into templates,
 * scenes and the build list. FindFile picks the first folder that has the file, ReadFile takes its
 * bytes, and SceneFile or Layers parses them, with DisplayName supplying the name for messages.
 * The folders, the template cache and the stack of templates being read sit in one shared State.
 * Changing the folders empties the cache, because the same path may then find another file. Init
 * sets the folders before it reads through them, then hands BuildScene and SceneFileExists to
 * SceneManager as callbacks.
 */
#include "engine/assets/assets.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/content_pack.h"
#include "engine/assets/layers.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace fs = std::filesystem;

namespace tw {
namespace Assets {
namespace {

// Failures are kept as well as successes, so asking again for a broken template repeats its errors
// without reading the file again.
struct CachedTemplate {
    std::unique_ptr<GameObject> root;  // null when it did not load
    std::vector<std::string> errors;
};

struct State {
    std::vector<fs::path> extra;
    // Has a value from the start, so lookups work even before Init runs.
    fs::path builtIn = TAILWAG_SOURCE_ASSETS;
    std::map<std::string, CachedTemplate> templates;
    // Serves two purposes: LoadTemplateFile finds cycles in it, and ClearCache does nothing while
    // it is non-empty.
    std::vector<std::string> loading;  // template files being read, outermost first
};

// Never destroyed: cached templates are objects, and the object table may be gone
// by the time static destructors run.
State& S() {
    static State* s = new State();
    return *s;
}

// The bool exists so that its initializer runs once during static initialization and hooks the
// cache to World resets.
const bool kResetRegistered = [] {
    World::AddResetHandler([] { ClearCache(); });
    return true;
}();

// In C++20 u8string yields char8_t, which does not convert to std::string, so the bytes are copied
// over one by one.
std::string ToUtf8(const fs::path& p) {
    std::u8string u = p.generic_u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

fs::path DefaultBuiltInFolder(const std::string& argv0) {
    // Without a slash, argv0 is empty or a bare command name and tells nothing about the folder,
    // so the source assets are used. With "/opt/game/run" the candidate is "/opt/game/assets".
    if (argv0.find('/') != std::string::npos) {
        std::error_code ec;
        // A relative argv0 is resolved against the current directory, so this gives the right
        // folder only while that is still the one the program started in.
        fs::path exe = fs::absolute(fs::path(argv0), ec);
        if (!ec) {
            fs::path candidate = exe.parent_path() / "assets";
            if (fs::is_regular_file(candidate / "scenes" / "build.json", ec)) return candidate;
        }
    }
    return fs::path(TAILWAG_SOURCE_ASSETS);
}

void AddSearchPath(const fs::path& folder) {
    S().extra.push_back(folder);
    ClearCache();
}
void SetBuiltInFolder(const fs::path& folder) {
    S().builtIn = folder;
    ClearCache();
}
const fs::path& BuiltInFolder() { return S().builtIn; }

std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> out = S().extra;
    out.push_back(S().builtIn);
    for (auto& f : ContentPacks::MountedFolders()) out.push_back(f);
    return out;
}

// Splits at '/' and tests each segment. A leading slash, a trailing slash and "a//b" each produce
// an empty segment and are rejected. For "scenes/House" the first pass takes "scenes" (start 0,
// end 6), the second takes "House" from 7 and returns true.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 1024) return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        std::string_view seg = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char ch : seg) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the < 0x20
            // test, rejecting every non-ASCII name.
            unsigned char c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
        }
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

fs::path Join(const fs::path& folder, std::string_view utf8Path) {
    std::u8string u(utf8Path.begin(), utf8Path.end());
    // Building a path from char8_t text reads it as UTF-8, and the conversion can throw; the
    // fallback takes the same bytes in the platform's narrow encoding.
    try {
        return folder / fs::path(u);
    } catch (const std::exception&) {
        return folder / fs::path(std::string(utf8Path));
    }
}

std::optional<fs::path> FindFile(std::string_view relPath) {
    if (!IsSafeRelativePath(relPath)) return std::nullopt;
    for (const fs::path& folder : SearchFolders()) {
        fs::path p = Join(folder, relPath);
        // The error_code overload makes a folder that cannot be examined count as a miss, so the
        // search goes on instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Tests the input stream, not ss: an empty file inserts no characters and sets failbit on ss,
    // yet it must come back as an empty string rather than nullopt.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::string DisplayName(const fs::path& file) {
    // Below the built-in folder or a pack, name the file from there: messages then read
    // the same on every machine ("assets/scenes/House.json").
    auto below = [&](const fs::path& folder, std::string& rel) {
        if (folder.empty()) return false;
        fs::path r = file.lexically_normal().lexically_relative(folder.lexically_normal());
        // The comparison is purely on the path text. An empty result means the two cannot be
        // related, such as absolute against relative; a leading ".." means the file lies outside
        // the folder.
        if (r.empty() || *r.begin() == "..") return false;
        rel = ToUtf8(r);
        return true;
    };
    std::string rel;
    fs::path builtIn = S().builtIn.lexically_normal();
    // A folder given as "x/assets/" has an empty filename; dropping the trailing slash lets the
    // prefix below be "assets".
    if (!builtIn.has_filename()) builtIn = builtIn.parent_path();
    if (below(builtIn, rel)) return ToUtf8(builtIn.filename()) + "/" + rel;
    for (const std::string& name : ContentPacks::MountedNames())
        if (below(ContentPacks::CacheFolder() / name / "files", rel)) return "packs/" + name + "/" + rel;
    return ToUtf8(file);
}

void ClearCache() {
    State& s = S();
    // Never while a template is being read: its caller still uses the entries.
    if (!s.loading.empty()) return;
    s.templates.clear();
}

const GameObject* LoadTemplateFile(const std::string& relPath, std::vector<std::string>& errors) {
    State& s = S();
    if (!IsSafeRelativePath(relPath)) {
        errors.push_back("template path '" + SceneFile::Excerpt(relPath) + "' is not a path inside the asset folders");
        return nullptr;
    }
    // A template still being read has no entry yet, because the slot is filled after parsing; a
    // cyclic request therefore misses here and reaches the check below.
    if (auto it = s.templates.find(relPath); it != s.templates.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.root.get();
    }
    // If A uses B and B uses A, the stack holds A, B when A is asked for again, and the message
    // shows "A -> B -> A". Nothing is cached at this point; the outer load of A fills its own
    // slot.
    for (const std::string& l : s.loading)
        if (l == relPath) {
            std::string chain;
            for (const std::string& x : s.loading) chain += x + " -> ";
            errors.push_back(SceneFile::Excerpt(relPath) +
                             ": template cycle: " + SceneFile::Excerpt(chain + relPath, 4 * SceneFile::kExcerptBytes));
            return nullptr;
        }
    CachedTemplate entry;
    auto file = FindFile(relPath);
    std::optional<std::string> text = file ? ReadFile(*file) : std::nullopt;
    if (!file) {
        entry.errors.push_back(SceneFile::Excerpt(relPath) + ": no such file in the asset folders");
    } else if (!text) {
        entry.errors.push_back(DisplayName(*file) + ": cannot be read");
    } else {
        // The path must be on the stack while ReadTemplate runs, so that a nested load of the same
        // file is recognised.
        s.loading.push_back(relPath);
        entry.root = SceneFile::ReadTemplate(*text, DisplayName(*file), entry.errors);
        s.loading.pop_back();
    }
    // Copied out before the move below, which leaves entry.errors without its content.
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    // Nested loads may have added entries meanwhile; std::map keeps existing nodes in place, so
    // root pointers already handed out stay valid.
    auto& slot = s.templates[relPath];
    slot = std::move(entry);
    return slot.root.get();
}

const GameObject* LoadTemplate(const std::string& path, std::vector<std::string>& errors) {
    if (!IsSafeRelativePath(path)) {
        errors.push_back("template path '" + SceneFile::Excerpt(path) + "' is not a path inside the templates folder");
        return nullptr;
    }
    // "Props/Bench" becomes "templates/Props/Bench.json". The check above runs on the bare path so
    // that its message quotes what the caller passed.
    return LoadTemplateFile("templates/" + path + ".json", errors);
}

const GameObject* LoadTemplate(const std::string& path) {
    std::vector<std::string> errors;
    const GameObject* g = LoadTemplate(path, errors);
    for (auto& e : errors) Log::Error(e);
    return g;
}

bool SceneFileExists(const std::string& name) {
    // scenes/build.json is the build list, so "build" cannot be a scene name; BuildScene and
    // ReadBuildList refuse it too.
    if (name == "build" || !IsSafeRelativePath(name)) return false;
    return FindFile("scenes/" + name + ".json").has_value();
}

bool BuildScene(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots, std::string& err) {
    if (name == "build" || !IsSafeRelativePath(name)) {
        err = "'" + SceneFile::Excerpt(name) + "' is not a scene name";
        return false;
    }
    auto file = FindFile("scenes/" + name + ".json");
    if (!file) {
        err = SceneFile::Excerpt("scenes/" + name + ".json") + " is in no asset folder";
        return false;
    }
    auto text = ReadFile(*file);
    if (!text) {
        err = DisplayName(*file) + ": cannot be read";
        return false;
    }
    std::vector<std::string> errors;
    if (SceneFile::ReadScene(*text, DisplayName(*file), roots, errors)) return true;
    err.clear();
    // SceneManager's builder callback has a single error string, so the problems are joined with
    // one per line.
    for (auto& e : errors) err += (err.empty() ? "" : "\n") + e;
    return false;
}

bool ReadBuildList(std::string_view text, const std::string& fileName, std::vector<std::string>& scenes,
                   std::vector<std::string>& errors) {
    scenes.clear();
    // The caller's vector may already hold errors; only growth past this count makes the result
    // false.
    size_t before = errors.size();
    auto error = [&](const std::string& path, const std::string& what) {
        errors.push_back(fileName + ": " + path + ": " + what);
    };
    Json doc;
    std::string err;
    if (!SceneFile::ParseJson(text, doc, err)) {
        errors.push_back(fileName + ": " + err);
        return false;
    }
    if (!doc.is_object()) {
        error("/", "expected {\"scenes\": [...]}");
        return false;
    }
    // An unknown key does not stop the reading, so one call reports it together with bad entries
    // further down.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scenes") error("/" + it.key(), "unknown key (a build list has \"scenes\")");
    auto list = doc.find("scenes");
    if (list == doc.end() || !list->is_array()) {
        error("/scenes", "expected an array of scene names");
        return false;
    }
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& n = (*list)[i];
        std::string path = "/scenes/" + std::to_string(i);
        // The type test must come first, as the later ones read the value as a string.
        if (!n.is_string() || !IsSafeRelativePath(n.get_ref<const std::string&>()) || n.get<std::string>() == "build") {
            error(path, "expected a scene name");
            continue;
        }
        // For ["A", "B", "A"] the error names "/scenes/2", the repeat rather than the first use.
        if (!seen.insert(n.get<std::string>()).second) {
            error(path, "'" + n.get<std::string>() + "' is listed twice");
            continue;
        }
        out.push_back(n.get<std::string>());
    }
    if (errors.size() != before) return false;
    // Assigned only when no entry failed, so on failure the caller sees an empty list, never a
    // partial one.
    scenes = std::move(out);
    return true;
}

bool Init(const AssetsOptions& options) {
    State& s = S();
    s.extra = options.extraFolders;
    s.builtIn = options.builtInFolder.empty() ? DefaultBuiltInFolder("") : options.builtInFolder;
    ContentPacks::SetCacheFolder(options.packCacheFolder);
    ClearCache();
    bool ok = true;

    if (auto file = FindFile("layers.json")) {
        auto text = ReadFile(*file);
        if (!text) {
            Log::Error(DisplayName(*file) + ": cannot be read; only the \"Default\" layer is named");
            Layers::SetDefaults();
            ok = false;
        } else if (!Layers::LoadFromText(*text, DisplayName(*file))) {
            ok = false;
        }
    } else {
        Log::Error("Assets Init: layers.json is in no asset folder; only the \"Default\" layer is named");
        Layers::SetDefaults();
        ok = false;
    }

    std::vector<std::string> scenes;
    if (auto file = FindFile("scenes/build.json")) {
        std::vector<std::string> errors;
        auto text = ReadFile(*file);
        if (!text) errors.push_back(DisplayName(*file) + ": cannot be read");
        // A missing text short-circuits the test, so *text is not dereferenced; either way scenes
        // stays empty for SetBuildList.
        if (!text || !ReadBuildList(*text, DisplayName(*file), scenes, errors)) {
            for (auto& e : errors) Log::Error(e + " (the build list is empty)");
            ok = false;
        }
    } else {
        Log::Error("Assets Init: scenes/build.json is in no asset folder; the build list is empty");
        ok = false;
    }
    SceneManager::SetBuildList(scenes);
    SceneManager::SetBuilder(&BuildScene);
    SceneManager::SetExtraSceneCheck(&SceneFileExists);
    // Must come before the loop below, so that a listed scene held only by a pack counts as found.
    if (!options.packCacheFolder.empty()) ContentPacks::MountAllCached();
    // A scene without a file is logged but stays in the list, so the build indices of the scenes
    // after it do not shift.
    for (const std::string& name : scenes)
        if (!SceneFileExists(name)) {
            Log::Error("Assets Init: the build list names '" + name + "' but scenes/" + name +
                       ".json is in no asset folder");
            ok = false;
        }
    return ok;
}

}  // namespace Assets
}  // namespace tw
