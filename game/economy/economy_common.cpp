/*
 * Helpers shared by the economy panels: card states are read from preferences, wearables are
 * granted, and coin changes are passed on to the open panels. Damaged values are logged once per
 * key through one set, which WarnOnce and ReadCardState both fill, so a key named by either stays
 * silent in the other.
 */
#include "game/economy/economy_common.h"

#include <set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/menu/start_ui.h"
#include "game/panels/language.h"
#include "game/panels/ui_manager.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game::economy {

namespace {
// Keys whose damaged value was already logged in this run.
std::set<std::string>& Warned() {
    // Built on the first call, so it exists whenever a warning or the reset handler needs it.
    static std::set<std::string> keys;
    return keys;
}
// Registered during static initialisation; after a world reset the same damaged key can be logged
// again.
const bool kReset = [] {
    World::AddResetHandler([] { Warned().clear(); });
    return true;
}();
}  // namespace

bool WarnOnce(const std::string& key, const std::string& line) {
    if (!Warned().insert(key).second) return false;
    Log::Warning(line);
    return true;
}

int ReadCardState(const std::string& key) {
    const int v = Prefs::GetInt(key, 0);
    if (v >= 0 && v <= 2) return v;
    if (Warned().insert(key).second)
        Log::Warning("Economy: preference " + key + " holds " + std::to_string(v) + ", not 0 to 2; read as 0");
    return 0;
}

void UnlockMenuAccessory(int id, const char* who) {
    StartUI* menu = StartUI::Instance.Get();
    if (!menu) {
        Log::Info(std::string(who) + ": no menu; accessory " + std::to_string(id) + " not unlocked there");
        return;
    }
    // An entry without an Accessory object is skipped like an id outside the list, because the
    // unlock key is built from that object's name.
    if (id < 0 || size_t(id) >= menu->AccessoryIAPInfo.size() || !menu->AccessoryIAPInfo[size_t(id)].Accessory) {
        Log::Info(std::string(who) + ": accessory " + std::to_string(id) + " is not in the menu's list");
        return;
    }
    const std::string name = menu->AccessoryIAPInfo[size_t(id)].Accessory->Name();
    IAPStoreManager::RecordUnlocked(StartUI::GetAccsIAPItemId(name));
    IAPStoreManager::DumpBoughtItems();
}

void GrantWearable(int id) {
    const std::string key = ItemKey(Keys::RunItemWear, id);
    // Only state 0 is raised: a stored 2 stays 2, while a damaged 7 reads as 0 and is overwritten
    // with 1.
    if (ReadCardState(key) == 0) Prefs::SetInt(key, 1);
    UnlockMenuAccessory(id, "GrantWearable");
    Prefs::Save();
}

void RefreshOpenLabels(bool brawns) {
    if (!UIManager::Exists()) return;
    UIManager& ui = UIManager::instance();
    for (const char* open : {"MainPanel", "ShopPanel", "SkinShopPanel"})
        if (BasePanel* p = ui.GetPanel(open)) {
            p->GetGameObject().SendMessage("ChangeCoins");
            if (brawns) p->GetGameObject().SendMessage("ChangeBrawn");
        }
}

const std::string& Pick(const std::string& chinese, const std::string& english) {
    return LanguageManager::Pick(chinese, english);
}

}  // namespace tw::game::economy
