/*
 * Holds the Detour state behind baked surfaces and steps their agents once per frame.
 * NavData::Create checks the tile bytes, then builds the mesh, the query, the polygon islands and
 * the crowd in that order. A shared registry keeps surface ids plus raw pointers to published and
 * living data that it does not own, so the NavData destructor must take itself out of both lists.
 * The PostUpdate hook syncs agents, requests targets, steps the published crowds and applies the
 * result. Crowd slots are reached through a map that a crowd rebuild refills.
 */
#include "engine/nav/detail/runtime.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/agent.h"
#include "engine/nav/detail/tile_layout.h"
#include "engine/nav/surface.h"

namespace tw::navdetail {
namespace {

// Size of the query's search node pool; a path search that needs more nodes than this ends with a
// partial result.
constexpr int kQueryNodes = 4096;
// AddAgent doubles this when the crowd is full: 32, 64, 128 and so on.
constexpr int kFirstCrowdCapacity = 32;
// Runs after the tweens of PostUpdate, so a tween that moves an agent is seen this frame.
constexpr int kCrowdHookOrder = 100;

// Starts at 1, so the default serial_ of 0 never matches data that Create has numbered.
uint64_t gNextSerial = 1;

glm::vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Detour trusts tile data completely; bytes from a file are checked here first so a
// damaged file is refused instead of read out of bounds.
bool CheckTileData(const std::string& bytes, std::string& err) {
    if (bytes.size() < sizeof(dtMeshHeader)) {
        err = "too short for a nav mesh header";
        return false;
    }
    const auto h = ReadAt<dtMeshHeader>(bytes, 0);
    if (h.magic != DT_NAVMESH_MAGIC) {
        err = "not nav mesh data (wrong magic)";
        return false;
    }
    if (h.version != DT_NAVMESH_VERSION) {
        err = "nav mesh data version " + std::to_string(h.version) + ", expected " + std::to_string(DT_NAVMESH_VERSION);
        return false;
    }
    // Bounding the counts first keeps the layout sums and loops below within a sane range; a
    // negative count would otherwise turn into a bad offset.
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                  h.bvNodeCount, h.offMeshConCount})
        if (n < 0 || n > (1 << 24)) {
            err = "nav mesh data has an impossible count";
            return false;
        }
    // One detail mesh per polygon is required because the loop below uses the polygon index for
    // both arrays.
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount || h.detailMeshCount != h.polyCount) {
        err = "nav mesh data does not have the layout this engine bakes";
        return false;
    }
    const TileLayout at(h);
    // An exact size match means the sections the header describes fill the bytes completely, so an
    // index below its section's count stays inside the data.
    if (at.end != i64(bytes.size())) {
        err = "nav mesh data is " + std::to_string(bytes.size()) + " bytes, its header needs " + std::to_string(at.end);
        return false;
    }
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = ReadAt<dtPoly>(bytes, at.polys + i64(i) * i64(sizeof(dtPoly)));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND) {
            err = "nav mesh polygon " + std::to_string(i) + " is damaged";
            return false;
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            // Neighbours are stored as index + 1, with 0 for a border edge, so a value equal to
            // polyCount is still valid. With 10 polygons, 10 means polygon 9 and 11 is refused.
            const unsigned nei = poly.neis[j];
            if (poly.verts[j] >= h.vertCount || (!(nei & DT_EXT_LINK) && nei > unsigned(h.polyCount))) {
                err = "nav mesh polygon " + std::to_string(i) + " points outside the data";
                return false;
            }
        }
        const auto detail = ReadAt<dtPolyDetail>(bytes, at.detailMeshes + i64(i) * i64(sizeof(dtPolyDetail)));
        if (i64(detail.vertBase) + detail.vertCount > h.detailVertCount ||
            i64(detail.triBase) + detail.triCount > h.detailTriCount) {
            err = "nav mesh height detail " + std::to_string(i) + " points outside the data";
            return false;
        }
        // A detail triangle takes 4 bytes, the first three being vertex indices. Low values pick
        // the polygon's own corners and the rest its extra detail vertices: with 5 corners and 2
        // extra vertices, 0 to 6 are valid.
        for (unsigned t = 0; t < detail.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (uint8_t(bytes[size_t(at.detailTris + 4 * (i64(detail.triBase) + t) + k)]) >=
                    poly.vertCount + detail.vertCount) {
                    err = "nav mesh height detail " + std::to_string(i) + " is damaged";
                    return false;
                }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto node = ReadAt<dtBVNode>(bytes, at.bvTree + i64(i) * i64(sizeof(dtBVNode)));
        // A node with i >= 0 is a leaf naming a polygon; a negative i is the distance to skip when
        // the node's box is missed. Node 3 with i = -4 skips to 7, which is accepted when there
        // are 7 nodes, since that just ends the walk, but refused when there are 6.
        if (node.i >= h.polyCount || (node.i < 0 && i64(i) - node.i > h.bvNodeCount)) {
            err = "nav mesh search tree is damaged";
            return false;
        }
    }
    return true;
}

