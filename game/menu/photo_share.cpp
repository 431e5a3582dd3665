/*
 * Registers the operations of the two sharing behaviours and defines the sharing functions with
 * empty bodies.
 */
#include "game/menu/photo_share.h"

namespace tw::game {

TW_REGISTER(ShareButton) { t.Op("OnClick", &ShareButton::OnClick); }

TW_REGISTER(FacebookShare) { t.Op("Share", &FacebookShare::Share); }

namespace ShareUtil {
void ShowShare() {}
void VudEveShare() {}
}  // namespace ShareUtil

}  // namespace tw::game
