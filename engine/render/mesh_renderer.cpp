/*
 * Works out which mesh, materials and world box a drawn object has. A MeshRenderer takes its mesh
 * from the MeshFilter and places that mesh's box with the object's matrix; a PartModelRenderer
 * joins the boxes of its drawn parts. Meshes and materials stay shared until GetMesh, GetMaterial
 * or GetMaterials swaps in a copy, which is marked with an id so later calls find it again.
 * Visibility is looked up the hierarchy, where a disabled model hides its parts.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tw {

TW_REGISTER(MeshFilter) {
    t.Field("mesh", &MeshFilter::mesh_);
    t.Op("SetMeshByName", &MeshFilter::SetMeshByName);
}

TW_REGISTER(Renderer) {
    t.Field("materials", &Renderer::materials_);
    t.Field("castShadows", &Renderer::castShadows_);
    t.Field("receiveShadows", &Renderer::receiveShadows_);
}

TW_REGISTER(MeshRenderer) {
    t.Field("lightmapIndex", &MeshRenderer::lightmapIndex_);
    t.Field("lightmapScaleOffset", &MeshRenderer::lightmapScaleOffset_);
}

TW_REGISTER(PartModelRenderer) {}

// ---------------------------------------------------------------- MeshFilter

MeshPtr MeshFilter::GetMesh() {
    // The copy is recognised by its id: a filter copied from this one shares the
    // pointer but not the id, so it makes its own copy on first access.
    if (mesh_ && mesh_->Id() != ownMeshId_) {
        mesh_ = mesh_->Clone();
        ownMeshId_ = mesh_->Id();
    }
    return mesh_;
}

bool MeshFilter::SetMeshByName(const std::string& nameOrPath) {
    MeshPtr m = Meshes::Resolve(nameOrPath);
    // An empty name is a valid request and clears the mesh. A name that fails to resolve returns
    // before the assignment, so the old mesh stays.
    if (!m && !nameOrPath.empty()) {
        Log::Error("MeshFilter.SetMeshByName: '" + nameOrPath + "' is no primitive and does not load");
        return false;
    }
    mesh_ = std::move(m);
    return true;
}

// ---------------------------------------------------------------- Renderer

MaterialPtr Renderer::SharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_.front() = std::move(m);
}

MaterialPtr Renderer::PrivateCopy(size_t index) {
    // Growing must come before the reference below is taken, since a resize can move the entries
    // and leave it dangling.
    if (materials_.size() <= index) materials_.resize(index + 1);
    MaterialPtr& slot = materials_[index];
    // The owner id marks a copy made by an earlier call. A renderer with another id that holds the
    // same pointer fails this test and makes its own copy.
    if (slot && slot->owner_ == Id()) return slot;
    MaterialPtr copy = (slot ? slot : FallbackMaterial())->Clone();
    if (slot) copy->SetName(slot->Name() + " (Instance)");
    copy->owner_ = Id();
    slot = copy;
    return slot;
}

MaterialPtr Renderer::GetMaterial() { return PrivateCopy(0); }

std::vector<MaterialPtr> Renderer::GetMaterials() {
    for (size_t i = 0; i < materials_.size(); ++i) PrivateCopy(i);
    return materials_;
}

MaterialPtr Renderer::MaterialForSubMesh(int i) const {
    if (materials_.empty()) return FallbackMaterial();
    // With two materials, sub-mesh 1 gets entry 1, and sub-meshes 5 and -1 both get the last
    // entry, also 1. A null entry gives the fallback.
    const MaterialPtr& m = materials_[size_t(i) < materials_.size() && i >= 0 ? size_t(i) : materials_.size() - 1];
    return m ? m : FallbackMaterial();
}

bool Renderer::IsDrawn() const {
    if (!IsActiveAndEnabled()) return false;
    for (const GameObject* g = &GetGameObject(); g; g = g->Parent()) {
        auto* model = g->GetComponent<PartModelRenderer>();
        // A model is a renderer too, so it skips itself here and looks further up; its own switch
        // was already tested above.
        if (model && model != this) return model->Enabled();
    }
    return true;
}

Bounds Renderer::WorldBounds() const { return Bounds{GetTransform().Position(), glm::vec3{0.0f}}; }

// ---------------------------------------------------------------- MeshRenderer

MeshFilter* MeshRenderer::Filter() const { return GetComponent<MeshFilter>(); }

Mesh* MeshRenderer::DrawnMesh() const {
    MeshFilter* f = Filter();
    return f ? f->SharedMesh().get() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    Mesh* m = DrawnMesh();
    if (!m) return Renderer::WorldBounds();
    return m->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

PartModelRenderer* MeshRenderer::OwningModel() const {
    return GetGameObject().GetComponentInParent<PartModelRenderer>();
}

// ---------------------------------------------------------------- PartModelRenderer

std::vector<MeshRenderer*> PartModelRenderer::Parts() const {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : GetGameObject().GetComponentsInChildren<MeshRenderer>())
        if (r->OwningModel() == this) out.push_back(r);  // a nested model owns its own parts
    return out;
}

Bounds PartModelRenderer::WorldBounds() const {
    // Growing the default box would pull in the world origin: a single part spanning x 10 to 12
    // would report 0 to 12. The first drawn part therefore replaces the box.
    bool any = false;
    Bounds b;
    for (MeshRenderer* r : Parts()) {
        if (!r->IsDrawn() || !r->DrawnMesh()) continue;
        if (!any)
            b = r->WorldBounds();
        else
            b.Encapsulate(r->WorldBounds());
        any = true;
    }
    return any ? b : Renderer::WorldBounds();
}

}  // namespace tw
