/*
 * Collects world-space triangles from the scene, turns them into Detour data and hands that to the
 * registry, where agents and queries find it. A bake and a load both end in Install, the one place
 * that sets data_. A hash of geometry and checked settings travels with the data, so a saved file
 * is accepted only while the scene still gives the same hash. The registry is given a raw pointer
 * to data_, so the data must be unpublished before it is freed. bakeTried_ keeps Start and
 * on-demand requests from repeating an attempt, even a failed one.
 */
#include "engine/nav/surface.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/agent.h"
#include "engine/nav/detail/bake.h"
#include "engine/nav/detail/baked_file.h"
#include "engine/nav/detail/runtime.h"
#include "engine/nav/geometry.h"

namespace tw {

TW_REGISTER(NavMeshSurface) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius_);
    t.Field("agentHeight", &NavMeshSurface::agentHeight_);
    t.Field("maxSlope", &NavMeshSurface::maxSlope_);
    t.Field("stepHeight", &NavMeshSurface::stepHeight_);
    t.Field("cellSize", &NavMeshSurface::cellSize_);
    t.Field("cellHeight", &NavMeshSurface::cellHeight_);
    t.Field("layerMask", &NavMeshSurface::layerMask_);
    t.Field("bakedData", &NavMeshSurface::bakedData_);
    t.State("baked", &NavMeshSurface::baked_);
    t.Op("Bake", &NavMeshSurface::Bake);
}

namespace {

using navdetail::BakeInput;
using navdetail::BakeSettings;

// Bumped when the bake turns the same input into different data, so older bakedData
// files read as stale.
constexpr uint64_t kBakeRecipe = 1;

// Reads the field through the type registry, so the collider's class need not be known here. On
// false, `out` may already hold some of the components.
bool ReadVec3(const Component& c, const char* name, glm::vec3& out) {
    const FieldInfo* f = c.Type().FindField(name);
    if (!f || f->isStatic || f->typeName != "vec3" || !f->toJson) return false;
    const Json j = f->toJson(&c);
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[size_t(i)].is_number()) return false;
        out[i] = j[size_t(i)].get<float>();
    }
    return true;
}

// A bool field's value, or `otherwise` when the type has no such field.
bool ReadBool(const Component& c, const char* name, bool otherwise) {
    const FieldInfo* f = c.Type().FindField(name);
    if (!f || f->isStatic || f->typeName != "bool" || !f->toJson) return otherwise;
    const Json j = f->toJson(&c);
    return j.is_boolean() ? j.get<bool>() : otherwise;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Appends one source's usable triangles and the vertices they use; returns how many
// triangles were unusable (an index out of range or a corner that is not a point).
int Append(const std::vector<glm::vec3>& verts, const std::vector<int>& indices, bool walkable, BakeInput& in) {
    // Indices left over after the last full triple count as unusable too: 7 indices give 1.
    int bad = int(indices.size() % 3);
    const int n = int(verts.size());
    // Vertices are copied on first use, so ones that no usable triangle refers to stay out of the
    // bake and its hash. If `in` already holds 8 vertices, the first one placed here becomes index
    // 8.
    std::vector<int> placed(verts.size(), -1);  // source vertex -> index in `in`
    auto place = [&](int k) {
        if (placed[size_t(k)] < 0) {
            placed[size_t(k)] = int(in.verts.size());
            in.verts.push_back(verts[size_t(k)]);
        }
        return placed[size_t(k)];
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n || !Finite(verts[size_t(a)]) ||
            !Finite(verts[size_t(b)]) || !Finite(verts[size_t(c)])) {
            ++bad;
            continue;
        }
        // A braced list is evaluated left to right, so vertices get the same numbers on each run;
        // InputHash depends on that order.
        in.indices.insert(in.indices.end(), {place(a), place(b), place(c)});
        in.walkable.push_back(walkable);
    }
    return bad;
}

}  // namespace

NavMeshSurface::NavMeshSurface() = default;

// Unpublishes before the members go, so the registry is not left with a pointer to freed data.
NavMeshSurface::~NavMeshSurface() {
    DropData();
    navdetail::Registry::RemoveSurface(*this);
}

// Data kept from before a switch-off is published again without a new bake.
void NavMeshSurface::OnEnable() {
    on_ = true;
    navdetail::Registry::AddSurface(*this);
    if (data_) navdetail::Registry::Publish(data_.get());
}

// Does nothing when an agent or query has already forced the bake, or when Bake or LoadBakedData
// ran before Start.
void NavMeshSurface::Start() {
    if (!data_ && !bakeTried_) LoadOrBake();
}

// data_ itself stays, ready for the next OnEnable.
void NavMeshSurface::OnDisable() {
    on_ = false;
    navdetail::Registry::RemoveSurface(*this);
    if (data_) navdetail::Registry::Unpublish(data_.get());
}

