// The skin and wear shop on its shipped template: card states, the first-run grants,
// buying with too few, enough and no coins needed, using, the menu's accessories, the
// price labels and damaged stored states.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "game/economy/economy_common.h"
#include "game/economy/shop_panel.h"
#include "game/level/game.h"
#include "game/panels/get_coins_panel.h"
#include "game/state/saved_state.h"

namespace tw::game {
namespace {

using Shop = EconomyStage;

// A missing or destroyed object counts as not shown, so an EXPECT_FALSE on this also passes when
// the card has no such part.
bool Shown(const Ref<GameObject>& g) { return g.IsAlive() && g->ActiveSelf(); }
bool Shown(const Ref<Button>& b) { return b.IsAlive() && b->GetGameObject().ActiveSelf(); }

// State 0 is not owned, 1 is owned and 2 is worn. One card goes through all the states in turn, so
// each update must also switch off what the one before had shown.
TEST_F(Shop, CardStatesShowTheirButtons) {
    ShopPanel* shop = Open<ShopPanel>();
    ASSERT_NE(shop, nullptr);
    SkinItem* card = shop->skinItems[3].Get();
    ASSERT_NE(card, nullptr);
    struct Case {
        int state;
        bool price, buy, use, used;
    };
    const Case cases[] = {
        {0, true, true, false, false},
        {1, false, false, true, false},
        {2, false, false, false, true},
        {7, true, true, false, false},  // anything else: not owned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        card->UpdateState(c.state);
        EXPECT_EQ(Shown(card->priceObj), c.price);
        EXPECT_EQ(Shown(card->buyBtn), c.buy);
        EXPECT_EQ(Shown(card->UseBtn), c.use);
        EXPECT_EQ(Shown(card->UsedBtn), c.used);
    }
}

// Opening the shop grants skin 0 and wearable 0 as worn and wearable 6 as owned. The current
// numbers are read with a default of -1, because a stored 0 would otherwise look like a missing
// key.
TEST_F(Shop, FirstRunGrantsAreWrittenOnceAndNeverLowerAState) {
    Open<ShopPanel>();
    EXPECT_EQ(Prefs::GetInt("RunItemSkin0"), 2);
    EXPECT_EQ(Prefs::GetInt("RunCurrentSkinNum", -1), 0);
    EXPECT_EQ(Prefs::GetInt("RunItemWear0"), 2);
    EXPECT_EQ(Prefs::GetInt("RunCurrentWearNum", -1), 0);
    EXPECT_EQ(Prefs::GetInt("RunItemWear6"), 1);
    // Wearing 6 and opening again: the grant does not take the worn mark away.
    ui().GetPanel<ShopPanel>()->UseWear(6);
    ui().HidePanel<ShopPanel>();
    // Gives the hidden panel time to go, so the next Open runs the grants again on a new one.
    Frames(60);
    ShopPanel* again = Open<ShopPanel>();
    EXPECT_EQ(Prefs::GetInt("RunItemWear6"), 2);
    // The second opening does not put the worn mark back on 0 either, although the first one had
    // granted it as worn.
    EXPECT_EQ(Prefs::GetInt("RunItemWear0"), 1);
    EXPECT_EQ(again->wearItems[6]->state, 2);
}

// Tries both sides of the price, 499 and 500 coins for a 500 coin skin, and then the two owned
// states with enough money to be charged by mistake.
TEST_F(Shop, BuyingChargesOnlyWhatCanBePaidAndNothingForWhatIsOwned) {
    struct Case {
        const char* what;
        int coins;
        int stateBefore;
        int coinsAfter;
        int stateAfter;
        bool offerOpens;
    };
    const Case cases[] = {
        {"one coin short", 499, 0, 499, 0, true},
        {"exactly enough", 500, 0, 0, 1, false},
        {"already owned", 500, 1, 500, 1, false},
        {"already worn", 500, 2, 500, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state and the balance are set before Open, so the new panel starts out from them.
        Prefs::SetInt("RunItemSkin2", c.stateBefore);
        SetCoins(c.coins);
        ShopPanel* shop = Open<ShopPanel>();
        // The rows are worked out for this price, so a changed template stops the test here and
        // not in a puzzling balance.
        ASSERT_EQ(shop->skinItems[2]->price, 500);
        shop->Buy(2);
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(Prefs::GetInt("RunItemSkin2"), c.stateAfter);
        EXPECT_EQ(shop->skinItems[2]->state, c.stateAfter);
        EXPECT_EQ(ui().GetPanel<GetCoinsPanel>() != nullptr, c.offerOpens);
        EXPECT_EQ(shop->coins->GetText(), std::to_string(c.coinsAfter));
        ui().HidePanel<ShopPanel>();
        // An offer left open would be taken for the next row's, so both panels are closed between
        // rows.
        ui().HidePanel<GetCoinsPanel>();
        Frames(60);
    }
}

// Starts from the first-run grants, where 0 is worn. Using another card takes 0 from 2 down to 1,
// raises the chosen one from 1 to 2 and stores its number; skins and wearables do this under
// separate keys.
TEST_F(Shop, UsingMovesTheWornMark) {
    ShopPanel* shop = Open<ShopPanel>();
    // Ownership is written straight to the preferences, so no coins are needed here.
    Prefs::SetInt("RunItemSkin3", 1);
    shop->Use(3);
    EXPECT_EQ(Prefs::GetInt("RunItemSkin0"), 1);
    EXPECT_EQ(Prefs::GetInt("RunItemSkin3"), 2);
    EXPECT_EQ(Prefs::GetInt("RunCurrentSkinNum"), 3);
    // The cards must follow at once, without the panel being opened again.
    EXPECT_TRUE(Shown(shop->skinItems[3]->UsedBtn));
    EXPECT_TRUE(Shown(shop->skinItems[0]->UseBtn));
    Prefs::SetInt("RunItemWear9", 1);
    shop->UseWear(9);
    EXPECT_EQ(Prefs::GetInt("RunItemWear0"), 1);
    EXPECT_EQ(Prefs::GetInt("RunItemWear9"), 2);
    EXPECT_EQ(Prefs::GetInt("RunCurrentWearNum"), 9);
}

// The first half has no menu: wearable 2 costs 500 of 1000 coins and is bought, with a log line
// for the missing menu. The second half builds the menu, and wearable 4 takes all 1000 coins and
// unlocks the menu's accessory as well.
TEST_F(Shop, BuyingAWearableUnlocksTheMenuAccessoryAndWorksWithoutTheMenu) {
    {
        LogCapture log;
        SetCoins(1000);
        ShopPanel* shop = Open<ShopPanel>();
        shop->BuyWear(2);  // no menu: the card is still bought
        EXPECT_EQ(Prefs::GetInt("RunItemWear2"), 1);
        EXPECT_EQ(Coins(), 500);
        EXPECT_TRUE(log.Contains("no menu"));
        ui().HidePanel<ShopPanel>();
        Frames(60);
    }
    BuildMenu();
    SetCoins(1000);
    ShopPanel* shop = Open<ShopPanel>();
    shop->BuyWear(4);
    EXPECT_EQ(Prefs::GetInt("RunItemWear4"), 1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("accs_tophat"));
}

TEST_F(Shop, AnAccessoryBoughtOnTheMenuIsOwnedInTheShop) {
    BuildMenu();
    // Unlocked before the shop opens, since opening is what carries the menu's purchase over to
    // RunItemWear8.
    IAPStoreManager::SaveUnlocked("accs_goggles", true);
    SetCoins(2000);
    ShopPanel* shop = Open<ShopPanel>();
    EXPECT_EQ(Prefs::GetInt("RunItemWear8"), 1);
    EXPECT_TRUE(Shown(shop->wearItems[8]->UseBtn));
    shop->BuyWear(8);
    // The card costs 800, so a second charge would leave 1200.
    EXPECT_EQ(Coins(), 2000) << "not charged a second time";
}

// Fixes the prices and order of the shipped cards. Skin labels carry an "X" before the number and
// wearable labels do not. Each id must equal the card's position, because a card that breaks this
// is refused when bought.
TEST_F(Shop, PriceLabelsAndTheTemplateCards) {
    ShopPanel* shop = Open<ShopPanel>();
    const int skinPrices[] = {0, 300, 500, 800, 1200, 2000};
    const int wearPrices[] = {0, 300, 500, 600, 1000, 400, 300, 700, 800, 500, 600, 1200, 1500};
    // The counts are asserted, not just expected, because the loops below index that many cards.
    ASSERT_EQ(shop->skinItems.size(), 6u);
    ASSERT_EQ(shop->wearItems.size(), 13u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shop->skinItems[size_t(i)]->id, i);
        EXPECT_EQ(shop->skinItems[size_t(i)]->price, skinPrices[i]);
        EXPECT_EQ(shop->skinItems[size_t(i)]->priceText->GetText(), "X" + std::to_string(skinPrices[i]));
    }
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shop->wearItems[size_t(i)]->id, i);
        EXPECT_EQ(shop->wearItems[size_t(i)]->price, wearPrices[i]);
        EXPECT_EQ(shop->wearItems[size_t(i)]->priceText->GetText(), std::to_string(wearPrices[i]));
    }
}

