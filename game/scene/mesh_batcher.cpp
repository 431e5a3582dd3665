/*
 * Merges the meshes below an object into a few child meshes, separately for each lightmap index.
 * For one index, the usable parts are gathered first, then their vertices and triangles are
 * appended to a chunk in the batcher's own space; a chunk that would grow past kChunkVertices is
 * turned into a child and a new one begun. Source components are removed only once the child
 * holding their geometry exists. The children are recorded in batchedResults, which Start reads to
 * avoid batching twice and DuplicateBatch reads to copy another batcher's result.
 */
#include "game/scene/mesh_batcher.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace tw::game {

TW_REGISTER_RECORD(MeshBatcher::MeshStrip) { t.Field("strip", &MeshBatcher::MeshStrip::strip); }

TW_REGISTER(MeshBatcher) {
    t.State("batchedResults", &MeshBatcher::batchedResults);
    t.Field("batchOnStart", &MeshBatcher::batchOnStart);
    t.Op("Batch", &MeshBatcher::Batch);
    t.Op("DuplicateBatch", &MeshBatcher::DuplicateBatch);
}

namespace {

// What one part brings to a chunk, checked before anything is gathered.
struct Part {
    // Borrowed pointers: the filters are destroyed only after the last chunk is built, so the mesh
    // stays alive while it is read.
    MeshFilter* filter;
    MeshRenderer* renderer;
    Mesh* mesh;
};

// verts, norms, uv0 and cols grow together, one entry per vertex; uv1 does too, or stays empty
// when the index has no lightmap. strips has one entry per material, in the order of the material
// list.
struct Chunk {
    std::vector<glm::vec3> verts, norms;
    std::vector<glm::vec2> uv0, uv1;
    std::vector<Color> cols;
    std::vector<MeshBatcher::MeshStrip> strips;
    std::vector<Part> parts;  // merged into this chunk
};

}  // namespace

void MeshBatcher::Start() {
    // A batcher already filled, for instance by DuplicateBatch, is left alone.
    if (batchOnStart && batchedResults.empty()) Batch();
}

std::vector<MeshRenderer*> MeshBatcher::RenderersBelow() const {
    return GetGameObject().GetComponentsInChildren<MeshRenderer>(false);
}

std::vector<MeshFilter*> MeshBatcher::FiltersBelow() const {
    return GetGameObject().GetComponentsInChildren<MeshFilter>(false);
}

void MeshBatcher::Batch() {
    // The index list is complete before the first merge adds children. Those children carry the
    // index they were made for, so the passes for other indices filter them out.
    for (int index : GetLightmapIndicies())
        if (index >= -1 && index <= 255) BatchLightmapIndex(index);
}

std::vector<int> MeshBatcher::GetLightmapIndicies() const {
    std::vector<int> out;
    for (MeshRenderer* r : RenderersBelow())
        if (std::find(out.begin(), out.end(), r->LightmapIndex()) == out.end()) out.push_back(r->LightmapIndex());
    return out;
}

