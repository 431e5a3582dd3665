/*
 * Runs the menu scene's front end: MenuScene::Start opens MainPanel through UIManager, then tries
 * the daily offers. MainPanel::Init writes first-run values, subscribes to the channel record and
 * the wallet, wires the buttons from one table and fills the labels. After that Update drives
 * GetBrawn, which ticks BrawnManager's clock and calls ChangeBrawn when stamina or its refill time
 * moved, while wallet changes arrive through ChangeCoins. The panel stores no coin or stamina
 * counts; both labels read them from BrawnManager. PanelBuilt decides which offers and buttons may
 * appear.
 */
#include "game/panels/main_panel.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "game/panels/bk_music.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

using panel_detail::Show;

// ---------------------------------------------------------------- MenuScene
TW_REGISTER(MenuScene) { t.Field("showturn", &MenuScene::showturn); }

void MenuScene::Start() {
    Ref<MenuScene> self(this);
    // The callback holds a handle, not a bare pointer, so a record that arrives after this object
    // is gone changes nothing. The wheel check below reads showturn once: a record delivered
    // before it decides the offer, a later one only updates the field.
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            if (MenuScene* m = self.Get()) m->showturn = c.showDraw;
        },
        Ref<Object>(this));
    // A time scale set earlier must not carry over into the menu.
    Time::SetTimeScale(1);
    UIManager& ui = UIManager::instance();
    ui.ShowPanel<MainPanel>();
    // The daily offers open once their panels exist; until then nothing is tried.
    auto offer = [&ui](const char* panel) {
        if (MainPanel::PanelBuilt(panel)) ui.ShowPanel(std::string(panel));
    };
    offer("HolidayGiftPanel");
    if (showturn) offer("TurnPanel");
    offer("SignPanel");
    ClientIdeSystem::Control(ClientIde::ReqOperate, 1);
}

// ---------------------------------------------------------------- MainPanel
TW_REGISTER(MainPanel) {
    t.Field("coins", &MainPanel::coins);
    t.Field("brawns", &MainPanel::brawns);
    t.Field("brawnsTime", &MainPanel::brawnsTime);
    t.Field("playBtn", &MainPanel::playBtn);
    t.Field("privacyBtn", &MainPanel::privacyBtn);
    t.Field("moveBtn", &MainPanel::moveBtn);
    t.Field("settingBtn", &MainPanel::settingBtn);
    t.Field("coinsBtn", &MainPanel::coinsBtn);
    t.Field("brawnBtn", &MainPanel::brawnBtn);
    t.Field("signBtn", &MainPanel::signBtn);
    t.Field("shopBtn", &MainPanel::shopBtn);
    t.Field("turnBtn", &MainPanel::turnBtn);
    t.Field("girdBtn", &MainPanel::girdBtn);
    t.Field("holidayGiftBtn", &MainPanel::holidayGiftBtn);
    t.Field("debugBtn", &MainPanel::debugBtn);
    // The state "timeSpan" exposes the whole-second integer, not the TimeSpan member of the same
    // name.
    t.State("timeSpan", &MainPanel::timeSpanSeconds);
    t.Op("ChangeCoins", &MainPanel::ChangeCoins);
    t.Op("ChangeBrawn", &MainPanel::ChangeBrawn);
    // The stamina offer refreshes the label under this name.
    t.Op("RefreshBrawns", &MainPanel::ChangeBrawn);
    t.Op("GetBrawn", &MainPanel::GetBrawn);
}

// Neither part is padded: 4 minutes and 5 seconds read "4:5".
std::string MainPanel::ClockText(TimeSpan elapsed) {
    return std::to_string(elapsed.Minutes()) + ":" + std::to_string(elapsed.Seconds());
}

// The cue follows the attempt to open and does not depend on its result, so it fires even when the
// manager opens nothing for the name. A null cue is skipped.
void MainPanel::OpenWithSound(const std::string& panel, void (*cue)(), bool sound) {
    if (sound) BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().ShowPanel(panel);
    if (cue) cue();
}

// Being registered is not enough: a type of that name that does not derive from BasePanel also
// counts as not built.
bool MainPanel::PanelBuilt(const std::string& panel) {
    const TypeInfo* type = TypeRegistry::Find(panel);
    return type && type->IsA(BasePanel::StaticType());
}

void MainPanel::OnDestroy() {
    // Zero means no listener is held, so resetting the id makes a second call harmless. Without
    // the removal, an entry for a dead panel would stay in the wallet's list.
    if (walletListener_) IAPStoreManager::RemoveChangeListener(walletListener_);
    walletListener_ = 0;
}