// Starts from the crowd's current set 0, so fields not assigned here keep Detour's defaults. A new
// crowd starts with those defaults again, which is why RebuildCrowd calls this after each
// successful init.
void SetAvoidance(dtCrowd& crowd) {
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
    p.velBias = 0.5f;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 3;
    crowd.setObstacleAvoidanceParams(0, &p);
}

// The two pointer lists do not own their entries. Published data is what queries and stepping see;
// alive also covers data that is not published.
struct RegistryState {
    std::vector<ObjectId> surfaces;  // on, in switch-on order
    std::vector<NavData*> published;
    std::vector<NavData*> alive;  // every NavData that exists
};
RegistryState& R() {
    static RegistryState r;
    return r;
}

void StepAgents();
void DropSceneSurfaces();

// The initializer runs for its side effect of registering the hooks. The reset handler leaves
// alive untouched, because existing NavData objects still remove themselves from it when
// destroyed.
const bool kInstalled = [] {
    World::Get().AddHook(
        Phase::PostUpdate, [] { StepAgents(); }, kCrowdHookOrder);
    World::Get().AddHook(Phase::SceneUnload, [] { DropSceneSurfaces(); });
    World::AddResetHandler([] {
        R().surfaces.clear();
        R().published.clear();
    });
    return true;
}();

// Each pass finishes for all agents before the next begins. Attaching one agent can rebuild a
// crowd and lose the targets of the others, so requests wait until the syncs are done. Liveness is
// tested again in each pass, so an agent switched off by an earlier one is skipped.
void StepAgents() {
    std::vector<NavMeshAgent*> agents = World::Get().FindAll<NavMeshAgent>();
    if (agents.empty()) return;
    const float dt = Time::DeltaTime();
    auto live = [](NavMeshAgent* a) { return !a->IsPendingDestroy() && a->IsActiveAndEnabled(); };
    for (NavMeshAgent* a : agents)
        if (live(a)) AgentAccess::Sync(*a);
    for (NavMeshAgent* a : agents)
        if (live(a)) AgentAccess::Request(*a);
    // With dt at zero the crowds stand still, but Apply still runs.
    if (dt > 0.0f)
        for (NavData* d : R().published)
            if (d->HasAgents()) d->Step(dt);
    for (NavMeshAgent* a : agents)
        if (live(a)) AgentAccess::Apply(*a, dt);
}

// The unloaded scene's surfaces normally went with their OnDisable/OnDestroy; this
// catches any left, so no crowd outlives its scene. Persistent surfaces stay.
void DropSceneSurfaces() {
    const Scene* persistent = &World::Get().PersistentScene();
    // Walks a copy, so the loop stays valid if dropping a surface changes the registry list.
    std::vector<ObjectId> ids = R().surfaces;
    for (ObjectId id : ids) {
        auto* s = dynamic_cast<NavMeshSurface*>(ObjectTable::Lookup(id));
        if (s && s->GetGameObject().GetScene() != persistent) SurfaceAccess::Drop(*s);
    }
}

}  // namespace

