// Physics2D settings and queries. Queries sync first, so transform writes and collider
// edits made since the last step are seen; "first" among several means scene order.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/2d/world2d_internal.h"

namespace tw::Physics2D {

namespace {

using phys2d::S;

constexpr float kLongestRay = 1e5f;  // longer rays lose float precision in the tree search

// Settles whether a query may report a fixture. A fixture whose id no longer finds a collider is
// refused. The range check on the layer comes before the shift, because shifting a 32-bit mask by
// a negative amount or by 32 and more is undefined. Layer 3 with mask 0x8 gives 0x8 >> 3 = 1 and
// passes; with mask 0x4 it gives 0 and fails.
bool Accept(const b2Fixture* f, uint32_t layerMask, bool includeTriggers) {
    if (f->IsSensor() && !includeTriggers) return false;
    Collider2D* c = phys2d::ColliderOf(f);
    if (!c) return false;
    int layer = c->GetGameObject().Layer();
    return layer >= 0 && layer < 32 && (layerMask >> layer) & 1u;
}

// Keeps the nearest accepted hit. Box2D reports fixtures in no useful order, but returning the
// hit's fraction clips the ray there, so a later report can only be nearer and may simply
// overwrite the earlier one.
class ClosestRay : public b2RayCastCallback {
public:
    ClosestRay(uint32_t mask, bool triggers) : mask_(mask), triggers_(triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        // -1 tells Box2D to ignore this fixture and go on with the ray unclipped; returning 0
        // would end the cast.
        if (!Accept(f, mask_, triggers_)) return -1.0f;
        fixture = f;
        this->point = point;
        this->normal = normal;
        this->fraction = fraction;
        return fraction;
    }
    b2Fixture* fixture = nullptr;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 0.0f};
    float fraction = 0.0f;

private:
    uint32_t mask_;
    bool triggers_;
};

// Every accepted fixture in a box whose shape passes `test`.
template <class Test>
class Gather : public b2QueryCallback {
public:
    Gather(uint32_t mask, bool triggers, Test test) : mask_(mask), triggers_(triggers), test_(test) {}
    bool ReportFixture(b2Fixture* f) override {
        // The tree search works on enlarged bounding boxes, so it also offers fixtures that are
        // merely close; the exact test has to decide.
        if (Accept(f, mask_, triggers_) && test_(f)) found.push_back(f);
        return true;
    }
    std::vector<b2Fixture*> found;

private:
    uint32_t mask_;
    bool triggers_;
    Test test_;
};

// Turns fixtures into colliders sorted by the order number that the last Sync gave their records.
// Those numbers are distinct, so the result does not depend on how the tree was walked.
std::vector<Collider2D*> InSceneOrder(const std::vector<b2Fixture*>& fixtures) {
    std::vector<std::pair<int, Collider2D*>> ranked;
    for (b2Fixture* f : fixtures) {
        Collider2D* c = phys2d::ColliderOf(f);
        phys2d::ColliderRecord* r = c ? phys2d::RecordOf(*c) : nullptr;
        if (r) ranked.push_back({r->order, c});
    }
    std::sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Collider2D*> out;
    for (auto& [order, c] : ranked) out.push_back(c);
    return out;
}

// Returns `bad` unchanged so that callers can chain checks with ||; the chain stops at the first
// fault and only that one is logged.
bool BadInput(const char* op, const char* what, bool bad) {
    if (bad)
        phys2d::WarnOnce(std::string("query") + op + what,
                         std::string("Physics2D.") + op + ": " + what + "; nothing found");
    return bad;
}

}  // namespace

glm::vec2 Gravity() { return S().gravity; }

// The value is stored even when no world exists, since EnsureWorld starts a new world with it.
// Existing bodies are woken because a sleeping body is not integrated and would ignore the new
// gravity.
void SetGravity(glm::vec2 g) {
    if (!phys2d::Finite(g)) {
        Log::Warning("Physics2D.SetGravity: gravity is not finite; unchanged");
        return;
    }
    S().gravity = g;
    if (b2World* w = S().world.get()) {
        w->SetGravity(phys2d::ToB2(g));
        for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
    }
}

RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float distance, uint32_t layerMask, bool includeTriggers) {
    RaycastHit2D hit;
    // The distance check is written as !(distance >= 0) so that NaN fails too. Infinity passes and
    // is cut to kLongestRay below.
    if (BadInput("Raycast", "origin or direction is not finite",
                 !phys2d::Finite(origin) || !phys2d::Finite(direction)) ||
        BadInput("Raycast", "direction is zero", direction == glm::vec2(0.0f)) ||
        BadInput("Raycast", "distance is negative or not a number", !(distance >= 0.0f)))
        return hit;
    phys2d::Sync();
    b2World* w = S().world.get();
    float len = std::min(distance, kLongestRay);
    // A ray of no length must not reach Box2D, whose tree search asserts that the two ends differ.
    if (!w || len <= 0.0f) return hit;
    glm::vec2 dir = glm::normalize(direction);
    ClosestRay ray(layerMask, includeTriggers);
    w->RayCast(&ray, phys2d::ToB2(origin), phys2d::ToB2(origin + dir * len));
    if (!ray.fixture) return hit;
    hit.collider = phys2d::ColliderOf(ray.fixture);
    hit.rigidbody = hit.collider ? hit.collider->AttachedRigidbody() : nullptr;
    hit.point = phys2d::ToGlm(ray.point);
    hit.normal = phys2d::ToGlm(ray.normal);
    hit.fraction = ray.fraction;
    // The fraction refers to the clamped length: with distance 5 and a surface 2 m away, Box2D
    // reports 0.4 and this gives 0.4 * 5 = 2.
    hit.distance = ray.fraction * len;
    return hit;
}

Collider2D* OverlapPoint(glm::vec2 point, uint32_t layerMask, bool includeTriggers) {
    if (BadInput("OverlapPoint", "point is not finite", !phys2d::Finite(point))) return nullptr;
    phys2d::Sync();
    b2World* w = S().world.get();
    if (!w) return nullptr;
    b2Vec2 p = phys2d::ToB2(point);
    auto test = [p](b2Fixture* f) { return f->TestPoint(p); };
    Gather<decltype(test)> g(layerMask, includeTriggers, test);
    b2AABB box;
    // A box reaching 1 mm to each side of the point only picks candidates; TestPoint has the last
    // word.
    box.lowerBound = p - b2Vec2(0.001f, 0.001f);
    box.upperBound = p + b2Vec2(0.001f, 0.001f);
    w->QueryAABB(&g, box);
    auto found = InSceneOrder(g.found);
    return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> OverlapCircleAll(glm::vec2 centre, float radius, uint32_t layerMask, bool includeTriggers) {
    if (BadInput("OverlapCircle", "centre is not finite", !phys2d::Finite(centre)) ||
        BadInput("OverlapCircle", "radius is negative or not finite", !(radius >= 0.0f) || !std::isfinite(radius)))
        return {};
    phys2d::Sync();
    b2World* w = S().world.get();
    if (!w) return {};
    b2CircleShape circle;
    circle.m_p = phys2d::ToB2(centre);
    // Radius 0 is allowed and becomes 0.1 mm, so the circle handed to Box2D keeps some extent.
    circle.m_radius = std::max(radius, 1e-4f);
    b2Transform identity;
    identity.SetIdentity();
    // The circle's centre is already in world coordinates, hence the identity transform; the
    // fixture's shape is in its body's space and needs the body's transform.
    auto test = [&](b2Fixture* f) {
        return b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform());
    };
    Gather<decltype(test)> g(layerMask, includeTriggers, test);
    b2AABB box;
    circle.ComputeAABB(&box, identity, 0);
    w->QueryAABB(&g, box);
    return InSceneOrder(g.found);
}

Collider2D* OverlapCircle(glm::vec2 centre, float radius, uint32_t layerMask, bool includeTriggers) {
    auto all = OverlapCircleAll(centre, radius, layerMask, includeTriggers);
    return all.empty() ? nullptr : all.front();
}

bool WorldExists() { return S().world != nullptr; }
// The counters do not sync as the queries do, so they show the world as the last sync or step left
// it.
int BodyCount() { return S().world ? S().world->GetBodyCount() : 0; }
int ColliderCount() {
    int n = 0;
    for (auto& [id, r] : S().colliders) n += r.fixture ? 1 : 0;
    return n;
}
int StepCount() { return S().steps; }

}  // namespace tw::Physics2D
