// Launching places from the panel front end and the 3D map: the place table (button and
// sign names to scene names), the level list with its pages and lock marks (a start
// costs one stamina), the unlock offer, and the map signs (no stamina).
#pragma once
#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// The scene a level button or map sign leads to ("HousePlaySign" -> "Game"); "" for a
// name that is not in the table.
std::string PlaceSceneFor(const std::string& buttonOrSignName);

// Settings: "levelButtons" (level button objects in level order; each one's second
// child is its lock mark), "pages" (page objects), "CloseBtn", "PrevBtn", "NextBtn"
// (Button). Inspectable state: "pageIndex".
class LevelPanel : public BasePanel {
    TW_TYPE(LevelPanel, BasePanel)
public:
    std::vector<Ref<GameObject>> levelButtons;
    std::vector<Ref<GameObject>> pages;
    Ref<Button> CloseBtn, PrevBtn, NextBtn;
    int pageIndex = 0;

    void Init() override;
    // Bound to each level button with the button's name. Costs one stamina and launches
    // the place through the menu behind the loading panel; at 0 stamina opens the
    // stamina offer. A name outside the place table relaunches the place chosen before;
    // with none chosen nothing is spent or closed (logged).
    void GetClickLevelID(std::string levelName);
    // Opens the unlock offer.
    void UnLocked();
    // The first Levels buttons become interactable without lock marks.
    void SetUnLockingStatus();
    void LockLevels();
    void PagePrev();
    void PageNext();
    void Close();  // the close button: closes the list with the button sound

private:
    void ShowPage();
};

// Settings: "unLockBtn", "closeBtn" (Button). A watched video unlocks the next level.
class UnlockPanel : public BasePanel {
    TW_TYPE(UnlockPanel, BasePanel)
public:
    Ref<Button> unLockBtn, closeBtn;
    void Init() override;
    void ShowPanel() override;
    void HidePanel(std::function<void()> callback) override;
    void OnUnlock();
    void OnClose();
};

// A place sign of the 3D menu; StartLevel is bound to the sign with its name.
class MapItemClick : public Behaviour {
    TW_TYPE(MapItemClick, Behaviour)
public:
    // Chooses the sign's place; single player (or the tutorial room) launches it at
    // once, otherwise the map gives way to the multiplayer panel. No stamina is spent.
    void StartLevel(std::string levelName);
};

}  // namespace tw::game
