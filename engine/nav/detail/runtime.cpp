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
#include "engine/nav/surface.h"

namespace tw::navdetail {
namespace {

constexpr int kQueryNodes = 4096;
constexpr int kFirstCrowdCapacity = 32;
// Runs after the tweens of PostUpdate, so a tween that moves an agent is seen this frame.
constexpr int kCrowdHookOrder = 100;

uint64_t gNextSerial = 1;

using i64 = long long;

i64 Align4(i64 n) { return (n + 3) & ~i64(3); }

// Where each section of a tile starts, from the counts of its header (dtNavMesh::addTile
// lays the data out the same way).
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

template <class T>
T ReadAt(const std::string& bytes, i64 offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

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
        err = "nav mesh data version " + std::to_string(h.version) + ", expected " +
              std::to_string(DT_NAVMESH_VERSION);
        return false;
    }
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                  h.bvNodeCount, h.offMeshConCount})
        if (n < 0 || n > (1 << 24)) {
            err = "nav mesh data has an impossible count";
            return false;
        }
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount || h.detailMeshCount != h.polyCount) {
        err = "nav mesh data does not have the layout this engine bakes";
        return false;
    }
    const TileLayout at(h);
    if (at.end != i64(bytes.size())) {
        err = "nav mesh data is " + std::to_string(bytes.size()) + " bytes, its header needs " +
              std::to_string(at.end);
        return false;
    }
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = ReadAt<dtPoly>(bytes, at.polys + i64(i) * i64(sizeof(dtPoly)));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND) {
            err = "nav mesh polygon " + std::to_string(i) + " is damaged";
            return false;
        }
        for (int j = 0; j < poly.vertCount; ++j) {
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
        if (node.i >= h.polyCount || (node.i < 0 && i64(i) - node.i > h.bvNodeCount)) {
            err = "nav mesh search tree is damaged";
            return false;
        }
    }
    return true;
}

void SetAvoidance(dtCrowd& crowd) {
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
    p.velBias = 0.5f;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 3;
    crowd.setObstacleAvoidanceParams(0, &p);
}

struct RegistryState {
    std::vector<ObjectId> surfaces;  // on, in switch-on order
    std::vector<NavData*> published;
};
RegistryState& R() {
    static RegistryState r;
    return r;
}

void StepAgents();
void DropSceneSurfaces();

const bool kInstalled = [] {
    World::Get().AddHook(Phase::PostUpdate, [] { StepAgents(); }, kCrowdHookOrder);
    World::Get().AddHook(Phase::SceneUnload, [] { DropSceneSurfaces(); });
    World::AddResetHandler([] {
        R().surfaces.clear();
        R().published.clear();
    });
    return true;
}();

void StepAgents() {
    std::vector<NavMeshAgent*> agents = World::Get().FindAll<NavMeshAgent>();
    if (agents.empty()) return;
    const float dt = Time::DeltaTime();
    auto live = [](NavMeshAgent* a) { return !a->IsPendingDestroy() && a->IsActiveAndEnabled(); };
    for (NavMeshAgent* a : agents)
        if (live(a)) AgentAccess::Sync(*a);
    for (NavMeshAgent* a : agents)
        if (live(a)) AgentAccess::Request(*a);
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
    d->serial_ = gNextSerial++;
    d->owner_ = owner;
    d->bytes_ = std::move(bytes);
    d->mesh_ = dtAllocNavMesh();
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
    d->crowdMaxRadius_ = std::max(agentRadius, 0.1f);
    if (!d->RebuildCrowd(kFirstCrowdCapacity, d->crowdMaxRadius_)) {
        err = "out of memory for the crowd";
        return nullptr;
    }
    return d;
}

NavData::~NavData() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

int NavData::PolygonCount() const {
    if (!mesh_) return 0;
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

bool NavData::Nearest(glm::vec3 p, glm::vec3 halfExtents, SurfacePoint& out) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    dtPolyRef ref = 0;
    float nearest[3];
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
        e = glm::min(e * 4.0f, glm::max(cover, halfExtents));
    }
}

float NavData::HeightOn(dtPolyRef ref, glm::vec3 p) const {
    float h = p.y;
    if (dtStatusFailed(query_->getPolyHeight(ref, &p.x, &h))) return p.y;
    return h;
}

bool NavData::RebuildCrowd(int capacity, float maxRadius) {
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
    dtFreeCrowd(crowd_);
    slots_.clear();
    crowd_ = dtAllocCrowd();
    if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_)) return false;
    SetAvoidance(*crowd_);
    crowdCapacity_ = capacity;
    crowdMaxRadius_ = maxRadius;
    ++crowdGeneration_;
    for (const Kept& k : kept) {
        int slot = crowd_->addAgent(k.pos, &k.params);
        if (slot < 0) continue;
        dtVcopy(crowd_->getEditableAgent(slot)->vel, k.vel);
        slots_[k.agent] = slot;
    }
    return true;
}

int NavData::AddAgent(ObjectId agent, glm::vec3 position, const dtCrowdAgentParams& params) {
    RemoveAgent(agent);
    const bool full = int(slots_.size()) >= crowdCapacity_;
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
    crowd_->removeAgent(it->second);
    slots_.erase(it);
}

int NavData::SlotOf(ObjectId agent) const {
    auto it = slots_.find(agent.Packed());
    return it == slots_.end() ? -1 : it->second;
}

void NavData::Step(float dt) { crowd_->update(dt, nullptr); }

// ------------------------------------------------------------------ registry
namespace Registry {

void AddSurface(NavMeshSurface& s) {
    auto& v = R().surfaces;
    if (std::find(v.begin(), v.end(), s.Id()) == v.end()) v.push_back(s.Id());
}

void RemoveSurface(NavMeshSurface& s) {
    auto& v = R().surfaces;
    v.erase(std::remove(v.begin(), v.end(), s.Id()), v.end());
}

void Publish(NavData* d) {
    auto& v = R().published;
    if (d && std::find(v.begin(), v.end(), d) == v.end()) v.push_back(d);
}

void Unpublish(NavData* d) {
    auto& v = R().published;
    v.erase(std::remove(v.begin(), v.end(), d), v.end());
}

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
