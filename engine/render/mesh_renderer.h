// What draws meshes in the world: MeshFilter holds the mesh of an object, MeshRenderer
// draws it with one material per sub-mesh, and PartModelRenderer draws a model built
// from parts (the MeshFilter/MeshRenderer objects below it) with one swappable
// material. Renderer is the shared base (materials, shadows, the enabled switch) that
// other drawn things (lines, particles) derive from too.
//
// Materials, shared or private: SharedMaterial() is the asset itself, so a write to it
// changes every renderer using it. GetMaterial() gives this renderer a private copy on
// first access (later calls return the same copy), so writes affect only it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace tw {

// Settings: mesh (a primitive name such as "Cube", or an asset path such as
// "meshes/bowl.obj"; see Meshes::Resolve).
class MeshFilter : public Component {
    TW_TYPE(MeshFilter, Component)

public:
    // The mesh as shared with other filters (nullptr when none).
    const MeshPtr& SharedMesh() const { return mesh_; }
    void SetSharedMesh(MeshPtr m) { mesh_ = std::move(m); }
    // A private copy of the mesh for this filter on first access (edits touch only it).
    MeshPtr GetMesh();
    // Loads by name or path as the scene setting does; false (log line) when it does not resolve.
    bool SetMeshByName(const std::string& nameOrPath);

private:
    MeshPtr mesh_;
    uint64_t ownMeshId_ = 0;  // the private copy GetMesh made
};

// Base of everything that draws with materials. Settings: enabled, materials (list of
// material asset paths, one per sub-mesh), castShadows (default true), receiveShadows
// (default true).
class Renderer : public Behaviour {
    TW_TYPE(Renderer, Behaviour)

public:
    bool IsScript() const override { return false; }

    // First material (nullptr when the list is empty).
    MaterialPtr SharedMaterial() const;
    void SetSharedMaterial(MaterialPtr m);  // replaces the first entry (or adds one)
    const std::vector<MaterialPtr>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> list) { materials_ = std::move(list); }
    // This renderer's private copy of the first material, made on first access (from
    // the shared one, or from the fallback material when there is none).
    MaterialPtr GetMaterial();
    // Private copies of every entry.
    std::vector<MaterialPtr> GetMaterials();
    // Same as SetSharedMaterial: a material handed over is used as it is.
    void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
    // The material drawing sub-mesh i: entry i, else the last entry, else the fallback.
    MaterialPtr MaterialForSubMesh(int i) const;

    bool CastShadows() const { return castShadows_; }
    void SetCastShadows(bool on) { castShadows_ = on; }
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool on) { receiveShadows_ = on; }

    // Enabled, on an active object, not destroyed, and not hidden by a disabled
    // PartModelRenderer above it.
    bool IsDrawn() const;
    // World-space box of what is drawn (zero box at the position when nothing is).
    virtual Bounds WorldBounds() const;

protected:
    Renderer() = default;
    // What draws when no material is set (Materials::Default unless a kind says otherwise).
    virtual MaterialPtr FallbackMaterial() const { return Materials::Default(); }
    MaterialPtr PrivateCopy(size_t index);
    std::vector<MaterialPtr> materials_;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
};

// Draws the object's MeshFilter mesh. Settings (besides Renderer's): lightmapIndex (int,
// default -1: none), lightmapScaleOffset (vec4 [scaleX, scaleY, offsetX, offsetY],
// default [1, 1, 0, 0]) mapping uv2 into the lightmap.
class MeshRenderer : public Renderer {
    TW_TYPE(MeshRenderer, Renderer)

public:
    MeshFilter* Filter() const;
    // The mesh to draw (nullptr without filter or mesh).
    Mesh* DrawnMesh() const;
    Bounds WorldBounds() const override;
    int LightmapIndex() const { return lightmapIndex_; }
    void SetLightmapIndex(int i) { lightmapIndex_ = i; }
    glm::vec4 LightmapScaleOffset() const { return lightmapScaleOffset_; }
    void SetLightmapScaleOffset(glm::vec4 v) { lightmapScaleOffset_ = v; }
    // The PartModelRenderer whose part this is (nearest above, itself included), or nullptr.
    class PartModelRenderer* OwningModel() const;

private:
    int lightmapIndex_ = -1;
    glm::vec4 lightmapScaleOffset_{1.0f, 1.0f, 0.0f, 0.0f};
};

// A model built from parts: every MeshRenderer at or below this object is one of its
// parts. Its first material (when set) replaces every part's materials, so swapping
// that one material re-skins the whole model; when it has none the parts keep their
// own. Turning it off hides all parts. Settings: Renderer's (enabled, materials,
// castShadows, receiveShadows). No bone skinning: parts move with their transforms.
class PartModelRenderer : public Renderer {
    TW_TYPE(PartModelRenderer, Renderer)

public:
    // The parts it draws (active, in scene order).
    std::vector<MeshRenderer*> Parts() const;
    // Box around every drawn part.
    Bounds WorldBounds() const override;
};

}  // namespace tw
