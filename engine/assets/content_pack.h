// Content packs: downloaded archives of extra asset files (scenes, templates,
// resources), checked, cached in the data folder and mounted at the end of the asset
// search path. The download itself belongs to the web client; this module takes the
// bytes with the pack's name and version.
//
// Archive format (little-endian):
//   "TWPK"          magic, 4 bytes
//   uint32          format version, 1
//   uint32          index length N
//   N bytes         index, UTF-8 JSON: {"name": "garden", "version": "3",
//                   "files": [{"path": "scenes/Garden.json", "size": 812, "crc32": 305419896}, ...]}
//   file bodies     in index order, back to back, nothing after the last one
// Paths are asset paths ("scenes/X.json"): relative, '/'-separated, no "." or ".."
// segment, no backslash or colon; a path may not be both a file and a folder.
//
// Cache layout: <cache>/<name>/pack.json (the index) and <cache>/<name>/files/<path>.
// A cached pack is checked again when mounted (every file listed, sizes and checksums
// right, nothing else there, no symbolic link anywhere); a damaged one is removed with
// a log line. A pack that fails its checks on Install is discarded with a log line and
// the version cached before stays as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct PackLimits {
    size_t maxPackBytes = 64u << 20;  // whole archive
    size_t maxFileBytes = 16u << 20;  // one file
    size_t maxFiles = 4096;
};

struct PackFile {
    std::string path;  // asset path inside the pack
    std::string bytes;
};

struct PackContents {
    std::string name;
    std::string version;
    std::vector<PackFile> files;
};

namespace ContentPacks {

// The archive bytes of a pack (tools and tests make packs with it).
std::string BuildArchive(const std::string& name, const std::string& version, const std::vector<PackFile>& files);
// Checks and unpacks archive bytes in memory; false with the reason in err.
bool ReadArchive(std::string_view bytes, const PackLimits& limits, PackContents& out, std::string& err);
// Pack names: 1 to 64 of A-Z a-z 0-9 _ -.
bool IsValidName(std::string_view name);
uint32_t Crc32(std::string_view bytes);

// Where packs are cached; setting it unmounts every pack. Empty: packs are off.
void SetCacheFolder(const std::filesystem::path& folder);
const std::filesystem::path& CacheFolder();
void SetLimits(const PackLimits& limits);
const PackLimits& Limits();

// Checks the archive (its index must carry this name and version), replaces the
// cached copy and mounts it. False with one log line when it is refused; then the
// earlier cached copy (if any) is untouched.
bool Install(const std::string& name, const std::string& version, std::string_view bytes);
// Version of the cached copy, "" when there is none (callers compare before downloading).
std::string CachedVersion(const std::string& name);
// Checks the cached copy and adds it to the asset search path; a damaged copy is
// removed with a log line and false is returned.
bool Mount(const std::string& name);
// Mounts every cached pack, in name order; returns how many mounted.
int MountAllCached();
void Unmount(const std::string& name);
// Unmounts and deletes the cached copy.
void Remove(const std::string& name);
std::vector<std::string> MountedNames();
// Folders of the mounted packs in mount order (the asset search path reads these).
std::vector<std::filesystem::path> MountedFolders();

}  // namespace ContentPacks
}  // namespace tw
