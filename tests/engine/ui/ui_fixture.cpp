/*
 * Builds small UI scenes, feeds them pointer input and registers the probe types that the tests
 * attach. Before each test the world is reset and one shared trace is emptied. The Make helpers
 * then build canvases, rectangles and images, and the pointer helpers queue mouse input and run a
 * frame to deliver it. Tests read the outcome back through the trace.
 */
#include "ui_fixture.h"

namespace tw::test {

std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

// Matches only at the start of an entry, so "a." takes "a.OnPointerUp" but not
// "after.OnPointerUp".
std::vector<std::string> TraceOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : Trace())
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

TW_REGISTER(PointerProbe) {
    t.Field("label", &PointerProbe::label);
    t.Op("Add", &PointerProbe::Add);
    t.Op("Say", &PointerProbe::Say);
    t.Op("Ping", &PointerProbe::Ping);
}
TW_REGISTER(DragProbe) {}
TW_REGISTER(ClickOnly) {}
TW_REGISTER(Bystander) {}

void UiTest::SetUp() {
    Log::SetConsole(false);
    World::Reset();
    Input::SetScreenSize(kScreenW, kScreenH);
    // Cleared after the reset, so anything recorded while the old world goes away is dropped too.
    Trace().clear();
}

void UiTest::TearDown() {
    World::Reset();
    Log::SetConsole(true);
}

Canvas* UiTest::MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* g = GameObject::Create(name);
    g->AddComponent<RectTransform>();
    Canvas* c = g->AddComponent<Canvas>();
    c->SetSortingOrder(sortingOrder);
    return c;
}

RectTransform* UiTest::MakeRect(GameObject* parent, const std::string& name, glm::vec2 anchoredPosition, glm::vec2 size,
                                glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot) {
    GameObject* g = GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    RectTransform* r = g->AddComponent<RectTransform>();
    r->SetAnchors(anchorMin, anchorMax);
    r->SetPivot(pivot);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(anchoredPosition);
    return r;
}

Image* UiTest::MakeImage(GameObject* parent, const std::string& name, glm::vec2 anchoredPosition, glm::vec2 size) {
    return MakeRect(parent, name, anchoredPosition, size)->GetGameObject().AddComponent<Image>();
}

void UiTest::MoveTo(glm::vec2 p) {
    Input::MouseMove(p);
    Frame();
}

void UiTest::Press(glm::vec2 p) {
    // The position comes first, so the button goes down at p.
    Input::MouseMove(p);
    Input::MouseButtonEvent(0, true);
    Frame();
}

void UiTest::Release(glm::vec2 p) {
    Input::MouseMove(p);
    Input::MouseButtonEvent(0, false);
    Frame();
}

void UiTest::Tap(glm::vec2 p) {
    Press(p);
    Release(p);
}

}  // namespace tw::test
