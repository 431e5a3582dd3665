/*
 * Runs the gun shop, where one gun card is visible at a time and its buy button follows the
 * ownership stored in preferences. GetGun makes a gun the selected one and redraws the name, bars,
 * price and button; BuySelected passes that selection to BuyGun. A purchase charges the wallet,
 * stores ownership, then calls GetGun again so the panel redraws from what was stored. The message
 * panel at the end confirms the purchase.
 */
#include "game/economy/gun_shop_panel.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"
#include "engine/tween/tween.h"
#include "game/economy/economy_common.h"
#include "game/panels/bk_music.h"
#include "game/panels/get_coins_panel.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

TW_REGISTER(GunsItem) {
    t.Field("id", &GunsItem::id);
    t.Field("name", &GunsItem::name);
    t.Field("nameCh", &GunsItem::nameCh);
    t.Field("price", &GunsItem::price);
    // State rather than a setting: GetGun overwrites it from the preference each time the gun is
    // selected.
    t.State("state", &GunsItem::state);
    t.Field("Damage", &GunsItem::Damage);
    t.Field("Accuracy", &GunsItem::Accuracy);
    t.Field("FireRate", &GunsItem::FireRate);
    t.Field("Portablity", &GunsItem::Portablity);
    t.Field("Bullets", &GunsItem::Bullets);
}

TW_REGISTER(GunShopPanel) {
    t.Field("gunsItems", &GunShopPanel::gunsItems);
    t.Field("buyBtn", &GunShopPanel::buyBtn);
    t.Field("GunName", &GunShopPanel::GunName);
    t.Field("GunPrice", &GunShopPanel::GunPrice);
    t.Field("damageBar", &GunShopPanel::damageBar);
    t.Field("accuracyBar", &GunShopPanel::accuracyBar);
    t.Field("fireRateBar", &GunShopPanel::fireRateBar);
    t.Field("portablityBar", &GunShopPanel::portablityBar);
    t.Field("bulletsBar", &GunShopPanel::bulletsBar);
    t.Field("coins", &GunShopPanel::coins);
    t.Field("coinsBtn", &GunShopPanel::coinsBtn);
    t.Field("closeBtn", &GunShopPanel::closeBtn);
    t.Field("saveGunName", &GunShopPanel::saveGunName);
    t.State("selectGunId", &GunShopPanel::selectGunId);
    t.Op("GetGun", &GunShopPanel::GetGun);
    t.Op("BuyGun", &GunShopPanel::BuyGun);
    t.Op("Close", &GunShopPanel::Close);
}

namespace {
void ButtonSound() { BKMusic::PlaySound("Sounds/Button"); }

// A bar's fill grows from 0 by 0.01 every 0.01 s (unscaled) up to `value`.
void Grow(const Ref<Image>& bar, float value) {
    Image* i = bar.Get();
    if (!i) return;
    i->SetFillAmount(0);
    const float v = std::clamp(value, 0.0f, 1.0f);
    // The fill was already set to 0 above, so an ability of 0 needs no tween.
    if (v <= 0) return;
    Ref<Image> ref = bar;
    // The target is also the duration, so the bars rise at one speed: 0.7 takes 0.7 s and 0.3
    // takes 0.3 s. The callback looks the bar up again through its Ref and skips it once it is
    // gone.
    Tween::Value(Ref<Object>(i), 0.0f, v, v, [ref](float f) {
        if (Image* x = ref.Get()) x->SetFillAmount(f);
    }).SetUnscaled();
}
}  // namespace

void GunShopPanel::Init() {
    // Selecting gun 0 first also records it as owned on a first run, so the shop opens with a gun
    // the player has.
    GetGun(0);
    ChangeCoins();
    panel_detail::Wire(coinsBtn, this, &GunShopPanel::OpenGetCoins);
    panel_detail::Wire(closeBtn, this, &GunShopPanel::Close);
    panel_detail::Wire(buyBtn, this, &GunShopPanel::BuySelected);
}

void GunShopPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void GunShopPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

