/*
 * Sells skin and wear cards for coins and puts them to use, keeping each card's state in the
 * preferences: 0 not owned, 1 owned, 2 in use. Init wires the buttons, stores the starting items,
 * gives the cards their panel's buy and use methods and shows the stored states. A press comes
 * back with the card's id; a purchase passes SellableCard, the ownership check and the balance
 * check before coins are taken, while use goes through MarkInUse. Both write the preferences first
 * and refresh the cards last, because the refresh reads the states back from there. SkinShopPanel
 * repeats the skin half under its own keys.
 */
#include "game/economy/shop_panel.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/economy/economy_common.h"
#include "game/menu/start_ui.h"
#include "game/panels/bk_music.h"
#include "game/panels/get_coins_panel.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

using economy::ItemKey;
using economy::ReadCardState;

namespace {

// An empty handle is passed over, so a form or price tag left unset in the scene causes no null
// access.
void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}

void ButtonSound() { BKMusic::PlaySound("Sounds/Button"); }

// The card at `id` when the shop may sell it: in the list at its own id, with a price of
// 0 or more. A bad card is logged once, naming the panel and the object, and is never sold.
template <class Card>
Card* SellableCard(const std::vector<Ref<Card>>& cards, int id, const char* panel) {
    // Ids are list positions counted from 0: with 4 cards, 3 is the last one accepted and 4 is
    // refused. The warning's key holds the panel and the id, so each bad id is reported under its
    // own key.
    if (id < 0 || size_t(id) >= cards.size()) {
        economy::WarnOnce(std::string(panel) + " id " + std::to_string(id),
                          std::string(panel) + ": no card with id " + std::to_string(id));
        return nullptr;
    }
    Card* c = cards[size_t(id)].Get();
    // An empty handle is refused without a warning.
    if (!c) return nullptr;
    // The ids must agree because a purchase is stored under the pressed id, while RefreshCards
    // reads the state under the card's own id; if they differed, a paid card could go on showing
    // its price. A price of 0 passes, so a card may be free.
    if (c->id != id || c->price < 0) {
        const std::string what = std::string(panel) + "/" + c->GetGameObject().Name();
        economy::WarnOnce(what, what + ": card id " + std::to_string(c->id) + " at position " + std::to_string(id) +
                                    ", price " + std::to_string(c->price) + "; it cannot be bought");
        return nullptr;
    }
    return c;
}

// Every card whose stored state is 2 becomes 1, then `id` becomes 2 and the current key
// names it.
template <class Card>
void MarkInUse(const std::vector<Ref<Card>>& cards, const std::string& prefix, const std::string& currentKey, int id) {
    // For example, states 2, 1, 0 with id 1 become 1, 1, 0 in this loop and 1, 2, 0 after it. A
    // card at 0 is left alone, so it stays not owned.
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::string key = ItemKey(prefix, int(i));
        if (ReadCardState(key) == 2) Prefs::SetInt(key, 1);
    }
    // Written after the loop, so choosing the card already in use ends at 2 again and not at 1.
    // Saving is left to the caller.
    Prefs::SetInt(ItemKey(prefix, id), 2);
    Prefs::SetInt(currentKey, id);
}

template <class Card>
void RefreshCards(const std::vector<Ref<Card>>& cards, const std::string& prefix) {
    for (size_t i = 0; i < cards.size(); ++i)
        if (Card* c = cards[i].Get()) {
            // The field is set here because UpdateState only switches objects on and off and does
            // not keep the value it is given.
            c->state = ReadCardState(ItemKey(prefix, c->id));
            c->UpdateState(c->state);
        }
}

void SetLabel(const Ref<Text>& t, const std::string& text) {
    if (Text* l = t.Get()) l->SetText(text);
}

}  // namespace

// ---------------------------------------------------------------- cards
TW_REGISTER(ShopCard) {
    t.Field("id", &ShopCard::id);
    t.Field("price", &ShopCard::price);
    t.State("state", &ShopCard::state);
    t.Field("priceObj", &ShopCard::priceObj);
    t.Field("priceText", &ShopCard::priceText);
    t.Field("buyBtn", &ShopCard::buyBtn);
    t.Field("UseBtn", &ShopCard::UseBtn);
    t.Field("UsedBtn", &ShopCard::UsedBtn);
    t.Op("UpdateState", &ShopCard::UpdateState);
}
TW_REGISTER(SkinItem) {}
TW_REGISTER(WearItem) {}

void ShopCard::UpdateState(int s) {
    using panel_detail::Show;
    SetShown(priceObj, s != 1 && s != 2);
    Show(buyBtn, s != 1 && s != 2);
    Show(UseBtn, s == 1);
    Show(UsedBtn, s == 2);
}