void NavMeshSurface::OnDestroy() {
    DropData();
    navdetail::Registry::RemoveSurface(*this);
}

int NavMeshSurface::PolygonCount() const { return data_ ? data_->PolygonCount() : 0; }

// Replaces each bad setting by its default and reports them all in one warning. The member fields
// keep their values, so the warning comes again at the next bake or load.
BakeSettings NavMeshSurface::CheckedSettings() const {
    std::string bad;
    auto check = [&](const char* name, float v, float lo, float hi, float def) {
        // NaN fails both comparisons and so gets the default, as a value out of range does: an
        // agentRadius of -1 becomes 0.5.
        if (v >= lo && v <= hi) return v;
        std::ostringstream s;
        s << (bad.empty() ? "" : ", ") << name << " " << v << " (using " << def << ")";
        bad += s.str();
        return def;
    };
    BakeSettings s;
    s.agentRadius = check("agentRadius", agentRadius_, 0.0f, 10.0f, 0.5f);
    s.agentHeight = check("agentHeight", agentHeight_, 0.05f, 50.0f, 2.0f);
    s.maxSlope = check("maxSlope", maxSlope_, 0.0f, 89.0f, 45.0f);
    s.stepHeight = check("stepHeight", stepHeight_, 0.0f, 10.0f, 0.4f);
    s.cellSize = check("cellSize", cellSize_, 0.01f, 10.0f, 0.15f);
    s.cellHeight = check("cellHeight", cellHeight_, 0.01f, 10.0f, 0.1f);
    if (!bad.empty()) Log::Warning("NavMeshSurface on '" + Name() + "': settings out of range: " + bad);
    return s;
}

void NavMeshSurface::CollectGeometry(BakeInput& in) const {
    const Transform& self = GetTransform();
    auto visit = [&](const GameObject& g) {
        if (!g.IsStatic() && !g.GetTransform().IsChildOf(self)) return true;
        // The range test comes first because shifting a 32-bit value by 32 or more, or by a
        // negative count, is undefined. Layer 3 with mask 8 passes: 8 >> 3 is 1.
        if (g.Layer() < 0 || g.Layer() > 31 || !((uint32_t(layerMask_) >> g.Layer()) & 1u)) return true;
        if (g.GetComponent<NavMeshAgent>()) return true;
        const glm::mat4 toWorld = g.GetTransform().LocalToWorldMatrix();
        for (const auto& c : g.Components()) {
            if (c->IsPendingDestroy()) continue;
            std::vector<glm::vec3> verts;
            std::vector<int> indices;
            bool walkable = true;
            // Tested before the Collider branch, so a component that is both adds its triangles
            // once, through its own method.
            if (auto* src = dynamic_cast<const NavGeometrySource*>(c.get())) {
                src->CollectTriangles(verts, indices);
                walkable = src->IsNavWalkable();
            } else if (c->Type().IsA("Collider")) {
                glm::vec3 center, size;
                // A collider without both vec3 fields is passed over silently, since only boxes
                // can be read this way.
                if (!ReadVec3(*c, "center", center) || !ReadVec3(*c, "size", size)) continue;
                if (ReadBool(*c, "isTrigger", false) || !ReadBool(*c, "enabled", true)) continue;
                NavGeometry::AppendBox(toWorld, center, size, verts, indices);
            } else {
                continue;
            }
            if (int bad = Append(verts, indices, walkable, in))
                Log::Warning("NavMeshSurface on '" + Name() + "': " + c->Type().name + " on '" + g.Name() + "' gave " +
                             std::to_string(bad) + " unusable triangles; they are left out");
        }
        return true;
    };
    // Outside a scene only the surface's own object and those below it can be visited.
    const Scene* scene = GetGameObject().GetScene();
    if (!scene) {
        GetGameObject().VisitDepthFirst(false, visit);
        return;
    }
    for (const auto& root : scene->Roots()) root->VisitDepthFirst(false, visit);
}

// Chains one hash through the recipe number, settings, vertices, indices and walkable flags. It
// depends on order: the same triangles visited in another sequence give another hash, and a saved
// bake then reads as stale. Since the checked settings go in, an out-of-range value hashes like
// its default.
uint64_t NavMeshSurface::InputHash(const BakeInput& in, const BakeSettings& s) const {
    using navdetail::Fnv1a;
    uint64_t h = Fnv1a(&kBakeRecipe, sizeof(kBakeRecipe));
    const float settings[] = {s.agentRadius, s.agentHeight, s.maxSlope, s.stepHeight, s.cellSize, s.cellHeight};
    h = Fnv1a(settings, sizeof(settings), h);
    h = Fnv1a(in.verts.data(), in.verts.size() * sizeof(glm::vec3), h);
    h = Fnv1a(in.indices.data(), in.indices.size() * sizeof(int), h);
    // std::vector<bool> packs its bits and has no plain array to hash, so the flags go in one by
    // one.
    for (bool w : in.walkable) h = Fnv1a(&w, 1, h);
    return h;
}

