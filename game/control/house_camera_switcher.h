// House building: the tap targets in front of each furnishing slot. A tap hides the
// switch objects (walls, roof) in front of the slot and, after the scene's fly-in time
// the first time and at once after that, opens the slot's item list. The view changes
// only by hiding objects: the camera does not move.
//
// The slot and the scene controller belong to the economy, above this folder: they
// implement the two small interfaces below.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/state/seam.h"

namespace tw::game {

// A furnishing slot: Show() lists its items.
class HouseSlot : public Behaviour {
    TW_TYPE(HouseSlot, Behaviour)
public:
    virtual void Show() = 0;
};

// The house-building scene controller, as the views need it (Seam<HouseBuildScene>).
class HouseBuildScene {
public:
    virtual ~HouseBuildScene() = default;
    virtual float SlotFlyInTime() const = 0;  // seconds before a slot's list opens
    virtual void HideItemsPanel() = 0;        // hides the item list and drops its entries
};

// Settings: "HideObjects" (what hides while the slot is looked at),
// "ShowPurchaseItemsPanelTime" (seconds; at start the scene controller's fly-in time
// when there is one). Operations: "Tapped" (what a tap on its collider does),
// "ShowPurchaseItemsPanel", "HideSwitchObjects", "ShowSwitchObjects".
class HouseCameraSwitcher : public Behaviour {
    TW_TYPE(HouseCameraSwitcher, Behaviour)
public:
    std::vector<Ref<GameObject>> HideObjects;
    float ShowPurchaseItemsPanelTime = 2.0f;

    void Awake() override { flyInTime_ = ShowPurchaseItemsPanelTime; }  // as the scene set it
    void Start() override;
    void OnMouseDown() override { Tapped(); }
    void Tapped();
    void ShowPurchaseItemsPanel();
    void HideSwitchObjects();
    void ShowSwitchObjects();

private:
    float flyInTime_ = 2.0f;  // what ShowSwitchObjects restores
};

}  // namespace tw::game
