// The skin and wear shop of the panel front end: skin cards and wear cards, each not
// owned, owned or in use, stored per item under "RunItemSkin" / "RunItemWear" + id with
// the item in use under "RunCurrentSkinNum" / "RunCurrentWearNum" (what the level
// controller and the menu dress the pet from). Also the cat skin panel, kept under its
// own keys, and the gun shop with its message panel, which only `BasePanel.Open` opens.
#pragma once
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

class ShopPanel;
class SkinShopPanel;

// One card of the shop. Settings: "id" (its position in the panel's list), "price"
// (coins), "priceObj" (the price tag), "priceText", "buyBtn", "UseBtn", "UsedBtn" (the
// in-use mark). Inspectable: "state".
class ShopCard : public Behaviour {
    TW_TYPE(ShopCard, Behaviour)
public:
    int id = 0;
    int price = 0;
    int state = 0;
    Ref<GameObject> priceObj;
    Ref<Text> priceText;
    Ref<Button> buyBtn, UseBtn, UsedBtn;
    // 1: price tag and buy hidden, use shown; 2: only the in-use mark; else price and buy.
    void UpdateState(int s);
    // The card's start, run by its panel's set-up (a card on a hidden tab has not
    // started yet): the price label, and buy and use calling the panel with the card's id.
    template <class P>
    void SetUp(P* panel, void (P::*buy)(int), void (P::*use)(int), const std::string& pricePrefix);
};

// A skin card: the price reads "X" + price; buy and use call Buy / Use of its shop.
class SkinItem : public ShopCard {
    TW_TYPE(SkinItem, ShopCard)
};

// A wear card: the price alone; buy and use call BuyWear / UseWear of its shop.
class WearItem : public ShopCard {
    TW_TYPE(WearItem, ShopCard)
};

template <class P>
void ShopCard::SetUp(P* panel, void (P::*buy)(int), void (P::*use)(int), const std::string& pricePrefix) {
    if (Text* t = priceText.Get()) t->SetText(pricePrefix + std::to_string(price));
    // Through handles: a press after the panel closed does nothing.
    Ref<P> p(panel);
    const int card = id;
    if (Button* b = buyBtn.Get())
        b->OnClick().AddListener([p, card, buy] {
            if (P* x = p.Get()) (x->*buy)(card);
        });
    if (Button* b = UseBtn.Get())
        b->OnClick().AddListener([p, card, use] {
            if (P* x = p.Get()) (x->*use)(card);
        });
}

// Settings as the fields below, with the key names and their defaults.
class ShopPanel : public BasePanel {
    TW_TYPE(ShopPanel, BasePanel)
public:
    Ref<Text> coins;
    Ref<Button> CloseBtn, RoleBtn, WearBtn, GetCoinsBtn;
    Ref<GameObject> RoleForm, WearForm;
    Ref<GameObject> CapsForm, GlassForm, JewelryForm;
    std::vector<Ref<SkinItem>> skinItems;
    std::vector<Ref<WearItem>> wearItems;
    std::string SaveSkinName = "RunItemSkin";
    std::string CurrentSkinNum = "RunCurrentSkinNum";
    std::string SaveWearName = "RunItemWear";
    std::string CurrentWearNum = "RunCurrentWearNum";

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void Buy(int id);
    void Use(int id);
    void BuyWear(int id);
    void UseWear(int id);
    void ChangeCoins();
    void RefItem();
    void RefWearItem();
    void ChangeRoleForm();
    void ChangeWearForm();
    void ShowCapForm();
    void ShowGlassForm();
    void ShowJewelryForm();
    void ChangeBrawn() {}  // the shop shows no stamina
    void Close();
    void OpenGetCoins();

private:
    void ShowForms(bool role);
    void ShowSubForm(int which);
    void OwnMenuBoughtAccessories();
};

// The cat skin panel: ShopPanel's skin tab under "CatItemSkin" + id and
// "CurrentCatSkinNum"; nothing outside it reads those keys.
class SkinShopPanel : public BasePanel {
    TW_TYPE(SkinShopPanel, BasePanel)
public:
    Ref<Text> coins;
    Ref<Button> CloseBtn, GetCoinsBtn;
    std::vector<Ref<SkinItem>> skinItems;
    std::string SaveCatName = "CatItemSkin";
    std::string SaveSkinName = "PanGuItemSkin";  // declared for scene data, not used
    std::string SaveCurrentCatName = "CurrentCatSkinNum";
    std::string SaveCurrentSkinName = "CurrentPanGuSkinNum";  // declared for scene data, not used

    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void Buy(int id);
    void Use(int id);
    void ChangeCoins();
    void RefItem();
    void Close();
    void OpenGetCoins();
};

}  // namespace tw::game
