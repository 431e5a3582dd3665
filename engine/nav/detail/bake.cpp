/*
 * Turns a triangle list into the bytes of one Detour navigation tile. BuildTileData runs Recast's
 * steps in order: triangles become a voxel height field, which is filtered, shrunk by the agent's
 * radius, split into regions and traced into polygons with height detail. Detour then packs the
 * result, and SnapHeights edits the packed bytes to put vertices back on the input faces, finding
 * those through GroundGrid. A step that fails ends the bake with false and a message in err, and
 * the output bytes are written only once Detour has packed them.
 */
#include "engine/nav/detail/bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/nav/detail/tile_layout.h"

namespace tw::navdetail {
namespace {

// Keeps Recast's last error message for the caller's log line.
class BakeContext : public rcContext {
public:
    // True switches logging on in the base class, without which doLog would not be called.
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    // A later error replaces an earlier one; warnings and progress messages are dropped.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, size_t(len));
    }
};

// These deleters hand Recast's objects back to its own free functions, so each early return in
// BuildTileData releases what was built so far.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Walkable polygons carry this flag; queries include every flagged polygon.
constexpr unsigned short kWalkFlag = 1;

// Upward faces of the input binned on a grid over x and z, to find the ground under a point.
class GroundGrid {
public:
    // Puts each upward triangle in every cell its bounding box touches, so a lookup needs to read
    // just one bin. In the 2D vectors here, y holds the world's z.
    explicit GroundGrid(const BakeInput& in) : in_(in) {
        lo_ = glm::vec2(1e30f), hi_ = glm::vec2(-1e30f);
        for (glm::vec3 v : in.verts) lo_ = glm::min(lo_, glm::vec2(v.x, v.z)), hi_ = glm::max(hi_, glm::vec2(v.x, v.z));
        const glm::vec2 span = glm::max(hi_ - lo_, glm::vec2(1e-3f));
        // Cells are at least 0.5 m and grow with the input, which keeps the grid to about 129 per
        // side: a 64 m span gives 0.5 m cells, a 256 m span 2 m cells. The extra cell below takes
        // points on the far edge.
        cell_ = std::max({span.x / 128.0f, span.y / 128.0f, 0.5f});
        nx_ = int(span.x / cell_) + 1;
        nz_ = int(span.y / cell_) + 1;
        bins_.resize(size_t(nx_) * size_t(nz_));
        for (int t = 0; t < in.TriangleCount(); ++t) {
            const glm::vec3 a = V(t, 0), b = V(t, 1), c = V(t, 2);
            // The y of the cross product is twice the triangle's area seen from above, so slivers
            // with no such area are dropped here as well.
            if (glm::cross(b - a, c - a).y <= 1e-9f) continue;  // walls and faces looking down
            const glm::vec2 tlo = glm::min(glm::min(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)), glm::vec2(c.x, c.z));
            const glm::vec2 thi = glm::max(glm::max(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)), glm::vec2(c.x, c.z));
            for (int z = Cell(tlo.y, lo_.y, nz_); z <= Cell(thi.y, lo_.y, nz_); ++z)
                for (int x = Cell(tlo.x, lo_.x, nx_); x <= Cell(thi.x, lo_.x, nx_); ++x)
                    bins_[size_t(z) * size_t(nx_) + size_t(x)].push_back(t);
        }
    }

    // Highest ground under (p.x, p.z) with a height in [low, high]; false when none.
    bool Height(glm::vec3 p, float low, float high, float& out) const {
        // A point outside the grid is clamped to an edge bin; OnTriangle still rejects it unless
        // it lies over a triangle.
        const int x = Cell(p.x, lo_.x, nx_), z = Cell(p.z, lo_.y, nz_);
        bool found = false;
        for (int t : bins_[size_t(z) * size_t(nx_) + size_t(x)]) {
            float h = 0.0f;
            // The height window keeps floors of other storeys out, and the highest hit within it
            // wins. When nothing fits, out is left untouched.
            if (OnTriangle(t, p, h) && h >= low && h <= high && (!found || h > out)) {
                out = h;
                found = true;
            }
        }
        return found;
    }

