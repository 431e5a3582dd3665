// Walkable surfaces: NavMeshSurface bakes where agents can walk from the geometry of
// its scene. Agents (agent.h) and the NavMesh queries (nav_mesh.h) walk on every
// surface that is baked and on.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace tw {

namespace navdetail {
class NavData;
struct BakeSettings;
struct BakeInput;
struct SurfaceAccess;
}  // namespace navdetail

// Bakes a walkable surface from the geometry of its scene.
//
// Geometry: every active object of the surface's scene that is static, or is the
// surface's object or below it, on a layer in layerMask; from each such object:
//   - every component whose registered type is a "Collider" with vec3 fields "center"
//     and "size" (a box in the object's space; triggers and disabled ones are skipped),
//   - every component implementing NavGeometrySource (NavMeshBox among them).
// Objects carrying a NavMeshAgent never count. The result is in world space: moving
// the surface object later does not move it (bake again).
//
// When: at Start, or on Bake(). A surface that is on but has not started yet bakes
// the moment an agent or a query first needs it, so scene order does not matter.
// With bakedData set, Start loads that file instead when it matches the current
// geometry and settings; otherwise (missing, damaged, stale) it logs why and bakes.
//
// Switching the surface off takes it away from agents and queries (its agents stop);
// switching it on again brings the same baked data back. Scene unload and
// World::Reset drop it with its crowd.
//
// Settings (scene files; metres and degrees):
//   agentRadius  0.5    how far walkable ground stays from walls and obstacles
//   agentHeight  2      clearance needed under ceilings and tables
//   maxSlope     45     steepest walkable face, degrees (0..89)
//   stepHeight   0.4    highest ledge an agent steps up
//   cellSize     0.15   horizontal resolution; smaller is finer and slower to bake
//   cellHeight   0.1    vertical resolution
//   layerMask    -1     layers whose objects count, one bit per layer (-1: all)
//   bakedData    ""     asset path of a saved bake (see SaveBakedData), "" to always bake
// A setting out of its range logs a warning at bake time and uses the default.
class NavMeshSurface : public Behaviour {
    TW_TYPE(NavMeshSurface, Behaviour)

public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    // Builds the surface now from the current geometry and settings. False (logged)
    // when there is nothing to walk on; the previous bake is dropped either way.
    bool Bake();
    bool IsBaked() const { return data_ != nullptr; }
    // Polygons of the baked surface; 0 when not baked.
    int PolygonCount() const;

    // The baked surface as the bytes of a bakedData file: a small header naming the
    // geometry and settings it was baked from, then Detour's nav mesh data. Empty when
    // not baked.
    std::string BakedDataBytes() const;
    // Writes BakedDataBytes to `file` (a tool step that fills bakedData); false when
    // not baked or the file cannot be written.
    bool SaveBakedData(const std::filesystem::path& file) const;
    // Installs a bake from bakedData bytes. False, with one log line naming `fileName`,
    // when the bytes are damaged or were baked from other geometry or settings; the
    // surface is left as it was then.
    bool LoadBakedData(std::string_view bytes, const std::string& fileName);

    float AgentRadius() const { return agentRadius_; }
    void SetAgentRadius(float r) { agentRadius_ = r; }
    float AgentHeight() const { return agentHeight_; }
    void SetAgentHeight(float h) { agentHeight_ = h; }
    void SetMaxSlope(float degrees) { maxSlope_ = degrees; }
    void SetStepHeight(float h) { stepHeight_ = h; }
    void SetCellSize(float s) { cellSize_ = s; }
    void SetCellHeight(float s) { cellHeight_ = s; }
    int32_t LayerMask() const { return layerMask_; }
    void SetLayerMask(int32_t mask) { layerMask_ = mask; }
    const std::string& BakedDataPath() const { return bakedData_; }
    void SetBakedDataPath(std::string path) { bakedData_ = std::move(path); }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct navdetail::SurfaceAccess;
    // Start's work: the bakedData file when it fits, else a bake.
    void LoadOrBake();
    navdetail::BakeSettings CheckedSettings() const;
    void CollectGeometry(navdetail::BakeInput& input) const;
    uint64_t InputHash(const navdetail::BakeInput& input, const navdetail::BakeSettings& s) const;
    bool Install(std::string bytes, uint64_t inputHash, float agentRadius, std::string& err);
    void DropData();

    // Settings.
    float agentRadius_ = 0.5f;
    float agentHeight_ = 2.0f;
    float maxSlope_ = 45.0f;
    float stepHeight_ = 0.4f;
    float cellSize_ = 0.15f;
    float cellHeight_ = 0.1f;
    int32_t layerMask_ = -1;
    std::string bakedData_;

    // State.
    std::unique_ptr<navdetail::NavData> data_;
    uint64_t inputHash_ = 0;
    bool bakeTried_ = false;  // a pending surface bakes once on demand, not every frame
    bool on_ = false;         // between OnEnable and OnDisable: agents and queries see it
    bool baked_ = false;      // mirrors IsBaked for scripts
};

}  // namespace tw
