// The gun shop (a scene may hold it; only `BasePanel.Open` opens it): three guns with
// growing ability bars, bought for coins and stored under "ForestShootGun" + id, and the
// message panel that confirms a purchase.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// A gun card. Settings: "id", "name", "nameCh", "price", the five abilities in 0..1.
// Inspectable: "state" (1 owned).
class GunsItem : public Behaviour {
    TW_TYPE(GunsItem, Behaviour)
public:
    int id = 0;
    std::string name, nameCh;
    int price = 0;
    int state = 0;
    float Damage = 0, Accuracy = 0, FireRate = 0, Portablity = 0, Bullets = 0;
};

class GunShopPanel : public BasePanel {
    TW_TYPE(GunShopPanel, BasePanel)
public:
    std::vector<Ref<GunsItem>> gunsItems;
    Ref<Button> buyBtn;
    Ref<Text> GunName, GunPrice;
    Ref<Image> damageBar, accuracyBar, fireRateBar, portablityBar, bulletsBar;
    Ref<Text> coins;
    Ref<Button> coinsBtn, closeBtn;
    std::string saveGunName = "ForestShootGun";
    int selectGunId = 0;

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void GetGun(int id);
    void BuyGun(int id);
    void BuySelected() { BuyGun(selectGunId); }
    void ChangeCoins();
    void OpenGetCoins();
    void Close();
};

// Settings: "message" (text), "okBtm" (closes it).
class MsgPanel : public BasePanel {
    TW_TYPE(MsgPanel, BasePanel)
public:
    Ref<Text> message;
    Ref<Button> okBtm;
    void Init() override;
    void Close();
};

}  // namespace tw::game
