/*
 * Turns the name of a level button or map sign into a place and has the menu launcher start it.
 * Both routes look the name up in the place table and give its scene to the launcher as the chosen
 * place. The list route checks and spends stamina, closes the menu panels and launches once the
 * loading bar is full; the sign route spends nothing. Lock marks follow from the level count and
 * the places owned, and the unlock offer raises that count and refreshes the list if there is one.
 */
#include "game/panels/level_panel.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/loading.h"
#include "game/panels/main_panel.h"
#include "game/panels/menu_launcher.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/places.h"
#include "game/state/run_state.h"
#include "game/state/wallet.h"

namespace tw::game {

using panel_detail::Wire;

std::string PlaceSceneFor(const std::string& name) {
    const PlaceInfo* place = Places::BySign(name);
    return place ? place->scene : "";
}

// ---------------------------------------------------------------- LevelPanel
TW_REGISTER(LevelPanel) {
    t.Field("levelButtons", &LevelPanel::levelButtons);
    t.Field("pages", &LevelPanel::pages);
    t.Field("CloseBtn", &LevelPanel::CloseBtn);
    t.Field("PrevBtn", &LevelPanel::PrevBtn);
    t.Field("NextBtn", &LevelPanel::NextBtn);
    t.State("pageIndex", &LevelPanel::pageIndex);
    t.Op("GetClickLevelID", &LevelPanel::GetClickLevelID);
    t.Op("UnLocked", &LevelPanel::UnLocked);
    t.Op("SetUnLockingStatus", &LevelPanel::SetUnLockingStatus);
    t.Op("LockLevels", &LevelPanel::LockLevels);
    t.Op("PagePrev", &LevelPanel::PagePrev);
    t.Op("PageNext", &LevelPanel::PageNext);
}

namespace {
// Button and lock mark are set as opposites. A missing object, a missing Button or fewer than two
// children is passed over, so a gap in the list does not shift the other levels.
void SetLevelButton(GameObject* g, bool unlocked) {
    if (!g) return;
    if (auto* b = g->GetComponent<Button>()) b->SetInteractable(unlocked);
    const auto& kids = g->Children();
    if (kids.size() > 1) kids[1]->SetActive(!unlocked);
}

// Runs as the loading panel's action, some time after the click, so it asks for the current
// launcher again instead of relying on a pointer from back then.
void LaunchChosenPlace() {
    MenuLauncher* menu = MenuLauncher::Current();
    if (!menu) {
        Log::Warning("LevelPanel: the menu is gone; nothing to launch");
        return;
    }
    menu->LaunchChosenPlace();
}
}  // namespace

void LevelPanel::Init() {
    Wire(CloseBtn, this, &LevelPanel::Close);
    Wire(PrevBtn, this, &LevelPanel::PagePrev);
    Wire(NextBtn, this, &LevelPanel::PageNext);
    // Lock first: SetUnLockingStatus only unlocks, so in the other order the whole list would end
    // up locked.
    LockLevels();
    SetUnLockingStatus();
    pageIndex = 0;
}

void LevelPanel::Close() {
    BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().HidePanel<LevelPanel>();
}

void LevelPanel::LockLevels() {
    for (auto& b : levelButtons) SetLevelButton(b.Get(), false);
}

// Adds unlocks and takes none away, so it can be called again whenever the count has grown. With
// Levels at 3, buttons 0 to 2 open; button 5 opens too if the place of that name is owned.
void LevelPanel::SetUnLockingStatus() {
    int levels = BrawnManager::instance().Levels();
    for (int i = 0; i < int(levelButtons.size()); ++i) {
        GameObject* g = levelButtons[size_t(i)].Get();
        // The first Levels places, and any place the player owns already (the Beach
        // every player has, a place a win unlocked): the list agrees with the wallet.
        const PlaceInfo* place = g ? Places::BySign(g->Name()) : nullptr;
        // A place with an empty unlockId cannot count as owned; its button depends on the level
        // count alone.
        const bool owned = place && !place->unlockId.empty() && IAPStoreManager::CheckUnlocked(place->unlockId);
        if (i < levels || owned) SetLevelButton(g, true);
    }
}

void LevelPanel::ShowPage() {
    for (size_t i = 0; i < pages.size(); ++i)
        if (GameObject* g = pages[i].Get()) g->SetActive(int(i) == pageIndex);
    AdShow::AdLevelChoose();
}

void LevelPanel::PagePrev() {
    // Without pages the step back would make the index -1.
    if (pages.empty()) return;
    // Wraps around: with three pages, going back from 0 leads to 2.
    pageIndex = pageIndex <= 0 ? int(pages.size()) - 1 : pageIndex - 1;
    ShowPage();
}

void LevelPanel::PageNext() {
    if (pages.empty()) return;
    // Wraps the other way: with three pages, 2 is followed by 0.
    pageIndex = pageIndex + 1 >= int(pages.size()) ? 0 : pageIndex + 1;
    ShowPage();
}

// All the checks come before the first change, so a refused click costs nothing and leaves the
// list open. A name outside the table passes as long as a place was chosen earlier.
void LevelPanel::GetClickLevelID(std::string levelName) {
    std::string scene = PlaceSceneFor(levelName);
    MenuLauncher* menu = MenuLauncher::Current();
    // The run state stands in only to pick the fitting warning; without a menu the call ends below
    // either way.
    std::string earlier = menu ? menu->ChosenPlace() : gRunState.lastLevelLoadName;
    // Nothing to launch: spending stamina and closing the menu would strand the player.
    if (scene.empty() && earlier.empty()) {
        Log::Warning("LevelPanel GetClickLevelID: " + levelName + " is no place and none was chosen before");
        return;
    }
    if (!menu) {
        Log::Warning("LevelPanel GetClickLevelID: no menu to launch " + levelName + " from");
        return;
    }
    BrawnManager& b = BrawnManager::instance();
    if (b.Brawns() <= 0) {
        // The list is not closed here, so the player can choose again after the offer.
        UIManager::instance().ShowPanel<BrawnPanel>();
        return;
    }
    // From here on nothing returns early: the point is spent and the launch follows.
    b.SetBrawns(b.Brawns() - 1);
    // An unknown name leaves the earlier choice in force, and that place is launched.
    if (!scene.empty()) menu->ChoosePlace(scene);
    // Keeps the place from starting frozen if time was stopped. The loading bar runs on real time
    // and does not depend on it.
    Time::SetTimeScale(1);
    UIManager& ui = UIManager::instance();
    ui.HidePanel<MainPanel>();
    ui.HidePanel<LevelPanel>();
    ui.HidePanel("GamePanel");
    // If the loading panel cannot open, the launch happens at once, because the point is already
    // spent and the menu panels are closed.
    if (LoadPanel* load = ui.ShowPanel<LoadPanel>())
        load->GoMain(&LaunchChosenPlace);
    else
        LaunchChosenPlace();
    BKMusic::PlaySound("Sounds/Button");
}

void LevelPanel::UnLocked() { UIManager::instance().ShowPanel<UnlockPanel>(); }

// ---------------------------------------------------------------- UnlockPanel
TW_REGISTER(UnlockPanel) {
    t.Field("unLockBtn", &UnlockPanel::unLockBtn);
    t.Field("closeBtn", &UnlockPanel::closeBtn);
    t.Op("OnUnlock", &UnlockPanel::OnUnlock);
    t.Op("OnClose", &UnlockPanel::OnClose);
}

void UnlockPanel::Init() {
    Wire(unLockBtn, this, &UnlockPanel::OnUnlock);
    Wire(closeBtn, this, &UnlockPanel::OnClose);
}

void UnlockPanel::ShowPanel() {
    BasePanel::ShowPanel();
    AdShow::AdCom();
}

void UnlockPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

void UnlockPanel::OnClose() {
    BKMusic::PlaySound("Sounds/Button");
    UIManager::instance().HidePanel<UnlockPanel>();
}

// The callback captures nothing and looks up both panels when the answer arrives, so it does not
// depend on this panel still existing.
void UnlockPanel::OnUnlock() {
    BKMusic::PlaySound("Sounds/Button");
    // The answer may come after the offer closed: the level count still changes.
    ClientIdeSystem::Control(ClientIde::Video, "unLock", true, [](bool watched) {
        // A video not watched to its reward changes no level and leaves the offer open for another
        // try.
        if (!watched) {
            AdShow::AdAlert("解锁关卡失败!", "Unlock level failed!");
            return;
        }
        // The count must change before the refresh, because SetUnLockingStatus reads Levels again
        // to decide which buttons open.
        BrawnManager::instance().NextLevel();
        if (LevelPanel* list = UIManager::instance().GetPanel<LevelPanel>()) list->SetUnLockingStatus();
        UIManager::instance().HidePanel<UnlockPanel>();
        AdShow::AdAlert("恭喜成功解锁下一关卡!", "Congratulations on successfully unlocking the next level!");
    });
}

// ---------------------------------------------------------------- MapItemClick
TW_REGISTER(MapItemClick) { t.Op("StartLevel", &MapItemClick::StartLevel); }

void MapItemClick::StartLevel(std::string levelName) {
    MenuLauncher* menu = MenuLauncher::Current();
    if (!menu) {
        Log::Warning("MapItemClick StartLevel: no menu for " + levelName);
        return;
    }
    std::string scene = PlaceSceneFor(levelName);
    // A sign that is not in the table keeps the place chosen before; only when there is none does
    // the call end below.
    if (!scene.empty()) menu->ChoosePlace(scene);
    if (menu->ChosenPlace().empty()) {
        Log::Info("MapItemClick StartLevel: " + levelName + " chooses no place");
        return;
    }
    // Looked up by the chosen scene, not by the sign's name, so it also holds when an earlier
    // choice is used.
    const PlaceInfo* chosen = Places::ByScene(menu->ChosenPlace());
    const bool tutorial = chosen && chosen->kind == PlaceKind::Tutorial;
    // The tutorial launches directly even when the run is set to multiplayer.
    if (gRunState.gameType == GameTypeMode::SinglePlayer || tutorial) {
        menu->LaunchChosenPlace();
        return;
    }
    menu->ShowMultiplayerStart();
}

}  // namespace tw::game
