/*
 * Finds a file below resources/ from a path without extension and loads it as a template, a
 * texture or raw bytes. The public functions all go through LoadAs, which checks the path, lets
 * Locate choose the file and passes the result to LoadFound. The wanted kind travels along as a
 * Want value, steering both which files are tried and how the chosen one is read.
 */
#include "engine/assets/resources.h"

#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace tw {
namespace Resources {
namespace {

constexpr const char* kTemplateExt[] = {".json"};
constexpr const char* kImageExt[] = {".png", ".jpg", ".jpeg"};
constexpr const char* kBytesExt[] = {".txt", ".bytes"};

std::string Utf8(const fs::path& p) {
    std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A dot counts only in the last path segment and with something after it: "A/b.PNG" gives ".png",
// while "a.b/c" and "b." give "". Only ASCII letters are lowered.
std::string ExtensionOf(std::string_view path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot + 1 == path.size())
        return "";
    std::string ext(path.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

template <size_t N>
bool OneOf(const std::string& ext, const char* const (&list)[N]) {
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

// Any file "<stem>.<ext>" next to where `path` points, first in name order.
std::optional<std::string> FindAnyExtension(const std::string& path) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first search folder with a match wins, even if a later one holds a name that sorts
    // earlier. A folder that cannot be listed is passed over.
    for (const fs::path& root : Assets::SearchFolders()) {
        fs::path dir = Assets::Join(root, folder.empty() ? "resources" : "resources/" + folder);
        std::error_code ec;
        std::optional<std::string> best;
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = Utf8(it->path().filename());
            if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.')
                continue;
            // A second dot rules a file out: "b" finds "b.ogg" but not "b.c.ogg", which belongs to
            // "b.c".
            if (name.find('.', stem.size() + 1) != std::string::npos || !it->is_regular_file(ec)) continue;
            // Directory listings come in no fixed order, so the smallest name is kept to make the
            // choice repeatable.
            if (!best || name < *best) best = name;
        }
        if (best) return (folder.empty() ? "" : folder + "/") + *best;
    }
    return std::nullopt;
}

// The kinds are separate bits, but kAny is 0 and matches no bit test, so Locate has to compare
// against it explicitly.
enum Want { kAny = 0, kTemplate = 1, kTexture = 2, kBytes = 4 };

// Resource file (path below resources/) for `path`; "" when none.
std::string Locate(const std::string& path, int want) {
    auto exists = [](const std::string& p) { return Assets::FindFile("resources/" + p).has_value(); };
    // The order of the list decides between files that share a stem: b.png is chosen before b.jpg.
    auto tryList = [&](auto& list) -> std::string {
        for (const char* ext : list)
            if (exists(path + ext)) return path + ext;
        return "";
    };
    std::string found;
    if (want == kAny || want & kTemplate) found = tryList(kTemplateExt);
    if (found.empty() && (want == kAny || want & kTexture)) found = tryList(kImageExt);
    if (found.empty() && (want == kAny || want & kBytes)) found = tryList(kBytesExt);
    if (found.empty() && exists(path)) {
        std::string ext = ExtensionOf(path);
        bool isTemplate = OneOf(ext, kTemplateExt), isImage = OneOf(ext, kImageExt);
        // Bytes can come from any file, but the other kinds need a fitting extension:
        // LoadTexture("A/b.txt") finds nothing even if that file exists.
        bool fits = want == kAny || want & kBytes || (want & kTemplate && isTemplate) || (want & kTexture && isImage);
        if (fits) found = path;
    }
    // Last resort, since it has to list folders; typed template and texture loads never get here.
    if (found.empty() && (want == kAny || want & kBytes))
        if (auto any = FindAnyExtension(path)) found = *any;
    return found;
}

Resource LoadFound(const std::string& path, const std::string& rel, int want) {
    Resource r;
    std::string ext = ExtensionOf(rel);
    auto file = Assets::FindFile("resources/" + rel);
    if (!file) return r;
    r.file = Assets::DisplayName(*file);
    r.extension = ext;
    // Raw bytes were asked for by name in LoadBytes, so it gets the text of a .json file, not a
    // parsed template. Images are treated the same way below.
    if (OneOf(ext, kTemplateExt) && want != kBytes) {
        std::vector<std::string> errors;
        r.templateRoot = Assets::LoadTemplateFile("resources/" + rel, errors);
        if (!r.templateRoot) {
            std::string all;
            for (auto& e : errors) all += (all.empty() ? "" : "; ") + e;
            Log::Error("Resources Load: '" + SceneFile::Excerpt(path) + "' does not load: " + all);
            // A fresh Resource drops the file and extension already filled in, so a failed load
            // looks the same as one that found nothing.
            return Resource{};
        }
        r.kind = ResourceKind::Template;
        return r;
    }
    auto bytes = Assets::ReadFile(*file);
    if (!bytes) {
        Log::Error("Resources Load: " + r.file + " cannot be read");
        return Resource{};
    }
    if (OneOf(ext, kImageExt) && want != kBytes) {
        r.texture = Textures::Decode(*bytes, r.file);
        if (r.texture.Empty()) return Resource{};  // Decode logged why
        r.kind = ResourceKind::Texture;
        return r;
    }
    // Moves the file's buffer instead of copying it. The kind is set last, so the Resource tests
    // true only once its content is in place.
    r.bytes = std::move(*bytes);
    r.kind = ResourceKind::Bytes;
    return r;
}

Resource LoadAs(const std::string& path, int want, const char* what) {
    // Checked before Locate, which joins the path to resources/ folders as it stands.
    if (!Assets::IsSafeRelativePath(path)) {
        Log::Error(std::string("Resources ") + what + ": '" + SceneFile::Excerpt(path) +
                   "' is not a path inside resources/");
        return {};
    }
    std::string rel = Locate(path, want);
    if (rel.empty()) {
        Log::Error(std::string("Resources ") + what + ": nothing at '" + SceneFile::Excerpt(path) +
                   "' below resources/");
        return {};
    }
    return LoadFound(path, rel, want);
}

}  // namespace

Resource Load(const std::string& path) { return LoadAs(path, kAny, "Load"); }

// The temporary Resource ends here, but it does not own the template; the pointer refers to the
// copy that Assets keeps cached.
const GameObject* LoadTemplate(const std::string& path) { return LoadAs(path, kTemplate, "LoadTemplate").templateRoot; }

TextureData LoadTexture(const std::string& path) { return LoadAs(path, kTexture, "LoadTexture").texture; }

std::optional<std::string> LoadBytes(const std::string& path) {
    Resource r = LoadAs(path, kBytes, "LoadBytes");
    // Tests the kind, not the text, so an empty file yields an empty string while a failed load
    // yields nullopt.
    if (!r) return std::nullopt;
    return std::move(r.bytes);
}

}  // namespace Resources
}  // namespace tw
