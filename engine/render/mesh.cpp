/*
 * Stores mesh geometry as vertex streams plus one 16-bit triangle list per sub-mesh, and produces
 * it from built-in shapes, OBJ files or a merge of other meshes. Producers gather positions,
 * normals, UVs and plain int indices, then hand them to a Mesh with the vertices first, because
 * the other stream setters and SetTriangles check against the vertex count. Edits to streams or
 * triangles raise version_, while rejected ones leave the mesh as it was. Shared primitives and
 * loaded files sit in one cache, which Resolve reaches by name or path, also for scene settings.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/asset_setting.h"

namespace tw {

namespace {
// Starts at 1 and only counts up, so the constructor never hands out 0 or repeats an id.
uint64_t gNextMeshId = 1;

// The cache is an owner too: a mesh in here stays alive until ClearCache or UnloadUnused lets go
// of it, even when nothing else uses it.
struct MeshCache {
    std::map<std::string, MeshPtr> objs;  // failures cached as nullptr
    std::array<MeshPtr, 6> primitives;
};
// A function-local static is built on first use, so the cache is ready even if code in another
// file's static initialisation asks for a mesh.
MeshCache& Cache() {
    static MeshCache c;
    return c;
}
// The value itself carries no information; initialising it is what registers the handler, before
// any reset can happen in normal running.
const bool kResetInstalled = [] {
    World::AddResetHandler([] { Meshes::ClearCache(); });
    return true;
}();

// How messages name a mesh.
std::string Label(const std::string& name) { return name.empty() ? "(unnamed mesh)" : "'" + name + "'"; }

// After the vertex count changes, a stream of another length no longer lines up with the vertices,
// so it is dropped whole. A stream of the right length is kept, even if the positions moved.
template <class T>
void FitStream(std::vector<T>& s, size_t n) {
    if (!s.empty() && s.size() != n) s.clear();
}
}  // namespace

// ---------------------------------------------------------------- Bounds

Bounds Bounds::FromMinMax(glm::vec3 min, glm::vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

// The existing box always counts, even one of zero size: growing a zero box at the origin to (2,
// 0, 0) gives centre (1, 0, 0) and extents (1, 0, 0). To bound a set of points, start from
// FromMinMax(first, first).
void Bounds::Encapsulate(glm::vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }

// Points exactly on a face count as inside.
bool Bounds::Contains(glm::vec3 p) const {
    const glm::vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// The result is the axis-aligned box around the eight transformed corners, so rotation can enlarge
// it: half-extents of 0.5 turned 45 degrees about y become about 0.707 in x and z. There is no
// divide by w, so m should be affine.
Bounds Bounds::Transformed(const glm::mat4& m) const {
    glm::vec3 lo{0.0f}, hi{0.0f};
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the sign per axis: i = 5 (binary 101) is +x, -y, +z.
        glm::vec3 corner = center +
                           extents * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        // The first corner replaces the zeros that lo and hi start with; otherwise the origin
        // would be pulled into every box.
        lo = i == 0 ? w : glm::min(lo, w);
        hi = i == 0 ? w : glm::max(hi, w);
    }
    return FromMinMax(lo, hi);
}

// ---------------------------------------------------------------- Mesh

Mesh::Mesh() : id_(gNextMeshId++), subMeshes_(1) {}

std::shared_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_shared<Mesh>();
    // The assignment below copies the id as well, so the fresh one drawn by the constructor is
    // saved here and put back afterwards. Two meshes with one id could not be told apart by it.
    const uint64_t id = m->id_;
    *m = *this;
    m->id_ = id;
    m->version_ = 1;
    return m;
}

// Replaces the positions and then repairs whatever depended on the old count, so no stream or
// index list can point past the new vertices. To change the vertex count, call this first and set
// the other streams and triangles afterwards.
bool Mesh::SetVertices(std::vector<glm::vec3> v) {
    if (v.size() > kMaxVertices) {
        Log::Error("Mesh.SetVertices: " + Label(name_) + " has " + std::to_string(v.size()) +
                   " vertices; 16-bit indices allow at most 65535 (mesh unchanged)");
        return false;
    }
    const size_t n = v.size();
    vertices_ = std::move(v);
    FitStream(normals_, n);
    FitStream(uv_, n);
    FitStream(uv2_, n);
    FitStream(colors_, n);
    // One index out of range empties the whole sub-mesh, not just its triangle: going from 8 to 4
    // vertices clears a list that uses index 5. The sub-mesh itself stays, so the numbering of the
    // others holds.
    for (auto& sub : subMeshes_)
        if (std::any_of(sub.begin(), sub.end(), [n](uint16_t i) { return i >= n; })) sub.clear();
    RecalculateBounds();
    ++version_;
    return true;
}

namespace {
// Guards the stream setters: one value per vertex, or none at all. An empty vector passes, which
// is how a caller removes a stream.
template <class T>
bool StreamFits(const std::vector<T>& s, size_t n, const char* what, const std::string& mesh) {
    if (s.empty() || s.size() == n) return true;
    // Literal + std::string: g++ 12 at -O2 warns falsely (-Warray-bounds) on std::string("...") + const char*.
    Log::Error("Mesh." + std::string(what) + ": " + Label(mesh) + " got " + std::to_string(s.size()) + " values for " +
               std::to_string(n) + " vertices (ignored)");
    return false;
}
}  // namespace

void Mesh::SetNormals(std::vector<glm::vec3> n) {
    if (!StreamFits(n, vertices_.size(), "SetNormals", name_)) return;
    normals_ = std::move(n);
    ++version_;
}
void Mesh::SetUv(std::vector<glm::vec2> uv) {
    if (!StreamFits(uv, vertices_.size(), "SetUv", name_)) return;
    uv_ = std::move(uv);
    ++version_;
}
void Mesh::SetUv2(std::vector<glm::vec2> uv) {
    if (!StreamFits(uv, vertices_.size(), "SetUv2", name_)) return;
    uv2_ = std::move(uv);
    ++version_;
}
void Mesh::SetColors(std::vector<Color> c) {
    if (!StreamFits(c, vertices_.size(), "SetColors", name_)) return;
    colors_ = std::move(c);
    ++version_;
}

// At least one sub-mesh remains, so 0 or a negative count gives 1. Shrinking discards the
// triangles of the sub-meshes cut off; growing adds empty ones.
void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(size_t(std::max(1, count)));
    ++version_;
}

// An out-of-range sub-mesh yields a shared empty list instead of an error. The reference points
// into the mesh, so don't hold it across calls that change the sub-meshes.
const std::vector<uint16_t>& Mesh::Indices(int subMesh) const {
    static const std::vector<uint16_t> kNone;
    return subMesh >= 0 && subMesh < SubMeshCount() ? subMeshes_[size_t(subMesh)] : kNone;
}

// All checks run before anything is written, so a failed call leaves the old triangles and the
// sub-mesh count alone. An empty list is valid and clears the sub-mesh.
bool Mesh::SetTriangles(const std::vector<int>& indices, int subMesh) {
    const std::string where = "Mesh.SetTriangles: " + Label(name_) + ": ";
    if (subMesh < 0) {
        Log::Error(where + "negative sub-mesh " + std::to_string(subMesh));
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error(where + std::to_string(indices.size()) + " indices is not a whole number of triangles");
        return false;
    }
    for (int i : indices) {
        if (i < 0 || size_t(i) >= vertices_.size()) {
            Log::Error(where + "index " + std::to_string(i) + " is outside the " + std::to_string(vertices_.size()) +
                       " vertices");
            return false;
        }
    }
    // Naming a sub-mesh past the end creates it and any gap before it: with one sub-mesh, setting
    // number 3 makes four, of which 1 and 2 are empty.
    if (size_t(subMesh) >= subMeshes_.size()) subMeshes_.resize(size_t(subMesh) + 1);
    auto& out = subMeshes_[size_t(subMesh)];
    // Narrowing int to uint16_t loses nothing here: each index is below the vertex count, which
    // SetVertices caps.
    out.assign(indices.begin(), indices.end());
    ++version_;
    return true;
}

size_t Mesh::IndexCount() const {
    size_t n = 0;
    for (auto& s : subMeshes_) n += s.size();
    return n;
}

// Sums the face normals around each vertex, then normalises. Only vertices shared by index are
// smoothed together; duplicates at one position keep separate normals, so hard edges survive.
// Indices need no check because SetTriangles and SetVertices keep them in range.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> sum(vertices_.size(), glm::vec3{0.0f});
    for (auto& sub : subMeshes_) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const glm::vec3 a = vertices_[sub[t]], b = vertices_[sub[t + 1]], c = vertices_[sub[t + 2]];
            // With clockwise winding this points to the front: (-0.5, -0.5, 0), (-0.5, 0.5, 0),
            // (0.5, 0.5, 0) gives (0, 0, -1), the normal MakeQuad uses.
            const glm::vec3 face = glm::cross(b - a, c - a);  // length = twice the area: big faces weigh more
            sum[sub[t]] += face;
            sum[sub[t + 1]] += face;
            sum[sub[t + 2]] += face;
        }
    }
    for (auto& n : sum) {
        const float len = glm::length(n);
        // A vertex used by no triangle, or only by degenerate ones, has a near-zero sum; it gets
        // straight up instead of a division by zero.
        n = len > 1e-12f ? n / len : glm::vec3{0.0f, 1.0f, 0.0f};
    }
    normals_ = std::move(sum);
    ++version_;
}

// Leaves version_ alone; SetVertices calls this and raises it itself. A mesh without vertices gets
// default bounds, since there is no first vertex to start from.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    glm::vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    // One empty sub-mesh remains, the same state a new mesh starts in.
    subMeshes_.assign(1, {});
    bounds_ = {};
    ++version_;
}

// ---------------------------------------------------------------- primitives

namespace {

// Builds meshes quad by quad: corners given bottom-left, top-left, top-right,
// bottom-right as seen from the front, which is clockwise.
struct Builder {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<int> idx;
    // Returns the new vertex's index for use in Quad and Tri. Adding to all three lists together
    // keeps their lengths equal, which the setters in Finish insist on.
    int Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return int(pos.size()) - 1;
    }
    // Splits along the bottom-left to top-right diagonal, and both triangles keep the clockwise
    // order of the corners.
    void Quad(int bl, int tl, int tr, int br) { idx.insert(idx.end(), {bl, tl, tr, bl, tr, br}); }
    void Tri(int a, int b, int c) { idx.insert(idx.end(), {a, b, c}); }
    // Moves the vertex lists out, so a Builder is good for one mesh. The name doubles as the
    // source, which lets a saved "Cube" resolve back to the primitive.
    MeshPtr Finish(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->SetName(name);
        m->SetSource(name);
        m->SetVertices(std::move(pos));
        m->SetNormals(std::move(nrm));
        m->SetUv(std::move(uv));
        m->SetTriangles(idx, 0);
        m->RecalculateBounds();
        return m;
    }
};

// One face of a box, seen from outside: right = cross(n, up) in this frame.
void BoxFace(Builder& b, glm::vec3 n, glm::vec3 up, float half) {
    // For n = (0, 0, -1) and up = (0, 1, 0) this is (1, 0, 0), so with half = 0.5 the bottom-left
    // corner lands at (-0.5, -0.5, -0.5).
    const glm::vec3 r = glm::cross(n, up);
    const glm::vec3 c = n * half;
    const int bl = b.Add(c + (-r - up) * half, n, {0, 0});
    const int tl = b.Add(c + (-r + up) * half, n, {0, 1});
    const int tr = b.Add(c + (r + up) * half, n, {1, 1});
    const int br = b.Add(c + (r - up) * half, n, {1, 0});
    b.Quad(bl, tl, tr, br);
}

// Each face adds its own four corners, 24 vertices in total: cube corners can't be shared because
// the three faces meeting there need different normals and UVs.
MeshPtr MakeCube() {
    Builder b;
    BoxFace(b, {1, 0, 0}, {0, 1, 0}, 0.5f);
    BoxFace(b, {-1, 0, 0}, {0, 1, 0}, 0.5f);
    BoxFace(b, {0, 1, 0}, {0, 0, 1}, 0.5f);
    BoxFace(b, {0, -1, 0}, {0, 0, -1}, 0.5f);
    BoxFace(b, {0, 0, 1}, {0, 1, 0}, 0.5f);
    BoxFace(b, {0, 0, -1}, {0, 1, 0}, 0.5f);
    return b.Finish("Cube");
}

MeshPtr MakeQuad() {
    Builder b;
    const glm::vec3 n{0, 0, -1};
    const int bl = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    const int tl = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    const int tr = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    const int br = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    b.Quad(bl, tl, tr, br);
    return b.Finish("Quad");
}

MeshPtr MakePlane() {
    Builder b;
    // Cells are one unit wide, so the plane spans -5 to 5 in x and z. Ten cells need eleven
    // vertices per side, 121 in all, with the texture stretched once across the whole plane.
    constexpr int kCells = 10;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i)
            b.Add({float(i) - 5.0f, 0.0f, float(j) - 5.0f}, {0, 1, 0}, {float(i) / kCells, float(j) / kCells});
    // Seen from above, +x is right and +z is up.
    auto at = [](int i, int j) { return j * (kCells + 1) + i; };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) b.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    return b.Finish("Plane");
}

// One ring of a surface of revolution about y: radius r at height y, outward normal
// (nr horizontally, ny up), texture row v.
struct Ring {
    float r, y, nr, ny, v;
};

// Connects rings bottom to top. Longitude runs from +x towards +z, which is to the
// right when the surface is seen from outside.
void Lathe(Builder& b, const std::vector<Ring>& rings, int segments) {
    // Indices are offset by what the builder already holds, so a lathe surface can be added to
    // other geometry.
    const int first = int(b.pos.size());
    for (const Ring& ring : rings) {
        // The loop includes i == segments, which repeats the first position with u = 1 instead of
        // 0. Without this seam column the last strip would run the texture backwards from near 1
        // to 0.
        for (int i = 0; i <= segments; ++i) {
            const float phi = glm::two_pi<float>() * float(i) / float(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            b.Add({ring.r * c, ring.y, ring.r * s}, glm::normalize(glm::vec3{ring.nr * c, ring.ny, ring.nr * s}),
                  {float(i) / float(segments), ring.v});
        }
    }
    const int stride = segments + 1;
    for (size_t j = 0; j + 1 < rings.size(); ++j) {
        for (int i = 0; i < segments; ++i) {
            // With first = 0 and 24 segments the stride is 25, so ring 1, segment 2 starts at 27
            // and its quad is 27, 52, 53, 28.
            const int bl = first + int(j) * stride + i;
            b.Quad(bl, bl + stride, bl + stride + 1, bl + 1);
        }
    }
}

constexpr int kSegments = 24;

MeshPtr MakeSphere() {
    constexpr int kRings = 16;
    std::vector<Ring> rings;
    for (int j = 0; j <= kRings; ++j) {
        // Latitude runs from -90 degrees at the bottom pole to +90 at the top. The pole rings
        // shrink to a point but keep a full row of vertices, so each column has its own u there.
        const float theta = -glm::half_pi<float>() + glm::pi<float>() * float(j) / kRings;
        rings.push_back({0.5f * std::cos(theta), 0.5f * std::sin(theta), std::cos(theta), std::sin(theta),
                         float(j) / kRings});
    }
    Builder b;
    Lathe(b, rings, kSegments);
    return b.Finish("Sphere");
}

MeshPtr MakeCapsule() {
    constexpr int kCapRings = 8;
    constexpr float kRadius = 0.5f, kHalfBody = 0.5f;
    std::vector<Ring> rings;
    // Texture row follows height, not latitude: y from -1 to 1 maps to v from 0 to 1, so the
    // texture runs evenly along the straight body.
    auto add = [&](float theta, float centreY) {
        const float y = centreY + kRadius * std::sin(theta);
        rings.push_back({kRadius * std::cos(theta), y, std::cos(theta), std::sin(theta), (y + 1.0f) * 0.5f});
    };
    for (int j = 0; j <= kCapRings; ++j) add(-glm::half_pi<float>() * (1.0f - float(j) / kCapRings), -kHalfBody);
    // The equator appears twice, as the last ring of the lower cap at y = -0.5 and the first of
    // the upper cap at y = 0.5. Lathe joins those two like any neighbours, and that strip is the
    // body.
    for (int j = 0; j <= kCapRings; ++j) add(glm::half_pi<float>() * float(j) / kCapRings, kHalfBody);
    Builder b;
    Lathe(b, rings, kSegments);
    return b.Finish("Capsule");
}

MeshPtr MakeCylinder() {
    Builder b;
    Lathe(b, {{0.5f, -1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f, 1.0f}}, kSegments);
    // The caps repeat the rim positions with vertical normals; sharing the side's vertices would
    // shade the edge as if it were rounded. Their UVs map the disc onto the circle inscribed in
    // the texture.
    for (float side : {1.0f, -1.0f}) {
        const glm::vec3 n{0, side, 0};
        const int centre = b.Add({0, side, 0}, n, {0.5f, 0.5f});
        const int ringStart = int(b.pos.size());
        for (int i = 0; i <= kSegments; ++i) {
            const float phi = glm::two_pi<float>() * float(i) / kSegments;
            const float c = std::cos(phi), s = std::sin(phi);
            b.Add({0.5f * c, side, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        // Longitude turns counter-clockwise seen from above, so the top cap walks it backwards.
        for (int i = 0; i < kSegments; ++i) {
            if (side > 0)
                b.Tri(centre, ringStart + i + 1, ringStart + i);
            else
                b.Tri(centre, ringStart + i, ringStart + i + 1);
        }
    }
    return b.Finish("Cylinder");
}

// Positions must match the PrimitiveType values, because PrimitiveFromName casts the array index
// straight to the enum.
constexpr std::array<const char*, 6> kPrimitiveNames = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

}  // namespace

namespace Meshes {

// Builds a new mesh on each call, so the caller can edit it freely. Primitive returns the cached
// one, where an edit shows up for everyone using it.
MeshPtr CreatePrimitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return MakeCube();
        case PrimitiveType::Sphere: return MakeSphere();
        case PrimitiveType::Capsule: return MakeCapsule();
        case PrimitiveType::Cylinder: return MakeCylinder();
        case PrimitiveType::Plane: return MakePlane();
        case PrimitiveType::Quad: return MakeQuad();
    }
    return MakeCube();
}

MeshPtr Primitive(PrimitiveType type) {
    MeshPtr& slot = Cache().primitives[size_t(type) % kPrimitiveNames.size()];
    if (!slot) slot = CreatePrimitive(type);
    return slot;
}

// The match is exact and case-sensitive; out is left untouched when it fails.
bool PrimitiveFromName(std::string_view name, PrimitiveType& out) {
    for (size_t i = 0; i < kPrimitiveNames.size(); ++i) {
        if (name == kPrimitiveNames[i]) {
            out = PrimitiveType(i);
            return true;
        }
    }
    return false;
}

// Only the cache's references go. Meshes held elsewhere live on, but the next request for the same
// path or primitive builds a separate object.
void ClearCache() {
    Cache().objs.clear();
    for (auto& p : Cache().primitives) p.reset();
}

int UnloadUnused() {
    int dropped = 0;
    auto& objs = Cache().objs;
    for (auto it = objs.begin(); it != objs.end();) {
        // A count of 1 means the cache is the sole owner. Failed loads are null and are kept, so a
        // missing file isn't searched for and logged again.
        if (it->second && it->second.use_count() == 1) {
            it = objs.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    for (auto& p : Cache().primitives)
        if (p && p.use_count() == 1) {
            p.reset();
            ++dropped;
        }
    return dropped;
}

// The path string as given is the cache key. Failures are stored as well, so a broken path logs
// once and then returns nullptr quietly until ClearCache.
MeshPtr LoadObj(const std::string& path) {
    auto& objs = Cache().objs;
    if (auto it = objs.find(path); it != objs.end()) return it->second;
    MeshPtr mesh;
    auto file = Assets::FindFile(path);
    if (!file) {
        Log::Error("Meshes.LoadObj: no mesh file '" + path + "' along the asset search path");
    } else if (auto text = Assets::ReadFile(*file); !text) {
        Log::Error("Meshes.LoadObj: cannot read " + Assets::DisplayName(*file));
    } else {
        mesh = ParseObj(*text, Assets::DisplayName(*file));
        if (mesh) mesh->SetSource(path);
    }
    objs[path] = mesh;
    return mesh;
}

// Primitive names win over files. Otherwise "rock" becomes "meshes/rock.obj" and "props/rock"
// becomes "props/rock.obj"; the folder is added only when there is no slash. Normalising first
// lets "rock" and "meshes/rock.obj" share one cache entry.
MeshPtr Resolve(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    PrimitiveType type;
    if (PrimitiveFromName(nameOrPath, type)) return Primitive(type);
    std::string path = nameOrPath;
    const bool hasExtension = path.size() > 4 && path.compare(path.size() - 4, 4, ".obj") == 0;
    if (!hasExtension) path += ".obj";
    if (path.find('/') == std::string::npos) path = "meshes/" + path;
    return LoadObj(path);
}

// Copies the chosen sub-mesh of each part, transformed, into one new mesh. Unusable parts are
// skipped with a warning. Without merging, each part used gets its own sub-mesh, and skipped parts
// leave no gap: for A, null, B the result has two, with B as number 1.
MeshPtr CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes) {
    // If one part has a stream, the result needs it for every vertex, so parts lacking it are
    // filled with defaults below. Otherwise the stream would be shorter than the positions and its
    // setter would refuse it.
    bool anyNormals = false, anyUv = false, anyUv2 = false, anyColors = false;
    for (auto& p : parts) {
        if (!p.mesh) continue;
        anyNormals |= !p.mesh->Normals().empty();
        anyUv |= !p.mesh->Uv().empty();
        anyUv2 |= !p.mesh->Uv2().empty();
        anyColors |= !p.mesh->Colors().empty();
    }
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv, uv2;
    std::vector<Color> colors;
    std::vector<std::vector<int>> subs;
    if (mergeSubMeshes) subs.emplace_back();
    for (size_t k = 0; k < parts.size(); ++k) {
        const CombineInstance& p = parts[k];
        const std::string which = "Meshes.CombineMeshes: part " + std::to_string(k);
        if (!p.mesh) {
            Log::Warning(which + " has no mesh (skipped)");
            continue;
        }
        const Mesh& m = *p.mesh;
        if (p.subMesh < 0 || p.subMesh >= m.SubMeshCount()) {
            Log::Warning(which + ": '" + m.Name() + "' has no sub-mesh " + std::to_string(p.subMesh) + " (skipped)");
            continue;
        }
        // The inverse transpose keeps normals perpendicular under uneven scaling: scaling x by 2
        // turns the direction (1, 1, 0) into (0.5, 1, 0) before normalising.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        // A mirroring matrix turns the winding inside out; swapping two corners restores it.
        const bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0.0f;
        // Maps a source index to its index in the result, for this part only. Vertices shared
        // within a part stay shared, and those its sub-mesh doesn't use are never copied.
        std::unordered_map<uint16_t, int> remap;
        if (!mergeSubMeshes) subs.emplace_back();
        std::vector<int>& out = subs.back();
        const auto& idx = m.Indices(p.subMesh);
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            int tri[3];
            for (int c = 0; c < 3; ++c) {
                const uint16_t src = idx[t + size_t(c)];
                // The current size of pos is the index the vertex will get if it is new; for one
                // already copied, try_emplace keeps the earlier index.
                auto [it, fresh] = remap.try_emplace(src, int(pos.size()));
                if (fresh) {
                    pos.push_back(glm::vec3(p.transform * glm::vec4(m.Vertices()[src], 1.0f)));
                    if (anyNormals)
                        nrm.push_back(m.Normals().empty() ? glm::vec3{0, 1, 0}
                                                          : glm::normalize(normalMatrix * m.Normals()[src]));
                    if (anyUv) uv.push_back(m.Uv().empty() ? glm::vec2{0.0f} : m.Uv()[src]);
                    if (anyUv2) uv2.push_back(m.Uv2().empty() ? glm::vec2{0.0f} : m.Uv2()[src]);
                    if (anyColors) colors.push_back(m.Colors().empty() ? Color::White : m.Colors()[src]);
                }
                tri[c] = it->second;
            }
            if (mirrored) std::swap(tri[1], tri[2]);
            out.insert(out.end(), {tri[0], tri[1], tri[2]});
        }
    }
    // Counted after the merge, since only vertices in use matter. The int indices gathered so far
    // can go past the 16-bit limit without wrapping, which makes this late check possible.
    if (pos.size() > Mesh::kMaxVertices) {
        Log::Error("Meshes.CombineMeshes: the result would have " + std::to_string(pos.size()) +
                   " vertices; 16-bit indices allow at most 65535");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Combined Mesh");
    mesh->SetVertices(std::move(pos));
    if (anyNormals) mesh->SetNormals(std::move(nrm));
    if (anyUv) mesh->SetUv(std::move(uv));
    if (anyUv2) mesh->SetUv2(std::move(uv2));
    if (anyColors) mesh->SetColors(std::move(colors));
    // If every part was skipped in the unmerged case, subs is empty and the count is raised to 1,
    // giving an empty mesh rather than nullptr.
    mesh->SetSubMeshCount(int(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(subs[s], int(s));
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace Meshes

// ---------------------------------------------------------------- scene settings

bool FieldTraits<MeshPtr>::FromJson(const Json& j, MeshPtr& v, ResolveContext*, std::string& e) {
    return renderdetail::AssetSettingFromJson(j, v, e, "expected a primitive name or a mesh asset path", "mesh",
                                              "is no primitive and does not load",
                                              [](const std::string& path) { return Meshes::Resolve(path); });
}

// Writes the source rather than the geometry. For primitives and loaded files that is a string
// Resolve turns back into the same shape.
Json FieldTraits<MeshPtr>::ToJson(const MeshPtr& v) { return v ? Json(v->Source()) : Json(nullptr); }

}  // namespace tw
