/*
 * Keeps the held keys, pad buttons and stick positions as state, and drives on-screen buttons and
 * one joystick from it. Buttons work on edges: an event handler lists which bindings are held,
 * changes the state, then hands the old list to ApplyButtonEdges to compare. The joystick is
 * polled instead, so a stick or move key has no effect on it until Update runs. What the mapper
 * itself holds is remembered in pressed_ and drivingJoystick_, so it does not let go of a control
 * that something else, such as a finger, is holding.
 */
#include "engine/platform/sdl/controls.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"

namespace tw::sdl {

namespace {

// Indexed by the enum's value, so the order must match PadButton.
const char* const kPadButtonNames[] = {"None",
                                       "A",
                                       "B",
                                       "X",
                                       "Y",
                                       "Back",
                                       "Guide",
                                       "Start",
                                       "LeftStick",
                                       "RightStick",
                                       "LeftShoulder",
                                       "RightShoulder",
                                       "DPadUp",
                                       "DPadDown",
                                       "DPadLeft",
                                       "DPadRight"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kPadButtonNames) / sizeof(kPadButtonNames[0]) == size_t(PadButton::Count));

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Shorter vectors pass unchanged, so a half push stays a half push and zero is never divided by
// its length.
glm::vec2 ClampToUnit(glm::vec2 v) {
    float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

// The object can take a press or a push now: alive, active and not on its way out.
bool Available(const Component& c) {
    const GameObject& g = c.GetGameObject();
    return g.ActiveInHierarchy() && !c.IsPendingDestroy();
}

}  // namespace

const char* PadButtonName(PadButton b) {
    int i = int(b);
    return i >= 0 && i < int(PadButton::Count) ? kPadButtonNames[i] : "None";
}

// Starts at 1 because "None" gives the same result by falling through.
PadButton PadButtonFromName(std::string_view name) {
    for (int i = 1; i < int(PadButton::Count); ++i)
        if (SameName(name, kPadButtonNames[i])) return PadButton(i);
    return PadButton::None;
}

std::vector<MoveBinding> ControlBindings::DefaultMoves() {
    return {
        {{0.0f, 1.0f}, {Key::W, Key::Up}, {PadButton::DPadUp}},
        {{0.0f, -1.0f}, {Key::S, Key::Down}, {PadButton::DPadDown}},
        {{-1.0f, 0.0f}, {Key::A, Key::Left}, {PadButton::DPadLeft}},
        {{1.0f, 0.0f}, {Key::D, Key::Right}, {PadButton::DPadRight}},
    };
}

// The release must come before the swap: it finds the joystick and the held bindings through the
// old table. A key still physically down is forgotten and counts again only after a new OnKey.
void ControlMapper::SetBindings(ControlBindings bindings) {
    ReleaseAll();
    bindings_ = std::move(bindings);
}

bool ControlMapper::Held(const std::vector<Key>& keys, const std::vector<PadButton>& pads) const {
    for (Key k : keys)
        if (keys_.count(k)) return true;
    // The pad id is ignored here, so a button on any connected pad counts.
    for (const auto& [pad, button] : padButtons_)
        if (std::find(pads.begin(), pads.end(), button) != pads.end()) return true;
    return false;
}

// Entry i belongs to bindings_.buttons[i]; ApplyButtonEdges relies on that.
std::vector<bool> ControlMapper::ButtonsHeld() const {
    std::vector<bool> held;
    held.reserve(bindings_.buttons.size());
    for (const auto& b : bindings_.buttons) held.push_back(Held(b.keys, b.padButtons));
    return held;
}

// With Space and pad A bound to one button, pressing A while Space is down leaves the entry true,
// so nothing happens until both are up. The list must come from the current table, as it is read
// by index.
void ControlMapper::ApplyButtonEdges(const std::vector<bool>& before) {
    std::vector<bool> now = ButtonsHeld();
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == before[i]) continue;
        const std::string& name = bindings_.buttons[i].button;
        OnScreenButton* button = OnScreenButton::Find(name);
        if (now[i]) {
            // Press logs when the controls are off; a key held down would repeat that line.
            if (!button || button->IsDown() || !Available(*button) || !OnScreenControls::Enabled()) continue;
            button->Press();
            Tell(FedInput::OfText(FedInput::Kind::Button, name, true));
            // Recorded only if the press took hold, so a refused press is not released later.
            if (button->IsDown()) pressed_.insert(name);
        } else if (pressed_.erase(name) && button && button->IsDown()) {
            button->Release();
            Tell(FedInput::OfText(FedInput::Kind::Button, name, false));
        }
    }
}

void ControlMapper::OnKey(Key key, bool down) {
    if (key == Key::None) return;
    std::vector<bool> before = ButtonsHeld();
    if (down)
        keys_.insert(key);
    else
        keys_.erase(key);
    ApplyButtonEdges(before);
}