private:
    glm::vec3 V(int t, int k) const { return in_.verts[size_t(in_.indices[size_t(t * 3 + k)])]; }
    int Cell(float v, float lo, int n) const { return std::clamp(int((v - lo) / cell_), 0, n - 1); }
    // Height of triangle t above (p.x, p.z), when p lies over it (edges included).
    bool OnTriangle(int t, glm::vec3 p, float& h) const {
        // Barycentric weights in the xz plane: u belongs to a, v to b and the rest to c. For a (4,
        // 2, 0), b (0, 0, 4), c (0, 0, 0) and a point at x 1, z 1, d is 16, u and v are 0.25, and
        // the height is 0.25 * 2 = 0.5.
        const glm::vec3 a = V(t, 0), b = V(t, 1), c = V(t, 2);
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::abs(d) < 1e-12f) return false;
        const float u = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / d;
        const float v = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / d;
        // The slack accepts points a hair outside an edge, so rounding does not open a gap between
        // neighbouring triangles.
        const float eps = 1e-4f;
        if (u < -eps || v < -eps || u + v > 1.0f + eps) return false;
        h = u * a.y + v * b.y + (1.0f - u - v) * c.y;
        return true;
    }

    // Held by reference, so the input must outlive the grid.
    const BakeInput& in_;
    glm::vec2 lo_, hi_;
    float cell_ = 1.0f;
    int nx_ = 1, nz_ = 1;
    std::vector<std::vector<int>> bins_;
};

// Recast rounds span tops up to whole cells, so the baked surface floats up to a
// cellHeight above the faces it came from; every vertex is put back on the ground
// right under it, so agents' feet touch the floor.
void SnapHeights(std::string& data, const BakeInput& in, float cellHeight) {
    // The header gives the vertex counts and, through TileLayout, where the arrays start in the
    // packed bytes.
    const auto header = ReadAt<dtMeshHeader>(data, 0);
    const TileLayout at(header);
    const GroundGrid ground(in);
    auto snap = [&](i64 offset, int count) {
        for (int i = 0; i < count; ++i) {
            float v[3];
            // Each vertex is three 4-byte floats, hence the stride of 12. They are copied out and
            // back because the string holds plain bytes, not float objects.
            std::memcpy(v, data.data() + offset + i * 12, sizeof(v));
            float h = 0.0f;
            // The window reaches further down than up because baked heights tend to lie above the
            // floor. With cellHeight 0.2, a vertex at 1.1 accepts ground from 0.7 to 1.2; with
            // none there it keeps its baked height.
            if (ground.Height({v[0], v[1], v[2]}, v[1] - 2.0f * cellHeight, v[1] + 0.5f * cellHeight, h)) {
                v[1] = h;
                std::memcpy(data.data() + offset + i * 12, v, sizeof(v));
            }
        }
    };
    // Both arrays need it: detail triangles take their corners from the polygon vertices as well
    // as from the extra detail vertices.
    snap(at.verts, header.vertCount);
    snap(at.detailVerts, header.detailVertCount);
}

// Returns false so that callers can report and leave in one statement.
bool Fail(std::string& err, const std::string& what, const BakeContext& ctx) {
    err = what;
    if (!ctx.lastError.empty()) err += " (" + ctx.lastError + ")";
    return false;
}

}  // namespace

