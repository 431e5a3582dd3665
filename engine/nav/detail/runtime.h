// Internal to the nav module: the Detour state of one baked surface (mesh, query,
// crowd) and the registry of the surfaces that are on. Only the module's .cpp files
// include this; public headers never see a Detour type.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace tw {
class NavMeshAgent;
class NavMeshSurface;
}  // namespace tw

namespace tw::navdetail {

// How far a query point may lie from the surface and still map onto it: 1 m sideways,
// 2 m up or down.
inline const glm::vec3 kQueryHalfExtents{1.0f, 2.0f, 1.0f};

// A point on a surface and the polygon that holds it.
struct SurfacePoint {
    dtPolyRef ref = 0;
    glm::vec3 position{0.0f};
    float distance = 0.0f;  // from the query point
};

// One baked surface: its tile data, mesh, query object and the crowd of its agents.
class NavData {
public:
    // Takes Detour tile data; nullptr with `err` set when Detour refuses it.
    static std::unique_ptr<NavData> Create(std::string bytes, ObjectId owner, float agentRadius, std::string& err);
    ~NavData();
    NavData(const NavData&) = delete;
    NavData& operator=(const NavData&) = delete;

    // Unique per NavData for the run: agents compare it to notice a re-bake.
    uint64_t Serial() const { return serial_; }
    ObjectId Owner() const { return owner_; }
    const std::string& Bytes() const { return bytes_; }
    int PolygonCount() const;
    dtNavMeshQuery& Query() const { return *query_; }
    const dtQueryFilter& Filter() const { return filter_; }

    // The surface point nearest p inside the box p +- halfExtents.
    bool Nearest(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) const;
    // The surface point nearest p anywhere: the box grows from halfExtents until it
    // finds one or covers the whole surface.
    bool NearestAnywhere(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) const;
    // Height of the surface under (x, z) of p on polygon ref; p.y when there is none.
    float HeightOn(dtPolyRef ref, glm::vec3 p) const;
    // The walkable point nearest p among the polygons connected to `from` (its island):
    // p's own point when it is on that island. Partial is set when it is not.
    bool NearestReachable(dtPolyRef from, const SurfacePoint& p, SurfacePoint& out, bool& partial) const;

    // Crowd ------------------------------------------------------------------
    // Adds an agent (the crowd grows as needed); the slot, or -1 when Detour refuses.
    int AddAgent(ObjectId agent, glm::vec3 position, const dtCrowdAgentParams& params);
    void RemoveAgent(ObjectId agent);
    int SlotOf(ObjectId agent) const;
    dtCrowd& Crowd() { return *crowd_; }
    // Bumped whenever the crowd was rebuilt; agents then ask for their target again.
    uint64_t CrowdGeneration() const { return crowdGeneration_; }
    bool HasAgents() const { return !slots_.empty(); }
    void Step(float dt);

private:
    NavData() = default;
    bool RebuildCrowd(int capacity, float maxRadius);
    void FindIslands();
    int IslandOf(dtPolyRef ref) const;

    uint64_t serial_ = 0;
    ObjectId owner_;
    std::string bytes_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    dtQueryFilter filter_;
    int crowdCapacity_ = 0;
    float crowdMaxRadius_ = 0.0f;
    uint64_t crowdGeneration_ = 0;
    std::unordered_map<uint64_t, int> slots_;  // agent id -> crowd slot
    // Per polygon: its island (polygons joined by shared edges) and its bounds.
    std::vector<int> island_;
    std::vector<glm::vec3> polyMin_, polyMax_;
};

// The per-frame agent steps the crowd hook runs (agent.cpp), and the surface
// operations the registry needs (surface.cpp).
struct AgentAccess {
    // Attach to a surface, follow code moves, push settings to the crowd.
    static void Sync(NavMeshAgent& a);
    // Ask the crowd for the target again when the crowd forgot it (rebuilt, re-attached).
    static void Request(NavMeshAgent& a);
    // After the crowd step: transform, turning, arrival, readable state.
    static void Apply(NavMeshAgent& a, float dt);
};
struct SurfaceAccess {
    // Bakes (or loads) a surface that is on and has not tried yet.
    static void EnsureBaked(NavMeshSurface& s);
    // Scene unload: the surface's data and crowd go now.
    static void Drop(NavMeshSurface& s);
};

namespace Registry {
// Surfaces that are on, in the order they were switched on.
void AddSurface(NavMeshSurface& s);
void RemoveSurface(NavMeshSurface& s);
// Baked data of surfaces that are on; queries and agents use these.
void Publish(NavData* d);
void Unpublish(NavData* d);
// The published data, after baking every surface that is on but has not baked yet.
const std::vector<NavData*>& Ready();
// Published data by serial; nullptr when its surface is off, re-baked or gone.
NavData* BySerial(uint64_t serial);
// Any data still alive by serial, published or not (to leave a crowd cleanly).
NavData* AliveBySerial(uint64_t serial);
// The ready surface with the point nearest p inside p +- halfExtents; nullptr when none.
NavData* NearestSurface(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out);
}  // namespace Registry

}  // namespace tw::navdetail
