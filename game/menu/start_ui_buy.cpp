// StartUI: buying pets and accessories with coins, and going on to the mode choice.
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"
#include "game/menu/start_ui.h"
#include "game/menu/start_ui_detail.h"
#include "game/panels/language.h"

namespace tw::game {

namespace {
void OpenGetCoinsPanel() { UIManager::instance().ShowPanel(std::string("GetCoinsPanel")); }
}  // namespace

void StartUI::RefreshMainPanelCoins() {
    if (!UIManager::Exists()) return;
    BasePanel* main = UIManager::instance().GetPanel("MainPanel");
    if (!main) return;
    const OpInfo* op = main->Type().FindOp("ChangeCoins");
    if (!op) {
        Log::Warning("StartUI: MainPanel has no ChangeCoins");
        return;
    }
    std::string err;
    if (!op->call(main, nullptr, nullptr, err)) Log::Warning("StartUI: MainPanel ChangeCoins: " + err);
}

void StartUI::TryToBuy(bool ShowAccsPets) {
    Log::Info("TryToBuy");
    if (ShowsPet())
        BuyPet(ShowAccsPets);
    else
        BuyAccessory();
}

void StartUI::BuyPet(bool moveToAccsPanel) {
    Log::Info("BuyPetMoveToAccPanel");
    GameObject* pet = CurrentPet();
    if (!pet) {
        Log::Warning("StartUI BuyPet: no pet shown");
        return;
    }
    if (IAPStoreManager::CheckUnlocked(GetPetIAPItemId(pet->Name()))) {
        if (moveToAccsPanel)
            SwitchToAccessoryPanel();
        else
            ShowSingleMultiPanel();
        return;
    }
    const PetInfo* info = CurrentPetInfo();
    PayForItem(info ? info->NumCoins : 0, IAPStoreManager::PetPrefix + pet->Name());
}

void StartUI::BuyAccessory() {
    Log::Info("BuyAccessory");
    GameObject* acc = CurrentAccessory();
    if (!acc) {
        Log::Warning("StartUI BuyAccessory: no accessory shown");
        return;
    }
    // Reached from controls meant for locked accessories; one that is already owned
    // must not be paid for twice.
    if (IAPStoreManager::CheckUnlocked(GetAccsIAPItemId(acc->Name()))) {
        Log::Info("BuyAccessory: " + acc->Name() + " is already unlocked");
        return;
    }
    const AccessoryInfo* info = CurrentAccessoryInfo();
    PayForItem(info ? info->NumCoins : 0, IAPStoreManager::AccsPrefix + acc->Name(), currentAccIndex);
}

void StartUI::PayForItem(int price, const std::string& itemId, int wearNum) {
    if (price <= 0) return;
    // The lower balance, the unlocked item and (for an accessory) wearing it go out in
    // one commit: a kill between two saves would take the coins and leave the item locked.
    std::function<void()> wear;
    if (wearNum >= 0) wear = [this, wearNum] { Prefs::SetInt(CurrentWearNum, wearNum); };
    if (!IAPStoreManager::BuyWithCoins(itemId, price, wear)) {
        OpenGetCoinsPanel();
        return;
    }
    RefreshMainPanelCoins();
    // Bought: the dialog that offered it closes and the stage shows it owned and worn.
    if (BuyPanel.IsAlive() && BuyPanel->ActiveSelf()) BackToChooser();
    if (!ShowsPet()) ShowAccessory();
}

void StartUI::SwitchToPlacesPanel() {
    Log::Info("SwitchToPlacesPanel");
    if (IAPStoreManager::CheckUnlocked(currentItemId)) {
        Log::Info("ShowADOnPlay");
        ShowSingleMultiPanel();
        return;
    }
    ShowBuyPanel(true, ShowsPet() ? PetDisplayName() : AccessoryTitle(currentAccIndex));
}

void StartUI::ShowSingleMultiPanel() {
    Log::Info("ShowSingleMultiPanel");
    ShowHideGameItems(false);
    if (GameObject* g = SingleMultiPanel.Get()) g->SetActive(true);
}

}  // namespace tw::game
