// Fixtures for the 2D physics tests: a world reset around each test, boxes and circles
// built in code, and a behaviour that writes every 2D callback into one shared trace.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/2d/physics2d.h"

namespace tw::test {

// "<own object>.<callback> <other object>", in delivery order, for every ContactTrace.
std::vector<std::string>& Trace2D();
// Entries whose text contains `part`.
int TraceCount(const std::string& part);

class ContactTrace : public Behaviour {
    TW_TYPE(ContactTrace, Behaviour)
public:
    std::vector<Collision2D> enters;             // copies of what OnCollisionEnter2D saw
    std::function<void(const std::string&)> on;  // called with each callback name after it is traced

    void OnCollisionEnter2D(Collision2D& c) override;
    void OnCollisionStay2D(Collision2D& c) override { Note("OnCollisionStay2D", c.gameObject); }
    void OnCollisionExit2D(Collision2D& c) override { Note("OnCollisionExit2D", c.gameObject); }
    void OnTriggerEnter2D(Collider2D& c) override { Note("OnTriggerEnter2D", &c.GetGameObject()); }
    void OnTriggerStay2D(Collider2D& c) override { Note("OnTriggerStay2D", &c.GetGameObject()); }
    void OnTriggerExit2D(Collider2D& c) override { Note("OnTriggerExit2D", &c.GetGameObject()); }

private:
    void Note(const char* what, const GameObject* other);
};

class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A box at `pos` (world x, y); with a body type it gets a Rigidbody2D, else it is static.
    static GameObject* Box(const std::string& name, glm::vec2 pos, glm::vec2 size,
                           std::optional<RigidbodyType2D> body = std::nullopt, Transform* parent = nullptr);
    static GameObject* Circle(const std::string& name, glm::vec2 pos, float radius,
                              std::optional<RigidbodyType2D> body = std::nullopt);
    // The usual floor: a static box 20 wide whose top is at y = 0.
    static GameObject* Ground();
    static ContactTrace* Watch(GameObject& g) { return g.AddComponent<ContactTrace>(); }
    // Frames of 0.02 s: one fixed step each.
    static void Steps(int n);

    LogCapture log_;
};

}  // namespace tw::test