void MainPanel::Init() {
    // Comes before the label refreshes at the end of Init, so that they read the first-run values.
    BrawnManager::instance().WriteFirstRunDefaults();
    Ref<MainPanel> self(this);
    // The host's pages show only when the channel says it has them.
    Show(moveBtn, false);
    Show(privacyBtn, false);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            MainPanel* p = self.Get();
            if (!p) return;
            Show(p->moveBtn, c.moreGames);
            Show(p->privacyBtn, c.ysclBtn);
            // Both conditions are needed: the channel's answer alone would bring back a wheel
            // button that the loop below hides when "TurnPanel" is not built.
            Show(p->turnBtn, c.showDraw && PanelBuilt("TurnPanel"));
        },
        Ref<Object>(this));
    walletListener_ = IAPStoreManager::AddChangeListener([self] {
        if (MainPanel* p = self.Get()) p->ChangeCoins();
    });

    struct Entry {
        Ref<Button>* button;
        const char* panel;  // nullptr: a channel page (the cue opens it)
        void (*cue)();
        bool sound;
    };
    // One row per button, holding the address of the panel's field, so a button is looked up only
    // when the loop reaches its row.
    const Entry entries[] = {
        {&playBtn, "LevelPanel", &AdShow::AdStartToGame, true},
        {&privacyBtn, nullptr, &AdShow::AdYscl, true},
        {&moveBtn, nullptr, &AdShow::AdMore, true},
        {&settingBtn, "SettingPanel", nullptr, true},
        {&coinsBtn, "GetCoinsPanel", &AdShow::AdOther, true},
        {&brawnBtn, "BrawnPanel", &AdShow::AdOther, true},
        {&signBtn, "SignPanel", &AdShow::AdOther, true},
        {&shopBtn, "ShopPanel", nullptr, true},
        {&turnBtn, "TurnPanel", &AdShow::AdOther, true},
        {&girdBtn, "GirdPanel", &AdShow::AdOther, true},
        {&holidayGiftBtn, "HolidayGiftPanel", &AdShow::AdOther, true},
        {&debugBtn, "GirdPanel", nullptr, false},
    };
    for (const Entry& e : entries) {
        Button* b = e.button->Get();
        // A button the template leaves unset is skipped, and the other rows are still wired.
        if (!b) continue;
        // A feature whose panel is not built yet shows no button that does nothing (the
        // debug entry, for developers, shows with its option whatever it opens).
        const bool debugEntry = e.button == &debugBtn;
        // The debug row is recognised by its field's address because "GirdPanel" appears in two
        // rows. When that type is missing, girdBtn is hidden but debugBtn still gets its listener.
        if (e.panel && !PanelBuilt(e.panel) && !debugEntry) {
            b->GetGameObject().SetActive(false);
            continue;
        }
        // A std::string must not be built from a null pointer, so a channel page becomes "", which
        // the listener tests for.
        std::string panel = e.panel ? e.panel : "";
        auto cue = e.cue;
        bool sound = e.sound;
        // The listener copies the row's values because the table is local and ends with Init. It
        // does not capture the panel, so it needs no handle.
        b->OnClick().AddListener([panel, cue, sound] {
            if (!panel.empty()) {
                OpenWithSound(panel, cue, sound);
                return;
            }
            if (sound) BKMusic::PlaySound("Sounds/Button");
            if (cue) cue();
        });
    }
    // The debug entry is for developers: shown only with the debug option.
    if (Prefs::GetInt(kDebugMenuKey, 0) != 1) Show(debugBtn, false);
    // The first fill of the labels; the wallet listener only brings later changes.
    ChangeCoins();
    ChangeBrawn();
}

void MainPanel::ShowPanel() {
    GetGameObject().SetActive(true);
    AdShow::AdHome();
}

void MainPanel::HidePanel(std::function<void()> callback) {
    GetGameObject().SetActive(false);
    BasePanel::HidePanel(std::move(callback));
}

void MainPanel::ChangeCoins() {
    if (Text* t = coins.Get()) t->SetText(std::to_string(BrawnManager::instance().Coins()));
}

// The timer shows only below the maximum. With a maximum of 30, a count of 29 gives "29/30" and a
// visible timer, while 30 or more hides it.
void MainPanel::ChangeBrawn() {
    BrawnManager& b = BrawnManager::instance();
    int now = b.Brawns();
    if (Text* t = brawns.Get()) t->SetText(std::to_string(now) + "/" + std::to_string(b.BrawnsMax));
    if (Text* t = brawnsTime.Get()) t->GetGameObject().SetActive(now < b.BrawnsMax);
}

void MainPanel::GetBrawn() {
    BrawnManager& b = BrawnManager::instance();
    // The count and refill time are taken before TickClock so that the test at the end can tell
    // whether the tick changed them.
    int before = b.Brawns();
    std::string refill = b.GetBrawnsTime();
    timeSpan = b.TickClock();
    timeSpanSeconds = int(timeSpan.seconds);
    if (Text* t = brawnsTime.Get()) t->SetText(ClockText(timeSpan));
    // A refill restarts the refill time; the labels follow it.
    if (b.Brawns() != before || b.GetBrawnsTime() != refill) ChangeBrawn();
}

}  // namespace tw::game
