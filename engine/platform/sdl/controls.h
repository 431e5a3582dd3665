// Keyboard and gamepad bindings for the on-screen controls: held keys, a gamepad's
// d-pad and left stick push a named on-screen joystick, and keys or gamepad buttons
// hold named on-screen buttons, as a finger on the screen would. The engine knows no
// control names; the app hands over a binding table. Keys reach the input module
// whatever the bindings say; this only adds the control side.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input.h"
#include "engine/platform/headless/fed_input.h"

namespace tw::sdl {

// Gamepad buttons in the standard layout (south = A, east = B, west = X, north = Y).
enum class PadButton {
    None,
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

// "A", "DPadUp", ... ; "None" for None or out-of-range values.
const char* PadButtonName(PadButton b);
// Case-insensitive; PadButton::None for an unknown name.
PadButton PadButtonFromName(std::string_view name);

// Sources that push the joystick one way while held.
struct MoveBinding {
    glm::vec2 direction{0.0f};  // added to the stick while held (x right, y forward)
    std::vector<Key> keys;
    std::vector<PadButton> padButtons;
};

// Sources that hold one on-screen button while any of them is held.
struct ButtonBinding {
    std::string button;  // OnScreenButton::Find name
    std::vector<Key> keys;
    std::vector<PadButton> padButtons;
};

// A gamepad button that acts as a key (the back key on B, for instance).
struct PadKeyBinding {
    PadButton padButton = PadButton::None;
    Key key = Key::None;
};

struct ControlBindings {
    std::string joystick;  // OnScreenJoystick::Find name; empty: no joystick is driven
    std::vector<MoveBinding> moves;
    std::vector<ButtonBinding> buttons;
    std::vector<PadKeyBinding> padKeys;
    float stickDeadZone = 0.2f;  // left-stick length that still reads as rest, 0..1

    // W/A/S/D, the arrow keys and the d-pad as the four directions.
    static std::vector<MoveBinding> DefaultMoves();
};

// Turns key and gamepad changes into joystick pushes and button holds.
// - A button binding presses its button when its first source goes down and releases
//   it when the last one comes up; only while the button object is active and the
//   on-screen controls are on. A source already held when the button appears does
//   not press it (a new press does).
// - The joystick is pushed while a move source or a stick is out; Update re-applies
//   it every frame, so a joystick that appears under a held key moves at once.
// - Pad keys feed the input module as key events.
class ControlMapper {
public:
    ControlMapper() = default;
    explicit ControlMapper(ControlBindings bindings) : bindings_(std::move(bindings)) {}

    // Replaces the table; everything held is let go first.
    void SetBindings(ControlBindings bindings);
    // Told of every key event, button press and release and joystick push this feeds
    // (a push only when the axis or the joystick changed).
    void SetObserver(FedInputObserver observer) { observer_ = std::move(observer); }
    const ControlBindings& Bindings() const { return bindings_; }

    // A keyboard key went down or up (the caller drops key repeats).
    void OnKey(Key key, bool down);
    // A button of gamepad `pad` (any id that stays the same while it is connected).
    void OnPadButton(int pad, PadButton button, bool down);
    // The left stick of gamepad `pad`, -1..1 each, y up; the dead zone applies here.
    void OnPadStick(int pad, glm::vec2 axis);
    // The gamepad went away: its buttons and stick let go.
    void RemovePad(int pad);
    // Focus loss: every source lets go; the joystick and held buttons are released.
    void ReleaseAll();

    // Pushes or releases the joystick for this frame; call once a frame before it runs.
    void Update();

    // Move sources and sticks summed, cut to the unit circle.
    glm::vec2 MoveAxis() const;

private:
    bool Held(const std::vector<Key>& keys, const std::vector<PadButton>& pads) const;
    std::vector<bool> ButtonsHeld() const;
    // Presses the buttons whose binding became held, releases those that let go.
    void ApplyButtonEdges(const std::vector<bool>& before);
    void ReleaseJoystick();
    void Tell(const FedInput& f) const {
        if (observer_) observer_(f);
    }

    ControlBindings bindings_;
    FedInputObserver observer_;
    glm::vec2 toldAxis_{0.0f};  // the last push told, and to which joystick
    uint64_t toldJoystick_ = 0;
    std::set<Key> keys_;
    std::set<std::pair<int, PadButton>> padButtons_;
    std::vector<std::pair<int, glm::vec2>> sticks_;  // per pad, after the dead zone
    std::set<std::string> pressed_;                  // buttons this mapper holds down
    bool drivingJoystick_ = false;
};

}  // namespace tw::sdl
