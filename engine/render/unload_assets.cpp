/*
 * Adds the two caches' own counts, so the result mixes meshes and textures.
 */
#include "engine/render/unload_assets.h"

#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"

namespace tw::Resources {

int UnloadUnusedAssets() { return Meshes::UnloadUnused() + Texture2D::UnloadUnused(); }

}  // namespace tw::Resources
