// The cache behind the animation module's shared assets (clips, controllers): one
// entry per path, the path taken without its file ending, emptied by World::Reset.
// It also reads those assets from their files, so every kind reports a missing,
// unreadable or damaged file in the same words. Internal to engine/anim.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_json.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::animjson {

// What the log says of one asset kind when its file does not serve. Each line reads
// "<kind> '<path>': ..." and ends with the matching tail.
struct AssetWords {
    const char* kind;        // "Animation clip"
    const char* missing;     // after "no file <rel> along the asset path"
    const char* unreadable;  // after "cannot read <file>"
    const char* damaged;     // after "damaged"
};

template <class T>
class AssetCache {
public:
    using Ptr = std::shared_ptr<const T>;

    // `ending`: the file ending a path may carry (".json"); keys are paths without it.
    // Registers the cache's reset with World::Reset.
    AssetCache(std::string ending, AssetWords words) : ending_(std::move(ending)), words_(words) {
        World::AddResetHandler([this] { Clear(); });
    }

    // "Pets/Wag.json" -> "Pets/Wag"; a path without the ending is its own key.
    std::string Key(const std::string& path) const { return StripSuffix(path, ending_); }
    // The asset file a path names: "animations/<key><ending>".
    std::string FileFor(const std::string& path) const { return "animations/" + Key(path) + ending_; }
    // The cached asset of a path, or null.
    Ptr Find(const std::string& path) const {
        auto it = items_.find(Key(path));
        return it == items_.end() ? nullptr : it->second;
    }
    // Stores `asset` for a path, replacing what was there; returns it.
    Ptr Put(const std::string& path, Ptr asset) {
        items_[Key(path)] = asset;
        return asset;
    }
    void Clear() { items_.clear(); }

    // Reads the file of `path` into `out` with parse(text, fileName, out, errors). Every
    // failure is logged (a line per parse error, then a summary) and leaves `out` as
    // the parser or the caller left it.
    template <class Parse>
    void Read(const std::string& path, T& out, Parse parse) const {
        const std::string who = std::string(words_.kind) + " '" + path + "': ";
        const std::string rel = FileFor(path);
        auto file = Assets::FindFile(rel);
        if (!file) {
            Log::Error(who + "no file " + rel + " along the asset path" + words_.missing);
        } else if (auto bytes = Assets::ReadFile(*file); !bytes) {
            Log::Error(who + "cannot read " + Assets::DisplayName(*file) + words_.unreadable);
        } else {
            std::vector<std::string> errors;
            if (!parse(std::string_view(*bytes), Assets::DisplayName(*file), out, errors)) {
                for (const std::string& e : errors) Log::Error(std::string(words_.kind) + " " + e);
                Log::Error(who + "damaged" + words_.damaged);
            }
        }
    }

private:
    std::string ending_;
    AssetWords words_;
    std::map<std::string, Ptr> items_;
};

}  // namespace tw::animjson