TEST_F(Shop, SubTabsShowOneFormEach) {
    ShopPanel* shop = Open<ShopPanel>();
    EXPECT_TRUE(Shown(shop->RoleForm));
    EXPECT_FALSE(Shown(shop->WearForm));
    Press(shop->WearBtn);
    EXPECT_FALSE(Shown(shop->RoleForm));
    EXPECT_TRUE(Shown(shop->WearForm));
    struct Case {
        void (ShopPanel::*op)();
        bool caps, glass, jewelry;
    };
    // The caps come last, so showing them is tested as a return from another form and not as the
    // state the page opened with.
    const Case cases[] = {{&ShopPanel::ShowGlassForm, false, true, false},
                          {&ShopPanel::ShowJewelryForm, false, false, true},
                          {&ShopPanel::ShowCapForm, true, false, false}};
    for (const Case& c : cases) {
        // Emptied for each tab, so the cue counted below belongs to this call.
        host->ClearSent();
        (shop->*c.op)();
        EXPECT_EQ(Shown(shop->CapsForm), c.caps);
        EXPECT_EQ(Shown(shop->GlassForm), c.glass);
        EXPECT_EQ(Shown(shop->JewelryForm), c.jewelry);
        EXPECT_GE(host->Sent().size(), 1u) << "a cue is sent";
    }
}

