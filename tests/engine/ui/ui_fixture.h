// Shared pieces of the UI tests: a world reset per test with an 800 x 600 screen,
// a canvas and rectangles built in a line each, pointer gestures fed through the
// input module, and a behaviour that records the pointer callbacks it receives.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/pointer_event.h"
#include "engine/ui/ui.h"

namespace tw::test {

std::vector<std::string>& Trace();
// Entries of the trace that start with `prefix`, in order.
std::vector<std::string> TraceOf(const std::string& prefix);

// Notes the press, click and hover callbacks as "<label>.<Callback>" and offers operations for bound calls.
class PointerProbe : public Behaviour {
    TW_TYPE(PointerProbe, Behaviour)
public:
    std::string label = "p";
    int total = 0;
    std::string said;
    PointerEvent last;

    void Add(int n) { total += n; }
    void Say(std::string s) { said = std::move(s); }
    void Ping() { ++total; }

    void OnPointerDown(PointerEvent& e) override { Note("OnPointerDown", e); }
    void OnPointerUp(PointerEvent& e) override { Note("OnPointerUp", e); }
    void OnPointerClick(PointerEvent& e) override { Note("OnPointerClick", e); }
    void OnPointerEnter(PointerEvent& e) override { Note("OnPointerEnter", e); }
    void OnPointerExit(PointerEvent& e) override { Note("OnPointerExit", e); }

protected:
    void Note(const char* what, PointerEvent& e) {
        Trace().push_back(label + "." + what);
        last = e;
    }
};

// A probe that takes drags too (a drag that starts cancels the click).
class DragProbe : public PointerProbe {
    TW_TYPE(DragProbe, PointerProbe)
public:
    void OnBeginDrag(PointerEvent& e) override { Note("OnBeginDrag", e); }
    void OnDrag(PointerEvent& e) override { Note("OnDrag", e); }
    void OnEndDrag(PointerEvent& e) override { Note("OnEndDrag", e); }
};

// Only a click receiver: down, drag and hover bubble past it.
class ClickOnly : public Behaviour {
    TW_TYPE(ClickOnly, Behaviour)
    // Declared private on purpose: the registry must still see the override.
    void OnPointerClick(PointerEvent&) override { Trace().push_back(label + ".OnPointerClick"); }

public:
    std::string label = "c";
};

// A behaviour with no pointer callbacks (must not stop bubbling).
class Bystander : public Behaviour {
    TW_TYPE(Bystander, Behaviour)
public:
    void Update() override {}
};

class UiTest : public ::testing::Test {
protected:
    static constexpr int kScreenW = 800;
    static constexpr int kScreenH = 600;

    void SetUp() override;
    void TearDown() override;

    static void Frame() { World::Get().RunFrame(1.0 / 60); }
    // A root canvas filling the 800 x 600 screen at scale 1 (referenceResolution 800 x 600).
    static Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
    // A rectangle under `parent`, anchored at the parent's centre with pivot 0.5 unless told otherwise.
    static RectTransform* MakeRect(GameObject* parent, const std::string& name, glm::vec2 anchoredPosition,
                                   glm::vec2 size, glm::vec2 anchorMin = {0.5f, 0.5f},
                                   glm::vec2 anchorMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f});
    // A rectangle with an Image (the usual hit target), left at its default colour.
    static Image* MakeImage(GameObject* parent, const std::string& name, glm::vec2 anchoredPosition, glm::vec2 size);
    template <class T>
    static T* Probe(GameObject* g, const std::string& label) {
        T* p = g->AddComponent<T>();
        p->label = label;
        return p;
    }

    // Pointer gestures on the primary pointer; each runs one frame.
    static void MoveTo(glm::vec2 p);
    static void Press(glm::vec2 p);
    static void Release(glm::vec2 p);
    static void Tap(glm::vec2 p);  // press in one frame, release in the next
};

}  // namespace tw::test
