// Packs the main textures of a listed set of objects into one square atlas, points each
// object's texture coordinates into its cell, and merges the static ones into one mesh
// drawn with one material on the combining object. Colliders stay on the parts.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace tw::game {

// The atlas pixels: "RGB24" writes them opaque, "RGBA32" keeps alpha (textures are RGBA8
// in this engine either way).
enum class TextureFormat { RGB24, RGBA32 };

// Settings: "objectsToCombine", "useMipMaps" (true: mip levels and trilinear filtering),
// "textureFormat" ("RGB24"). State: "atlas", "material". Runs once, at start. Each object
// gets its own copy of its mesh before its uvs change, so a shared primitive elsewhere in
// the scene keeps its uvs; the merge is made in the combining object's own space. A
// texture of another size than the first is resampled to it (log line naming it); an
// object without renderer, mesh, material or texture is left out (log line).
class CombineMeshesAndTextures : public Behaviour {
    TW_TYPE(CombineMeshesAndTextures, Behaviour)
public:
    std::vector<Ref<GameObject>> objectsToCombine;
    bool useMipMaps = true;
    TextureFormat textureFormat = TextureFormat::RGB24;
    TexturePtr atlas;
    MaterialPtr material;

    void Start() override;
    void Combine();
    // The atlas side in cells for the distinct main textures of objectsToCombine.
    int GetTextureSize() const;
    // Cells per side for c distinct textures: 1, 2 (2-4), 4 (5-16), 8 (17-64); 0 above 64.
    static int CellsForTextures(int c);
};

}  // namespace tw::game