void GunShopPanel::GetGun(int id) {
    GunsItem* gun = nullptr;
    for (const Ref<GunsItem>& r : gunsItems)
        if (GunsItem* g = r.Get()) {
            // Exactly the cards with this id are active afterwards; the others are switched off in
            // the same pass.
            g->GetGameObject().SetActive(g->id == id);
            if (g->id == id) gun = g;
        }
    // Returns before selectGunId changes, so the buy button still acts on the last gun that was
    // found.
    if (!gun) {
        economy::WarnOnce("GunShopPanel gun " + std::to_string(id), "GunShopPanel: no gun " + std::to_string(id));
        return;
    }
    selectGunId = id;
    if (Text* t = GunName.Get()) t->SetText(economy::Pick(gun->nameCh, gun->name));
    Grow(damageBar, gun->Damage);
    Grow(accuracyBar, gun->Accuracy);
    Grow(fireRateBar, gun->FireRate);
    Grow(portablityBar, gun->Portablity);
    Grow(bulletsBar, gun->Bullets);
    const std::string key = economy::ItemKey(saveGunName, id);
    // Only a stored 1 means owned; any other number counts as not owned.
    gun->state = Prefs::GetInt(key, 0) == 1 ? 1 : 0;
    // Gun 0 is never sold: showing it writes and saves its ownership if that is not stored yet.
    if (id == 0 && gun->state != 1) {
        gun->state = 1;
        Prefs::SetInt(key, 1);
        Prefs::Save();
    }
    const bool owned = gun->state == 1;
    if (Text* t = GunPrice.Get())
        t->SetText(owned ? economy::Pick("已拥有", "Owned")
                         : std::to_string(gun->price) + economy::Pick(" 金币", " Coins"));
    panel_detail::Show(buyBtn, !owned);
}

void GunShopPanel::BuyGun(int id) {
    ButtonSound();
    GunsItem* gun = nullptr;
    for (const Ref<GunsItem>& r : gunsItems)
        if (GunsItem* g = r.Get(); g && g->id == id) gun = g;
    // A price of -50 would pass the balance test below with any balance from 0 up, so it is
    // refused here.
    if (!gun || gun->price < 0) return;
    // Asks the preference instead of the card's state field, so a second click after a purchase is
    // not charged.
    if (Prefs::GetInt(economy::ItemKey(saveGunName, id), 0) == 1) return;  // owned: nothing charged
    BrawnManager& wallet = BrawnManager::instance();
    // An exact balance is enough: 200 coins buy a gun priced 200. With 199 the coins offer opens
    // and nothing is stored.
    if (wallet.Coins() < gun->price) {
        UIManager::instance().ShowPanel<GetCoinsPanel>();
        return;
    }
    wallet.DelCoins(gun->price);
    // Must be stored before GetGun runs, which reads this key to show the owned text and hide the
    // buy button.
    Prefs::SetInt(economy::ItemKey(saveGunName, id), 1);
    Prefs::Save();
    GetGun(id);
    ChangeCoins();
    // ChangeCoins updated this panel's own label; the main and shop panels that are open are told
    // separately.
    economy::RefreshOpenLabels();
    if (MsgPanel* msg = UIManager::instance().ShowPanel<MsgPanel>())
        if (Text* t = msg->message.Get()) t->SetText(economy::Pick("购买商品成功!", "Buy item successful!"));
}

void GunShopPanel::ChangeCoins() {
    if (Text* t = coins.Get()) t->SetText(Format("{0}", {BrawnManager::instance().Coins()}));
}

void GunShopPanel::OpenGetCoins() {
    UIManager::instance().ShowPanel<GetCoinsPanel>();
    ButtonSound();
}

void GunShopPanel::Close() {
    UIManager::instance().HidePanel<GunShopPanel>();
    ButtonSound();
}

TW_REGISTER(MsgPanel) {
    t.Field("message", &MsgPanel::message);
    t.Field("okBtm", &MsgPanel::okBtm);
    t.Op("Close", &MsgPanel::Close);
}

void MsgPanel::Init() { panel_detail::Wire(okBtm, this, &MsgPanel::Close); }

void MsgPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<MsgPanel>();
}

}  // namespace tw::game
