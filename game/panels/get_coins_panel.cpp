/*
 * Offers coins for a watched video and pays them when the answer comes. The buttons are connected
 * in Init; the answer's handler captures nothing from the panel and reaches the wallet and the
 * open panels through their singletons, so it does not depend on the panel still existing.
 */
#include "game/panels/get_coins_panel.h"

#include "game/panels/bk_music.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

TW_REGISTER(GetCoinsPanel) {
    t.Field("noBtn", &GetCoinsPanel::noBtn);
    t.Field("freeBtn", &GetCoinsPanel::freeBtn);
    t.Op("OnNo", &GetCoinsPanel::OnNo);
    t.Op("GetCoins", &GetCoinsPanel::GetCoins);
}

void GetCoinsPanel::Init() {
    panel_detail::Wire(noBtn, this, &GetCoinsPanel::OnNo);
    panel_detail::Wire(freeBtn, this, &GetCoinsPanel::GetCoins);
}

void GetCoinsPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

void GetCoinsPanel::OnNo() {
    BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().HidePanel<GetCoinsPanel>();
}

void GetCoinsPanel::GetCoins() {
    BKMusic::PlaySound("Sounds/Button");
    // The answer may come after the offer closed: the coins are still paid.
    ClientIdeSystem::Control(ClientIde::Video, "Coins", true, [](bool watched) {
        if (!watched) {
            AdShow::AdAlert("领取金币失败!", "Failed to collect coins!");
            return;
        }
        // The alert below spells out 1000 in both languages, so its texts have to change together
        // with kVideoCoins.
        BrawnManager::instance().AddCoins(kVideoCoins);
        UIManager& ui = UIManager::instance();
        // Either panel may be closed; GetPanel then gives null and its label is skipped.
        for (const char* open : {"MainPanel", "ShopPanel"})
            if (BasePanel* p = ui.GetPanel(open)) p->GetGameObject().SendMessage("ChangeCoins");
        ui.HidePanel<GetCoinsPanel>();
        AdShow::AdAlert("恭喜成功领取1000金币!", "Congratulations on successfully get 1000 coins!");
    });
}

}  // namespace tw::game
