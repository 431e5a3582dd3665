// OBJ reading through tinyobjloader, kept in its own file so only this part sees it.
#include <map>
#include <tuple>

#include <tiny_obj_loader.h>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace tw::Meshes {

// Collects vertices and one triangle list per group in local arrays, and builds the Mesh only
// after every check has passed, so a failure returns nullptr with nothing half filled. The vertex
// map spans all groups, so groups that use the same corner share one vertex.
MeshPtr ParseObj(std::string_view text, const std::string& name) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    const std::string where = "Meshes.ParseObj: " + name + ": ";
    // The reader can report an error text even when parsing returns true, so both are checked.
    if (!reader.ParseFromString(std::string(text), "", config) || !reader.Error().empty()) {
        std::string err = reader.Error();
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        Log::Error(where + (err.empty() ? "not a readable OBJ file" : err));
        return nullptr;
    }
    const tinyobj::attrib_t& a = reader.GetAttrib();
    const int positions = int(a.vertices.size() / 3);
    const int normals = int(a.normals.size() / 3);
    const int texcoords = int(a.texcoords.size() / 2);

    // OBJ indexes positions, normals and texture coordinates separately; a vertex
    // here is one distinct triple.
    std::map<std::tuple<int, int, int>, int> unique;
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<std::vector<int>> subs;
    bool allNormals = true, anyUv = false;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        // Groups without faces take no sub-mesh number, so material slots count only groups that
        // have triangles.
        if (shape.mesh.indices.empty()) continue;
        if (shape.mesh.indices.size() % 3 != 0) {
            Log::Error(where + "group '" + shape.name + "' has faces that did not split into triangles");
            return nullptr;
        }
        std::vector<int> tris;
        for (const tinyobj::index_t& ix : shape.mesh.indices) {
            // A negative normal or texture index means the corner has none, which is allowed, so
            // those two are checked only against the upper end. A position is required.
            if (ix.vertex_index < 0 || ix.vertex_index >= positions || ix.normal_index >= normals ||
                ix.texcoord_index >= texcoords) {
                Log::Error(where + "a face in group '" + shape.name + "' refers to a missing vertex");
                return nullptr;
            }
            auto key = std::make_tuple(ix.vertex_index, ix.normal_index, ix.texcoord_index);
            // The candidate index is the next free slot and is kept only if the triple is new. A
            // cube with 8 positions and 6 face normals gives 24 triples, so its edges stay hard.
            auto [it, fresh] = unique.try_emplace(key, int(pos.size()));
            if (fresh) {
                const float* v = &a.vertices[size_t(ix.vertex_index) * 3];
                pos.push_back({-v[0], v[1], v[2]});  // right-handed file, left-handed engine
                if (ix.normal_index >= 0) {
                    const float* n = &a.normals[size_t(ix.normal_index) * 3];
                    nrm.push_back({-n[0], n[1], n[2]});
                } else {
                    allNormals = false;
                    // The placeholder keeps this array as long as the positions, as Mesh requires
                    // of its streams.
                    nrm.push_back(glm::vec3{0.0f});
                }
                if (ix.texcoord_index >= 0) {
                    const float* t = &a.texcoords[size_t(ix.texcoord_index) * 2];
                    uv.push_back({t[0], t[1]});
                    anyUv = true;
                } else {
                    uv.push_back(glm::vec2{0.0f});
                }
            }
            tris.push_back(it->second);
        }
        // Mirroring x flips the handedness; swapping two corners keeps the front side.
        for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
        subs.push_back(std::move(tris));
    }
    if (subs.empty()) {
        Log::Error(where + "no faces");
        return nullptr;
    }
    if (pos.size() > Mesh::kMaxVertices) {
        Log::Error(where + std::to_string(pos.size()) + " vertices; 16-bit indices allow at most 65535");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(name);
    // Positions go in first because SetTriangles refuses indices that are not below VertexCount().
    mesh->SetVertices(std::move(pos));
    if (anyUv) mesh->SetUv(std::move(uv));
    mesh->SetSubMeshCount(int(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(subs[s], int(s));
    // One corner without a normal discards all the file's normals, since the array then holds zero
    // placeholders. Recalculating reads the triangles, so it has to follow SetTriangles.
    if (allNormals)
        mesh->SetNormals(std::move(nrm));
    else
        mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace tw::Meshes
