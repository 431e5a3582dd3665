// Run-time merging of static scenery: MeshBatcher merges the visible mesh parts below its
// object into a few large chunks, one set per baked-lightmap index, each chunk carrying
// every material found below the batcher as one sub-mesh. The merged parts lose their
// renderers and mesh components and keep their colliders.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"

namespace tw {
class MeshFilter;
class MeshRenderer;
}  // namespace tw

namespace tw::game {

// Settings: "batchOnStart" (merge when the object starts, unless chunks exist already).
// State: "batchedResults" (the chunk objects made). Chunks are named
// "MeshLightmapIndex_" + index + "_" + vertex count, sit at identity below the batcher on
// its layer and hold at most 65000 vertices unless one part alone has more. A part whose
// mesh component holds no mesh, or whose renderer has no material, is skipped and left
// as it is (one log line naming it). Normals are carried into the batcher's space.
class MeshBatcher : public Behaviour {
    TW_TYPE(MeshBatcher, Behaviour)
public:
    // The triangle indices of one sub-mesh of the chunk being built.
    struct MeshStrip {
        TW_RECORD_TYPE(MeshStrip)
        std::vector<int> strip;
    };
    static constexpr size_t kChunkVertices = 65000;

    std::vector<Ref<GameObject>> batchedResults;
    bool batchOnStart = false;

    void Start() override;

    // Merges every lightmap index from -1 to 255 (others are left alone).
    void Batch();
    void BatchLightmapIndex(int lightmapIndex);
    // Distinct lightmap indices of the mesh renderers below, in order of first appearance.
    std::vector<int> GetLightmapIndicies() const;
    // Distinct non-empty shared materials of the renderers, in order of first appearance.
    static std::vector<MaterialPtr> UniqueMaterialsForRenderers(const std::vector<MeshRenderer*>& meshRenderers);
    // The mesh components whose renderer is enabled and has the given lightmap index.
    static std::vector<MeshFilter*>
    RemoveDisabledRenderersAndNoneLightmap(const std::vector<MeshFilter*>& mfs,
                                           int removeMeshesWithLightmapIndexesThatDontMatchThisValue);
    // Whether the part's world scale turns it inside out (an odd number of negative axes).
    static bool MeshIsFlipped(const MeshFilter& m);
    // A copy with the second and third index of every triangle swapped.
    static std::vector<int> ReverseTriangleWinding(const std::vector<int>& triangleStrip);
    // Builds one chunk object below the batcher; nullptr (log line) when the mesh refuses
    // the vertices.
    GameObject* MakeMeshChild(const std::string& name, std::vector<glm::vec3> verts, std::vector<glm::vec3> norms,
                              std::vector<glm::vec2> uv0s, std::vector<glm::vec2> uv1s, std::vector<Color> cols,
                              const std::vector<MeshStrip>& subMeshes, const std::vector<MaterialPtr>& materials,
                              int lightmapIndex);
    // Copies the chunks of the first other batcher whose object has this object's name to
    // this object's position and rotation, as its children; false when there is none.
    bool DuplicateBatch();

private:
    std::vector<MeshRenderer*> RenderersBelow() const;
    std::vector<MeshFilter*> FiltersBelow() const;
};

}  // namespace tw::game
