// What the economy's panels share: reading a stored card state safely, the one grant
// path for wearables, paying coins with the open coin labels refreshed, and picking the
// English or Chinese text of a message.
#pragma once
#include <string>
#include <string_view>

namespace tw::game::economy {

// The stored state of an item key ("RunItemSkin" + id ...): 0 not owned, 1 owned,
// 2 in use. A value outside 0..2 counts as 0, logged once per key.
int ReadCardState(const std::string& key);

// Logs `line` as a warning the first time `key` is named in this run (damaged data is
// reported once, not every frame); true when it logged.
bool WarnOnce(const std::string& key, const std::string& line);

// Grants wearable `id` (a prize of the sign-in, the wheel, the holiday gift): never
// lowers its state (a worn one stays worn), unlocks the menu's accessory of the same
// index ("accs_" + its name) when the menu is there, and saves.
void GrantWearable(int id);

// Unlocks the menu accessory of wearable `id` ("accs_" + lower-case object name) without
// saving; logs and skips when there is no menu or the id is not in its accessory list.
void UnlockMenuAccessory(int id, const char* who);

// Sends "ChangeCoins" (and "ChangeBrawn" when `brawns`) to the open main and shop panels.
void RefreshOpenLabels(bool brawns = false);

// The text of the current language.
const std::string& Pick(const std::string& chinese, const std::string& english);

// Key of an item state: prefix + decimal id.
inline std::string ItemKey(std::string_view prefix, int id) { return std::string(prefix) + std::to_string(id); }

}  // namespace tw::game::economy
