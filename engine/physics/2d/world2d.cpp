// The 2D world: making it on demand, pushing components into it before each step,
// writing bodies back after it, and turning the step's contacts and overlaps into
// callbacks. Component records are keyed by the component's packed id, so nothing
// here keeps a pointer to a scene object across frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/2d/world2d_internal.h"

namespace tw::phys2d {

namespace {

constexpr float kMinHalfSize = 0.005f;  // below this Box2D cannot build a polygon
constexpr float kMinRadius = 0.005f;
constexpr float kRadPerDeg = 3.14159265358979f / 180.0f;

// Drops the records together with the world, because they hold raw pointers to its bodies and
// fixtures. Gravity and the set of given warnings are left alone here; only the reset handler
// below restores those. Components still alive get new records at the next sync, starting from
// their fields.
void DestroyWorld() {
    State& s = S();
    s.bodies.clear();
    s.colliders.clear();
    s.bodyOrder.clear();
    s.touching.clear();
    s.overlapping.clear();
    s.stepEvents.clear();
    s.steps = 0;
    s.world.reset();  // frees every body and fixture without calling the listener
}

void Step();

// Registers the callbacks from a static object's constructor, before main. That works in whatever
// order files are initialised, because S() builds the state on first use.
struct Hooks {
    Hooks() {
        // After the 3D world's step, which uses the default order.
        World::Get().AddHook(
            Phase::FixedStep, [] { Step(); }, 10);
        World::Get().AddHook(Phase::SceneUnload, [] { DestroyWorld(); });
        World::AddResetHandler([] {
            DestroyWorld();
            S().gravity = {0.0f, -9.81f};
            S().warned.clear();
        });
    }
} gHooks;

// The user data holds the packed id that SyncCollider stored there, not an address. The const_cast
// is needed because Box2D's GetUserData is not a const method.
uint64_t IdOf(const b2Fixture* f) { return uint64_t(const_cast<b2Fixture*>(f)->GetUserData().pointer); }

std::string Describe(const Component& c) { return c.Type().name + " on '" + c.Name() + "'"; }

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Returns a usable value without touching the component's field. The bound itself is allowed:
// linearDrag 0 passes, -1 becomes the fallback 0. The key holds id and setting but not the value,
// so a second bad value for the same setting stays silent.
float SaneFloat(const Component& c, const char* setting, float v, float lo, float fallback) {
    if (Finite(v) && v >= lo) return v;
    WarnOnce(std::to_string(c.Id().Packed()) + setting,
             Describe(c) + ": " + setting + " " + Num(v) + " is out of range; using " + Num(fallback));
    return fallback;
}

// Separate from SaneFloat because zero must fail here, and SaneFloat accepts its lower bound.
float SaneMass(const Rigidbody2D& rb) {
    float m = rb.Mass();
    if (Finite(m) && m > 0.0f) return m;
    WarnOnce(std::to_string(rb.Id().Packed()) + "mass",
             Describe(rb) + ": mass " + Num(m) + " is not positive; using 1");
    return 1.0f;
}

b2BodyType BodyTypeOf(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

// World pose of a transform in the plane: x, y and the z angle in radians.
bool PlanePose(const Transform& t, b2Vec2& pos, float& angle, const Component& owner) {
    glm::vec3 p = t.Position();
    float a = Rot::ToEuler(t.Rotation()).z * kRadPerDeg;
    if (!Finite(glm::vec2(p)) || !Finite(a)) {
        WarnOnce(std::to_string(owner.Id().Packed()) + "pose",
                 Describe(owner) + ": position or rotation is not finite; body left where it was");
        // pos and angle are left unwritten on failure. A caller must either give them values
        // beforehand, as SyncBody does for a new body, or test the result.
        return false;
    }
    pos = {p.x, p.y};
    angle = a;
    return true;
}

// Makes the world on first need with the stored gravity. Box2D keeps only pointers to the listener
// and filter; both live in State, which is never destroyed, so they outlast any world.
b2World& EnsureWorld() {
    State& s = S();
    if (!s.world) {
        s.world = std::make_unique<b2World>(ToB2(s.gravity));
        s.world->SetContactListener(&s.listener);
        s.world->SetContactFilter(&s.filter);
        s.steps = 0;
    }
    return *s.world;
}

// Body pass ---------------------------------------------------------------------------

void PushSettings(Rigidbody2D& rb, BodyRecord& r) {
    // Compares each setting with the record's copy of what the body last received and calls Box2D
    // only on a difference. It runs for each body at every sync and also after each setter. Mass
    // is merely flagged here; the caller has to run ApplyMass afterwards, as Sync and
    // ApplySettings do.
    b2Body* b = r.body;
    bool enabled = rb.GetGameObject().ActiveInHierarchy() && rb.Simulated();
    if (rb.BodyType() != r.type) {
        r.type = rb.BodyType();
        // SetType makes Box2D recompute the mass from the shapes' densities, which would replace
        // the configured mass, hence the flag that follows.
        b->SetType(BodyTypeOf(r.type));
        r.massDirty = true;
        // A static body stops: the fields follow.
        r.velocity = Body2DAccess::VelocityField(rb) = ToGlm(b->GetLinearVelocity());
        r.angularVelocity = Body2DAccess::AngularVelocityField(rb) = b->GetAngularVelocity() / kRadPerDeg;
    }
    // The lowest float as bound means that only non-finite values are refused; a negative scale is
    // valid and makes the body rise.
    float gs = SaneFloat(rb, "gravityScale", rb.GravityScale(), std::numeric_limits<float>::lowest(), 1.0f);
    if (gs != r.gravityScale) {
        b->SetGravityScale(r.gravityScale = gs);
        b->SetAwake(true);
    }
    float ld = SaneFloat(rb, "linearDrag", rb.LinearDrag(), 0.0f, 0.0f);
    if (ld != r.linearDrag) b->SetLinearDamping(r.linearDrag = ld);
    float ad = SaneFloat(rb, "angularDrag", rb.AngularDrag(), 0.0f, 0.05f);
    if (ad != r.angularDrag) b->SetAngularDamping(r.angularDrag = ad);
    if (rb.FreezeRotation() != r.freezeRotation) {
        r.freezeRotation = rb.FreezeRotation();
        // Like SetType, this recomputes mass data inside Box2D, so the configured mass has to be
        // applied again.
        b->SetFixedRotation(r.freezeRotation);
        r.massDirty = true;
    }
    float m = SaneMass(rb);
    if (m != r.mass) {
        r.mass = m;
        r.massDirty = true;
    }
    // A velocity field written since the last mirror (scene data, scripts) wins.
    glm::vec2& v = Body2DAccess::VelocityField(rb);
    // Exact comparison is right here because Mirror and WriteBack assign field and record from the
    // same value; any difference means that someone else wrote the field. NaN compares unequal as
    // well and so reaches the warning.
    if (v != r.velocity) {
        if (Finite(v))
            b->SetLinearVelocity(ToB2(v));
        else
            WarnOnce(std::to_string(rb.Id().Packed()) + "velocity", Describe(rb) + ": velocity is not finite; ignored");
        // Reads back what the body accepted, so a refused value, or one given to a static body,
        // does not stay in the field and get tried again at every sync.
        r.velocity = v = ToGlm(b->GetLinearVelocity());
    }
    float& w = Body2DAccess::AngularVelocityField(rb);
    if (w != r.angularVelocity) {
        if (Finite(w))
            b->SetAngularVelocity(w * kRadPerDeg);
        else
            WarnOnce(std::to_string(rb.Id().Packed()) + "angularVelocity",
                     Describe(rb) + ": angularVelocity is not finite; ignored");
        r.angularVelocity = w = b->GetAngularVelocity() / kRadPerDeg;
    }
    // Disabling a body makes Box2D destroy its contacts. The listener ignores those ends because
    // no step is running, and Live then rejects the body's pairs, so no exit is sent.
    if (enabled != r.enabled) b->SetEnabled(r.enabled = enabled);
}

void ApplyMass(BodyRecord& r) {
    // Cleared before the type check, so the flag does not stay up on static and kinematic bodies.
    // If such a body becomes dynamic, the type change in PushSettings raises it again.
    r.massDirty = false;
    b2Body* b = r.body;
    if (b->GetType() != b2_dynamicBody) return;
    // Starts from the densities each time, so shapes added or removed since the last call count. A
    // 2 x 1 m box at density 1 has mass 2; with a mass setting of 5, k is 2.5 and the inertia
    // grows by the same factor. With triggers alone the shapes may give no mass, and the test on
    // md.mass avoids a division by zero.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // Shapes give the centre and the inertia's distribution; the setting gives the mass.
    float k = md.mass > 0.0f ? r.mass / md.mass : r.mass;
    // Inertia has to scale with mass: Box2D gives it about the body's origin, and SetMassData
    // subtracts mass times the squared distance to the centre. A larger mass with the old inertia
    // could make that negative for an off-centre shape.
    md.I *= k;
    md.mass = r.mass;
    b->SetMassData(&md);
}

void SyncBody(Rigidbody2D& rb) {
    State& s = S();
    // The lookup inserts an empty record the first time a component is seen; a null body marks it
    // as new.
    BodyRecord& r = s.bodies[rb.Id().Packed()];
    Transform& t = rb.GetTransform();
    if (!r.body) {
        b2BodyDef def;
        b2Vec2 pos{0.0f, 0.0f};
        float angle = 0.0f;
        PlanePose(t, pos, angle, rb);
        def.position = pos;
        def.angle = angle;
        def.type = BodyTypeOf(rb.BodyType());
        def.userData.pointer = uintptr_t(rb.Id().Packed());
        r.body = EnsureWorld().CreateBody(&def);
        r.type = rb.BodyType();
        // Neutral values here, so that PushSettings below applies every setting.
        r.gravityScale = r.linearDrag = r.angularDrag = 0.0f;
        r.body->SetGravityScale(0.0f);
        r.body->SetLinearDamping(0.0f);
        r.body->SetAngularDamping(0.0f);
        // The fields hold the scene's initial velocity: force them through.
        r.velocity = Body2DAccess::VelocityField(rb) + glm::vec2(1.0f);
        // Any value other than the field's would do. A field of 0 gives 1 here, so PushSettings
        // finds a difference and sends the 0 to the body.
        r.angularVelocity = Body2DAccess::AngularVelocityField(rb) + 1.0f;
        r.stamp = t.ChangeStamp();
        r.lastPosition = pos;
        r.lastAngle = angle;
        // The body has no fixtures yet. SyncCollider adds them later in the same sync, and
        // ApplyMass runs after that.
        r.massDirty = true;
    } else if (t.ChangeStamp() != r.stamp) {
        // The stamp is taken before the pose is checked, so a non-finite transform is not tried
        // again until somebody writes it once more.
        r.stamp = t.ChangeStamp();
        b2Vec2 pos;
        float angle;
        if (PlanePose(t, pos, angle, rb)) {
            r.body->SetTransform(pos, angle);
            r.body->SetAwake(true);
            // Recording the new pose as the last one keeps WriteBack from treating this move as
            // the simulation's: a body that then stays put causes no transform write.
            r.lastPosition = pos;
            r.lastAngle = angle;
        }
    }
    PushSettings(rb, r);
}

void DestroyBodyRecord(uint64_t id) {
    // Box2D frees a body's fixtures along with it, so collider records pointing at them are
    // cleared first; otherwise SyncCollider would read a freed fixture. Those records stay, and
    // their colliders get a new fixture at the next sync.
    State& s = S();
    auto it = s.bodies.find(id);
    if (it == s.bodies.end()) return;
    b2Body* b = it->second.body;
    if (b) {
        for (auto& [cid, c] : s.colliders)
            if (c.fixture && c.fixture->GetBody() == b) c.fixture = nullptr;
        s.world->DestroyBody(b);
    }
    s.bodies.erase(it);
}

// Collider pass ------------------------------------------------------------------------

Geometry Measure(const Collider2D& c, const GameObject& bodyObject) {
    // Works out the shape in the body's space, with bad input replaced by usable values, so that
    // SyncCollider can compare the result with the fixture it already has.
    Collider2D::Shape shape = c.LocalShape();
    // Offset through the local transforms up to the body's object, then the body's
    // scale: exact, and independent of where the body itself is.
    glm::vec2 offset = c.Offset();
    if (!Finite(offset)) {
        WarnOnce(std::to_string(c.Id().Packed()) + "offset", Describe(c) + ": offset is not finite; using [0, 0]");
        offset = glm::vec2(0.0f);
    }
    glm::vec3 p(offset, 0.0f);
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    // Climbs from the collider's object to the one just below the body's. For offset (1, 0) on a
    // child at local (2, 0) with scale 2, p.x becomes 2 * 1 + 2 = 4; a body scale of 3 then puts
    // the centre at 12. When the collider sits on the body's own object the loop does not run.
    for (const GameObject* g = &c.GetGameObject(); g && g != &bodyObject; g = g->Parent()) {
        const Transform& t = g->GetTransform();
        p = t.LocalRotation() * (t.LocalScale() * p) + t.LocalPosition();
        q = t.LocalRotation() * q;
    }
    glm::vec3 bodyScale = bodyObject.GetTransform().LossyScale();
    // Sizes use the absolute scale while the centre uses the signed one. With x scale -2, an
    // offset of 1 moves to -2, but a size of 1 still gives a half size of 0.5 * 1 * 2 = 1.
    glm::vec3 scale = glm::abs(c.GetTransform().LossyScale());
    Geometry g;
    g.kind = shape.kind;
    g.centre = {p.x * bodyScale.x, p.y * bodyScale.y};
    g.angle = &c.GetGameObject() == &bodyObject ? 0.0f : Rot::ToEuler(q).z * kRadPerDeg;
    if (shape.kind == Collider2D::Shape::Box) {
        glm::vec2 size = shape.size;
        if (!Finite(size) || size.x <= 0.0f || size.y <= 0.0f)
            WarnOnce(std::to_string(c.Id().Packed()) + "size", Describe(c) + ": size [" + Num(size.x) + ", " +
                                                                   Num(size.y) +
                                                                   "] is not positive; using 0.01 for that side");
        // Size 2 at scale 3 gives 3; size 0.002 at scale 1 would give 0.001 and is raised to
        // 0.005. A NaN scale passes through std::max in this argument order and is caught by the
        // finite check below.
        auto half = [](float v, float s) {
            return Finite(v) && v > 0.0f ? std::max(0.5f * v * s, kMinHalfSize) : kMinHalfSize;
        };
        g.halfSize = {half(size.x, scale.x), half(size.y, scale.y)};
    } else {
        float r = shape.radius;
        if (!Finite(r) || r <= 0.0f)
            WarnOnce(std::to_string(c.Id().Packed()) + "radius",
                     Describe(c) + ": radius " + Num(r) + " is not positive; using 0.005");
        // Box2D has no ellipses, so the larger axis scale counts: radius 0.5 with scale (2, 3)
        // becomes 1.5.
        g.radius = Finite(r) && r > 0.0f ? std::max(r * std::max(scale.x, scale.y), kMinRadius) : kMinRadius;
    }
    // Inputs that are finite one by one can still overflow when multiplied, so the products are
    // tested too. One bad value replaces the whole placement and size, as a mixture would be no
    // more meaningful.
    if (!Finite(g.centre.x) || !Finite(g.centre.y) || !Finite(g.angle) || !Finite(g.halfSize.x) ||
        !Finite(g.halfSize.y) || !Finite(g.radius)) {
        WarnOnce(std::to_string(c.Id().Packed()) + "scale",
                 Describe(c) + ": scale or placement is not finite; using a tiny shape");
        g.centre = {0.0f, 0.0f};
        g.angle = 0.0f;
        g.halfSize = {kMinHalfSize, kMinHalfSize};
        g.radius = kMinRadius;
    }
    g.sensor = c.IsTrigger();
    g.friction = SaneFloat(c, "friction", c.Friction(), 0.0f, 0.4f);
    float bounce = c.Bounciness();
    g.restitution = bounce;
    if (!Finite(bounce) || bounce < 0.0f || bounce > 1.0f) {
        // 1.5 becomes 1, while -0.2, NaN and infinity become 0.
        g.restitution = Finite(bounce) && bounce > 1.0f ? 1.0f : 0.0f;
        WarnOnce(std::to_string(c.Id().Packed()) + "bounciness",
                 Describe(c) + ": bounciness " + Num(bounce) + " is outside 0..1; using " + Num(g.restitution));
    }
    return g;
}

// Takes the fixture off whatever body holds it; a Rigidbody2D's body then needs its mass again.
void DropFixture(ColliderRecord& r) {
    if (!r.fixture) return;
    // The body is fetched first because the fixture is gone after the next call.
    b2Body* b = r.fixture->GetBody();
    b->DestroyFixture(r.fixture);
    r.fixture = nullptr;
    // A collider's own static body carries no component id in its user data. Checking that the
    // record found really holds this body keeps such a lookup from marking a wrong one.
    auto it = S().bodies.find(uint64_t(b->GetUserData().pointer));
    if (it != S().bodies.end() && it->second.body == b) it->second.massDirty = true;
}

// The fixture goes before the collider's own body: destroying the body first would free the
// fixture and leave r.fixture dangling.
void RemoveFixture(ColliderRecord& r) {
    DropFixture(r);
    if (r.ownBody) {
        S().world->DestroyBody(r.ownBody);
        r.ownBody = nullptr;
    }
}

// Brings one collider's fixture in line with its component. The fixture sits on the attached
// Rigidbody2D's body or, without one, on a static body that belongs to the record alone. It can
// change between the two when a Rigidbody2D is added or removed or the object gets another parent.
void SyncCollider(Collider2D& c, int order) {
    State& s = S();
    ColliderRecord& r = s.colliders[c.Id().Packed()];
    // Set before the early return, so the record of an inactive object has a current rank as well.
    r.order = order;
    if (!c.GetGameObject().ActiveInHierarchy()) {
        RemoveFixture(r);
        return;
    }
    Rigidbody2D* rb = c.AttachedRigidbody();
    b2Body* target = nullptr;
    if (rb) {
        auto it = s.bodies.find(rb->Id().Packed());
        if (it == s.bodies.end() || !it->second.body) return;  // cannot happen: bodies sync first
        target = it->second.body;
        // The collider has come under a Rigidbody2D, so its private static body is no longer
        // needed.
        if (r.ownBody) RemoveFixture(r);
    } else {
        // The opposite change: the fixture still hangs on the body of a Rigidbody2D to which the
        // collider no longer belongs.
        if (r.fixture && r.fixture->GetBody() != r.ownBody) DropFixture(r);
        const Transform& t = c.GetTransform();
        if (!r.ownBody) {
            b2BodyDef def;
            PlanePose(t, def.position, def.angle, c);
            def.type = b2_staticBody;
            r.ownBody = EnsureWorld().CreateBody(&def);
            r.stamp = t.ChangeStamp();
        } else if (t.ChangeStamp() != r.stamp) {
            r.stamp = t.ChangeStamp();
            b2Vec2 pos;
            float angle;
            if (PlanePose(t, pos, angle, c)) r.ownBody->SetTransform(pos, angle);
        }
        target = r.ownBody;
    }
    Geometry g = Measure(c, rb ? rb->GetGameObject() : c.GetGameObject());
    // Keeping an unchanged fixture matters beyond speed. A rebuild destroys its contacts, and with
    // them the impulses Box2D carries from step to step to keep stacks steady.
    if (r.fixture && r.fixture->GetBody() == target && r.geometry == g) return;
    DropFixture(r);
    // The shapes may be locals because CreateFixture copies the shape it is given.
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (g.kind == Collider2D::Shape::Box) {
        box.SetAsBox(g.halfSize.x, g.halfSize.y, g.centre, g.angle);
        def.shape = &box;
    } else {
        circle.m_p = g.centre;
        circle.m_radius = g.radius;
        def.shape = &circle;
    }
    def.isSensor = g.sensor;
    def.friction = g.friction;
    def.restitution = g.restitution;
    def.density = g.sensor ? 0.0f : 1.0f;  // triggers add no mass and do not move the centre
    def.userData.pointer = uintptr_t(c.Id().Packed());
    r.fixture = target->CreateFixture(&def);
    r.geometry = g;
    // Adding a fixture with density makes Box2D recompute the mass from densities, so the
    // configured mass has to be put back.
    if (rb) s.bodies[rb->Id().Packed()].massDirty = true;
}

// After the step -------------------------------------------------------------------------

void WriteBack() {
    State& s = S();
    // Follows the order in which the last Sync met the bodies, not the order of the record
    // container.
    for (uint64_t id : s.bodyOrder) {
        auto it = s.bodies.find(id);
        if (it == s.bodies.end()) continue;
        BodyRecord& r = it->second;
        auto* rb = static_cast<Rigidbody2D*>(ObjectTable::Lookup(ObjectId::FromPacked(id)));
        if (!rb || !r.body->IsEnabled() || r.body->GetType() == b2_staticBody) continue;
        b2Vec2 pos = r.body->GetPosition();
        float angle = r.body->GetAngle();
        // The exact comparison leaves resting bodies alone: their transforms are not rewritten and
        // their stamps do not change.
        if (pos != r.lastPosition || angle != r.lastAngle) {
            Transform& t = rb->GetTransform();
            glm::vec3 e = t.EulerAngles();
            t.SetPosition({pos.x, pos.y, t.Position().z});
            // Rotation is written only if the angle changed, since going through Euler angles can
            // alter the x and y angles slightly by rounding.
            if (angle != r.lastAngle) t.SetRotation(Rot::Euler(e.x, e.y, angle / kRadPerDeg));
            r.lastPosition = pos;
            r.lastAngle = angle;
            // Only the written body takes the new stamp: a static body below it, carried
            // along by this write, follows it at the next sync.
            r.stamp = t.ChangeStamp();
        }
        r.velocity = Body2DAccess::VelocityField(*rb) = ToGlm(r.body->GetLinearVelocity());
        r.angularVelocity = Body2DAccess::AngularVelocityField(*rb) = r.body->GetAngularVelocity() / kRadPerDeg;
    }
}

// Tells a real separation from a removal: a pair gets an exit only while both colliders still have
// a fixture on an enabled body.
bool Live(uint64_t colliderId) {
    State& s = S();
    auto it = s.colliders.find(colliderId);
    return it != s.colliders.end() && it->second.fixture && it->second.fixture->GetBody()->IsEnabled();
}

// Puts the smaller id first, so a pair has one key whichever way round Box2D holds it. Ids 9 and 4
// give {4, 9} with swapped set.
PairKey KeyOf(const b2Fixture* fa, const b2Fixture* fb, bool& swapped) {
    uint64_t a = IdOf(fa), b = IdOf(fb);
    swapped = b < a;
    return swapped ? PairKey{b, a} : PairKey{a, b};
}

// Stores the contact as seen from key a towards key b. Box2D's normal runs from fixture A to
// fixture B, so a swapped pair has it negated. The velocity is b's minus a's: if a moves at (5, 0)
// and b rests, it is (-5, 0).
TouchData Touch(b2Contact* c, bool swapped) {
    TouchData d;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    int n = c->GetManifold()->pointCount;
    b2Vec2 normal = swapped ? -wm.normal : wm.normal;
    for (int i = 0; i < n; ++i) d.points.push_back({ToGlm(wm.points[i]), ToGlm(normal), wm.separations[i]});
    b2Vec2 va = c->GetFixtureA()->GetBody()->GetLinearVelocity();
    b2Vec2 vb = c->GetFixtureB()->GetBody()->GetLinearVelocity();
    d.relativeVelocity = swapped ? va - vb : vb - va;
    return d;
}

enum class Kind { Enter, Stay, Exit };

// An event waiting for delivery. It names the pair by ids rather than pointers because a callback
// delivered earlier may destroy either collider. Data stays empty for triggers and exits.
struct Pending {
    Kind kind;
    PairKey key;
    TouchData data;
    bool trigger;
};

// Compares the pairs touching now with those of the previous step: in both is a stay, only now an
// enter, only before an exit. It reads Box2D's contact list instead of relying on events, so
// resting and sleeping pairs still get their stay.
void CollectCollisions(std::vector<Pending>& out) {
    State& s = S();
    std::map<PairKey, TouchData> now;
    for (b2Contact* c = s.world->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            continue;
        bool swapped;
        PairKey k = KeyOf(c->GetFixtureA(), c->GetFixtureB(), swapped);
        now[k] = Touch(c, swapped);
    }
    std::set<PairKey> entered;
    for (auto& [k, d] : now) {
        if (s.touching.count(k)) {
            out.push_back({Kind::Stay, k, d, false});
            continue;
        }
        // The impact as Box2D saw it before solving, when the step reported the begin.
        TouchData data = d;
        // The first begin of the step wins if a pair bounced several times. Without a begin event
        // the contact data from after the step is used.
        for (auto& e : s.stepEvents)
            if (e.begin && e.key == k) {
                data = e.data;
                break;
            }
        out.push_back({Kind::Enter, k, data, false});
        entered.insert(k);
    }
    for (const PairKey& k : s.touching)
        if (!now.count(k) && Live(k.a) && Live(k.b)) out.push_back({Kind::Exit, k, {}, false});
    // A touch that began and ended inside one step still enters and exits.
    for (auto& e : s.stepEvents) {
        // A pair that was touching before the step is left out, since the loop above has already
        // given it its exit; `entered` stops a pair that began twice from being reported twice.
        if (!e.begin || now.count(e.key) || s.touching.count(e.key) || entered.count(e.key)) continue;
        if (!Live(e.key.a) || !Live(e.key.b)) continue;
        entered.insert(e.key);
        out.push_back({Kind::Enter, e.key, e.data, false});
        out.push_back({Kind::Exit, e.key, {}, false});
    }
    // Replaced as a whole, so pairs that got no exit because a collider is not live are forgotten
    // too.
    s.touching.clear();
    for (auto& [k, d] : now) s.touching.insert(k);
}

// Finds what overlaps one trigger by testing shapes directly, because ContactFilter keeps Box2D
// from making contacts for sensors. Two overlapping triggers find each other, and the set reduces
// that to one pair.
class OverlapFinder : public b2QueryCallback {
public:
    OverlapFinder(b2Fixture* trigger, std::set<PairKey>& found) : trigger_(trigger), found_(found) {}
    bool ReportFixture(b2Fixture* f) override {
        b2Body* a = trigger_->GetBody();
        b2Body* b = f->GetBody();
        if (a == b || (a->GetType() == b2_staticBody && b->GetType() == b2_staticBody)) return true;
        if (b2TestOverlap(trigger_->GetShape(), 0, f->GetShape(), 0, a->GetTransform(), b->GetTransform())) {
            bool swapped;
            found_.insert(KeyOf(trigger_, f, swapped));
        }
        // Returning true keeps the query going; false would stop it at the first fixture.
        return true;
    }

private:
    b2Fixture* trigger_;
    std::set<PairKey>& found_;
};

void CollectTriggers(std::vector<Pending>& out) {
    State& s = S();
    std::set<PairKey> now;
    for (auto& [id, r] : s.colliders) {
        // A disabled body has no entries in Box2D's tree, so other triggers cannot find it; its
        // own triggers have to be skipped here to match.
        if (!r.fixture || !r.fixture->IsSensor() || !r.fixture->GetBody()->IsEnabled()) continue;
        b2AABB box;
        r.fixture->GetShape()->ComputeAABB(&box, r.fixture->GetBody()->GetTransform(), 0);
        OverlapFinder finder(r.fixture, now);
        s.world->QueryAABB(&finder, box);
    }
    for (const PairKey& k : now) out.push_back({s.overlapping.count(k) ? Kind::Stay : Kind::Enter, k, {}, true});
    for (const PairKey& k : s.overlapping)
        if (!now.count(k) && Live(k.a) && Live(k.b)) out.push_back({Kind::Exit, k, {}, true});
    s.overlapping = std::move(now);
}

// Gives 0 for a collider without a record, which can happen when a callback destroyed it. Deliver
// looks up both objects before it uses the order to choose sides.
int OrderOf(uint64_t id) {
    auto it = S().colliders.find(id);
    return it == S().colliders.end() ? 0 : it->second.order;
}

// The objects told about one side: the collider's, then its body's when that is another.
void DeliverSide(Collider2D& self, const char* what, const std::function<void(Behaviour&)>& fn) {
    GameObject& own = self.GetGameObject();
    Rigidbody2D* rb = self.AttachedRigidbody();
    World::DeliverToBehaviours(own, what, fn);
    if (rb && &rb->GetGameObject() != &own) World::DeliverToBehaviours(rb->GetGameObject(), what, fn);
}

// Builds the view of one side. The stored velocity is b's minus a's, which is already other minus
// own when self is a; for b it is negated.
void DeliverCollision(Kind kind, Collider2D& self, Collider2D& other, const TouchData& d, bool selfIsA) {
    Collision2D col;
    col.collider = &other;
    col.gameObject = &other.GetGameObject();
    col.rigidbody = other.AttachedRigidbody();
    col.ownCollider = &self;
    col.ownRigidbody = self.AttachedRigidbody();
    col.relativeVelocity = ToGlm(selfIsA ? d.relativeVelocity : -d.relativeVelocity);
    for (ContactPoint2D p : d.points) {
        // Stored from a towards b; each side sees it from the other collider towards itself.
        if (selfIsA) p.normal = -p.normal;
        col.contacts.push_back(p);
    }
    if (kind == Kind::Exit) {
        col.contacts.clear();
        // An exit carries no stored data, so the velocity is taken from the bodies now. The
        // records are checked because an earlier callback may have removed a collider; the
        // velocity then stays zero.
        b2Body* bs = RecordOf(self) && RecordOf(self)->fixture ? RecordOf(self)->fixture->GetBody() : nullptr;
        b2Body* bo = RecordOf(other) && RecordOf(other)->fixture ? RecordOf(other)->fixture->GetBody() : nullptr;
        if (bs && bo) col.relativeVelocity = ToGlm(bo->GetLinearVelocity() - bs->GetLinearVelocity());
    }
    switch (kind) {
        case Kind::Enter:
            DeliverSide(self, "OnCollisionEnter2D", [&](Behaviour& b) { b.OnCollisionEnter2D(col); });
            break;
        case Kind::Stay: DeliverSide(self, "OnCollisionStay2D", [&](Behaviour& b) { b.OnCollisionStay2D(col); }); break;
        case Kind::Exit: DeliverSide(self, "OnCollisionExit2D", [&](Behaviour& b) { b.OnCollisionExit2D(col); }); break;
    }
}

void DeliverTrigger(Kind kind, Collider2D& self, Collider2D& other) {
    switch (kind) {
        case Kind::Enter:
            DeliverSide(self, "OnTriggerEnter2D", [&](Behaviour& b) { b.OnTriggerEnter2D(other); });
            break;
        case Kind::Stay: DeliverSide(self, "OnTriggerStay2D", [&](Behaviour& b) { b.OnTriggerStay2D(other); }); break;
        case Kind::Exit: DeliverSide(self, "OnTriggerExit2D", [&](Behaviour& b) { b.OnTriggerExit2D(other); }); break;
    }
}

void Deliver(std::vector<Pending>& events) {
    // false sorts before true, which puts collisions ahead of triggers. A collision between
    // colliders ranked 5 and 2 gets (false, 2, 5).
    auto rank = [](const Pending& p) {
        int oa = OrderOf(p.key.a), ob = OrderOf(p.key.b);
        return std::make_tuple(p.trigger, std::min(oa, ob), std::max(oa, ob));
    };
    // The sort must be stable: an enter and exit of the same pair in one step have equal rank, and
    // the enter was added first.
    std::stable_sort(events.begin(), events.end(),
                     [&](const Pending& x, const Pending& y) { return rank(x) < rank(y); });
    for (const Pending& p : events) {
        // Looked up again for each event, because a callback just delivered may have destroyed one
        // of the two; such a pair is skipped.
        auto* a = static_cast<Collider2D*>(ObjectTable::Lookup(ObjectId::FromPacked(p.key.a)));
        auto* b = static_cast<Collider2D*>(ObjectTable::Lookup(ObjectId::FromPacked(p.key.b)));
        if (!a || !b) continue;
        bool aFirst = OrderOf(p.key.a) <= OrderOf(p.key.b);
        Collider2D* first = aFirst ? a : b;
        Collider2D* second = aFirst ? b : a;
        if (p.trigger) {
            DeliverTrigger(p.kind, *first, *second);
            DeliverTrigger(p.kind, *second, *first);
        } else {
            DeliverCollision(p.kind, *first, *second, p.data, first == a);
            DeliverCollision(p.kind, *second, *first, p.data, second == a);
        }
    }
}

// Runs one fixed step. Callbacks come last, after transforms are written back and the touching and
// overlapping sets are updated, so they see the new poses and may add, remove or edit components
// without disturbing the collection.
void Step() {
    State& s = S();
    Sync();
    if (!s.world || s.world->GetBodyCount() == 0) return;
    s.stepEvents.clear();
    // Lets the listener tell contacts that change during the simulation from those that end
    // because Sync or a callback removed a shape.
    s.inStep = true;
    s.world->Step(Time::FixedDeltaTime(), kVelocityIterations, kPositionIterations);
    s.inStep = false;
    ++s.steps;
    WriteBack();
    std::vector<Pending> events;
    CollectCollisions(events);
    CollectTriggers(events);
    s.stepEvents.clear();
    Deliver(events);
}

}  // namespace

State& S() {
    static State* s = new State();  // never destroyed: components may outlive static teardown
    return *s;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void WarnOnce(const std::string& key, const std::string& text) {
    if (S().warned.insert(key).second) Log::Warning(text);
}

Collider2D* ColliderOf(const b2Fixture* f) {
    return static_cast<Collider2D*>(ObjectTable::Lookup(ObjectId::FromPacked(IdOf(f))));
}

// Captures points and velocities at the moment of contact, before the solver acts on it. After the
// step the velocities would already include the bounce.
void ContactListener::BeginContact(b2Contact* contact) {
    State& s = S();
    if (!s.inStep || contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return;
    bool swapped;
    PairKey k = KeyOf(contact->GetFixtureA(), contact->GetFixtureB(), swapped);
    s.stepEvents.push_back({true, k, Touch(contact, swapped)});
}

void ContactListener::EndContact(b2Contact* contact) {
    State& s = S();
    // Ends outside a step come from shapes being removed or rebuilt; the pair is judged
    // after the next step instead.
    if (!s.inStep || contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return;
    bool swapped;
    s.stepEvents.push_back({false, KeyOf(contact->GetFixtureA(), contact->GetFixtureB(), swapped), {}});
}

// Sensors get no Box2D contacts; CollectTriggers finds their overlaps, including pairs for which
// Box2D would make none, such as a kinematic body in a static trigger.
bool ContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (a->IsSensor() || b->IsSensor()) return false;
    return b2ContactFilter::ShouldCollide(a, b);
}

// Brings the world in line with the components: dead records go, then bodies, then colliders, then
// masses are settled. Steps, queries and BodyOf all call it, and with nothing changed it leaves
// the bodies and fixtures as they are.
void Sync() {
    State& s = S();
    World& w = World::Get();
    std::vector<Rigidbody2D*> bodies = w.FindAll<Rigidbody2D>(true);
    std::vector<Collider2D*> colliders = w.FindAll<Collider2D>(true);
    // A scene without 2D components never gets a world.
    if (!s.world && bodies.empty() && colliders.empty()) return;
    EnsureWorld();
    // Records of components no longer in a loaded scene (removed, destroyed) go first.
    std::unordered_set<uint64_t> liveBodies, liveColliders;
    for (Rigidbody2D* rb : bodies) liveBodies.insert(rb->Id().Packed());
    for (Collider2D* c : colliders) liveColliders.insert(c->Id().Packed());
    // Colliders go before bodies because DropFixture asks the fixture for its body, which must
    // still exist.
    for (auto it = s.colliders.begin(); it != s.colliders.end();) {
        if (liveColliders.count(it->first)) {
            ++it;
            continue;
        }
        RemoveFixture(it->second);
        it = s.colliders.erase(it);
    }
    // The ids are gathered first because DestroyBodyRecord erases from the map being walked.
    std::vector<uint64_t> goneBodies;
    for (auto& [id, r] : s.bodies)
        if (!liveBodies.count(id)) goneBodies.push_back(id);
    for (uint64_t id : goneBodies) DestroyBodyRecord(id);

    s.bodyOrder.clear();
    // Bodies come before colliders, which look up the body they attach to.
    for (Rigidbody2D* rb : bodies) {
        SyncBody(*rb);
        s.bodyOrder.push_back(rb->Id().Packed());
    }
    int order = 0;
    for (Collider2D* c : colliders) SyncCollider(*c, order++);
    // Done once at the end, so a body that gained three colliders has its mass worked out once,
    // from all of them.
    for (auto& [id, r] : s.bodies)
        if (r.massDirty) ApplyMass(r);
}

BodyRecord* RecordOf(const Rigidbody2D& rb) {
    auto it = S().bodies.find(rb.Id().Packed());
    return it == S().bodies.end() ? nullptr : &it->second;
}

ColliderRecord* RecordOf(const Collider2D& c) {
    auto it = S().colliders.find(c.Id().Packed());
    return it == S().colliders.end() ? nullptr : &it->second;
}

// Returns the body, running a full sync if it has none yet, so a force can be applied right after
// the component is added. A component about to be destroyed gets no new body. An existing body is
// returned without a sync, so transform writes still wait.
b2Body* BodyOf(const Rigidbody2D& rb) {
    if (BodyRecord* r = RecordOf(rb)) return r->body;
    if (rb.IsPendingDestroy()) return nullptr;
    Sync();
    BodyRecord* r = RecordOf(rb);
    return r ? r->body : nullptr;
}

// Without a record there is nothing to do: the first sync reads the fields when it makes the body.
void ApplySettings(Rigidbody2D& rb) {
    BodyRecord* r = RecordOf(rb);
    if (!r) return;
    PushSettings(rb, *r);
    if (r->massDirty) ApplyMass(*r);
}

// Called from the component's destructor, possibly after the world has gone; the records went with
// it, so there is nothing left to free.
void ForgetBody(ObjectId id) {
    if (S().world) DestroyBodyRecord(id.Packed());
}

void ForgetCollider(ObjectId id) {
    State& s = S();
    auto it = s.colliders.find(id.Packed());
    if (it == s.colliders.end()) return;
    RemoveFixture(it->second);
    s.colliders.erase(it);
}

}  // namespace tw::phys2d
