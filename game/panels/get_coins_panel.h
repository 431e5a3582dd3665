// The get-coins offer: 1000 coins for a watched video. Opened whenever coins are short
// (buying on the menu, the shops, the wheel, the main panel's coin button).
#pragma once
#include <functional>

#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// Settings: "noBtn", "freeBtn" (Button).
class GetCoinsPanel : public BasePanel {
    TW_TYPE(GetCoinsPanel, BasePanel)
public:
    static constexpr int kVideoCoins = 1000;
    Ref<Button> noBtn, freeBtn;
    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    void OnNo();
    // Asks for a rewarded video ("Coins"); a watched one adds the coins, refreshes the
    // open coin labels, closes the offer and shows the alert.
    void GetCoins();
};

}  // namespace tw::game
