/*
 * Unpacks content pack archives into a cache folder and keeps the ordered list of mounted packs.
 * Install checks the bytes in memory with ReadArchive, writes them beside the current copy, swaps
 * the folders by renaming and ends in Mount, which reads everything back from disk through
 * CheckCached. The archive index and pack.json both go through ParseIndex, so they obey the same
 * rules. Cache folder, limits and mounted list live in one shared State. The cache folder has to
 * be set first: without it Install and Mount refuse, and MountAllCached returns 0.
 */
#include "engine/assets/content_pack.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace tw {
namespace ContentPacks {
namespace {

constexpr char kMagic[4] = {'T', 'W', 'P', 'K'};
constexpr uint32_t kFormat = 1;
// Magic, format and index length take 4 bytes each, so the index text starts at offset 12.
constexpr size_t kHeader = 12;

struct IndexEntry {
    std::string path;
    uint64_t size = 0;
    uint32_t crc = 0;
};

struct Index {
    std::string name;
    std::string version;
    std::vector<IndexEntry> files;
};

// The mounted list holds names, not paths. PackFolder builds each path from the current cache
// folder, so the list has to be emptied when that folder changes.
struct State {
    fs::path cache;
    PackLimits limits;
    std::vector<std::string> mounted;  // mount order
};
State& S() {
    static State s;
    return s;
}

// Writes the lowest byte first whatever the machine's own order: 258 (0x0102) becomes 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
// The caller must make sure that four bytes exist at this offset; ReadArchive does so by testing
// the size against kHeader. The cast to unsigned char matters where char is signed: a byte such as
// 0x80 would otherwise set all the higher bits too.
uint32_t GetU32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(b[at + size_t(i)])) << (8 * i);
    return v;
}

// Serves both the archive index and pack.json. ParseIndex refuses keys it does not know, so a new
// field has to be added in both functions.
Json IndexToJson(const Index& idx) {
    Json files = Json::array();
    for (auto& f : idx.files) files.push_back({{"path", f.path}, {"size", f.size}, {"crc32", f.crc}});
    return {{"name", idx.name}, {"version", idx.version}, {"files", files}};
}

// Fills out as it goes, so its content counts only when the result is true.
bool ParseIndex(const Json& j, const PackLimits& limits, Index& out, std::string& err) {
    if (!j.is_object()) {
        err = "index: expected an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "version" && it.key() != "files") {
            err = "index: unknown key '" + it.key() + "'";
            return false;
        }
    auto name = j.find("name"), version = j.find("version"), files = j.find("files");
    // An empty version is refused because CachedVersion returns "" to say that no copy is cached.
    // The name only has to be text here; Install and CheckCached compare it with the name they
    // were given.
    if (name == j.end() || !name->is_string() || version == j.end() || !version->is_string() ||
        version->get_ref<const std::string&>().empty()) {
        err = "index: needs a \"name\" and a \"version\" text";
        return false;
    }
    if (files == j.end() || !files->is_array()) {
        err = "index: needs a \"files\" list";
        return false;
    }
    if (files->size() > limits.maxFiles) {
        err = std::to_string(files->size()) + " files, over the limit of " + std::to_string(limits.maxFiles);
        return false;
    }
    out.name = name->get<std::string>();
    out.version = version->get<std::string>();
    out.files.clear();
    std::set<std::string> paths;
    uint64_t total = 0;
    for (size_t i = 0; i < files->size(); ++i) {
        const Json& f = (*files)[i];
        std::string at = "index: /files/" + std::to_string(i);
        // Three members in total and all three keys present means that no other key can be there.
        if (!f.is_object() || f.size() != 3 || !f.contains("path") || !f.contains("size") || !f.contains("crc32")) {
            err = at + ": expected {\"path\", \"size\", \"crc32\"}";
            return false;
        }
        const Json& p = f["path"];
        const Json& s = f["size"];
        const Json& c = f["crc32"];
        if (!p.is_string() || !Assets::IsSafeRelativePath(p.get_ref<const std::string&>())) {
            err = at + ": path " + (p.is_string() ? "'" + p.get<std::string>() + "' " : "") +
                  "leaves the pack (absolute, \"..\" or not a plain path)";
            return false;
        }
        // Negative numbers and fractions are not unsigned and fail here. The upper bound on crc32
        // keeps the cast to 32 bits below from losing anything.
        if (!s.is_number_unsigned() || !c.is_number_unsigned() || c.get<uint64_t>() > 0xffffffffull) {
            err = at + ": size and crc32 must be whole numbers";
            return false;
        }
        IndexEntry e{p.get<std::string>(), s.get<uint64_t>(), uint32_t(c.get<uint64_t>())};
        if (e.size > limits.maxFileBytes) {
            err = e.path + " is " + std::to_string(e.size) + " bytes, over the limit of " +
                  std::to_string(limits.maxFileBytes);
            return false;
        }
        total += e.size;
        // Tested after each addition. With the default limits, four files of 16 MiB reach exactly
        // 64 MiB and pass, while any further byte fails.
        if (total > limits.maxPackBytes) {
            err = "the files add up to more than the limit of " + std::to_string(limits.maxPackBytes) + " bytes";
            return false;
        }
        if (!paths.insert(e.path).second) {
            err = e.path + " is listed twice";
            return false;
        }
        out.files.push_back(std::move(e));
    }
    // "a" and "a/b" cannot both be files.
    for (const std::string& p : paths) {
        auto next = paths.upper_bound(p);
        if (next != paths.end() && next->size() > p.size() && next->compare(0, p.size(), p) == 0 &&
            (*next)[p.size()] == '/') {
            err = p + " is both a file and a folder";
            return false;
        }
    }
    return true;
}

