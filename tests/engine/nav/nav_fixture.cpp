/*
 * Builds the small worlds the navigation tests run in and steps them through time. The builders
 * create objects in the active world and return plain pointers, which must not be used after
 * World::Reset() empties it. Both frame runners advance the world by 0.02 s at a time and call the
 * test's callback after each step.
 */
#include "nav_fixture.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace tw::test {

TW_REGISTER(Collider) { t.Field("isTrigger", &Collider::isTrigger); }
TW_REGISTER(TestBoxCollider) {
    t.Field("center", &TestBoxCollider::center);
    t.Field("size", &TestBoxCollider::size);
}

void NavTest::SetUp() { World::Reset(); }

void NavTest::TearDown() {
    World::Reset();
    // The scene hooks are static, so a test that installs its own would otherwise leave them to
    // the next one.
    SceneManager::SetBuilder(nullptr);
    SceneManager::SetExtraSceneCheck(nullptr);
}

GameObject* NavTest::Floor(glm::vec2 size, glm::vec2 centre, float top) {
    GameObject* g = GameObject::Create("Floor");
    g->SetStatic(true);
    // The slab is 0.1 m thick, so its centre lies 0.05 m below the top: top = 0.37 gives 0.32.
    g->GetTransform().SetPosition({centre.x, top - 0.05f, centre.y});
    g->AddComponent<NavMeshBox>()->SetSize({size.x, 0.1f, size.y});
    return g;
}

GameObject* NavTest::Block(glm::vec3 centre, glm::vec3 size, bool walkable, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->SetStatic(true);
    // centre.y is ignored: a box 1 m high is centred at 0.5 and spans 0 to 1.
    g->GetTransform().SetPosition({centre.x, size.y * 0.5f, centre.z});
    auto* box = g->AddComponent<NavMeshBox>();
    box->SetSize(size);
    box->SetWalkable(walkable);
    return g;
}

NavMeshSurface* NavTest::Surface(const std::string& name) {
    return GameObject::Create(name)->AddComponent<NavMeshSurface>();
}

NavMeshAgent* NavTest::Agent(const std::string& name, glm::vec3 at) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetPosition(at);
    return g->AddComponent<NavMeshAgent>();
}

void NavTest::Frames(int n, const std::function<void()>& each) {
    for (int i = 0; i < n; ++i) {
        World::Get().RunFrame(0.02);
        if (each) each();
    }
}

int NavTest::RunUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each) {
    for (int i = 1; i <= maxFrames; ++i) {
        World::Get().RunFrame(0.02);
        if (each) each();
        // Tested after the frame, so a condition that already held still costs one frame and
        // returns 1, never 0.
        if (done()) return i;
    }
    return -1;
}

float NavTest::Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace tw::test
