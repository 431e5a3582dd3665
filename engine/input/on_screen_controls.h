// The switch shared by every on-screen joystick and button: turning it off makes
// them all ignore input, release what they hold (with their end/up events) and stay
// quiet until it is turned on again. World::Reset turns it back on.
#pragma once

namespace tw::OnScreenControls {

void SetEnabled(bool on);
bool Enabled();  // true by default

}  // namespace tw::OnScreenControls