TEST_F(Shop, DamagedStatesAndBadCardsAreLoggedOnceAndSafe) {
    LogCapture log;
    Prefs::SetInt("RunItemSkin4", 7);
    // More than the dearest card costs, so no refusal below can come from a lack of coins.
    SetCoins(5000);
    ShopPanel* shop = Open<ShopPanel>();
    // The unknown state 7 is treated as not owned.
    EXPECT_EQ(shop->skinItems[4]->state, 0);
    shop->RefItem();
    // RefItem reads the states a second time, yet the warning must stay at one.
    EXPECT_EQ(log.Count("RunItemSkin4 holds 7"), 1);
    // A card whose id is not its position, or with a negative price, is never sold.
    shop->skinItems[5]->id = 1;
    shop->Buy(5);
    // Charging -10 would add coins to the wallet, so the unchanged 5000 covers this case too.
    shop->skinItems[1]->price = -10;
    shop->Buy(1);
    shop->Buy(42);
    EXPECT_EQ(Coins(), 5000);
    EXPECT_TRUE(log.Contains("cannot be bought"));
    EXPECT_TRUE(log.Contains("no card with id 42"));
}

// Wearable 10 is already worn and keeps its 2, while its menu accessory is still unlocked;
// wearable 3 goes from not owned to 1. The file store is needed to see that the grant saves by
// itself, since the test makes no save call.
TEST_F(Shop, GrantingAWearableNeverLowersItAndSaves) {
    UseFileStore();
    BuildMenu();
    Prefs::SetInt("RunItemWear10", 2);
    economy::GrantWearable(10);
    EXPECT_EQ(Prefs::GetInt("RunItemWear10"), 2) << "a worn one stays worn";
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("accs_bowtie"));
    economy::GrantWearable(3);
    EXPECT_EQ(Prefs::GetInt("RunItemWear3"), 1);
    EXPECT_FALSE(fileStore->HasUnsavedChanges());
}

