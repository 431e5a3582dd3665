// Scripted input for play scripts and tests: key presses, pointer gestures, joystick
// pushes and button presses spread over frames. Every action starts at the next
// frame's Input phase and feeds the same event queue (or the same control calls) as
// the platforms do, so scripted play drives exactly the real paths.
//
// Durations count real (unscaled) seconds: a paused game does not stop a finger.
// Actions run side by side; a play script that wants them in sequence waits until
// Busy() is false.
#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace tw::ScriptedInput {

// Input hook order of the action runner: before the queue is applied, after platform pumps.
inline constexpr int kRunOrder = 50;

enum class ButtonAction { Down, Up, Press };

// Keys by name (see KeyFromName); false with a log line for an unknown name.
bool KeyDown(std::string_view key);
bool KeyUp(std::string_view key);
// Down in the next frame, up in the frame after it.
bool KeyPress(std::string_view key);

// The primary pointer (mouse button 0) at pixel positions, origin bottom-left.
void PointerDown(glm::vec2 position);  // moves there first, then presses
void PointerMove(glm::vec2 position);
void PointerUp(glm::vec2 position);  // moves there first, then releases
// Down at `from` in the next frame, then one move per frame along the straight line
// so that `to` is reached after `seconds`, then up at `to` in that frame.
void Drag(glm::vec2 from, glm::vec2 to, float seconds);

// Holds the named on-screen joystick at `axis` for `seconds` (<= 0: until
// JoystickRelease). False with a log line when no joystick has that name.
bool JoystickAxis(const std::string& name, glm::vec2 axis, float seconds);
bool JoystickRelease(const std::string& name);

// The named on-screen button: down, up, or press (a tap: down, one press, up).
// False with a log line when no button has that name.
bool Button(const std::string& name, ButtonAction action);
// Action by word: "down", "up" or "press"; anything else is refused with a log line.
bool Button(const std::string& name, std::string_view action);

// True while an action has not finished (a drag in progress, a key press waiting for its up).
bool Busy();
// Drops every pending action (World::Reset does this); a held joystick or button stays held.
void Clear();

}  // namespace tw::ScriptedInput
