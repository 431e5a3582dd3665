/*
 * Builds the objects the 2D physics tests need and collects the callbacks they receive. A
 * ContactTrace sends its callbacks through Note into the one list behind Trace2D, which TraceCount
 * searches by substring. SetUp and TearDown both reset the world and empty that list, so no entry
 * carries over from one test to the next.
 */
#include "physics2d_fixture.h"

namespace tw::test {

TW_REGISTER(ContactTrace) {}

std::vector<std::string>& Trace2D() {
    static std::vector<std::string> trace;
    return trace;
}

int TraceCount(const std::string& part) {
    int n = 0;
    // The comparison adds 0 or 1, so an entry that contains `part` twice still counts once.
    for (auto& s : Trace2D()) n += s.find(part) != std::string::npos;
    return n;
}

void ContactTrace::OnCollisionEnter2D(Collision2D& c) {
    enters.push_back(c);
    Note("OnCollisionEnter2D", c.gameObject);
}

void ContactTrace::Note(const char* what, const GameObject* other) {
    // The entry is written before `on` runs, so a handler that reads the trace already finds it
    // there.
    Trace2D().push_back(Name() + "." + what + " " + (other ? other->Name() : "?"));
    if (on) on(what);
}

void Physics2DTest::SetUp() {
    World::Reset();
    Trace2D().clear();
}

void Physics2DTest::TearDown() {
    World::Reset();
    Trace2D().clear();
}

GameObject* Physics2DTest::Box(const std::string& name, glm::vec2 pos, glm::vec2 size,
                               std::optional<RigidbodyType2D> body, Transform* parent) {
    GameObject* g = GameObject::Create(name, parent);
    g->GetTransform().SetPosition({pos, 0.0f});
    if (body) g->AddComponent<Rigidbody2D>()->SetBodyType(*body);
    g->AddComponent<BoxCollider2D>()->SetSize(size);
    return g;
}

GameObject* Physics2DTest::Circle(const std::string& name, glm::vec2 pos, float radius,
                                  std::optional<RigidbodyType2D> body) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetPosition({pos, 0.0f});
    if (body) g->AddComponent<Rigidbody2D>()->SetBodyType(*body);
    g->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return g;
}

GameObject* Physics2DTest::Ground() { return Box("Ground", {0.0f, -0.5f}, {20.0f, 1.0f}); }

void Physics2DTest::Steps(int n) {
    for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
}

}  // namespace tw::test