// ---------------------------------------------------------------- ShopPanel
TW_REGISTER(ShopPanel) {
    t.Field("coins", &ShopPanel::coins);
    t.Field("CloseBtn", &ShopPanel::CloseBtn);
    t.Field("RoleBtn", &ShopPanel::RoleBtn);
    t.Field("WearBtn", &ShopPanel::WearBtn);
    t.Field("GetCoinsBtn", &ShopPanel::GetCoinsBtn);
    t.Field("RoleForm", &ShopPanel::RoleForm);
    t.Field("WearForm", &ShopPanel::WearForm);
    t.Field("CapsForm", &ShopPanel::CapsForm);
    t.Field("GlassForm", &ShopPanel::GlassForm);
    t.Field("JewelryForm", &ShopPanel::JewelryForm);
    t.Field("skinItems", &ShopPanel::skinItems);
    t.Field("wearItems", &ShopPanel::wearItems);
    t.Field("SaveSkinName", &ShopPanel::SaveSkinName);
    t.Field("CurrentSkinNum", &ShopPanel::CurrentSkinNum);
    t.Field("SaveWearName", &ShopPanel::SaveWearName);
    t.Field("CurrentWearNum", &ShopPanel::CurrentWearNum);
    t.Op("Buy", &ShopPanel::Buy);
    t.Op("Use", &ShopPanel::Use);
    t.Op("BuyWear", &ShopPanel::BuyWear);
    t.Op("UseWear", &ShopPanel::UseWear);
    t.Op("ChangeCoins", &ShopPanel::ChangeCoins);
    t.Op("RefItem", &ShopPanel::RefItem);
    t.Op("RefWearItem", &ShopPanel::RefWearItem);
    t.Op("ChangeRoleForm", &ShopPanel::ChangeRoleForm);
    t.Op("ChangeWearForm", &ShopPanel::ChangeWearForm);
    t.Op("ShowCapForm", &ShopPanel::ShowCapForm);
    t.Op("ShowGlassForm", &ShopPanel::ShowGlassForm);
    t.Op("ShowJewelryForm", &ShopPanel::ShowJewelryForm);
    t.Op("ChangeBrawn", &ShopPanel::ChangeBrawn);
    t.Op("Close", &ShopPanel::Close);
}

// The order matters: the starting items and the accessories bought on the menu are stored before
// RefItem and RefWearItem read the states, or those cards would first appear as for sale.
void ShopPanel::Init() {
    ChangeCoins();
    panel_detail::Wire(CloseBtn, this, &ShopPanel::Close);
    panel_detail::Wire(GetCoinsBtn, this, &ShopPanel::OpenGetCoins);
    panel_detail::Wire(RoleBtn, this, &ShopPanel::ChangeRoleForm);
    panel_detail::Wire(WearBtn, this, &ShopPanel::ChangeWearForm);
    // First run: skin 0 and wearable 0 in use, wearable 6 owned (the menu grants the same).
    if (ReadCardState(ItemKey(SaveSkinName, 0)) == 0) {
        // State and current key are written as a pair: the card takes its in-use mark from the
        // first, and the second names the item worn. The test for 0 keeps a later start from
        // undoing the player's choice.
        Prefs::SetInt(ItemKey(SaveSkinName, 0), 2);
        Prefs::SetInt(CurrentSkinNum, 0);
        Prefs::Save();
    }
    if (ReadCardState(ItemKey(SaveWearName, 0)) == 0) {
        Prefs::SetInt(ItemKey(SaveWearName, 0), 2);
        Prefs::SetInt(CurrentWearNum, 0);
        Prefs::Save();
    }
    if (ReadCardState(ItemKey(SaveWearName, 6)) == 0) {
        // Stored as 1 and not 2, so the wearable in use and its current key stay as they are.
        Prefs::SetInt(ItemKey(SaveWearName, 6), 1);
        Prefs::Save();
    }
    OwnMenuBoughtAccessories();
    // Both lists count their ids from 0, so each needs its own handlers: id 3 on a skin card
    // reaches Buy and the SaveSkinName keys, id 3 on a wear card reaches BuyWear and the
    // SaveWearName keys.
    for (auto& c : skinItems)
        if (SkinItem* card = c.Get()) card->SetUp(this, &ShopPanel::Buy, &ShopPanel::Use, "X");
    for (auto& c : wearItems)
        if (WearItem* card = c.Get()) card->SetUp(this, &ShopPanel::BuyWear, &ShopPanel::UseWear, "");
    RefItem();
    RefWearItem();
    // The panel starts on the skin form. The caps sub-form is chosen too, so it is the one
    // selected when the player first turns to the wear form.
    ShowForms(true);
    ShowSubForm(0);
}

