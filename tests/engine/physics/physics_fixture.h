// Small fixtures for the 3D physics tests: a behaviour that counts and records physics
// callbacks, object builders made in code, and a test base that resets the world.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace tw::test {

// Every physics callback as "<label>.<Callback>:<other object name>" into one shared trace.
std::vector<std::string>& PhysicsTrace();

// Counts callbacks in public fields so a test can read them directly, and traces some of them too.
// Collision stays and mouse callbacks are only counted; trigger stays are traced as well, so a
// long overlap adds an entry for each one.
class ContactLog : public Behaviour {
    TW_TYPE(ContactLog, Behaviour)
public:
    // Starts each trace entry, so give each log its own label when several objects are watched.
    std::string label = "log";
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    int mouseDown = 0, mouseDrag = 0, mouseUp = 0;
    bool touchingGround = false;         // set by contact Stay/Enter, cleared at each FixedUpdate
    std::vector<std::string> otherTags;  // tag of the other collider's object, per trigger enter
    Collision lastCollision;

    // The flag is true only if a contact callback has arrived since the latest FixedUpdate.
    void FixedUpdate() override { touchingGround = false; }
    void OnTriggerEnter(Collider& o) override {
        ++triggerEnter;
        // Added on enter only and without removing duplicates, so the list has one tag for each
        // counted trigger enter.
        otherTags.push_back(o.GetGameObject().Tag());
        Note("OnTriggerEnter", o.GetGameObject().Name());
    }
    void OnTriggerStay(Collider& o) override {
        ++triggerStay;
        Note("OnTriggerStay", o.GetGameObject().Name());
    }
    void OnTriggerExit(Collider& o) override {
        ++triggerExit;
        Note("OnTriggerExit", o.GetGameObject().Name());
    }
    void OnCollisionEnter(Collision& c) override {
        ++collisionEnter;
        touchingGround = true;
        // Overwritten by each enter and stay, so it holds the latest one; an exit leaves it as it
        // was.
        lastCollision = c;
        Note("OnCollisionEnter", c.gameObject->Name());
    }
    void OnCollisionStay(Collision& c) override {
        ++collisionStay;
        touchingGround = true;
        lastCollision = c;
    }
    // Does not clear `touchingGround`; that waits for the next FixedUpdate.
    void OnCollisionExit(Collision& c) override {
        ++collisionExit;
        Note("OnCollisionExit", c.gameObject->Name());
    }
    void OnMouseDown() override { ++mouseDown; }
    void OnMouseDrag() override { ++mouseDrag; }
    void OnMouseUp() override { ++mouseUp; }

private:
    void Note(const char* what, const std::string& other) {
        // With label "log" and an object named "Floor" this gives, for example,
        // "log.OnCollisionEnter:Floor".
        PhysicsTrace().push_back(label + "." + what + ":" + other);
    }
};

// Resets the world on both sides of a test. The trace is emptied only in SetUp, so it keeps its
// entries until the next test begins.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        PhysicsTrace().clear();
    }
    void TearDown() override { World::Reset(); }

    // One frame of 0.02 s: exactly one fixed step.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
    static GameObject* Make(const std::string& name, glm::vec3 pos, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->GetTransform().SetPosition(pos);
        return g;
    }
    // Adds a collider but no Rigidbody; pass the result to Body for that.
    static GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger = false) {
        GameObject* g = Make(name, pos);
        auto* b = g->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return g;
    }
    // The centre is at -0.5 and the height is 1, so the top lies at y = 0 and heights in a test
    // can be read as distance above the floor.
    static GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    // Adds a new Rigidbody on each call, so it is meant to be used once per object.
    static Rigidbody* Body(GameObject* g, bool kinematic = false, bool gravity = true) {
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetKinematic(kinematic);
        rb->SetUseGravity(gravity);
        return rb;
    }
    static ContactLog* Log(GameObject* g, const std::string& label) {
        auto* l = g->AddComponent<ContactLog>();
        l->label = label;
        return l;
    }
    LogCapture log_;
};

}  // namespace tw::test
