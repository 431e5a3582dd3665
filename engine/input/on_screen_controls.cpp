/*
 * Keeps one global on/off flag for on-screen input, which starts on and is switched back on by
 * World resets.
 */
#include "engine/input/on_screen_controls.h"

#include "engine/core/world.h"

namespace tw::OnScreenControls {

namespace {
bool gEnabled = true;

struct ResetRegistrar {
    ResetRegistrar() {
        World::AddResetHandler([] { gEnabled = true; });
    }
} gResetRegistrar;
}  // namespace

void SetEnabled(bool on) { gEnabled = on; }
bool Enabled() { return gEnabled; }

}  // namespace tw::OnScreenControls
