/*
 * Answers a tap on a part of the house by scheduling the slot's item list, hiding what stands in
 * front and asking the controller for the back button. ShowPurchaseItemsPanelTime is the delay for
 * the next tap, while flyInTime_ keeps the full delay: hiding sets the first to 0 and showing
 * restores it from the second.
 */
#include "game/control/house_camera_switcher.h"

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/control/house_camera_controller.h"

namespace tw::game {

TW_REGISTER(HouseSlot) {}

TW_REGISTER(HouseCameraSwitcher) {
    t.Field("HideObjects", &HouseCameraSwitcher::HideObjects);
    t.Field("ShowPurchaseItemsPanelTime", &HouseCameraSwitcher::ShowPurchaseItemsPanelTime);
    t.Op("Tapped", &HouseCameraSwitcher::Tapped);
    t.Op("ShowPurchaseItemsPanel", &HouseCameraSwitcher::ShowPurchaseItemsPanel);
    t.Op("HideSwitchObjects", &HouseCameraSwitcher::HideSwitchObjects);
    t.Op("ShowSwitchObjects", &HouseCameraSwitcher::ShowSwitchObjects);
}

void HouseCameraSwitcher::Start() {
    if (HouseBuildScene* scene = Seam<HouseBuildScene>::Current()) {
        // Both values change together; without a scene controller they keep the scene's own
        // setting from Awake.
        flyInTime_ = scene->SlotFlyInTime();
        ShowPurchaseItemsPanelTime = flyInTime_;
    }
}

void HouseCameraSwitcher::Tapped() {
    // This has to come before HideSwitchObjects, which zeroes the delay. With a delay of 2, the
    // first tap waits 2 seconds and another tap before the top-down view returns waits none.
    Invoke("ShowPurchaseItemsPanel", ShowPurchaseItemsPanelTime);
    HideSwitchObjects();
    if (HouseCameraController* c = HouseCameraController::Instance.Get()) c->ShowBackButton();
}

void HouseCameraSwitcher::ShowPurchaseItemsPanel() {
    if (HouseSlot* slot = GetGameObject().GetComponentInChildren<HouseSlot>(true)) {
        slot->Show();
        return;
    }
    Log::Warning("HouseCameraSwitcher " + GetGameObject().Name() + ": no furnishing slot on it or below");
}

void HouseCameraSwitcher::HideSwitchObjects() {
    for (const Ref<GameObject>& g : HideObjects)
        if (GameObject* o = g.Get()) o->SetActive(false);
    if (MeshRenderer* r = GetGameObject().GetComponent<MeshRenderer>()) r->SetEnabled(false);
    ShowPurchaseItemsPanelTime = 0;
}

void HouseCameraSwitcher::ShowSwitchObjects() {
    for (const Ref<GameObject>& g : HideObjects)
        if (GameObject* o = g.Get()) o->SetActive(true);
    // The tap target is seen again, as it takes taps again.
    if (MeshRenderer* r = GetGameObject().GetComponent<MeshRenderer>()) r->SetEnabled(true);
    ShowPurchaseItemsPanelTime = flyInTime_;
}

}  // namespace tw::game