// On failure polygons is 0 and data keeps its old content; err is written only on failure.
bool BuildTileData(const BakeInput& input, const BakeSettings& s, std::string& data, int& polygons, std::string& err) {
    polygons = 0;
    const int nverts = int(input.verts.size());
    const int ntris = input.TriangleCount();
    if (nverts == 0 || ntris == 0) {
        err = "no geometry to bake";
        return false;
    }
    // Recast reads the positions as one flat float array, which relies on the vectors lying
    // packed, three floats each.
    const float* verts = &input.verts[0].x;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding favours clearance: height and radius round up, the climb rounds down. With
    // cellHeight 0.3, a 2 m agent needs 7 cells of headroom and a 0.4 m step allows 1 cell. Three
    // cells is the least Recast accepts for the height.
    cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / s.cellHeight)));
    cfg.walkableClimb = int(std::floor(s.stepHeight / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    // Edge length and region sizes in world terms (12 m edges, 1 m^2 islands dropped,
    // regions under ~5 m^2 merged), turned into cells.
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells, so the cell size is squared: at 0.25 m, 1 m^2 is 16 cells and 5
    // m^2 is 80.
    cfg.minRegionArea = int(1.0f / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = int(5.0f / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest face so spans on top of it keep their clearance.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying, as the product of two large int sizes could overflow and slip
    // under the limit.
    if ((long long)cfg.width * cfg.height > kMaxGridCells) {
        err = "the geometry spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
              " cells, more than one surface holds; raise cellSize";
        return false;
    }

    BakeContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(err, "out of memory for the height field", ctx);

    // Walkable faces go in first, merging small steps as usual. Obstacles go in after the
    // low-step filter and with no merge allowance, so a low obstacle never takes on the
    // walkable flag of the floor it stands on.
    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    // Marks by slope alone, obstacles included; their marks are left behind by the split below.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, input.indices.data(), ntris, areas.data());
    std::vector<int> ground, obstacles;
    for (int i = 0; i < ntris; ++i) {
        std::vector<int>& to = input.walkable[size_t(i)] ? ground : obstacles;
        to.insert(to.end(), input.indices.begin() + i * 3, input.indices.begin() + i * 3 + 3);
        // Packs the marks of walkable triangles to the front in place. The write slot is never
        // ahead of i, so no unread mark is lost: with triangles 0 and 2 walkable, mark 2 moves to
        // slot 1.
        if (input.walkable[size_t(i)]) areas[ground.size() / 3 - 1] = areas[size_t(i)];
    }
    areas.resize(ground.size() / 3);
    if (!ground.empty() && !rcRasterizeTriangles(&ctx, verts, nverts, ground.data(), areas.data(),
                                                 int(ground.size() / 3), *solid, cfg.walkableClimb))
        return Fail(err, "rasterising the geometry failed", ctx);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    if (!obstacles.empty()) {
        std::vector<unsigned char> none(obstacles.size() / 3, RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, verts, nverts, obstacles.data(), none.data(), int(obstacles.size() / 3), *solid,
                                  0))
            return Fail(err, "rasterising the obstacles failed", ctx);
    }
    // These two filters run once the obstacles are in, so the drops beside them and the headroom
    // beneath them count too.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(err, "building the compact height field failed", ctx);
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so the resulting
    // polygons bound where its centre may go.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(err, "eroding the walkable area failed", ctx);
    // Watershed regions: the tidiest polygons for open rooms with furniture.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(err, "building the distance field failed", ctx);
    // Needs the distance field built just above. The border is 0 because the whole surface is a
    // single tile with no neighbours to match.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(err, "building regions failed", ctx);

    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail(err, "building contours failed", ctx);
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail(err, "building polygons failed", ctx);
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(err, "building the height detail failed", ctx);
    // Kept until now because the height detail samples it.
    chf.reset();
    cset.reset();

    if (pmesh->npolys == 0) {
        err = "nothing is walkable (check maxSlope, agentHeight and that floors face up)";
        return false;
    }
    // Polygons store vertex indices in 16 bits, with 0xffff reserved to mean none.
    if (pmesh->nverts >= 0xffff) {
        err = "the surface has " + std::to_string(pmesh->nverts) +
              " vertices, more than one tile holds; raise cellSize";
        return false;
    }
    // A polygon with flag 0 matches no include mask, so queries pass it by.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    // Zero leaves the optional parts out, such as off-mesh links, and puts the tile at grid
    // position 0, 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.stepHeight;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* bytes = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &bytes, &size)) {
        err = "creating the nav mesh data failed";
        return false;
    }
    // Detour allocated the buffer, so it is copied into data and released with dtFree. The
    // snapping that follows works on the copy.
    data.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    dtFree(bytes);
    SnapHeights(data, input, s.cellHeight);
    polygons = pmesh->npolys;
    return true;
}

}  // namespace tw::navdetail
