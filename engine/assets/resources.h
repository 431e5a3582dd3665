// Load-by-path below assets/resources (along the asset search path): a template, an
// image or a file's raw bytes by a UTF-8 path without extension ("UI/Canvas",
// "Sounds/7月25日(1)").
//
// Lookup order for Load("A/b"): resources/A/b.json (template), .png, .jpg, .jpeg
// (texture), .txt, .bytes (bytes), the exact name A/b (by its extension), then any
// other file named b.<ext> in resources/A (bytes; the first in name order).
#pragma once
#include <optional>
#include <string>

#include "engine/assets/texture.h"
#include "engine/core/game_object.h"

namespace tw {

enum class ResourceKind { None, Template, Texture, Bytes };

struct Resource {
    ResourceKind kind = ResourceKind::None;
    std::string file;                          // the file found, for messages
    std::string extension;                     // ".ogg", "" when the file has none
    const GameObject* templateRoot = nullptr;  // cached (see Assets::LoadTemplate)
    TextureData texture;
    std::string bytes;
    explicit operator bool() const { return kind != ResourceKind::None; }
};

namespace Resources {
// The resource at `path`; an empty Resource with one log line when nothing is there
// or it does not load.
Resource Load(const std::string& path);
// Typed forms: only that kind is looked for; nullptr / empty / nullopt with one log line.
const GameObject* LoadTemplate(const std::string& path);
TextureData LoadTexture(const std::string& path);
std::optional<std::string> LoadBytes(const std::string& path);
}  // namespace Resources

}  // namespace tw
