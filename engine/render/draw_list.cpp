/*
 * Builds the sorted list of what one camera draws. Gather walks the renderers and then the text
 * meshes, turns those the camera sees into draw items, and passes the list to Sort. One counter
 * numbers both walks, so on a full tie text comes after renderers. Items hold raw pointers and own
 * nothing, so a list is usable only while the scene objects, meshes and materials behind it live.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"

namespace tw {

namespace DrawList {

namespace {
// Depth along the view's z axis, not straight-line distance; Sort relies on it growing away from
// the camera.
float ViewDepth(const glm::mat4& view, glm::vec3 p) { return (view * glm::vec4(p, 1.0f)).z; }

// Sets the two keys Sort compares first. An item without a material is sorted as opaque.
void Finish(DrawItem& item, const Material* m) {
    item.queue = m ? m->RenderQueue() : kOpaqueQueue;
    item.transparent = m ? m->IsTransparent() : false;
}
}  // namespace

std::vector<DrawItem> Gather(const Camera& camera) {
    std::vector<DrawItem> items;
    const glm::mat4 view = camera.ViewMatrix();
    int order = 0;
    for (Renderer* r : World::Get().FindAll<Renderer>()) {
        // Counted before the visibility test, so hidden or culled renderers do not shift the
        // numbers of the others.
        ++order;
        if (!r->IsDrawn() || !camera.SeesLayer(r->GetGameObject().Layer())) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            Mesh* mesh = mr->DrawnMesh();
            if (!mesh) continue;
            PartModelRenderer* model = mr->OwningModel();
            // A model's shared material, when set, replaces the material of every sub-mesh below.
            MaterialPtr skin = model ? model->SharedMaterial() : nullptr;
            const glm::mat4 world = mr->GetTransform().LocalToWorldMatrix();
            // One depth serves all sub-meshes of the mesh, so those with the same queue and
            // transparency tie on every key and stay in sub-mesh order.
            const float depth = ViewDepth(view, mesh->GetBounds().Transformed(world).center);
            for (int s = 0; s < mesh->SubMeshCount(); ++s) {
                if (mesh->Indices(s).empty()) continue;
                DrawItem item;
                item.kind = DrawItem::Kind::MeshPart;
                item.object = &mr->GetGameObject();
                item.renderer = mr;
                item.meshRenderer = mr;
                item.mesh = mesh;
                item.subMesh = s;
                item.material = skin ? skin.get() : mr->MaterialForSubMesh(s).get();
                item.localToWorld = world;
                item.distance = depth;
                item.sceneOrder = order;
                Finish(item, item.material);
                items.push_back(item);
            }
        } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
            if (line->PositionCount() < 2) continue;
            DrawItem item;
            item.kind = DrawItem::Kind::Line;
            item.object = &line->GetGameObject();
            item.renderer = line;
            item.line = line;
            item.material = line->MaterialForSubMesh(0).get();
            // The bounds are taken as world space already, so only the view is applied, and
            // localToWorld keeps its identity default.
            item.distance = ViewDepth(view, line->WorldBounds().center);
            item.sceneOrder = order;
            Finish(item, item.material);
            items.push_back(item);
        }
    }
    for (TextMesh* t : World::Get().FindAll<TextMesh>()) {
        ++order;
        if (!t->IsActiveAndEnabled() || t->GetText().empty() || !camera.SeesLayer(t->GetGameObject().Layer())) continue;
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.object = &t->GetGameObject();
        item.text = t;
        item.localToWorld = t->GetTransform().LocalToWorldMatrix();
        // Text is sorted by its transform's position, not by the centre of its bounds.
        item.distance = ViewDepth(view, t->GetTransform().Position());
        item.sceneOrder = order;
        item.queue = kTransparentQueue;  // glyph edges blend
        item.transparent = true;
        items.push_back(item);
    }
    Sort(items);
    return items;
}

void Sort(std::vector<DrawItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.transparent != b.transparent) return !a.transparent;
        // Both items have the same transparency by this point, so testing one is enough. Opaque
        // depths 9 and 5 come out as 5, 9; transparent ones as 9, 5.
        if (a.distance != b.distance) return a.transparent ? a.distance > b.distance : a.distance < b.distance;
        return a.sceneOrder < b.sceneOrder;
    });
}

}  // namespace DrawList
}  // namespace tw
