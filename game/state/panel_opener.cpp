/*
 * Keeps the registered panel front end as a pointer it does not own.
 */
#include "game/state/panel_opener.h"

namespace tw::game {

namespace {
PanelOpener* gOpener = nullptr;
}  // namespace

PanelOpener* PanelOpener::Current() { return gOpener; }
void PanelOpener::Set(PanelOpener* opener) { gOpener = opener; }

}  // namespace tw::game
