// Internal to the nav module: the walkable-surface build from triangles to Detour
// tile data (one tile covering the whole input). No Recast type leaks from here.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tw::navdetail {

// Bake settings in metres and degrees, already checked (see NavMeshSurface).
struct BakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxSlope = 45.0f;
    float stepHeight = 0.4f;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
};

// World-space triangles; walkable[i] is false for obstacle triangle i.
struct BakeInput {
    std::vector<glm::vec3> verts;
    std::vector<int> indices;
    std::vector<bool> walkable;
    int TriangleCount() const { return int(indices.size() / 3); }
};

// Largest grid (columns across times columns deep) a bake accepts, so a huge scene
// with a tiny cell size fails with a message instead of exhausting memory.
inline constexpr long long kMaxGridCells = 4096LL * 4096LL;

// Builds Detour nav mesh tile data; false with `err` set when there is nothing to
// walk on or the input does not fit one tile. `polygons` receives the polygon count.
bool BuildTileData(const BakeInput& input, const BakeSettings& settings, std::string& data, int& polygons,
                   std::string& err);

}  // namespace tw::navdetail
