/*
 * Lets the player furnish a house: each slot lists its items, sells or unlocks the chosen one and
 * places its model. BuildHouseGame owns the shared list, the balance labels and the rewarded
 * video, and slots reach it through its static Instance. A click runs from the list entry through
 * Choose to BuyItem, which charges or asks for a video if needed, and ends in DisplaySelectedItem.
 * That method stores the choice under the slot's name, and CheckForCurrentItem reads it back when
 * the slot starts. Unlocks are stored by item name and current choices by slot name.
 */
#include "game/economy/house_purchase.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/economy_common.h"
#include "game/menu/game_extensions.h"
#include "game/services/channel_bridge.h"
#include "game/state/shop.h"
#include "game/state/wallet.h"

namespace tw::game {

namespace {
const bool kReset = [] {
    // The static reference would otherwise outlast the world whose object it names.
    World::AddResetHandler([] { BuildHouseGame::Instance = {}; });
    return true;
}();

void SetShown(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.Get()) o->SetActive(on);
}

void DestroyChildren(Transform* t) {
    if (!t) return;
    // Counts down so that the remaining indices stay valid whether a child leaves the list at once
    // or later.
    for (int i = t->ChildCount() - 1; i >= 0; --i) Destroy(&t->GetChild(i)->GetGameObject());
}
}  // namespace

// ---------------------------------------------------------------- BuildHouseGame
TW_REGISTER(BuildHouseGame) {
    t.Field("HouseItemScrollContent", &BuildHouseGame::HouseItemScrollContent);
    t.Field("HouseItemScrollPrefab", &BuildHouseGame::HouseItemScrollPrefab);
    t.Field("ShowItemsPanel", &BuildHouseGame::ShowItemsPanel);
    t.Field("FlyInTime", &BuildHouseGame::FlyInTime);
    t.Field("CoinsText", &BuildHouseGame::CoinsText);
    t.Field("DiamondsText", &BuildHouseGame::DiamondsText);
    t.Field("ShopPanel", &BuildHouseGame::ShopPanel);
    t.Field("MoreCoinsPanel", &BuildHouseGame::MoreCoinsPanel);
    t.Static("Instance", &BuildHouseGame::Instance);
    t.Op("HideShowItemsPanel", &BuildHouseGame::HideShowItemsPanel);
    t.Op("ShowRewardedVideo", &BuildHouseGame::ShowRewardedVideo);
    t.Op("UpdateCoinsUI", &BuildHouseGame::UpdateCoinsUI);
    t.Op("ShowHideShopPanel", &BuildHouseGame::ShowHideShopPanel);
    t.Op("ShowLoadingScene", &BuildHouseGame::ShowLoadingScene);
    t.Op("HideMoreCoinsPanel", &BuildHouseGame::HideMoreCoinsPanel);
}

void BuildHouseGame::Awake() {
    // Set in Awake because a slot's Start may already restore an item, and DisplaySelectedItem
    // looks for this instance. If several wake, the last one is used.
    Instance = Ref<BuildHouseGame>(this);
    Seam<HouseBuildScene>::Register(*this, *this);
}

void BuildHouseGame::OnDestroy() { Seam<HouseBuildScene>::Unregister(*this); }

void BuildHouseGame::Start() {
    HideShowItemsPanel();
    UpdateCoinsUI();
}

void BuildHouseGame::HideShowItemsPanel() {
    SetShown(ShowItemsPanel, false);
    DestroyChildren(HouseItemScrollContent.Get());
}

// The empty function means that nothing follows the coins; BuyItem passes one that unlocks an
// item.
void BuildHouseGame::ShowRewardedVideo() { RequestRewardedVideo({}); }

void BuildHouseGame::RequestRewardedVideo(std::function<void()> watched) {
    Ref<BuildHouseGame> self(this);
    // The answer can come after this object is gone. The callback therefore holds a Ref: coins are
    // paid in either case, and only the label update depends on the object.
    ClientIdeSystem::Control(ClientIde::Video, "Coins", true, [self, watched](bool yes) {
        if (!yes) {
            // A refused or failed video ends here: no coins, and the caller's function is not run.
            AdShow::AdAlert("领取金币失败!", "Failed to collect coins!");
            return;
        }
        IAPStoreManager::AddCoins(Shop::NumCoinsRewardedVideo);
        // Calling an empty std::function would throw, and the plain coins video passes one.
        if (watched) watched();
        if (BuildHouseGame* g = self.Get()) g->UpdateCoinsUI();
    });
}