void ShopPanel::OwnMenuBoughtAccessories() {
    // An accessory bought on the 3D menu is owned here too, so it is not charged twice.
    StartUI* menu = StartUI::Instance.Get();
    if (!menu) return;
    bool changed = false;
    // Wearable i and accessory entry i are taken as the same item, so both lists must keep the
    // same order. The loop ends with the shorter one: 10 wearables against 8 entries compares 0 to
    // 7.
    for (size_t i = 0; i < wearItems.size() && i < menu->AccessoryIAPInfo.size(); ++i) {
        GameObject* acc = menu->AccessoryIAPInfo[i].Accessory.Get();
        const std::string key = ItemKey(SaveWearName, int(i));
        // Only a state of 0 is raised, so a wearable in use is not set back from 2 to 1.
        if (!acc || ReadCardState(key) != 0) continue;
        // The item id is derived from the accessory object's name, so renaming that object changes
        // which purchase is looked up.
        if (!IAPStoreManager::CheckUnlocked(StartUI::GetAccsIAPItemId(acc->Name()))) continue;
        Prefs::SetInt(key, 1);
        changed = true;
    }
    if (changed) Prefs::Save();
}

void ShopPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void ShopPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

void ShopPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<ShopPanel>();
}

void ShopPanel::OpenGetCoins() {
    ButtonSound();
    UIManager::instance().ShowPanel<GetCoinsPanel>();
}

void ShopPanel::Buy(int id) {
    ButtonSound();
    SkinItem* card = SellableCard(skinItems, id, "ShopPanel");
    if (!card) return;
    if (ReadCardState(ItemKey(SaveSkinName, id)) != 0) return;  // owned: nothing to charge
    BrawnManager& wallet = BrawnManager::instance();
    // Coins equal to the price are enough: 300 coins buy a card of 300, while 299 open the coin
    // panel and leave the card's state unchanged.
    if (wallet.Coins() < card->price) {
        UIManager::instance().ShowPanel<GetCoinsPanel>();
        return;
    }
    // Comes after all the checks, so a refused press costs nothing. The card is then stored as 1;
    // putting it to use takes a separate press.
    wallet.DelCoins(card->price);
    Prefs::SetInt(ItemKey(SaveSkinName, id), 1);
    Prefs::Save();
    economy::RefreshOpenLabels();
    RefItem();
}

void ShopPanel::Use(int id) {
    ButtonSound();
    // An id outside the list would otherwise store a state and a current key that no card stands
    // for.
    if (id < 0 || size_t(id) >= skinItems.size()) return;
    MarkInUse(skinItems, SaveSkinName, CurrentSkinNum, id);
    Prefs::Save();
    RefItem();
}

void ShopPanel::BuyWear(int id) {
    WearItem* card = SellableCard(wearItems, id, "ShopPanel");
    if (!card) return;
    // Returns before the balance is looked at, so pressing again on an owned wearable neither
    // charges twice nor turns a 2 into a 1.
    if (ReadCardState(ItemKey(SaveWearName, id)) != 0) return;
    BrawnManager& wallet = BrawnManager::instance();
    if (wallet.Coins() < card->price) {
        UIManager::instance().ShowPanel<GetCoinsPanel>();
        return;
    }
    wallet.DelCoins(card->price);
    Prefs::SetInt(ItemKey(SaveWearName, id), 1);
    // The counterpart of OwnMenuBoughtAccessories: a wearable bought here is unlocked on the menu
    // under the same id.
    economy::UnlockMenuAccessory(id, "ShopPanel BuyWear");
    Prefs::Save();
    economy::RefreshOpenLabels();
    RefWearItem();
}

void ShopPanel::UseWear(int id) {
    if (id < 0 || size_t(id) >= wearItems.size()) return;
    // Must come before ShowAccessory, because the menu dresses the pet from the stored current
    // key.
    MarkInUse(wearItems, SaveWearName, CurrentWearNum, id);
    if (StartUI* menu = StartUI::Instance.Get())
        menu->ShowAccessory();
    else
        Log::Info("ShopPanel UseWear: no menu; the menu pet is dressed at its next start");
    Prefs::Save();
    RefWearItem();
}

void ShopPanel::ChangeCoins() { SetLabel(coins, std::to_string(BrawnManager::instance().Coins())); }

void ShopPanel::RefItem() { RefreshCards(skinItems, SaveSkinName); }

void ShopPanel::RefWearItem() { RefreshCards(wearItems, SaveWearName); }

