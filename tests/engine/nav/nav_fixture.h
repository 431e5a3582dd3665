// Fixtures for the navigation tests: floors, obstacles, surfaces and agents built in
// code, frames of exactly one fixed step, and a stand-in collider type that the bake
// reads through the type registry the way it reads the physics module's.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"

namespace tw::test {

// Registered as "Collider", the base name the bake looks for.
class Collider : public Component {
    TW_TYPE(Collider, Component)
public:
    bool isTrigger = false;
};

// A box collider as the physics module declares one: vec3 settings center and size.
class TestBoxCollider : public Collider {
    TW_TYPE(TestBoxCollider, Collider)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};

class NavTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A static walkable slab whose top is at y = top, centred on (x, z).
    static GameObject* Floor(glm::vec2 size, glm::vec2 centre = {0, 0}, float top = 0.0f);
    // A static box standing on y = 0 that is walked around (walkable = false) or on.
    static GameObject* Block(glm::vec3 centre, glm::vec3 size, bool walkable = false,
                             const std::string& name = "Block");
    // A surface object with default settings (nothing below it: it bakes static objects).
    static NavMeshSurface* Surface(const std::string& name = "Surface");
    static NavMeshAgent* Agent(const std::string& name, glm::vec3 at);

    // Frames of 0.02 s (one fixed step each); `each` runs after every frame.
    static void Frames(int n, const std::function<void()>& each = {});
    // Runs frames until done() holds; the frames it took, or -1 after maxFrames.
    static int RunUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = {});
    // Horizontal distance.
    static float Flat(glm::vec3 a, glm::vec3 b);

    LogCapture log_;
};

}  // namespace tw::test
