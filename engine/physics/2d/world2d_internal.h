// Private to the 2D physics module (engine/physics/2d/*.cpp): the Box2D world behind
// Physics2D, Rigidbody2D and the colliders, and the records that tie components to it.
// Nothing outside this folder includes it; no Box2D type leaves the module.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics/2d/physics2d.h"

namespace tw {

// Reaches the fields of Rigidbody2D that mirror the simulation.
struct Body2DAccess {
    static glm::vec2& VelocityField(Rigidbody2D& rb) { return rb.velocity_; }
    static float& AngularVelocityField(Rigidbody2D& rb) { return rb.angularVelocity_; }
};

namespace phys2d {

inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;

// What a Rigidbody2D last pushed into its body, to notice edits of any kind
// (setters, scene data, scripts writing fields).
struct BodyRecord {
    b2Body* body = nullptr;
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
    bool freezeRotation = false;
    bool enabled = true;
    glm::vec2 velocity{0.0f};      // the component's velocity field as last mirrored
    float angularVelocity = 0.0f;  // degrees per second, likewise
    uint64_t stamp = 0;            // transform ChangeStamp as last read or written
    b2Vec2 lastPosition{0.0f, 0.0f};
    float lastAngle = 0.0f;
    bool massDirty = true;
};

// A collider's shape in its body's frame, with everything that forces a rebuild.
struct Geometry {
    Collider2D::Shape::Kind kind = Collider2D::Shape::Box;
    b2Vec2 centre{0.0f, 0.0f};
    float angle = 0.0f;  // radians
    b2Vec2 halfSize{0.0f, 0.0f};
    float radius = 0.0f;
    bool sensor = false;
    float friction = 0.0f;
    float restitution = 0.0f;
    bool operator==(const Geometry& o) const {
        return kind == o.kind && centre == o.centre && angle == o.angle && halfSize == o.halfSize &&
               radius == o.radius && sensor == o.sensor && friction == o.friction && restitution == o.restitution;
    }
};

struct ColliderRecord {
    b2Fixture* fixture = nullptr;
    b2Body* ownBody = nullptr;  // static body of a collider that has no Rigidbody2D
    uint64_t stamp = 0;         // own body: transform ChangeStamp as last read
    Geometry geometry;
    int order = 0;  // scene order at the last sync
};

// Two colliders by packed id, lower first.
struct PairKey {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator<(const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
};

// A touching contact as seen from the pair's `a` collider.
struct TouchData {
    std::vector<ContactPoint2D> points;   // normals from a towards b
    b2Vec2 relativeVelocity{0.0f, 0.0f};  // b's velocity minus a's
};

// Begin/end reported by Box2D inside a step (the world is locked then), read after it.
struct StepEvent {
    bool begin = true;
    PairKey key;
    TouchData data;
};

class ContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};

// Triggers never make Box2D contacts: their overlaps are found after the step.
class ContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

struct State {
    std::unique_ptr<b2World> world;
    ContactListener listener;
    ContactFilter filter;
    std::unordered_map<uint64_t, BodyRecord> bodies;
    std::unordered_map<uint64_t, ColliderRecord> colliders;
    std::vector<uint64_t> bodyOrder;  // Rigidbody2D ids in scene order at the last sync
    std::set<PairKey> touching;       // collision pairs after the last step
    std::set<PairKey> overlapping;    // trigger pairs after the last step
    std::vector<StepEvent> stepEvents;
    bool inStep = false;
    glm::vec2 gravity{0.0f, -9.81f};
    int steps = 0;
    std::set<std::string> warned;
};

State& S();
// Pushes every 2D component of the loaded scenes into the world, making it on demand.
void Sync();
// The body of a Rigidbody2D, syncing first when it has none yet; nullptr when the
// component is in no loaded scene.
b2Body* BodyOf(const Rigidbody2D& rb);
BodyRecord* RecordOf(const Rigidbody2D& rb);
ColliderRecord* RecordOf(const Collider2D& c);
// Applies a Rigidbody2D's settings to its body now (setters), when it has one.
void ApplySettings(Rigidbody2D& rb);
// A component going away: its Box2D objects go with it, without callbacks.
void ForgetBody(ObjectId id);
void ForgetCollider(ObjectId id);
// Logs a warning the first time `key` is seen (per world reset).
void WarnOnce(const std::string& key, const std::string& text);
// A collider component from a fixture (nullptr when it is gone).
Collider2D* ColliderOf(const b2Fixture* f);

inline b2Vec2 ToB2(glm::vec2 v) { return {v.x, v.y}; }
inline glm::vec2 ToGlm(b2Vec2 v) { return {v.x, v.y}; }
bool Finite(glm::vec2 v);
bool Finite(float v);

}  // namespace phys2d
}  // namespace tw
