// Meshes: CPU-side triangle data shared by handle (std::shared_ptr<Mesh>) between the
// renderers that draw it. The backend uploads a mesh the first time it sees its Id() and
// again whenever Version() changes. Built-in primitives, OBJ files and combined meshes
// all end up as this one type.
//
// Conventions: positions in metres in the object's own frame (y up, z forward,
// left-handed). A triangle's front is the side from which its three corners run
// clockwise; its face normal is cross(b - a, c - a). Indices are 16-bit, so a mesh holds
// at most 65535 vertices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/reflect/registry.h"

namespace tw {

// Axis-aligned box given by centre and half sizes.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size on each axis

    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(glm::vec3 min, glm::vec3 max);
    // Grows the box to hold p / another box.
    void Encapsulate(glm::vec3 p);
    void Encapsulate(const Bounds& b);
    bool Contains(glm::vec3 p) const;
    // The world box around this box carried by matrix m (all eight corners).
    Bounds Transformed(const glm::mat4& m) const;
};

class Mesh {
public:
    static constexpr size_t kMaxVertices = 65535;

    Mesh();
    // A copy with a new Id() (its version starts fresh); the name is kept.
    std::shared_ptr<Mesh> Clone() const;

    // Unique per mesh object for the process lifetime (never reused): the backend's cache key.
    uint64_t Id() const { return id_; }
    // Bumped by every change of vertex data or indices.
    uint64_t Version() const { return version_; }
    // Call after editing data in place through the Mutable* accessors.
    void MarkChanged() { ++version_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Where the mesh came from ("Cube", "meshes/dog.obj"); "" for meshes built in code.
    // Scene files and dumps show it.
    const std::string& Source() const { return source_; }
    void SetSource(std::string s) { source_ = std::move(s); }

    // Vertex streams. Normals, uv, uv2 and colors are either empty or as long as the
    // positions. SetVertices refuses more than kMaxVertices (log line, mesh unchanged,
    // false). Setting positions of another count drops streams and indices that no
    // longer fit.
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    bool SetVertices(std::vector<glm::vec3> v);
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    void SetNormals(std::vector<glm::vec3> n);
    const std::vector<glm::vec2>& Uv() const { return uv_; }
    void SetUv(std::vector<glm::vec2> uv);
    const std::vector<glm::vec2>& Uv2() const { return uv2_; }  // second set (lightmaps)
    void SetUv2(std::vector<glm::vec2> uv);
    const std::vector<Color>& Colors() const { return colors_; }
    void SetColors(std::vector<Color> c);
    // Streams for in-place edits; call MarkChanged() afterwards.
    std::vector<glm::vec3>& MutableVertices() { return vertices_; }
    std::vector<glm::vec3>& MutableNormals() { return normals_; }
    size_t VertexCount() const { return vertices_.size(); }

    // Sub-meshes: one index list (triangles, three indices each) per sub-mesh, drawn
    // with the renderer's material of the same number.
    int SubMeshCount() const { return int(subMeshes_.size()); }
    void SetSubMeshCount(int count);                          // new lists start empty; at least 1
    const std::vector<uint16_t>& Indices(int subMesh) const;  // empty list when out of range
    // Refused (log line, false, nothing changed) when the count is not a multiple of
    // three, an index is negative or not below VertexCount(), or subMesh < 0. A subMesh
    // past the end grows the list.
    bool SetTriangles(const std::vector<int>& indices, int subMesh = 0);
    size_t IndexCount() const;  // over all sub-meshes

    // Smooth normals: each vertex gets the normalised sum of the face normals of the
    // triangles that use it (split vertices keep hard edges).
    void RecalculateNormals();
    // Box around the vertex positions (zero box for no vertices); SetVertices does it
    // too, edits through MutableVertices need a call.
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }

    void Clear();  // no vertices, one empty sub-mesh

private:
    uint64_t id_;
    uint64_t version_ = 1;
    std::string name_;
    std::string source_;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec2> uv2_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint16_t>> subMeshes_;
    Bounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

// One part of CombineMeshes: a sub-mesh of a mesh placed by a matrix.
struct CombineInstance {
    MeshPtr mesh;
    int subMesh = 0;
    glm::mat4 transform{1.0f};
};

namespace Meshes {
// A new primitive mesh (unit sizes, centred on the origin):
//   Cube      1 m edges, 24 vertices (hard edges), 36 indices
//   Sphere    1 m diameter, UV sphere
//   Capsule   2 m tall along y, 0.5 m radius
//   Cylinder  2 m tall along y, 0.5 m radius, capped
//   Plane     10 x 10 m in the x-z plane facing up, 11 x 11 vertices
//   Quad      1 x 1 m in the x-y plane facing -z (towards a camera looking along +z)
MeshPtr CreatePrimitive(PrimitiveType type);
// The shared instance of a primitive (one per type, made on first use).
MeshPtr Primitive(PrimitiveType type);
// "Cube", "Sphere", ... -> type; false for any other name.
bool PrimitiveFromName(std::string_view name, PrimitiveType& out);

// Reads OBJ text (v, vt, vn, f; faces are triangulated; each "o"/"g" group with faces
// becomes a sub-mesh, in file order). OBJ files use a right-handed frame: x is mirrored
// and the winding reversed on load so models keep their look. Missing normals are
// computed. nullptr with one log line naming `name` on damaged text, no faces, or more
// than 65535 vertices.
MeshPtr ParseObj(std::string_view text, const std::string& name);
// An OBJ asset by path below the search folders ("meshes/bowl.obj"), cached by path.
// nullptr with one log line when missing or damaged (the failure is remembered too).
MeshPtr LoadObj(const std::string& path);
// What a scene's "mesh" setting names: a primitive name, or an asset path ("meshes/x.obj";
// "x" alone means meshes/x.obj). "" gives nullptr without a log line.
MeshPtr Resolve(const std::string& nameOrPath);
// One mesh from the parts, each sub-mesh's vertices carried by its matrix (normals by
// its inverse transpose). mergeSubMeshes true: a single sub-mesh; false: one sub-mesh per
// part. Parts with no mesh or a bad sub-mesh number are skipped with a log line. nullptr
// (log line) when the result would exceed 65535 vertices.
MeshPtr CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true);
// Forgets the cached OBJ meshes (World::Reset does it too).
void ClearCache();
// Drops the cached OBJ meshes and primitives that nothing else holds; how many went.
int UnloadUnused();
}  // namespace Meshes

// Scene settings that name a mesh: a primitive name or an asset path (see Meshes::Resolve);
// an unknown name is a load error.
template <>
struct FieldTraits<MeshPtr> {
    static constexpr const char* kName = "mesh";
    static bool FromJson(const Json& j, MeshPtr& v, ResolveContext*, std::string& e);
    static Json ToJson(const MeshPtr& v);
    static void Remap(MeshPtr&, const RemapFn&) {}
};

}  // namespace tw
