// House furnishing: the house-building scene's controller (the item list, the wallet
// labels, the shop and not-enough-money panels) and its furnishing slots. An item is
// bought for coins or diamonds or unlocked by a watched video, recorded in the wallet's
// bought items as "HousePurchaseItem_" + model name, and placed in its slot, which
// remembers it under "HousePurchaseItemCurrent_" + slot name.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/control/house_camera_switcher.h"

namespace tw::game {

// Settings: "HouseItemScrollContent", "HouseItemScrollPrefab" (the list entry, kept
// inactive in the scene), "ShowItemsPanel", "FlyInTime" (seconds, 2), "CoinsText",
// "DiamondsText", "ShopPanel", "MoreCoinsPanel". Statics: "Instance".
class BuildHouseGame : public Behaviour, public HouseBuildScene {
    TW_TYPE(BuildHouseGame, Behaviour)
public:
    static inline Ref<BuildHouseGame> Instance;
    Ref<RectTransform> HouseItemScrollContent;
    Ref<GameObject> HouseItemScrollPrefab;
    Ref<GameObject> ShowItemsPanel;
    float FlyInTime = 2.0f;
    Ref<Text> CoinsText, DiamondsText;
    Ref<GameObject> ShopPanel, MoreCoinsPanel;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void HideShowItemsPanel();
    // The shop's watch button: a rewarded video ("Coins") that adds 2000 coins when watched.
    void ShowRewardedVideo();
    // The same video for a video item: `watched` runs after the coins are added.
    void RequestRewardedVideo(std::function<void()> watched);
    void UpdateCoinsUI();
    void ShowHideShopPanel(bool show);
    void HideMoreCoinsPanel();  // its close button
    void ShowLoadingScene();

    float SlotFlyInTime() const override { return FlyInTime; }
    void HideItemsPanel() override { HideShowItemsPanel(); }
};

// One purchasable model of a slot. Settings: "ItemModel" (template path; its last part
// names the item), "Bought", "VideoUnlock", "NumDiamonds", "NumCoins" (a coin price wins).
struct HouseItem {
    TW_RECORD_TYPE(HouseItem)
    std::string ItemModel;
    bool Bought = false;
    bool VideoUnlock = false;
    int NumDiamonds = 0;
    int NumCoins = 0;
    std::string Name() const;  // the model's name: the template path's last part
};

// A furnishing slot. Settings: "Placement" (where the chosen model goes), "HouseItems".
class HousePurchaseItem : public HouseSlot {
    TW_TYPE(HousePurchaseItem, HouseSlot)
public:
    static constexpr const char* HousePurchaseItemPrefix = "HousePurchaseItem_";
    static constexpr const char* HousePurchaseItemCurrentPrefix = "HousePurchaseItemCurrent_";
    Ref<Transform> Placement;
    std::vector<HouseItem> HouseItems;

    void Start() override;
    void Show() override;
    void BuyItem(std::string itemName);
    void CheckForCurrentItem();
    void DisplaySelectedItem(std::string itemName);
};

// On a model copy in the list: a click on its entry buys or places the item.
// Settings: "ItemName", "PurchaseItem".
class HouseItemForPurchase : public Behaviour {
    TW_TYPE(HouseItemForPurchase, Behaviour)
public:
    std::string ItemName;
    Ref<HousePurchaseItem> PurchaseItem;
    void OnMouseDown() override { Choose(); }
    void Choose();
};

// The price widgets of a list entry. Settings: "CoinsImage", "DiamondImage",
// "VideoImage", "PriceLabel", "NameLabel".
class HouseItemUI : public Behaviour {
    TW_TYPE(HouseItemUI, Behaviour)
public:
    Ref<Image> CoinsImage, DiamondImage, VideoImage;
    Ref<Text> PriceLabel, NameLabel;
};

}  // namespace tw::game
