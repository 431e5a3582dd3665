// Internal to the nav module: where each section of a Detour tile's data starts,
// from the counts in its header (the layout dtNavMesh::addTile reads).
#pragma once
#include <DetourNavMesh.h>

#include <cstring>
#include <string>

namespace tw::navdetail {

using i64 = long long;

inline i64 Align4(i64 n) { return (n + 3) & ~i64(3); }

struct TileLayout {
    i64 verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, end;
    explicit TileLayout(const dtMeshHeader& h) {
        verts = Align4(sizeof(dtMeshHeader));
        polys = verts + Align4(12 * i64(h.vertCount));
        links = polys + Align4(i64(sizeof(dtPoly)) * h.polyCount);
        detailMeshes = links + Align4(i64(sizeof(dtLink)) * h.maxLinkCount);
        detailVerts = detailMeshes + Align4(i64(sizeof(dtPolyDetail)) * h.detailMeshCount);
        detailTris = detailVerts + Align4(12 * i64(h.detailVertCount));
        bvTree = detailTris + Align4(4 * i64(h.detailTriCount));
        end = bvTree + Align4(i64(sizeof(dtBVNode)) * h.bvNodeCount);
    }
};

// A value of type T copied out of the bytes at `offset` (tile data need not be aligned).
template <class T>
T ReadAt(const std::string& bytes, i64 offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

}  // namespace tw::navdetail