// Joins the name unchecked, so it must have passed IsValidName; names in the mounted list already
// have.
fs::path PackFolder(const std::string& name) { return S().cache / name; }

// symlink_status looks at the link itself instead of its target. A path that does not exist counts
// as no link, which leaves it to the caller to report it missing.
bool IsLink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at this point, as on a full disk,
    // still shows in the stream state returned below.
    out.close();
    return bool(out);
}

// Checks a cached pack folder against its index; false with the reason.
bool CheckCached(const std::string& name, Index& idx, std::string& err) {
    fs::path folder = PackFolder(name);
    fs::path files = folder / "files";
    std::error_code ec;
    // Tested before anything is read, so that pack.json and the files are not taken from a place
    // outside the cache.
    if (IsLink(folder) || IsLink(files) || IsLink(folder / "pack.json")) {
        err = "a symbolic link in the cache";
        return false;
    }
    auto text = Assets::ReadFile(folder / "pack.json");
    if (!text) {
        err = "pack.json is missing";
        return false;
    }
    Json j;
    if (!SceneFile::ParseJson(*text, j, err)) {
        err = "pack.json: " + err;
        return false;
    }
    // Uses the limits set now, not those in force when the pack was installed, so a lowered limit
    // can make a cached pack fail.
    if (!ParseIndex(j, S().limits, idx, err)) return false;
    // A pack folder that was renamed by hand fails here, because its index still carries the
    // former name.
    if (idx.name != name) {
        err = "pack.json names the pack '" + idx.name + "'";
        return false;
    }
    std::set<std::string> listed;
    for (auto& e : idx.files) listed.insert(e.path);
    // This walk finds what is on disk but not in the index; the loop after it finds the opposite.
    // A missing "files" folder is no error in itself, since a pack may list no files.
    if (fs::exists(files, ec)) {
        for (auto it = fs::recursive_directory_iterator(files, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            fs::file_status st = it->symlink_status(ec);
            if (fs::is_symlink(st)) {
                err = "a symbolic link in the cache";
                return false;
            }
            if (fs::is_directory(st)) continue;
            // The generic form separates folders with '/' on every platform, which is how the
            // index writes its paths.
            std::u8string rel = fs::relative(it->path(), files, ec).generic_u8string();
            std::string relText(rel.begin(), rel.end());
            if (!fs::is_regular_file(st) || !listed.count(relText)) {
                err = "unexpected file " + relText;
                return false;
            }
        }
        if (ec) {
            err = "cannot list the cached files";
            return false;
        }
    }
    for (auto& e : idx.files) {
        fs::path p = Assets::Join(files, e.path);
        if (!fs::is_regular_file(fs::symlink_status(p, ec))) {
            err = e.path + " is missing";
            return false;
        }
        auto bytes = Assets::ReadFile(p);
        // The size is compared first, so a file of the wrong length is refused without computing
        // its checksum.
        if (!bytes || bytes->size() != e.size || Crc32(*bytes) != e.crc) {
            err = e.path + " is damaged";
            return false;
        }
    }
    return true;
}

// Finishes a replacement that stopped between its two renames.
void RecoverInterrupted(const std::string& name) {
    // A stop between the two renames in Install leaves "<name>.old" and "<name>.incoming" but no
    // "<name>". The old folder is then renamed back, so the earlier version stays in use and the
    // new one has to be installed again. When the target exists, both side folders are mere
    // leftovers and are deleted.
    std::error_code ec;
    fs::path target = PackFolder(name), old = S().cache / (name + ".old");
    if (!fs::exists(target, ec) && fs::is_directory(old, ec)) fs::rename(old, target, ec);
    fs::remove_all(S().cache / (name + ".incoming"), ec);
    fs::remove_all(old, ec);
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
    // Built once, on the first call. Entry i is the result of pushing the byte value i through
    // eight single-bit steps, which lets the loop below handle a whole byte with one lookup.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end is part of the common CRC-32, the one zlib
    // uses; "123456789" gives 0xCBF43926. Changing either step would make existing packs fail
    // their checks.
    uint32_t c = 0xffffffffu;
    for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The name becomes a single folder name, so separators and dots are out. Without dots, no pack can
// be called "x.old" or "x.incoming", the names Install uses for its side folders. An empty name
// would make PackFolder point at the cache folder itself, which Remove would then delete.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string BuildArchive(const std::string& name, const std::string& version, const std::vector<PackFile>& files) {
    // Names, paths and limits are not checked here; ReadArchive applies those rules when the
    // archive is read.
    Index idx{name, version, {}};
    for (auto& f : files) idx.files.push_back({f.path, f.bytes.size(), Crc32(f.bytes)});
    std::string index = IndexToJson(idx).dump();
    std::string out(kMagic, 4);
    PutU32(out, kFormat);
    PutU32(out, uint32_t(index.size()));
    out += index;
    for (auto& f : files) out += f.bytes;
    return out;
}

bool ReadArchive(std::string_view bytes, const PackLimits& limits, PackContents& out, std::string& err) {
    if (bytes.size() > limits.maxPackBytes) {
        err = "the archive is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
              std::to_string(limits.maxPackBytes);
        return false;
    }
    // The length test comes first because the reads at offsets 4 and 8 need the whole header.
    if (bytes.size() < kHeader || bytes.substr(0, 4) != std::string_view(kMagic, 4)) {
        err = "not a content pack";
        return false;
    }
    if (GetU32(bytes, 4) != kFormat) {
        err = "pack format " + std::to_string(GetU32(bytes, 4)) + " is not supported";
        return false;
    }
    size_t indexLen = GetU32(bytes, 8);
    // Cannot wrap below zero, since the size is at least kHeader by now. An archive of 20 bytes
    // has room for 8 index bytes, so a stated length of 9 is refused.
    if (indexLen > bytes.size() - kHeader) {
        err = "the index is cut short";
        return false;
    }
    Json j;
    if (!SceneFile::ParseJson(bytes.substr(kHeader, indexLen), j, err)) {
        err = "index: " + err;
        return false;
    }
    Index idx;
    if (!ParseIndex(j, limits, idx, err)) return false;
    PackContents result{idx.name, idx.version, {}};
    size_t at = kHeader + indexLen;
    for (auto& e : idx.files) {
        // The offset never passes the end, because each body is tested against the remaining bytes
        // before it moves on. Comparing with the remainder also avoids a sum that could overflow.
        if (e.size > bytes.size() - at) {
            err = "cut short inside " + e.path;
            return false;
        }
        std::string_view body = bytes.substr(at, size_t(e.size));
        if (Crc32(body) != e.crc) {
            err = e.path + " is damaged (checksum)";
            return false;
        }
        result.files.push_back({e.path, std::string(body)});
        at += size_t(e.size);
    }
    if (at != bytes.size()) {
        err = std::to_string(bytes.size() - at) + " unexpected bytes after the last file";
        return false;
    }
    // Assigned only after every check has passed, so a refused archive leaves the caller's
    // contents as they were.
    out = std::move(result);
    return true;
}

void SetCacheFolder(const fs::path& folder) {
    // Emptied before the folder changes, as the old names would otherwise point into the new
    // cache.
    S().mounted.clear();
    S().cache = folder;
    Assets::ClearCache();
}
const fs::path& CacheFolder() { return S().cache; }
// Applies to later checks only; packs already mounted are not looked at again.
void SetLimits(const PackLimits& limits) { S().limits = limits; }
const PackLimits& Limits() { return S().limits; }

bool Install(const std::string& name, const std::string& version, std::string_view bytes) {
    auto refuse = [&](const std::string& why) {
        Log::Error("ContentPacks Install: pack '" + name + "' version '" + version + "' discarded: " + why);
        return false;
    };
    if (S().cache.empty()) return refuse("no pack cache folder is set");
    if (!IsValidName(name)) return refuse("not a pack name (A-Z a-z 0-9 _ -)");
    PackContents contents;
    std::string err;
    // Everything is checked in memory first, so a bad archive causes no change on disk.
    if (!ReadArchive(bytes, S().limits, contents, err)) return refuse(err);
    if (contents.name != name || contents.version != version)
        return refuse("the archive is pack '" + contents.name + "' version '" + contents.version + "'");

    std::error_code ec;
    fs::create_directories(S().cache, ec);
    // Must run before writing: leftovers in "<name>.incoming" would end up as unlisted files in
    // the new copy, and a remaining "<name>.old" could block the first rename.
    RecoverInterrupted(name);
    fs::path incoming = S().cache / (name + ".incoming");
    fs::create_directories(incoming / "files", ec);
    if (ec) return refuse("cannot create " + Assets::DisplayName(incoming));
    for (auto& f : contents.files) {
        fs::path p = Assets::Join(incoming / "files", f.path);
        fs::create_directories(p.parent_path(), ec);
        if (ec || !WriteBytes(p, f.bytes)) {
            fs::remove_all(incoming, ec);
            return refuse("cannot write " + f.path + " into the cache");
        }
    }
    Index idx{name, version, {}};
    for (auto& f : contents.files) idx.files.push_back({f.path, f.bytes.size(), Crc32(f.bytes)});
    if (!WriteBytes(incoming / "pack.json", IndexToJson(idx).dump(1))) {
        fs::remove_all(incoming, ec);
        return refuse("cannot write the cache index");
    }
    // Swap in two renames; RecoverInterrupted finishes the job after a crash between them.
    fs::path target = PackFolder(name), old = S().cache / (name + ".old");
    // The old copy is moved aside, not deleted, so it can come back if the second rename fails.
    // That rename is skipped when the first one failed.
    bool hadOld = fs::exists(target, ec);
    if (hadOld) fs::rename(target, old, ec);
    if (!ec) fs::rename(incoming, target, ec);
    if (ec) {
        // If the first rename failed, the target is still in place and nothing needs restoring; if
        // the second failed, the old copy goes back.
        if (hadOld && !fs::exists(target)) fs::rename(old, target, ec);
        fs::remove_all(incoming, ec);
        return refuse("cannot replace the cached copy");
    }
    fs::remove_all(old, ec);
    Log::Info("ContentPacks Install: pack '" + name + "' version '" + version + "' cached");
    // Reads the new copy back from disk, so a file that was stored wrongly is caught here.
    return Mount(name);
}

std::string CachedVersion(const std::string& name) {
    if (S().cache.empty() || !IsValidName(name)) return "";
    // Reads pack.json alone and leaves sizes and checksums to Mount. An unreadable or malformed
    // file gives "", the same as no copy.
    auto text = Assets::ReadFile(PackFolder(name) / "pack.json");
    Json j;
    std::string err;
    if (!text || !SceneFile::ParseJson(*text, j, err) || !j.is_object()) return "";
    auto v = j.find("version");
    return v != j.end() && v->is_string() ? v->get<std::string>() : "";
}

bool Mount(const std::string& name) {
    if (S().cache.empty() || !IsValidName(name)) {
        Log::Error("ContentPacks Mount: no cached pack '" + name + "'");
        return false;
    }
    auto& mounted = S().mounted;
    // A pack that is already mounted is checked again and keeps its place in the order if it
    // passes.
    auto it = std::find(mounted.begin(), mounted.end(), name);
    Index idx;
    std::string err;
    if (!CheckCached(name, idx, err)) {
        // The name goes before the folder is deleted, so MountedFolders does not list a folder
        // that is gone.
        if (it != mounted.end()) mounted.erase(it);
        std::error_code ec;
        bool existed = fs::exists(PackFolder(name), ec);
        if (existed) fs::remove_all(PackFolder(name), ec);
        Assets::ClearCache();
        Log::Error("ContentPacks Mount: " + (existed ? "cached pack '" + name + "' is damaged and was removed: " + err
                                                     : "no cached pack '" + name + "'"));
        return false;
    }
    if (it == mounted.end()) mounted.push_back(name);
    Assets::ClearCache();
    return true;
}

int MountAllCached() {
    if (S().cache.empty()) return 0;
    std::error_code ec;
    // Names are gathered before any mounting, because recovery and Mount rename or delete folders
    // in the directory being listed. The set also sorts them and merges duplicates.
    std::set<std::string> names;
    for (auto it = fs::directory_iterator(S().cache, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        // "garden.old" counts as "garden", so a pack left with only its side folders is still
        // found and recovered.
        for (const char* suffix : {".old", ".incoming"}) {
            std::string sx(suffix);
            if (n.size() > sx.size() && n.compare(n.size() - sx.size(), sx.size(), sx) == 0)
                n = n.substr(0, n.size() - sx.size());
        }
        if (IsValidName(n)) names.insert(n);
    }
    int count = 0;
    for (const std::string& n : names) {
        RecoverInterrupted(n);
        // If only "<name>.incoming" was there, recovery has just deleted it; this test skips the
        // name without an error line from Mount.
        if (fs::exists(PackFolder(n), ec) && Mount(n)) ++count;
    }
    return count;
}

void Unmount(const std::string& name) {
    auto& mounted = S().mounted;
    auto it = std::find(mounted.begin(), mounted.end(), name);
    if (it == mounted.end()) return;
    mounted.erase(it);
    Assets::ClearCache();
}

void Remove(const std::string& name) {
    // Unmounted first, so the search path has dropped the folder before it is deleted.
    Unmount(name);
    if (S().cache.empty() || !IsValidName(name)) return;
    std::error_code ec;
    fs::remove_all(PackFolder(name), ec);
}

std::vector<std::string> MountedNames() { return S().mounted; }

std::vector<fs::path> MountedFolders() {
    std::vector<fs::path> out;
    for (auto& n : S().mounted) out.push_back(PackFolder(n) / "files");
    return out;
}

}  // namespace ContentPacks
}  // namespace tw
