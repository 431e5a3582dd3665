// Buying pets and accessories with coins: prices, too few coins, owned items.
#include <gtest/gtest.h>

#include "menu_stage.h"

namespace tw::game::test {
namespace {

class MenuBuying : public MenuStage {};

TEST_F(MenuBuying, PricesAreChargedOnlyForLockedItemsTheWalletCanPay) {
    // The one visible result expected of a row. The checks at the end of the loop compare each
    // result in both directions, so a panel that opens wrongly fails as well.
    enum Expect { kBought, kGetCoins, kAccsChooser, kModePanel, kNothing };
    struct Case {
        const char* what;
        int pet;
        int acc;  // -1: buying the pet shown in the pet chooser
        int coins;
        bool owned;
        // Passed to TryToBuy. For a pet that is already owned, it picks the accessory chooser when
        // true and the mode choice when false.
        bool moveToAccs;
        int coinsAfter;
        Expect expect;
    };
    // The first two rows sit on either side of the price: 499 coins leave the wallet untouched,
    // while exactly 500 is enough and leaves 0.
    const Case cases[] = {
        {"pet 500 with 499 coins", kBuster, -1, 499, false, true, 499, kGetCoins},
        {"pet 500 with 500 coins", kBuster, -1, 500, false, true, 0, kBought},
        {"accessory 300 with 1000 coins", kSammy, kCap, 1000, false, false, 700, kBought},
        {"accessory 1000 with 999 coins", kSammy, kTopHat, 999, false, false, 999, kGetCoins},
        {"owned pet goes on to its accessories", kBuster, -1, 800, true, true, 800, kAccsChooser},
        {"owned pet goes on to the mode choice", kBuster, -1, 800, true, false, 800, kModePanel},
        {"owned accessory is not paid twice", kSammy, kCap, 1000, true, false, 1000, kNothing},
        {"accessory without a price", kSammy, kBow, 1000, false, false, 1000, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        // The store is separate from the world and survives its reset, so coins and purchases from
        // the previous row must be wiped here.
        store.DeleteAll();
        // Marks the starting gift as already given, so the wallet holds just the row's coins when
        // the menu starts.
        store.SetInt(Keys::InitialFreeCoinsGiven, 1);
        store.SetInt(Keys::Coins, c.coins);
        std::string id = c.acc < 0 ? StartUI::GetPetIAPItemId(kPets[c.pet].name)
                                   : StartUI::GetAccsIAPItemId(kAccs[c.acc].name);
        // Written before StartMenu, so the menu comes up with the item already owned.
        if (c.owned) SavedState::SetStringArray(Keys::ItemsPurchased, {id});
        StartMenu();
        ui->currentPetIndex = c.pet;
        ui->ShowPetPanel();
        if (c.acc >= 0) {
            // The index is set before the panel is shown, so the panel opens on the item this row
            // buys.
            ui->currentAccIndex = c.acc;
            ui->ShowAccessoriesPanel();
        }
        LogCapture log;
        ui->TryToBuy(c.moveToAccs);
        EXPECT_TRUE(log.Contains("TryToBuy"));
        EXPECT_EQ(store.GetInt(Keys::Coins), c.coinsAfter);
        std::vector<std::string> stored = SavedState::GetStringArray(Keys::ItemsPurchased);
        bool inList = std::find(stored.begin(), stored.end(), id) != stored.end();
        // The id must be listed if it was owned beforehand or has just been bought; a refused
        // purchase must leave no trace in the list.
        EXPECT_EQ(inList, c.owned || c.expect == kBought);
        // Exists is tested first, so instance() is not called in rows where no panel manager was
        // created.
        bool offered = UIManager::Exists() && UIManager::instance().GetPanel("GetCoinsPanel") != nullptr;
        EXPECT_EQ(offered, c.expect == kGetCoins) << "too few coins open the get-coins panel";
        // Accessory rows opened this panel themselves, so there it is expected to remain open
        // whatever the purchase did.
        EXPECT_EQ(Shown(ui->AccChoosePanel), c.expect == kAccsChooser || c.acc >= 0);
        EXPECT_EQ(Shown(ui->SingleMultiPanel), c.expect == kModePanel);
        EXPECT_FALSE(store.HasUnsavedChanges() && c.expect == kBought) << "a purchase is saved at once";
    }
}

TEST_F(MenuBuying, ABoughtPetCanGoOnToItsAccessories) {
    store.SetInt(Keys::InitialFreeCoinsGiven, 1);
    store.SetInt(Keys::Coins, 450);
    StartMenu();
    ui->PetSelectPrev();  // Whiskers, 400
    // The pet is still locked, so the way to its accessories is held up by the buy panel.
    ui->SwitchToAccessoryPanel();
    EXPECT_TRUE(Shown(ui->BuyPanel));
    EXPECT_FALSE(Shown(ui->AccChoosePanel));
    // Pays 400 of the 450 coins, which leaves 50. The same call below takes the other path because
    // the pet is owned by then.
    ui->TryToBuy(true);
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 50);
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("pet_whiskers"));
    ui->TryToBuy(true);  // now owned: straight to the accessories, no charge
    EXPECT_TRUE(Shown(ui->AccChoosePanel));
    EXPECT_EQ(IAPStoreManager::GetNumCoins(), 50);
    // The next run still has it.
    World::Reset();
    // Clears what the manager holds in statics, as a new run would, so ownership has to come from
    // the saved list. The different capitals in the id show that the lookup ignores case.
    IAPStoreManager::ResetStatics();
    EXPECT_TRUE(IAPStoreManager::CheckUnlocked("PET_Whiskers"));
}

}  // namespace
}  // namespace tw::game::test
