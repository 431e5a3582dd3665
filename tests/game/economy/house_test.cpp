// House furnishing and its views on the shipped "BuildHouse" scene: the list shows the
// price that is charged, buying with too few and enough coins or diamonds, an owned item
// placed again for nothing, a video item on yes and no, a stored item restored, and the
// switchers' hiding, delays and back button.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "game/control/house_camera_controller.h"
#include "game/control/house_camera_switcher.h"
#include "game/economy/house_purchase.h"

namespace tw::game {
namespace {

// Runs against the real scene instead of hand-made objects: Load finds the scene's controller,
// Slot finds a place to furnish, and Entry finds a row in the list that the slot's Show fills. A
// purchase leaves its traces in three places, which the tests compare: the wallet, the model under
// the slot's Placement, and the preference HousePurchaseItemCurrent_ followed by the slot's object
// name.
class House : public EconomyStage {
protected:
    BuildHouseGame* game = nullptr;
    // Returns void because ASSERT_NE can only be used in such a function. Preferences that the
    // scene should restore have to be written before this call.
    void Load() {
        SceneManager::LoadScene("BuildHouse");
        Frames(3);
        game = BuildHouseGame::Instance.Get();
        ASSERT_NE(game, nullptr);
    }
    // Null when the path finds no object or the object has no HousePurchaseItem.
    HousePurchaseItem* Slot(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g ? g->GetComponent<HousePurchaseItem>() : nullptr;
    }
    // Needs Load first, and a slot whose list is open, since the rows are looked up by item name
    // among the children of the scroll content.
    GameObject* Entry(const std::string& name) {
        Transform* t = game->HouseItemScrollContent->Find(name);
        return t ? &t->GetGameObject() : nullptr;
    }
    // The store adds and removes amounts, so the whole balance is taken out first; what an earlier
    // case left or earned does not leak into the next.
    void Wallet(int coins, int diamonds) {
        IAPStoreManager::RemoveCoins(IAPStoreManager::GetNumCoins());
        IAPStoreManager::RemoveDiamonds(IAPStoreManager::GetNumDiamonds());
        IAPStoreManager::AddCoins(coins);
        IAPStoreManager::AddDiamonds(diamonds);
    }
    bool Placed(HousePurchaseItem* slot, const std::string& name) {
        Transform* p = slot->Placement.Get();
        // A model being replaced can still be found under the placement while it waits to be
        // destroyed, so it is not counted as placed.
        return p && p->Find(name) && !p->Find(name)->GetGameObject().IsPendingDestroy();
    }
};

TEST_F(House, TheListShowsThePriceThatIsCharged) {
    Load();
    HousePurchaseItem* sofa = Slot("SofaArea/SofaSlot");
    ASSERT_NE(sofa, nullptr);
    sofa->Show();
    Frames(1);
    struct Case {
        const char* item;
        bool coins, diamonds, video;
        const char* price;
    };
    const Case cases[] = {
        {"SofaRed", true, false, false, "300"},
        {"SofaBlue", true, false, false, "600"},  // coins and diamonds: the coins are charged
        {"SofaGold", false, false, true, ""},
        {"ArmchairGreen", false, true, false, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        GameObject* e = Entry(c.item);
        ASSERT_NE(e, nullptr);
        // This local hides the fixture's ui() for the rest of the loop body.
        HouseItemUI* ui = e->GetComponent<HouseItemUI>();
        EXPECT_EQ(ui->CoinsImage->GetGameObject().ActiveSelf(), c.coins);
        EXPECT_EQ(ui->DiamondImage->GetGameObject().ActiveSelf(), c.diamonds);
        EXPECT_EQ(ui->VideoImage->GetGameObject().ActiveSelf(), c.video);
        EXPECT_EQ(ui->PriceLabel->GetText(), c.price);
    }
}

// The rows share one loaded scene and depend on their order: the second buys SofaRed and the third
// relies on it being owned, which is why its 300 coins stay. The fifth shows that 1000 coins do
// not help with an item priced in diamonds.
TEST_F(House, BuyingPlacingAndOwnedItems) {
    struct Case {
        const char* what;
        const char* item;
        int coins, diamonds;
        int coinsAfter, diamondsAfter;
        bool placed, moreCoins;
    };
    const Case cases[] = {
        {"300 coins with 250", "SofaRed", 250, 0, 250, 0, false, true},
        {"300 coins with 300", "SofaRed", 300, 0, 0, 0, true, false},
        {"owned: placed again for nothing", "SofaRed", 300, 0, 300, 0, true, false},
        {"coins and diamonds: coins charged", "SofaBlue", 600, 5, 0, 5, true, false},
        {"5 diamonds with 4", "ArmchairGreen", 1000, 4, 1000, 4, false, true},
        {"5 diamonds with 5", "ArmchairGreen", 1000, 5, 1000, 0, true, false},
    };
    Load();
    HousePurchaseItem* sofa = Slot("SofaArea/SofaSlot");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wallet(c.coins, c.diamonds);
        // A refused purchase opens this panel, so it is closed before each case or the next one
        // would see the old offer.
        game->MoreCoinsPanel->SetActive(false);
        Prefs::DeleteKey("HousePurchaseItemCurrent_SofaSlot");
        // Clears the model from the case before, so that Placed answers for this purchase alone.
        // The unlocked state of the items is left as it is.
        sofa->DisplaySelectedItem("");
        Frames(1);
        sofa->BuyItem(c.item);
        Frames(1);
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), c.coinsAfter);
        EXPECT_EQ(IAPStoreManager::GetNumDiamonds(), c.diamondsAfter);
        EXPECT_EQ(Placed(sofa, c.item), c.placed);
        EXPECT_EQ(game->MoreCoinsPanel->ActiveSelf(), c.moreCoins);
        EXPECT_EQ(Prefs::GetString("HousePurchaseItemCurrent_SofaSlot"), c.placed ? c.item : "");
    }
}