// Materials are compared by pointer, so two equal but separate materials stay separate. The
// position in the result becomes the submesh number in the chunks.
std::vector<MaterialPtr> MeshBatcher::UniqueMaterialsForRenderers(const std::vector<MeshRenderer*>& meshRenderers) {
    std::vector<MaterialPtr> out;
    for (MeshRenderer* r : meshRenderers)
        for (const MaterialPtr& m : r->SharedMaterials())
            if (m && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

std::vector<MeshFilter*> MeshBatcher::RemoveDisabledRenderersAndNoneLightmap(const std::vector<MeshFilter*>& mfs,
                                                                             int lightmapIndex) {
    std::vector<MeshFilter*> out;
    for (MeshFilter* f : mfs) {
        MeshRenderer* r = f->GetComponent<MeshRenderer>();
        if (r && r->Enabled() && r->LightmapIndex() == lightmapIndex) out.push_back(f);
    }
    return out;
}

bool MeshBatcher::MeshIsFlipped(const MeshFilter& m) {
    glm::vec3 s = m.GetTransform().LossyScale();
    // An odd number of negative axes mirrors the mesh: (-1, 1, 1) gives -1 and counts as flipped,
    // (-1, -1, 1) gives 1 and is just a rotation.
    return s.x * s.y * s.z < 0.0f;
}

std::vector<int> MeshBatcher::ReverseTriangleWinding(const std::vector<int>& triangleStrip) {
    std::vector<int> out = triangleStrip;
    // Swapping two corners turns a triangle's face round: 0, 1, 2 becomes 0, 2, 1.
    for (size_t i = 0; i + 2 < out.size(); i += 3) std::swap(out[i + 1], out[i + 2]);
    return out;
}

GameObject* MeshBatcher::MakeMeshChild(const std::string& name, std::vector<glm::vec3> verts,
                                       std::vector<glm::vec3> norms, std::vector<glm::vec2> uv0s,
                                       std::vector<glm::vec2> uv1s, std::vector<Color> cols,
                                       const std::vector<MeshStrip>& subMeshes,
                                       const std::vector<MaterialPtr>& materials, int lightmapIndex) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(name);
    // Taken before verts is moved away; the warning and the uv1 check below still need it.
    const size_t count = verts.size();
    if (!mesh->SetVertices(std::move(verts))) {
        Log::Warning("MeshBatcher " + GetGameObject().Name() + ": " + name + " holds more vertices than a mesh can (" +
                     std::to_string(count) + "); its parts keep their renderers");
        return nullptr;
    }
    mesh->SetNormals(std::move(norms));
    mesh->SetUv(std::move(uv0s));
    // Chunks without lightmap uvs arrive with an empty list and get no second channel.
    if (uv1s.size() == count) mesh->SetUv2(std::move(uv1s));
    mesh->SetColors(std::move(cols));
    mesh->SetSubMeshCount(std::max<int>(1, int(materials.size())));
    // Submesh i is drawn with material i, so a material that no part of this chunk uses keeps an
    // empty submesh to hold its place.
    for (size_t i = 0; i < materials.size() && i < subMeshes.size(); ++i)
        mesh->SetTriangles(subMeshes[i].strip, int(i));
    mesh->RecalculateBounds();
    GameObject* child = GameObject::Create(name, &GetTransform());
    child->SetLayer(GetGameObject().Layer());
    // The vertices are already in the batcher's space, so the child needs an identity transform;
    // any other would move them twice.
    child->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    child->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    child->GetTransform().SetLocalScale(glm::vec3(1.0f));
    child->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = child->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterials(materials);
    renderer->SetLightmapIndex(lightmapIndex);
    batchedResults.push_back(child);
    return child;
}

void MeshBatcher::BatchLightmapIndex(int lightmapIndex) {
    // Collected from all renderers below, whatever their lightmap index, so each chunk of this
    // call has the same submesh order.
    const std::vector<MaterialPtr> materials = UniqueMaterialsForRenderers(RenderersBelow());
    std::vector<Part> parts;
    for (MeshFilter* f : RemoveDisabledRenderersAndNoneLightmap(FiltersBelow(), lightmapIndex)) {
        MeshRenderer* r = f->GetComponent<MeshRenderer>();
        if (!f->SharedMesh()) {
            Log::Warning("MeshBatcher " + GetGameObject().Name() + ": " + f->GetGameObject().Name() +
                         " has no mesh; left as it is");
            continue;
        }
        if (UniqueMaterialsForRenderers({r}).empty()) {
            Log::Warning("MeshBatcher " + GetGameObject().Name() + ": " + f->GetGameObject().Name() +
                         " has no material; left as it is");
            continue;
        }
        parts.push_back(Part{f, r, f->SharedMesh().get()});
    }
    // Indices -1 and 255 pass the range test in Batch but get no lightmap uvs.
    const bool withUv1 = lightmapIndex >= 0 && lightmapIndex <= 254;
    const glm::mat4 toBatcher = GetTransform().WorldToLocalMatrix();
    Chunk chunk;
    chunk.strips.assign(materials.size(), MeshStrip{});
    std::vector<Part> merged;
    auto emit = [&]() {
        // The name must be built before the moves below, since it contains the vertex count: 1200
        // vertices at index 0 give "MeshLightmapIndex_0_1200".
        const std::string name = "MeshLightmapIndex_" + std::to_string(lightmapIndex) + "_" +
                                 std::to_string(chunk.verts.size());
        if (MakeMeshChild(name, std::move(chunk.verts), std::move(chunk.norms), std::move(chunk.uv0),
                          std::move(chunk.uv1), std::move(chunk.cols), chunk.strips, materials, lightmapIndex))
            merged.insert(merged.end(), chunk.parts.begin(), chunk.parts.end());
        // Starts over with a new Chunk, as the moved-from vectors have no guaranteed content.
        // Parts of a refused chunk are dropped here without entering merged, so they keep their
        // components.
        chunk = Chunk{};
        chunk.strips.assign(materials.size(), MeshStrip{});
    };
    for (const Part& p : parts) {
        const Mesh& m = *p.mesh;
        const size_t n = m.VertexCount();
        // Parts are never split. If the limit were 100, a chunk of 80 would be emitted before a
        // part of 30 is added. The empty test lets a part larger than the limit form a chunk alone
        // instead of emitting an empty one first.
        if (chunk.verts.size() + n > kChunkVertices && !chunk.verts.empty()) emit();
        const int offset = int(chunk.verts.size());
        const glm::mat4 toLocal = toBatcher * p.filter->GetTransform().LocalToWorldMatrix();
        // Normals need the inverse transpose to stay perpendicular to the surface under uneven
        // scale.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toLocal)));
        const glm::vec4 so = p.renderer->LightmapScaleOffset();
        for (size_t i = 0; i < n; ++i) {
            chunk.verts.push_back(glm::vec3(toLocal * glm::vec4(m.Vertices()[i], 1.0f)));
            glm::vec3 normal = i < m.Normals().size() ? normalMatrix * m.Normals()[i] : glm::vec3(0.0f, 1.0f, 0.0f);
            // A zero normal is kept as it is, because normalising it would divide by zero.
            chunk.norms.push_back(glm::length(normal) > 0.0f ? glm::normalize(normal) : normal);
            chunk.uv0.push_back(i < m.Uv().size() ? m.Uv()[i] : glm::vec2(0.0f));
            if (withUv1) {
                glm::vec2 uv = i < m.Uv2().size() ? m.Uv2()[i] : glm::vec2(0.0f);
                // Moves the uv into the part's own area of the lightmap: 0.5 with scale 0.25 and
                // offset 0.5 becomes 0.625.
                chunk.uv1.push_back({uv.x * so.x + so.z, uv.y * so.y + so.w});
            }
            // Missing data is filled with a default so that the arrays stay aligned with the
            // vertices when parts with and without colours share a chunk.
            chunk.cols.push_back(i < m.Colors().size() ? m.Colors()[i] : Color::White);
        }
        const bool flipped = MeshIsFlipped(*p.filter);
        const auto& own = p.renderer->SharedMaterials();
        // Submesh s uses material s; submeshes beyond the part's material list are not merged.
        for (int s = 0; s < m.SubMeshCount() && s < int(own.size()); ++s) {
            auto at = std::find(materials.begin(), materials.end(), own[size_t(s)]);
            if (at == materials.end()) continue;  // an empty material entry draws nothing
            std::vector<int> tri(m.Indices(s).begin(), m.Indices(s).end());
            if (flipped) tri = ReverseTriangleWinding(tri);
            auto& strip = chunk.strips[size_t(at - materials.begin())].strip;
            // Indices shift by the vertices already in the chunk: with an offset of 80, index 2
            // becomes 82.
            for (int i : tri) strip.push_back(i + offset);
        }
        chunk.parts.push_back(p);
    }
    // Emits the last chunk, which no following part would push out.
    emit();
    // Removed at once: the renderers stop drawing now, the components go at the frame's end.
    for (const Part& p : merged) {
        p.renderer->SetEnabled(false);
        Destroy(p.renderer);
        Destroy(p.filter);
    }
}

bool MeshBatcher::DuplicateBatch() {
    // Takes the first other batcher of the same name that has results. The copied vertices are in
    // that batcher's space, so the result fits only if both have the same layout below them.
    for (MeshBatcher* other : World::Get().FindAll<MeshBatcher>()) {
        if (other == this || other->GetGameObject().Name() != GetGameObject().Name()) continue;
        if (other->batchedResults.empty()) continue;
        for (auto& r : other->batchedResults) {
            GameObject* chunk = r.Get();
            if (!chunk) continue;
            // Placed at this batcher's position and rotation, which matches the zero offset the
            // source chunk has under its own parent.
            GameObject* copy = World::Get().Instantiate(*chunk, GetTransform().Position(), GetTransform().Rotation(),
                                                        &GetTransform());
            // Meshes and materials built at run time are handed over as they are.
            auto* from = chunk->GetComponent<MeshFilter>();
            auto* to = copy->GetComponent<MeshFilter>();
            if (from && to) to->SetSharedMesh(from->SharedMesh());
            auto* fromR = chunk->GetComponent<MeshRenderer>();
            auto* toR = copy->GetComponent<MeshRenderer>();
            if (fromR && toR) toR->SetSharedMaterials(fromR->SharedMaterials());
            batchedResults.push_back(copy);
        }
        return true;
    }
    return false;
}

}  // namespace tw::game
