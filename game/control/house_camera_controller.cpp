/*
 * Switches the house between the overview and a single slot. Start collects the switchers and then
 * runs the same reset as the back button; a tapped switcher reaches this controller through
 * Instance to show that button, and ShowTopDownView hides it again.
 */
#include "game/control/house_camera_controller.h"

#include "engine/core/world.h"
#include "game/control/house_camera_switcher.h"

namespace tw::game {

namespace {
// The constant exists so that the handler is registered during static initialisation; the handler
// empties Instance so that no reference outlives a world reset.
const bool kReset = [] {
    World::AddResetHandler([] { HouseCameraController::Instance = {}; });
    return true;
}();
}  // namespace

TW_REGISTER(HouseCameraController) {
    t.Field("BackButton", &HouseCameraController::BackButton);
    t.Static("Instance", &HouseCameraController::Instance);
    t.Op("ShowTopDownView", &HouseCameraController::ShowTopDownView);
}

void HouseCameraController::Awake() { Instance = Ref<HouseCameraController>(this); }

void HouseCameraController::Start() {
    houseCameraSwitchers.clear();
    for (HouseCameraSwitcher* s : World::Get().FindAll<HouseCameraSwitcher>(true)) houseCameraSwitchers.emplace_back(s);
    if (GameObject* b = BackButton.Get()) b->SetActive(false);
    ShowTopDownView();
}

void HouseCameraController::ShowTopDownView() {
    for (const Ref<HouseCameraSwitcher>& s : houseCameraSwitchers)
        if (HouseCameraSwitcher* sw = s.Get()) sw->ShowSwitchObjects();
    if (GameObject* b = BackButton.Get()) b->SetActive(false);
    if (HouseBuildScene* scene = Seam<HouseBuildScene>::Current()) scene->HideItemsPanel();
}

void HouseCameraController::ShowBackButton() {
    if (GameObject* b = BackButton.Get()) b->SetActive(true);
}

}  // namespace tw::game