// The new data is created before the old is dropped, so bytes that Detour refuses leave the
// current surface in place. It is published only while the component is on; otherwise OnEnable
// does that later.
bool NavMeshSurface::Install(std::string bytes, uint64_t inputHash, float agentRadius, std::string& err) {
    auto d = navdetail::NavData::Create(std::move(bytes), Id(), agentRadius, err);
    if (!d) return false;
    DropData();
    data_ = std::move(d);
    inputHash_ = inputHash;
    baked_ = true;
    if (on_) navdetail::Registry::Publish(data_.get());
    return true;
}

void NavMeshSurface::DropData() {
    // Must come before the reset, while the pointer is still valid.
    if (data_) navdetail::Registry::Unpublish(data_.get());
    data_.reset();
    baked_ = false;
}

// Drops the old surface first, so after a failure there is none. bakeTried_ is set even then,
// which stops EnsureBaked from baking again at each request; only another explicit call tries
// anew.
bool NavMeshSurface::Bake() {
    bakeTried_ = true;
    DropData();
    const BakeSettings s = CheckedSettings();
    BakeInput in;
    CollectGeometry(in);
    std::string bytes, err;
    int polygons = 0;
    if (!navdetail::BuildTileData(in, s, bytes, polygons, err) ||
        !Install(std::move(bytes), InputHash(in, s), s.agentRadius, err)) {
        Log::Warning("NavMeshSurface.Bake on '" + Name() + "': " + err);
        return false;
    }
    return true;
}

// Each way the file can fail falls through to Bake. LoadBakedData logs its own reason, so only a
// file not found or not readable is reported here.
void NavMeshSurface::LoadOrBake() {
    bakeTried_ = true;
    if (!bakedData_.empty()) {
        const std::string who = "NavMeshSurface on '" + Name() + "': bakedData '" + bakedData_ + "'";
        if (auto file = Assets::FindFile(bakedData_)) {
            if (auto bytes = Assets::ReadFile(*file)) {
                if (LoadBakedData(*bytes, Assets::DisplayName(*file))) return;
            } else {
                Log::Warning(who + " cannot be read");
            }
        } else {
            Log::Warning(who + " is not along the asset search path");
        }
        Log::Info("NavMeshSurface on '" + Name() + "': baking instead of loading");
    }
    Bake();
}

// Uses the hash stored at install, not one of the scene as it is now: if geometry moved after the
// bake, the saved file reads as stale when loaded.
std::string NavMeshSurface::BakedDataBytes() const {
    return data_ ? navdetail::EncodeBakedFile(inputHash_, data_->Bytes()) : std::string();
}

bool NavMeshSurface::SaveBakedData(const std::filesystem::path& file) const {
    if (!data_) {
        Log::Warning("NavMeshSurface.SaveBakedData on '" + Name() + "': nothing is baked");
        return false;
    }
    const std::string bytes = BakedDataBytes();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.good()) {
        Log::Warning("NavMeshSurface.SaveBakedData on '" + Name() + "': cannot write " + Assets::DisplayName(file));
        return false;
    }
    return true;
}

// Checks run from damaged bytes to stale hash to Detour's own verdict, and nothing in the surface
// changes until Install succeeds. The geometry is collected even for a load, because the hash
// needs it; what is saved is the build.
bool NavMeshSurface::LoadBakedData(std::string_view bytes, const std::string& fileName) {
    const std::string who = "NavMeshSurface on '" + Name() + "': " + fileName + ": ";
    uint64_t hash = 0;
    std::string tile, err;
    if (!navdetail::DecodeBakedFile(bytes, hash, tile, err)) {
        Log::Warning(who + err);
        return false;
    }
    BakeInput in;
    CollectGeometry(in);
    const BakeSettings s = CheckedSettings();
    if (hash != InputHash(in, s)) {
        Log::Warning(who + "baked from other geometry or settings than the scene has now");
        return false;
    }
    if (!Install(std::move(tile), hash, s.agentRadius, err)) {
        Log::Warning(who + err);
        return false;
    }
    bakeTried_ = true;
    return true;
}

// ------------------------------------------------------------------ registry hooks
namespace navdetail {
// Called for a surface that may not have started: it does Start's work early, and Start then finds
// it done.
void SurfaceAccess::EnsureBaked(NavMeshSurface& s) {
    if (!s.data_ && !s.bakeTried_) s.LoadOrBake();
}
// bakeTried_ stays as it is, so a surface that had baked is not rebuilt on demand after this.
void SurfaceAccess::Drop(NavMeshSurface& s) {
    s.DropData();
    Registry::RemoveSurface(s);
}
}  // namespace navdetail

}  // namespace tw