void BuildHouseGame::UpdateCoinsUI() {
    if (Text* t = CoinsText.Get()) t->SetText(Format("{0}", {IAPStoreManager::GetNumCoins()}));
    if (Text* t = DiamondsText.Get()) t->SetText(Format("{0}", {IAPStoreManager::GetNumDiamonds()}));
}

void BuildHouseGame::ShowHideShopPanel(bool show) {
    Log::Info(std::string("ShowHideShopPanel ") + (show ? "True" : "False"));
    SetShown(ShopPanel, show);
    // Opening the shop closes the offer that may have led to it; closing the shop leaves that
    // panel as it is.
    if (show) SetShown(MoreCoinsPanel, false);
}

void BuildHouseGame::HideMoreCoinsPanel() { SetShown(MoreCoinsPanel, false); }

void BuildHouseGame::ShowLoadingScene() { SceneManager::LoadScene("Loading"); }

// ---------------------------------------------------------------- HousePurchaseItem
TW_REGISTER_RECORD(HouseItem) {
    t.Field("ItemModel", &HouseItem::ItemModel);
    // Show and BuyItem overwrite this from the stored unlocks, so a value set in the scene does
    // not decide ownership.
    t.Field("Bought", &HouseItem::Bought);
    t.Field("VideoUnlock", &HouseItem::VideoUnlock);
    t.Field("NumDiamonds", &HouseItem::NumDiamonds);
    t.Field("NumCoins", &HouseItem::NumCoins);
}

std::string HouseItem::Name() const {
    // "Rooms/Chairs/RedChair" gives "RedChair", and a path without a slash is its own name. Models
    // in different folders with the same last part share a name, and with it one unlock.
    const size_t slash = ItemModel.find_last_of('/');
    return slash == std::string::npos ? ItemModel : ItemModel.substr(slash + 1);
}

TW_REGISTER(HousePurchaseItem) {
    t.Field("Placement", &HousePurchaseItem::Placement);
    t.Field("HouseItems", &HousePurchaseItem::HouseItems);
    t.Op("Show", &HousePurchaseItem::Show);
    t.Op("BuyItem", &HousePurchaseItem::BuyItem);
    t.Op("CheckForCurrentItem", &HousePurchaseItem::CheckForCurrentItem);
    t.Op("DisplaySelectedItem", &HousePurchaseItem::DisplaySelectedItem);
}

void HousePurchaseItem::Start() {
    const std::string slot = GetGameObject().Name();
    if (!Placement)
        economy::WarnOnce("slot " + slot, "HousePurchaseItem " + slot + ": no Placement; nothing can be placed");
    for (const HouseItem& item : HouseItems)
        if (item.ItemModel.empty())
            economy::WarnOnce("slot model " + slot, "HousePurchaseItem " + slot + ": an item without a model");
    // Runs even without a Placement; the stored choice is then read but no model appears.
    CheckForCurrentItem();
}

void HousePurchaseItem::CheckForCurrentItem() {
    // The key ends in the object's name, so slots need different names to keep separate choices,
    // and renaming a slot loses its choice. An empty value means nothing was chosen.
    const std::string current = Prefs::GetString(HousePurchaseItemCurrentPrefix + GetGameObject().Name(), "");
    Log::Info("HousePurchaseItem current " + current);
    if (!current.empty()) DisplaySelectedItem(current);
}

