// The gun shop, opened by name: gun 0 free and owned, the price or "Owned" label, the
// ability bars growing to the gun's values, buying with too few and enough coins, the
// message after a purchase, and no second charge.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/prefs/prefs.h"
#include "game/economy/gun_shop_panel.h"
#include "game/panels/get_coins_panel.h"

namespace tw::game {
namespace {

using Guns = EconomyStage;

TEST_F(Guns, SelectingAndBuyingGuns) {
    BasePanel::Open("GunShopPanel");
    Frames(2);
    auto* shop = static_cast<GunShopPanel*>(ui().GetPanel("GunShopPanel"));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Prefs::GetInt("ForestShootGun0"), 1) << "gun 0 is free";
    EXPECT_EQ(shop->GunPrice->GetText(), "Owned");
    EXPECT_FALSE(shop->buyBtn->GetGameObject().ActiveSelf());
    shop->GetGun(1);
    EXPECT_EQ(shop->GunPrice->GetText(), "800 Coins");
    EXPECT_EQ(shop->GunName->GetText(), "Rifle");
    EXPECT_TRUE(shop->buyBtn->GetGameObject().ActiveSelf());
    Frames(70);
    EXPECT_NEAR(shop->accuracyBar->FillAmount(), shop->gunsItems[1]->Accuracy, 0.02f);
    struct Case {
        int coins, coinsAfter;
        bool owned, offer, message;
    };
    const Case cases[] = {{799, 799, false, true, false}, {800, 0, true, false, true}, {800, 800, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        SetCoins(c.coins);
        shop->BuyGun(1);
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(Prefs::GetInt("ForestShootGun1") == 1, c.owned);
        EXPECT_EQ(ui().GetPanel<GetCoinsPanel>() != nullptr, c.offer);
        MsgPanel* msg = ui().GetPanel<MsgPanel>();
        EXPECT_EQ(msg != nullptr, c.message);
        if (msg) {
            EXPECT_EQ(msg->message->GetText(), "Buy item successful!");
        }
        ui().HidePanel<GetCoinsPanel>();
        ui().HidePanel<MsgPanel>();
        Frames(60);
    }
    EXPECT_EQ(shop->GunPrice->GetText(), "Owned");
}

}  // namespace
}  // namespace tw::game
