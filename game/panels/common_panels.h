// Two panels every screen uses: the stamina offer (watch a video for 2 stamina) and
// the reward notice (an icon, a count and a collect button).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

class BrawnPanel : public BasePanel {
    TW_TYPE(BrawnPanel, BasePanel)
public:
    Ref<Button> noBtn;
    Ref<Button> freeBtn;
    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    void OnNo();
    void OnFree();
};

class TipsPanel : public BasePanel {
    TW_TYPE(TipsPanel, BasePanel)
public:
    Ref<Image> image;
    Ref<Text> countText;
    Ref<Button> getBtn;
    std::vector<std::string> sprites;  // 6 sprites: 1 coins, 2 stamina, 3..6 wheel wearables
    std::function<void()> GetAction;
    void Init() override;
    void ShowPanel() override;
    // Type codes: 1 coins, 2 stamina, 3 to 6 the wheel's wearable prizes; others show sprite 1.
    void UpdateContext(int type, int count, std::function<void()> callback);
    void OnGet();
};

}  // namespace tw::game