void HousePurchaseItem::Show() {
    BuildHouseGame* game = BuildHouseGame::Instance.Get();
    if (!game) {
        Log::Warning("HousePurchaseItem Show: no BuildHouseGame in the scene");
        return;
    }
    RectTransform* content = game->HouseItemScrollContent.Get();
    GameObject* entryTemplate = game->HouseItemScrollPrefab.Get();
    // The list is shared by the slots, so entries left by another slot, or by an earlier call, go
    // first.
    DestroyChildren(content);
    SetShown(game->ShowItemsPanel, true);
    if (!content || !entryTemplate) return;
    for (HouseItem& item : HouseItems) {
        const GameObject* model = item.ItemModel.empty() ? nullptr : Resources::LoadTemplate(item.ItemModel);
        if (!model) continue;  // logged at start or by the loader
        const std::string name = item.Name();
        GameObject* entry = Instantiate(*entryTemplate, content);
        entry->SetName(name);
        entry->SetActive(true);
        // The model copy sits under the entry; the entry's click chooses it.
        GameObject* copy = Instantiate(*model, &entry->GetTransform());
        copy->SetName(name);
        copy->SetActive(false);  // the list shows its name; the model is drawn in the house
        auto* chooser = copy->AddComponent<HouseItemForPurchase>();
        chooser->ItemName = name;
        // Leads the click back to this slot, since the same list panel serves whichever slot was
        // shown last.
        chooser->PurchaseItem = Ref<HousePurchaseItem>(this);
        if (Button* b = entry->GetComponent<Button>()) {
            // The listener keeps a Ref, not the pointer, so a click after the copy was destroyed
            // does nothing.
            Ref<HouseItemForPurchase> c(chooser);
            b->OnClick().AddListener([c] {
                if (HouseItemForPurchase* x = c.Get()) x->Choose();
            });
        }
        // The key holds no slot name: an item unlocked in one slot is also owned in another slot
        // that offers it.
        item.Bought = IAPStoreManager::CheckUnlocked(HousePurchaseItemPrefix + name);
        HouseItemUI* ui = entry->GetComponent<HouseItemUI>();
        if (ui && ui->NameLabel) ui->NameLabel->SetText(GameExtensions::SpaceBeforeCapitals(name));
        // An owned item loses its lock dialog and its price icons are not set; the icons below
        // concern only items still to be unlocked.
        if (item.Bought) {
            if (Transform* lock = entry->GetTransform().Find("LockDialog")) lock->GetGameObject().SetActive(false);
        } else if (ui) {
            auto show = [](const Ref<Image>& i, bool on) {
                if (Image* x = i.Get()) x->GetGameObject().SetActive(on);
            };
            // The price shown is the price charged: coins when there is a coin price.
            const bool coins = !item.VideoUnlock && item.NumCoins > 0;
            // Same order as in BuyItem: 300 coins and 5 diamonds show the coin icon and "300"
            // only. A video item shows its icon with an empty price, even if it has prices set.
            const bool diamonds = !item.VideoUnlock && !coins && item.NumDiamonds > 0;
            show(ui->CoinsImage, coins);
            show(ui->DiamondImage, diamonds);
            show(ui->VideoImage, item.VideoUnlock);
            if (Text* t = ui->PriceLabel.Get())
                t->SetText(coins ? std::to_string(item.NumCoins) : diamonds ? std::to_string(item.NumDiamonds) : "");
        }
        entry->GetTransform().SetLocalScale({1, 1, 1});
    }
    SetShown(game->ShowItemsPanel, true);
}

