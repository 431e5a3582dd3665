// The asset database: where asset files are found, the scene builder that reads
// scene files, the build list and the template cache. Files are found through a
// search path: extra folders (--assets DIR) first, then the built-in folder, then
// mounted content packs.
//
// Folder layout (below each search folder):
//   scenes/build.json        {"scenes": ["Name0", "Name1", ...]}, build index = position
//   scenes/<Name>.json       scene files (see scene_file.h)
//   templates/<path>.json    template files
//   resources/...            load-by-path root (see resources.h)
//   layers.json              the layer table (see layers.h)
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace tw {

struct AssetsOptions {
    // The built-in folder; empty: Assets::DefaultBuiltInFolder("").
    std::filesystem::path builtInFolder;
    // Searched before the built-in folder, in this order (--assets DIR).
    std::vector<std::filesystem::path> extraFolders;
    // Where content packs are cached (usually <data folder>/packs); empty: no packs.
    // Every valid cached pack is mounted by Init.
    std::filesystem::path packCacheFolder;
};

namespace Assets {

// Sets the search path, loads layers.json and the build list, installs the scene
// builder and the check for scenes outside the build list. Replaces any earlier
// Init. False (with a log line per problem) when the build list or the layer table
// is missing or damaged; the rest is installed anyway.
bool Init(const AssetsOptions& options = {});

// "<folder of the executable>/assets" when it holds scenes/build.json (an install),
// else the source assets folder the build was made from (development runs).
// argv0 may be empty.
std::filesystem::path DefaultBuiltInFolder(const std::string& argv0);

// Adds a folder searched before the built-in one (after earlier extra folders).
void AddSearchPath(const std::filesystem::path& folder);
// Replaces the built-in folder (installs, tools); Init sets it too.
void SetBuiltInFolder(const std::filesystem::path& folder);
const std::filesystem::path& BuiltInFolder();
// Every search folder in search order: extra folders, built-in, mounted packs.
std::vector<std::filesystem::path> SearchFolders();

// True for an asset path that stays inside its folder: relative, '/'-separated, no
// empty, "." or ".." segment, no backslash, colon or control character.
bool IsSafeRelativePath(std::string_view path);
// Filesystem path of a UTF-8 asset path below `folder`.
std::filesystem::path Join(const std::filesystem::path& folder, std::string_view utf8Path);
// The first file at `relPath` along the search path; nullopt when none (or unsafe).
std::optional<std::filesystem::path> FindFile(std::string_view relPath);
// A whole file's bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
// Text of a path for messages (UTF-8, '/' separators): "assets/scenes/House.json" below
// the built-in folder, "packs/<name>/..." in a pack, else the path as it is.
std::string DisplayName(const std::filesystem::path& file);

// A template by path ("Props/Bench" -> templates/Props/Bench.json): the detached,
// cached root (no scene, no lifecycle) to copy with World::Instantiate. nullptr when
// it does not load; every problem is logged. Keep a Ref, not the pointer, across a
// cache clear (Init, pack mounts, World::Reset).
const GameObject* LoadTemplate(const std::string& path);
// Same, with the problems appended to `errors` instead of logged.
const GameObject* LoadTemplate(const std::string& path, std::vector<std::string>& errors);
// A template file by its path below the search folders ("resources/UI/Canvas.json").
const GameObject* LoadTemplateFile(const std::string& relPath, std::vector<std::string>& errors);
// Drops every cached template (and remembered failures) so files are read again.
void ClearCache();

// Builds scene <name> from scenes/<name>.json (the installed scene builder).
bool BuildScene(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots, std::string& err);
// True when scenes/<name>.json exists along the search path.
bool SceneFileExists(const std::string& name);

// Reads a build list ({"scenes": [...]}); false with "<file>: <json path>: <message>"
// lines in `errors`.
bool ReadBuildList(std::string_view text, const std::string& fileName, std::vector<std::string>& scenes,
                   std::vector<std::string>& errors);

}  // namespace Assets
}  // namespace tw
