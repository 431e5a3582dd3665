// Queries over the walkable surfaces (NavMeshSurface) that are baked and on: a
// straight trace along the ground, the nearest walkable point, and paths. Points map
// onto a surface when they lie within 1 m sideways and 2 m up or down of it; with
// several surfaces the one nearest the start point answers.
#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace tw {

// How far a path gets: to the destination, to the reachable point nearest it (the
// destination is walled off or on another island), or nowhere.
enum class NavPathStatus { Complete, Partial, Invalid };

// Result of Raycast and SamplePosition.
struct NavMeshHit {
    glm::vec3 position{0.0f};  // where the trace stopped / the walkable point found
    glm::vec3 normal{0.0f};    // Raycast: the wall's horizontal normal when blocked; SamplePosition: up
    float distance = 0.0f;     // from the query point to position
    bool hit = false;          // Raycast: blocked before the target; SamplePosition: found
};

namespace NavMesh {
// Traces the ground straight from `from` towards `to` (along x and z; heights follow
// the surface). True when a wall, an obstacle or the surface's edge stops it before
// `to`; `hit` then holds the stop point and the wall's normal, else the end point.
// A `from` off every surface counts as blocked at `from` (distance 0).
bool Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit);
// The walkable point nearest `point` within maxDistance (metres, straight line);
// false when there is none.
bool SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit);
// The corners of the shortest walkable path, `from` and the end included. A `to` off
// the surface maps to the walkable point nearest it, however far; when that point
// cannot be reached the path ends at the reachable point nearest it (Partial).
// Invalid, with no corners, when `from` is off every surface.
NavPathStatus CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
// Length of a polyline (a CalculatePath result), metres.
float PathLength(const std::vector<glm::vec3>& corners);
}  // namespace NavMesh

}  // namespace tw