// One flag drives both forms, so turning one on turns the other off.
void ShopPanel::ShowForms(bool role) {
    SetShown(RoleForm, role);
    SetShown(WearForm, !role);
}

void ShopPanel::ChangeRoleForm() {
    ButtonSound();
    AdShow::AdLevelChoose();
    ShowForms(true);
}

void ShopPanel::ChangeWearForm() {
    ButtonSound();
    AdShow::AdLevelChoose();
    ShowForms(false);
}

// 0 is caps, 1 glass and 2 jewelry. All three forms are compared with the same number, so showing
// one hides the other two.
void ShopPanel::ShowSubForm(int which) {
    SetShown(CapsForm, which == 0);
    SetShown(GlassForm, which == 1);
    SetShown(JewelryForm, which == 2);
}

void ShopPanel::ShowCapForm() {
    AdShow::AdLevelChoose();
    ShowSubForm(0);
}

void ShopPanel::ShowGlassForm() {
    AdShow::AdLevelChoose();
    ShowSubForm(1);
}

void ShopPanel::ShowJewelryForm() {
    AdShow::AdLevelChoose();
    ShowSubForm(2);
}

// ---------------------------------------------------------------- SkinShopPanel
TW_REGISTER(SkinShopPanel) {
    t.Field("coins", &SkinShopPanel::coins);
    t.Field("CloseBtn", &SkinShopPanel::CloseBtn);
    t.Field("GetCoinsBtn", &SkinShopPanel::GetCoinsBtn);
    t.Field("skinItems", &SkinShopPanel::skinItems);
    t.Field("SaveCatName", &SkinShopPanel::SaveCatName);
    t.Field("SaveSkinName", &SkinShopPanel::SaveSkinName);
    t.Field("SaveCurrentCatName", &SkinShopPanel::SaveCurrentCatName);
    t.Field("SaveCurrentSkinName", &SkinShopPanel::SaveCurrentSkinName);
    t.Op("Buy", &SkinShopPanel::Buy);
    t.Op("Use", &SkinShopPanel::Use);
    t.Op("ChangeCoins", &SkinShopPanel::ChangeCoins);
    t.Op("RefItem", &SkinShopPanel::RefItem);
    t.Op("Close", &SkinShopPanel::Close);
}

void SkinShopPanel::Init() {
    ChangeCoins();
    panel_detail::Wire(CloseBtn, this, &SkinShopPanel::Close);
    panel_detail::Wire(GetCoinsBtn, this, &SkinShopPanel::OpenGetCoins);
    // Only card 0 is given at the first start. The keys differ from ShopPanel's, so a skin owned
    // there is not owned here.
    if (ReadCardState(ItemKey(SaveCatName, 0)) == 0) {
        Prefs::SetInt(ItemKey(SaveCatName, 0), 2);
        Prefs::SetInt(SaveCurrentCatName, 0);
        Prefs::Save();
    }
    for (auto& c : skinItems)
        if (SkinItem* card = c.Get()) card->SetUp(this, &SkinShopPanel::Buy, &SkinShopPanel::Use, "X");
    RefItem();
}

void SkinShopPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void SkinShopPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

void SkinShopPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<SkinShopPanel>();
}

void SkinShopPanel::OpenGetCoins() {
    ButtonSound();
    UIManager::instance().ShowPanel<GetCoinsPanel>();
}

void SkinShopPanel::Buy(int id) {
    ButtonSound();
    SkinItem* card = SellableCard(skinItems, id, "SkinShopPanel");
    if (!card) return;
    // Ownership is separate from ShopPanel's, but the coins below come from the same wallet.
    if (ReadCardState(ItemKey(SaveCatName, id)) != 0) return;
    BrawnManager& wallet = BrawnManager::instance();
    if (wallet.Coins() < card->price) {
        UIManager::instance().ShowPanel<GetCoinsPanel>();
        return;
    }
    wallet.DelCoins(card->price);
    Prefs::SetInt(ItemKey(SaveCatName, id), 1);
    Prefs::Save();
    economy::RefreshOpenLabels();
    RefItem();
}

void SkinShopPanel::Use(int id) {
    ButtonSound();
    if (id < 0 || size_t(id) >= skinItems.size()) return;
    MarkInUse(skinItems, SaveCatName, SaveCurrentCatName, id);
    Prefs::Save();
    RefItem();
}

void SkinShopPanel::ChangeCoins() { SetLabel(coins, std::to_string(BrawnManager::instance().Coins())); }

// Must read the prefix that Buy and Use write, or a bought card would go on showing its price.
void SkinShopPanel::RefItem() { RefreshCards(skinItems, SaveCatName); }

}  // namespace tw::game