void HousePurchaseItem::BuyItem(std::string itemName) {
    HouseItem* found = nullptr;
    for (HouseItem& item : HouseItems)
        if (item.Name() == itemName) found = &item;  // the last match wins
    if (!found) {
        Log::Warning("HousePurchaseItem BuyItem: no item " + itemName);
        return;
    }
    // Read again at the click, because the item may have been unlocked since the list was built;
    // an owned item skips payment and is just placed.
    found->Bought = IAPStoreManager::CheckUnlocked(HousePurchaseItemPrefix + itemName);
    Log::Info("Check Bought " + itemName + " : " + (found->Bought ? "True" : "False"));
    BuildHouseGame* game = BuildHouseGame::Instance.Get();
    if (!found->Bought) {
        if (found->VideoUnlock) {
            if (!game) return;
            // Unlocked and placed only when the video was watched.
            Ref<HousePurchaseItem> self(this);
            // The purchase finishes in this callback, after BuyItem has returned, so it holds its
            // own copy of the name. The unlock is saved even if the slot is gone by then; only the
            // placing needs the slot.
            game->RequestRewardedVideo([self, itemName] {
                IAPStoreManager::SaveUnlocked(HousePurchaseItemPrefix + itemName, true);
                if (HousePurchaseItem* slot = self.Get()) slot->DisplaySelectedItem(itemName);
            });
            return;
        }
        // Serves both currencies: a lack of diamonds opens the same panel as a lack of coins.
        // Nothing has been charged or unlocked at that point.
        auto notEnough = [game] {
            if (game) SetShown(game->MoreCoinsPanel, true);
        };
        // A coin price goes before a diamond price, and the two are never combined. Having exactly
        // the price is enough.
        if (found->NumCoins > 0) {
            if (IAPStoreManager::GetNumCoins() < found->NumCoins) return notEnough();
            IAPStoreManager::RemoveCoins(found->NumCoins);
        } else if (found->NumDiamonds > 0) {
            if (IAPStoreManager::GetNumDiamonds() < found->NumDiamonds) return notEnough();
            IAPStoreManager::RemoveDiamonds(found->NumDiamonds);
        } else {
            return;  // no price and no video: not placed
        }
        // Reached only after one of the two charges above; the other paths have returned.
        IAPStoreManager::SaveUnlocked(HousePurchaseItemPrefix + itemName, true);
        if (game) game->UpdateCoinsUI();
    }
    // Owned items and items just paid for meet here. Video items return earlier and are placed
    // from their callback.
    DisplaySelectedItem(itemName);
}

void HousePurchaseItem::DisplaySelectedItem(std::string itemName) {
    // This destroys the list entries, including the one whose click led here. The name is passed
    // by value, so it does not depend on that entry.
    if (BuildHouseGame* game = BuildHouseGame::Instance.Get()) game->HideShowItemsPanel();
    // Stored before the placing, so the choice is kept even when the slot has no Placement or the
    // model cannot be loaded.
    Prefs::SetString(HousePurchaseItemCurrentPrefix + GetGameObject().Name(), itemName);
    Prefs::Save();
    if (Transform* item = GetTransform().Find("Item")) DestroyChildren(item);
    Transform* place = Placement.Get();
    // Takes away the previous model, so a slot shows its new choice alone. DestroyChildren accepts
    // null, which is why the check can follow it.
    DestroyChildren(place);
    if (!place) return;
    for (const HouseItem& item : HouseItems) {
        if (item.Name() != itemName) continue;
        const GameObject* model = Resources::LoadTemplate(item.ItemModel);
        if (!model) continue;
        GameObject* copy = Instantiate(*model, place);
        copy->SetName(itemName);
        Transform& t = copy->GetTransform();
        // Resets the copy's own offsets, so position, rotation and scale come from the Placement
        // object alone.
        t.SetLocalScale({1, 1, 1});
        t.SetLocalPosition({0, 0, 0});
        t.SetLocalEulerAngles({0, 0, 0});
        copy->SetLayer(0);
        // Covers the direct children only; the loop does not go down to deeper levels of the
        // model.
        for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i)->GetGameObject().SetLayer(0);
    }
}

// ---------------------------------------------------------------- list entries
TW_REGISTER(HouseItemForPurchase) {
    t.Field("ItemName", &HouseItemForPurchase::ItemName);
    t.Field("PurchaseItem", &HouseItemForPurchase::PurchaseItem);
    t.Op("Choose", &HouseItemForPurchase::Choose);
}

void HouseItemForPurchase::Choose() {
    // The slot may have been destroyed while the list was open; the choice is then dropped.
    if (HousePurchaseItem* slot = PurchaseItem.Get()) slot->BuyItem(ItemName);
}

TW_REGISTER(HouseItemUI) {
    t.Field("CoinsImage", &HouseItemUI::CoinsImage);
    t.Field("DiamondImage", &HouseItemUI::DiamondImage);
    t.Field("VideoImage", &HouseItemUI::VideoImage);
    t.Field("PriceLabel", &HouseItemUI::PriceLabel);
    t.Field("NameLabel", &HouseItemUI::NameLabel);
}

}  // namespace tw::game