TEST_F(Shop, TheCatSkinPanelKeepsItsOwnKeysAndOpensByName) {
    // Nothing in the game opens it: the registered "BasePanel.Open" does.
    BasePanel::Open("SkinShopPanel");
    Frames(2);
    // The lookup by name returns the base type. A null result stays null through the cast, so the
    // check below still works.
    auto* cats = static_cast<SkinShopPanel*>(ui().GetPanel("SkinShopPanel"));
    ASSERT_NE(cats, nullptr);
    EXPECT_EQ(Prefs::GetInt("CatItemSkin0"), 2);
    EXPECT_EQ(Prefs::GetInt("CurrentCatSkinNum", -1), 0);
    SetCoins(300);
    // Skin 1 takes all 300 coins. Buy makes it owned and Use makes it worn, which moves skin 0
    // from 2 down to 1.
    cats->Buy(1);
    cats->Use(1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Prefs::GetInt("CatItemSkin1"), 2);
    EXPECT_EQ(Prefs::GetInt("CatItemSkin0"), 1);
    EXPECT_EQ(Prefs::GetInt("CurrentCatSkinNum"), 1);
    // Asks for the key itself, because a value of 0 would look the same as one that was not
    // written.
    EXPECT_FALSE(Prefs::HasKey("RunItemSkin1")) << "the shop's own skins are untouched";
    LogCapture log;
    BasePanel::Open("NoSuchPanel");
    EXPECT_EQ(ui().GetPanel("NoSuchPanel"), nullptr);
    EXPECT_TRUE(log.Contains("NoSuchPanel"));
}

}  // namespace
}  // namespace tw::game

namespace tw::game {
namespace {

// Loads the game scene once for each pet and skin and reads the material on that pet's body. Skin
// 0 means the rig's own fur, so there the test only checks that the material does not come from
// the Skins folder.
TEST_F(Shop, TheWornSkinShowsOnTheChosenRigAndNaturalKeepsEachPetsFur) {
    struct Case {
        const char* pet;
        int skin;
        const char* material;  // "" : the rig's own
    };
    const Case cases[] = {
        {"Buster", 2, "materials/Pets/Skins/Spotty"}, {"Sammy", 5, "materials/Pets/Skins/Stripes"}, {"Buster", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pet) + " " + std::to_string(c.skin));
        // The skin number and the pet's name are both set before the scene loads, because the rig
        // is dressed while it starts. Both outlive a scene, so every row sets them again.
        Prefs::SetInt("RunCurrentSkinNum", c.skin);
        Game::PetName = c.pet;
        LogCapture log;
        SceneManager::LoadScene("Game");
        Frames(3);
        GameObject* body = GameObject::Find(std::string("PlaceKit/CharController/") + c.pet + "/Body");
        ASSERT_NE(body, nullptr);
        auto* r = body->GetComponent<Renderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->SharedMaterial());
        if (*c.material) {
            EXPECT_EQ(r->SharedMaterial()->Source(), c.material);
        } else {
            EXPECT_EQ(r->SharedMaterial()->Source().find("Skins/"), std::string::npos);
        }
        // Holds for skin 0 as well: choosing the natural fur must not be reported as an unknown
        // skin.
        EXPECT_FALSE(log.Contains("is not in CatSkins"));
    }
}

}  // namespace
}  // namespace tw::game
