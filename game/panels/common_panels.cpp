/*
 * Runs the stamina offer and the reward notice, both opened and closed through UIManager. Init
 * connects the buttons to the handlers. The offer pays from the video's answer, which may arrive
 * much later, while the notice pays through a callback that its opener hands to UpdateContext.
 */
#include "game/panels/common_panels.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/panels/bk_music.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

TW_REGISTER(BrawnPanel) {
    t.Field("noBtn", &BrawnPanel::noBtn);
    t.Field("freeBtn", &BrawnPanel::freeBtn);
    t.Op("OnNo", &BrawnPanel::OnNo);
    t.Op("OnFree", &BrawnPanel::OnFree);
}

void BrawnPanel::Init() {
    // The listeners hold a Ref and test it, so a click that arrives after the panel is gone does
    // nothing.
    Ref<BrawnPanel> self(this);
    if (Button* b = noBtn.Get())
        b->OnClick().AddListener([self] {
            if (self) self->OnNo();
        });
    if (Button* b = freeBtn.Get())
        b->OnClick().AddListener([self] {
            if (self) self->OnFree();
        });
}

void BrawnPanel::OnNo() {
    BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().HidePanel<BrawnPanel>();
}

void BrawnPanel::OnFree() {
    BKMusic::PlaySound("Sounds/Button");
    // The answer may come after this panel closed: then only the wallet changes.
    ClientIdeSystem::Control(ClientIde::Video, "Brawns", true, [](bool watched) {
        if (!watched) {
            // A video that was not watched leaves the offer open, so the player can try again.
            AdShow::AdAlert("领取体力失败!", "Failed to collect brawns!");
            return;
        }
        BrawnManager::instance().AddBrawns(2);
        // The main panel is reached by name and message; when it is not open, the refresh is
        // skipped.
        if (BasePanel* main = UIManager::instance().GetPanel("MainPanel"))
            main->GetGameObject().SendMessage("RefreshBrawns");
        UIManager::instance().HidePanel<BrawnPanel>();
        AdShow::AdAlert("恭喜成功领取2体力!", "Congratulations on successfully get 2 brawns!");
    });
}

void BrawnPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

TW_REGISTER(TipsPanel) {
    t.Field("image", &TipsPanel::image);
    t.Field("countText", &TipsPanel::countText);
    t.Field("getBtn", &TipsPanel::getBtn);
    t.Field("sprites", &TipsPanel::sprites);
    t.Op("OnGet", &TipsPanel::OnGet);
}

void TipsPanel::Init() {
    Ref<TipsPanel> self(this);
    if (Button* b = getBtn.Get())
        b->OnClick().AddListener([self] {
            if (self) self->OnGet();
        });
}

void TipsPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void TipsPanel::UpdateContext(int type, int count, std::function<void()> callback) {
    if (Text* t = countText.Get()) t->SetText(std::to_string(count));
    // Codes 1 to 6 become indexes 0 to 5, so type 3 shows sprites[2] and type 9 falls back to
    // sprites[0]. If the list is too short for the index, the image keeps its present sprite.
    size_t index = type >= 1 && type <= 6 ? size_t(type - 1) : 0;
    if (Image* i = image.Get(); i && index < sprites.size()) {
        i->SetSprite(sprites[index]);
        // The image takes its sprite's own size.
        TextureData tex = Resources::LoadTexture(sprites[index]);
        if (auto* rt = dynamic_cast<RectTransform*>(&i->GetTransform()); rt && !tex.Empty())
            rt->SetSizeDelta({float(tex.width), float(tex.height)});
    }
    GetAction = std::move(callback);
}

void TipsPanel::OnGet() {
    if (GetAction) {
        // Runs a copy, so the callback may call UpdateContext and replace GetAction without
        // destroying the function that is still running.
        auto fn = GetAction;
        fn();
    }
    UIManager::instance().HidePanel<TipsPanel>();
    BKMusic::PlaySound("Sounds/Button");
}

}  // namespace tw::game
