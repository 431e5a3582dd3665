// Frees what the asset caches hold for nobody: after a scene merged its meshes and packed
// its textures, the originals are dropped once no renderer, filter or material keeps them.
#pragma once

namespace tw::Resources {

// Drops the cached meshes and textures that nothing holds; how many went. Loading them
// again later reads them afresh.
int UnloadUnusedAssets();

}  // namespace tw::Resources