void ControlMapper::OnPadButton(int pad, PadButton button, bool down) {
    if (button == PadButton::None) return;
    std::vector<bool> before = ButtonsHeld();
    auto id = std::make_pair(pad, button);
    // A repeated report changes nothing in the set and stops below, so it sends no second key
    // event.
    bool changed = down ? padButtons_.insert(id).second : padButtons_.erase(id) > 0;
    if (!changed) return;
    for (const auto& pk : bindings_.padKeys)
        if (pk.padButton == button && pk.key != Key::None) {
            Input::KeyEvent(pk.key, down);
            Tell(FedInput::OfKey(pk.key, down));
        }
    ApplyButtonEdges(before);
}

void ControlMapper::OnPadStick(int pad, glm::vec2 axis) {
    axis = ClampToUnit(axis);
    // The length is tested, not each axis, and the rest is not rescaled: at 0.2, (0.1, 0.1) has
    // length 0.14 and becomes zero, while (0.3, 0) stays 0.3.
    if (glm::length(axis) <= std::clamp(bindings_.stickDeadZone, 0.0f, 1.0f)) axis = glm::vec2(0.0f);
    auto it = std::find_if(sticks_.begin(), sticks_.end(), [&](const auto& s) { return s.first == pad; });
    if (it == sticks_.end())
        sticks_.emplace_back(pad, axis);
    else
        it->second = axis;
}

void ControlMapper::RemovePad(int pad) {
    // Copied first because OnPadButton erases from padButtons_, which would invalidate the loop's
    // iterator.
    std::vector<std::pair<int, PadButton>> held;
    for (const auto& id : padButtons_)
        if (id.first == pad) held.push_back(id);
    for (const auto& id : held) OnPadButton(pad, id.second, false);
    std::erase_if(sticks_, [&](const auto& s) { return s.first == pad; });
}

void ControlMapper::ReleaseAll() {
    std::vector<bool> before = ButtonsHeld();
    keys_.clear();
    // Pad keys were fed as key events; the input module's own release lets go of those.
    padButtons_.clear();
    sticks_.clear();
    ApplyButtonEdges(before);
    for (const std::string& name : pressed_)
        if (OnScreenButton* b = OnScreenButton::Find(name); b && b->IsDown()) {
            b->Release();
            Tell(FedInput::OfText(FedInput::Kind::Button, name, false));
        }
    pressed_.clear();
    ReleaseJoystick();
}

glm::vec2 ControlMapper::MoveAxis() const {
    glm::vec2 sum(0.0f);
    // Each binding adds its direction once, even with two of its keys down. With the default
    // moves, W and D give (1, 1), cut to about (0.71, 0.71); W and S cancel to zero, which Update
    // treats as let go.
    for (const auto& m : bindings_.moves)
        if (Held(m.keys, m.padButtons)) sum += m.direction;
    for (const auto& s : sticks_) sum += s.second;
    return ClampToUnit(sum);
}

void ControlMapper::ReleaseJoystick() {
    if (!drivingJoystick_) return;
    drivingJoystick_ = false;
    // Forgetting the id makes the next push count as a change, so the observer hears it even if
    // the axis is the same as before.
    toldJoystick_ = 0;
    if (OnScreenJoystick* j = OnScreenJoystick::Find(bindings_.joystick)) {
        j->ReleaseScripted();
        Tell(FedInput::OfText(FedInput::Kind::JoystickRelease, bindings_.joystick));
    }
}

void ControlMapper::Update() {
    // A button let go by its own (deactivated, controls switched off) is no longer ours.
    std::erase_if(pressed_, [](const std::string& name) {
        // Without this, a name left in pressed_ could make a later key release let go of a press
        // made by something else. It runs before the early return, so it also works with no
        // joystick bound.
        OnScreenButton* b = OnScreenButton::Find(name);
        return !b || !b->IsDown();
    });
    if (bindings_.joystick.empty()) return;
    glm::vec2 axis = MoveAxis();
    OnScreenJoystick* j = OnScreenJoystick::Find(bindings_.joystick);
    if (axis == glm::vec2(0.0f) || !j || !Available(*j) || !j->IsOn()) {
        ReleaseJoystick();
        return;
    }
    j->SetScriptedAxis(axis);
    drivingJoystick_ = true;
    // Pushed again every frame; told only when the push or the joystick (a new scene's) changes.
    const uint64_t id = j->Id().Packed();
    if (axis != toldAxis_ || id != toldJoystick_) {
        toldAxis_ = axis;
        toldJoystick_ = id;
        Tell(FedInput::OfPoint(FedInput::Kind::Joystick, axis, bindings_.joystick));
    }
}

}  // namespace tw::sdl