// The refusal has to come first: a watched video unlocks the lamp for good, and a refusal after
// that would find it already owned.
TEST_F(House, AVideoItemIsUnlockedAndPlacedOnlyWhenWatched) {
    Load();
    HousePurchaseItem* lamp = Slot("LampArea/LampSlot");
    Wallet(0, 0);
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        host->SetVideoAnswer(watched);
        // Without this the second pass could be satisfied by the request sent in the first.
        host->ClearSent();
        lamp->BuyItem("LampGlobe");
        Frames(3);
        EXPECT_TRUE(host->WasSent("TestADShowVideo", "Coins"));
        EXPECT_EQ(IAPStoreManager::CheckUnlocked("HousePurchaseItem_LampGlobe"), watched);
        EXPECT_EQ(Placed(lamp, "LampGlobe"), watched);
        // The wallet was emptied before the loop, so the 2000 coins come from the watched video,
        // on top of the lamp itself.
        EXPECT_EQ(IAPStoreManager::GetNumCoins(), watched ? 2000 : 0);
    }
}

TEST_F(House, AStoredItemIsShownWhenTheSceneLoads) {
    // Written before Load because the slot looks for its stored item while the scene starts.
    Prefs::SetString("HousePurchaseItemCurrent_RugSlot", "RugSquare");
    Load();
    EXPECT_TRUE(Placed(Slot("RugArea/RugSlot"), "RugSquare"));
    EXPECT_FALSE(Placed(Slot("SofaArea/SofaSlot"), "SofaRed"));
}

// Follows one switcher through a first tap, a second tap without leaving the view, and the way
// back. The first opens the list after the fly-in time, the second at once, and the return to the
// top view restores the hidden objects and the delay.
TEST_F(House, SwitchersHideTheirObjectsAndTheBackButtonBringsThemBack) {
    Load();
    HouseCameraController* view = HouseCameraController::Instance.Get();
    ASSERT_NE(view, nullptr);
    GameObject* area = GameObject::Find("SofaArea");
    auto* sw = area->GetComponent<HouseCameraSwitcher>();
    GameObject* screen = sw->HideObjects[0].Get();
    EXPECT_FALSE(view->BackButton->ActiveSelf()) << "hidden at start";
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_FLOAT_EQ(sw->ShowPurchaseItemsPanelTime, game->FlyInTime);
    sw->Tapped();
    EXPECT_FALSE(screen->ActiveSelf());
    // The area is hidden by its renderer only, while the entries of HideObjects are switched off
    // as whole objects.
    EXPECT_FALSE(area->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_TRUE(view->BackButton->ActiveSelf()) << "a tap that opens a slot shows the way back";
    // The delay is in seconds and the stage runs 60 frames for each. The two checks fall 10 frames
    // before and 10 after the end; a fly-in of 2 s would be tested at frames 110 and 130.
    Frames(int(60 * game->FlyInTime) - 10);
    EXPECT_FALSE(game->ShowItemsPanel->ActiveSelf()) << "the list waits for the fly-in time";
    Frames(20);
    EXPECT_TRUE(game->ShowItemsPanel->ActiveSelf());
    // Closes the list but stays in the close view, so the next tap has no flight to wait for.
    game->HideShowItemsPanel();
    sw->Tapped();
    Frames(2);
    EXPECT_TRUE(game->ShowItemsPanel->ActiveSelf()) << "at once the next time";
    view->ShowTopDownView();
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_TRUE(area->GetComponent<MeshRenderer>()->Enabled()) << "the tap target is seen again";
    EXPECT_FALSE(view->BackButton->ActiveSelf());
    EXPECT_FALSE(game->ShowItemsPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(sw->ShowPurchaseItemsPanelTime, game->FlyInTime);
}

TEST_F(House, ASlotWithoutPlacementAndAnItemWithoutModelAreLogged) {
    // Capturing starts before the slot exists, because the first two messages come from its start.
    LogCapture log;
    GameObject* g = GameObject::Create("BareSlot");
    auto* slot = g->AddComponent<HousePurchaseItem>();
    slot->HouseItems.push_back(HouseItem{});
    Frames(2);
    EXPECT_TRUE(log.Contains("BareSlot: no Placement"));
    EXPECT_TRUE(log.Contains("BareSlot: an item without a model"));
    slot->Show();  // no scene controller: logged, nothing shown
    EXPECT_TRUE(log.Contains("no BuildHouseGame"));
    // The name is stored even though this slot has no placement and no such item; the key ends in
    // the object's name.
    slot->DisplaySelectedItem("Anything");
    EXPECT_EQ(Prefs::GetString("HousePurchaseItemCurrent_BareSlot"), "Anything");
}

}  // namespace
}  // namespace tw::game