// ------------------------------------------------------------------ NavData
std::unique_ptr<NavData> NavData::Create(std::string bytes, ObjectId owner, float agentRadius, std::string& err) {
    if (!CheckTileData(bytes, err)) return nullptr;
    std::unique_ptr<NavData> d(new NavData());
    // From here on an early return destroys d, and the destructor takes it off this list and frees
    // whatever was built so far.
    R().alive.push_back(d.get());
    d->serial_ = gNextSerial++;
    d->owner_ = owner;
    d->bytes_ = std::move(bytes);
    d->mesh_ = dtAllocNavMesh();
    // The mesh gets its own copy because Detour writes links into tile data while adding it;
    // bytes_ stays as it was passed in.
    auto* copy = static_cast<unsigned char*>(dtAlloc(int(d->bytes_.size()), DT_ALLOC_PERM));
    if (!d->mesh_ || !copy) {
        dtFree(copy);
        err = "out of memory for the nav mesh";
        return nullptr;
    }
    std::memcpy(copy, d->bytes_.data(), d->bytes_.size());
    if (dtStatusFailed(d->mesh_->init(copy, int(d->bytes_.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);  // the mesh owns the data only once its tile was added
        err = "Detour refused the nav mesh data";
        return nullptr;
    }
    d->query_ = dtAllocNavMeshQuery();
    if (!d->query_ || dtStatusFailed(d->query_->init(d->mesh_, kQueryNodes))) {
        err = "out of memory for nav mesh queries";
        return nullptr;
    }
    d->FindIslands();
    // The floor keeps the crowd's maximum radius above zero: an agentRadius of 0 gives 0.1.
    d->crowdMaxRadius_ = std::max(agentRadius, 0.1f);
    if (!d->RebuildCrowd(kFirstCrowdCapacity, d->crowdMaxRadius_)) {
        err = "out of memory for the crowd";
        return nullptr;
    }
    return d;
}

// The crowd and the query both point into the mesh, so the mesh is freed last. Members may still
// be null when Create gave up early.
NavData::~NavData() {
    auto& alive = R().alive;
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    Registry::Unpublish(this);
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

int NavData::PolygonCount() const {
    if (!mesh_) return 0;
    // The cast to const selects Detour's public getTile; the non-const overload is private.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

bool NavData::Nearest(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when no polygon lies in the box, so both are tested.
    // The out point is left alone on failure.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &halfExtents.x, &filter_, &ref, nearest)) || !ref) return false;
    out.ref = ref;
    out.position = {nearest[0], nearest[1], nearest[2]};
    out.distance = glm::length(out.position - p);
    return true;
}

bool NavData::NearestAnywhere(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const dtMeshHeader* h = static_cast<const dtNavMesh*>(mesh_)->getTile(0)->header;
    const glm::vec3 lo(h->bmin[0], h->bmin[1], h->bmin[2]), hi(h->bmax[0], h->bmax[1], h->bmax[2]);
    // The box around p that holds the whole surface.
    const glm::vec3 cover = glm::max(glm::abs(p - lo), glm::abs(hi - p));
    glm::vec3 e = halfExtents;
    for (;;) {
        if (Nearest(p, e, out)) return true;
        if (glm::all(glm::greaterThanEqual(e, cover))) return false;
        // Quadruples the box but caps it at the size that covers the surface. From (1, 2, 1) with
        // a cover of (50, 3, 20) the tries are (1, 2, 1), (4, 3, 4), (16, 3, 16) and (50, 3, 20),
        // then the search gives up. The inner max stops an axis that began larger than the cover
        // from shrinking.
        e = glm::min(e * 4.0f, glm::max(cover, halfExtents));
    }
}

float NavData::HeightOn(dtPolyRef ref, glm::vec3 p) const {
    float h = p.y;
    if (dtStatusFailed(query_->getPolyHeight(ref, &p.x, &h))) return p.y;
    return h;
}

void NavData::FindIslands() {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    const int n = tile->header->polyCount;
    island_.assign(size_t(n), -1);
    // The inverted start bounds are replaced by the first vertex of each polygon.
    polyMin_.assign(size_t(n), glm::vec3(1e30f));
    polyMax_.assign(size_t(n), glm::vec3(-1e30f));
    for (int i = 0; i < n; ++i) {
        const dtPoly& poly = tile->polys[i];
        for (int j = 0; j < poly.vertCount; ++j) {
            const glm::vec3 v = V(&tile->verts[poly.verts[j] * 3]);
            polyMin_[size_t(i)] = glm::min(polyMin_[size_t(i)], v);
            polyMax_[size_t(i)] = glm::max(polyMax_[size_t(i)], v);
        }
    }
    // Flood fill over shared edges (one tile: every neighbour is an internal one).
    int islands = 0;
    // An explicit stack avoids deep recursion on large surfaces. Polygons are marked when pushed,
    // not when popped, so none is pushed twice.
    std::vector<int> stack;
    for (int first = 0; first < n; ++first) {
        if (island_[size_t(first)] >= 0) continue;
        island_[size_t(first)] = islands;
        stack.push_back(first);
        while (!stack.empty()) {
            const dtPoly& poly = tile->polys[stack.back()];
            stack.pop_back();
            for (int j = 0; j < poly.vertCount; ++j) {
                const unsigned nei = poly.neis[j];
                if (nei == 0 || (nei & DT_EXT_LINK)) continue;
                const int k = int(nei) - 1;
                if (island_[size_t(k)] < 0) {
                    island_[size_t(k)] = islands;
                    stack.push_back(k);
                }
            }
        }
        ++islands;
    }
}

// Strips the ref down to its polygon index, which is also the index into island_; an index out of
// range gives -1.
int NavData::IslandOf(dtPolyRef ref) const {
    const unsigned ip = mesh_->decodePolyIdPoly(ref);
    return ip < island_.size() ? island_[ip] : -1;
}

// Compares island numbers first, so a point on the same island costs no search. Otherwise it scans
// the polygons of the starting island and keeps the closest point found.
bool NavData::NearestReachable(dtPolyRef from, const SurfacePoint& p, SurfacePoint& out, bool& partial) const {
    const int island = IslandOf(from);
    partial = island != IslandOf(p.ref);
    if (!partial) {
        out = p;
        return true;
    }
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    const dtPolyRef base = mesh_->getPolyRefBase(tile);
    float best = 1e30f;
    for (size_t i = 0; i < island_.size(); ++i) {
        if (island_[i] != island) continue;
        // Bounds first: most polygons are farther than the best point so far.
        const glm::vec3 gap = glm::max(glm::max(polyMin_[i] - p.position, p.position - polyMax_[i]), glm::vec3(0.0f));
        // The gap is zero on an axis where p lies within the bounds. For bounds 2 to 5, x = 7
        // gives max(-5, 2) = 2 and x = 3 gives max(-1, -2), clamped to 0. Both sides of the test
        // are squared distances.
        if (glm::dot(gap, gap) >= best) continue;
        float c[3];
        // The tile's base ref has polygon index 0, so or-ing in i yields the ref of polygon i.
        const dtPolyRef ref = base | dtPolyRef(i);
        if (dtStatusFailed(query_->closestPointOnPoly(ref, &p.position.x, c, nullptr))) continue;
        const glm::vec3 q = V(c);
        const float d2 = glm::dot(q - p.position, q - p.position);
        if (d2 < best) {
            best = d2;
            out.ref = ref;
            out.position = q;
        }
    }
    out.distance = std::sqrt(best);
    // If no polygon gave a point, best is still 1e30 and the result is false, with ref and
    // position not written.
    return best < 1e30f;
}

bool NavData::RebuildCrowd(int capacity, float maxRadius) {
    // What an agent carries over to the new crowd. Its move target is not included, which is why
    // the generation counter is raised.
    struct Kept {
        uint64_t agent;
        float pos[3];
        float vel[3];
        dtCrowdAgentParams params;
    };
    std::vector<Kept> kept;
    if (crowd_)
        for (auto& [agent, slot] : slots_) {
            const dtCrowdAgent* a = crowd_->getAgent(slot);
            Kept k;
            k.agent = agent;
            dtVcopy(k.pos, a->npos);
            dtVcopy(k.vel, a->vel);
            k.params = a->params;
            kept.push_back(k);
        }
    // Slots in agent id order so a rebuilt crowd is the same whatever the map's order.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.agent < b.agent; });
    // The old crowd goes before the new one is made, so the agents must be copied out above. On
    // failure crowd_ is null and slots_ is empty, a state that AddAgent, RemoveAgent and Step
    // check for.
    dtFreeCrowd(crowd_);
    slots_.clear();
    crowd_ = dtAllocCrowd();
    if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_)) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return false;
    }
    SetAvoidance(*crowd_);
    crowdCapacity_ = capacity;
    crowdMaxRadius_ = maxRadius;
    ++crowdGeneration_;
    for (const Kept& k : kept) {
        int slot = crowd_->addAgent(k.pos, &k.params);
        if (slot < 0) continue;
        // Adding an agent resets its velocity, so the saved one is put back afterwards to keep it
        // moving smoothly.
        dtVcopy(crowd_->getEditableAgent(slot)->vel, k.vel);
        slots_[k.agent] = slot;
    }
    return true;
}

int NavData::AddAgent(ObjectId agent, glm::vec3 position, const dtCrowdAgentParams& params) {
    // Dropping any earlier entry first means adding the same agent twice replaces it instead of
    // using two slots.
    RemoveAgent(agent);
    if (!crowd_) return -1;
    const bool full = int(slots_.size()) >= crowdCapacity_;
    // Capacity and maximum radius are fixed when a crowd is initialised, so exceeding either needs
    // a rebuild. The 33rd agent takes 32 to 64, while a wider agent in a crowd with room raises
    // only the radius.
    if (full || params.radius > crowdMaxRadius_)
        if (!RebuildCrowd(full ? crowdCapacity_ * 2 : crowdCapacity_, std::max(crowdMaxRadius_, params.radius)))
            return -1;
    int slot = crowd_->addAgent(&position.x, &params);
    if (slot < 0) return -1;
    slots_[agent.Packed()] = slot;
    return slot;
}

void NavData::RemoveAgent(ObjectId agent) {
    auto it = slots_.find(agent.Packed());
    if (it == slots_.end()) return;
    if (crowd_) crowd_->removeAgent(it->second);
    slots_.erase(it);
}

// A rebuild can give an agent a different slot, so look it up here after any AddAgent instead of
// keeping the old number.
int NavData::SlotOf(ObjectId agent) const {
    auto it = slots_.find(agent.Packed());
    return it == slots_.end() ? -1 : it->second;
}

void NavData::Step(float dt) {
    if (crowd_) crowd_->update(dt, nullptr);
}

// ------------------------------------------------------------------ registry
namespace Registry {

// Adding a surface that is already listed keeps its place in the order.
void AddSurface(NavMeshSurface& s) {
    auto& v = R().surfaces;
    if (std::find(v.begin(), v.end(), s.Id()) == v.end()) v.push_back(s.Id());
}

void RemoveSurface(NavMeshSurface& s) {
    auto& v = R().surfaces;
    v.erase(std::remove(v.begin(), v.end(), s.Id()), v.end());
}

// Null and repeated pointers are ignored, so one crowd cannot be stepped twice in a frame.
void Publish(NavData* d) {
    auto& v = R().published;
    if (d && std::find(v.begin(), v.end(), d) == v.end()) v.push_back(d);
}

void Unpublish(NavData* d) {
    auto& v = R().published;
    v.erase(std::remove(v.begin(), v.end(), d), v.end());
}

// Returns the live list, not a copy: a Publish or Unpublish while a caller loops over it would
// invalidate the loop.
const std::vector<NavData*>& Ready() {
    std::vector<ObjectId> ids = R().surfaces;  // a bake may switch surfaces on or off
    for (ObjectId id : ids)
        if (auto* s = dynamic_cast<NavMeshSurface*>(ObjectTable::Lookup(id))) SurfaceAccess::EnsureBaked(*s);
    return R().published;
}

NavData* BySerial(uint64_t serial) {
    for (NavData* d : R().published)
        if (d->Serial() == serial) return d;
    return nullptr;
}

NavData* AliveBySerial(uint64_t serial) {
    for (NavData* d : R().alive)
        if (d->Serial() == serial) return d;
    return nullptr;
}

// Going through Ready means a lookup can trigger pending bakes. The strict comparison lets the
// surface published first win a tie, and out is not written when nothing is found.
NavData* NearestSurface(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) {
    NavData* best = nullptr;
    for (NavData* d : Ready()) {
        SurfacePoint sp;
        if (d->Nearest(p, halfExtents, sp) && (!best || sp.distance < out.distance)) {
            best = d;
            out = sp;
        }
    }
    return best;
}

}  // namespace Registry
}  // namespace tw::navdetail
