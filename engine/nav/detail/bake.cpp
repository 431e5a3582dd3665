#include "engine/nav/detail/bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace tw::navdetail {
namespace {

// Keeps Recast's last error message for the caller's log line.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, size_t(len));
    }
};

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

bool Fail(std::string& err, const std::string& what, const BakeContext& ctx) {
    err = what;
    if (!ctx.lastError.empty()) err += " (" + ctx.lastError + ")";
    return false;
}

}  // namespace

bool BuildTileData(const BakeInput& input, const BakeSettings& s, std::string& data, int& polygons,
                   std::string& err) {
    polygons = 0;
    const int nverts = int(input.verts.size());
    const int ntris = input.TriangleCount();
    if (nverts == 0 || ntris == 0) {
        err = "no geometry to bake";
        return false;
    }
    const float* verts = &input.verts[0].x;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / s.cellHeight)));
    cfg.walkableClimb = int(std::floor(s.stepHeight / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    // Edge length and region sizes in world terms (12 m edges, 1 m^2 islands dropped,
    // regions under ~5 m^2 merged), turned into cells.
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(1.0f / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = int(5.0f / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest face so spans on top of it keep their clearance.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if ((long long)cfg.width * cfg.height > kMaxGridCells) {
        err = "the geometry spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
              " cells, more than one surface holds; raise cellSize";
        return false;
    }

    BakeContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(err, "out of memory for the height field", ctx);

    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, input.indices.data(), ntris, areas.data());
    for (int i = 0; i < ntris; ++i)
        if (!input.walkable[size_t(i)]) areas[size_t(i)] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, verts, nverts, input.indices.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return Fail(err, "rasterising the geometry failed", ctx);

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(err, "building the compact height field failed", ctx);
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail(err, "eroding the walkable area failed", ctx);
    // Watershed regions: the tidiest polygons for open rooms with furniture.
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(err, "building the distance field failed", ctx);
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
    chf.reset();
    cset.reset();

    if (pmesh->npolys == 0) {
        err = "nothing is walkable (check maxSlope, agentHeight and that floors face up)";
        return false;
    }
    if (pmesh->nverts >= 0xffff) {
        err = "the surface has " + std::to_string(pmesh->nverts) + " vertices, more than one tile holds; raise cellSize";
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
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
    data.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    dtFree(bytes);
    polygons = pmesh->npolys;
    return true;
}

}  // namespace tw::navdetail
