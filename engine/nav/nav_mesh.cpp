/*
 * Raycast, SamplePosition and CalculatePath each work on one surface: the registry picks the one
 * nearest the start point, and Detour then runs on that surface's data. The output is reset before
 * the first lookup, so an early exit leaves nothing from an earlier call. The corners from
 * CalculatePath are what PathLength adds up.
 */
#include "engine/nav/nav_mesh.h"

#include <cfloat>

#include "engine/nav/detail/runtime.h"

namespace tw::NavMesh {
namespace {

using navdetail::NavData;
using navdetail::SurfacePoint;
namespace Registry = navdetail::Registry;

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;

glm::vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace

bool Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit) {
    hit = NavMeshHit{};
    SurfacePoint start;
    NavData* d = Registry::NearestSurface(from, navdetail::kQueryHalfExtents, start);
    if (!d) {
        hit.position = from;
        hit.hit = true;
        return true;
    }
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    // Past this branch count is at least 1, which path[count - 1] below relies on.
    if (dtStatusFailed(d->Query().raycast(start.ref, &start.position.x, &to.x, &d->Filter(), &t, normal, path, &count,
                                          kMaxPathPolys)) ||
        count == 0) {
        hit.position = start.position;
        hit.distance = glm::length(start.position - from);
        hit.hit = true;
        return true;
    }
    // t is FLT_MAX when the trace reached `to` unblocked.
    const bool blocked = t < 1.0f;
    // t is a fraction of the way from the snapped start, not from `from`: start x 2, to x 10 and t
    // 0.25 give x 4.
    glm::vec3 p = blocked ? start.position + (to - start.position) * t : to;
    // Detour traces in x and z only, so the height is read off the last polygon the trace entered.
    p.y = d->HeightOn(path[count - 1], p);
    hit.position = p;
    hit.normal = blocked ? V(normal) : glm::vec3(0.0f);
    hit.distance = glm::length(p - from);
    hit.hit = blocked;
    return blocked;
}

bool SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0.0f)) return false;
    SurfacePoint sp;
    NavData* d = Registry::NearestSurface(point, glm::vec3(maxDistance), sp);
    // The search volume is a box, whose corners reach past maxDistance: with 1 m a point at (1, 1,
    // 1) is about 1.73 m away and is dropped here.
    if (!d || sp.distance > maxDistance) return false;
    hit.position = sp.position;
    hit.normal = glm::vec3(0, 1, 0);
    hit.distance = sp.distance;
    hit.hit = true;
    return true;
}

NavPathStatus CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
    corners.clear();
    SurfacePoint start, goal, end;
    NavData* d = Registry::NearestSurface(from, navdetail::kQueryHalfExtents, start);
    bool partial = false;
    // The goal is looked up on the start's own surface, so a path never crosses from one surface
    // to another. NearestReachable then sets the end that is really searched for.
    if (!d || !d->NearestAnywhere(to, navdetail::kQueryHalfExtents, goal) ||
        !d->NearestReachable(start.ref, goal, end, partial))
        return NavPathStatus::Invalid;
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    const dtNavMeshQuery& q = d->Query();
    if (dtStatusFailed(q.findPath(start.ref, end.ref, &start.position.x, &end.position.x, &d->Filter(), path, &count,
                                  kMaxPathPolys)) ||
        count == 0)
        return NavPathStatus::Invalid;
    // A path longer than kMaxPathPolys polygons stops short; it ends in its last one.
    glm::vec3 goalOnPath = end.position;
    // The straight path needs an end point inside the last polygon of the list, so the goal is
    // pulled onto that polygon.
    if (path[count - 1] != end.ref) {
        partial = true;
        if (dtStatusFailed(q.closestPointOnPoly(path[count - 1], &end.position.x, &goalOnPath.x, nullptr)))
            return NavPathStatus::Invalid;
    }
    float pts[kMaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(q.findStraightPath(&start.position.x, &goalOnPath.x, path, count, pts, nullptr, nullptr, &n,
                                          kMaxCorners)))
        return NavPathStatus::Invalid;
    for (int i = 0; i < n; ++i) corners.push_back(V(&pts[i * 3]));
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float PathLength(const std::vector<glm::vec3>& corners) {
    float sum = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
    return sum;
}

}  // namespace tw::NavMesh
