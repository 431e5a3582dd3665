/*
 * Shares one camera rig between two drivers: following takes over when the joystick starts to
 * move, orbiting when the pointer is held in the middle band of the screen. Start finds both
 * drivers and computes the band; after that the joystick events and LateUpdate do the switching,
 * and neither acts unless both drivers exist. Separately, the stored sound settings decide whether
 * the audio listeners below this object are enabled.
 */
#include "game/control/ic_camera_controller.h"

#include <string>

#include "engine/anim/follow_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/event_system.h"
#include "game/control/orbit_cameras.h"

namespace tw::game {

ICCameraController* ICCameraController::instance = nullptr;

TW_REGISTER(ICCameraController) {
    t.Field("maxXRatio", &ICCameraController::maxXRatio);
    t.Field("minXRatio", &ICCameraController::minXRatio);
    t.State("minX", &ICCameraController::minX);
    t.State("maxX", &ICCameraController::maxX);
    t.Op("Refresh", &ICCameraController::Refresh);
    t.Op("PauseAllAudio", &ICCameraController::PauseAllAudio);
    t.Op("PlayAllAudio", &ICCameraController::PlayAllAudio);
}

void ICCameraController::Start() {
    audioListeners.clear();
    for (AudioListener* l : GetGameObject().GetComponentsInChildren<AudioListener>(true)) audioListeners.push_back(l);
    // Needs the list filled just above, since Refresh returns at once when it is empty.
    Refresh();
    if (GameObject* rig = GameObject::Find("Multipurpose Camera Rig")) {
        autoCam = rig->GetComponentInChildren<FollowCamera>(true);
        dragCam = rig->GetComponentInChildren<DragMouseOrbit>(true);
    }
    int width = Input::ScreenWidth();
    Log::Info("screen width " + std::to_string(width));
    minX = minXRatio * static_cast<float>(width);
    // Each ratio is a margin from its own edge: at width 1000, minXRatio 0.2 and maxXRatio 0.3
    // give a band from 200 to 700.
    maxX = static_cast<float>(width) - maxXRatio * static_cast<float>(width);
    if (!HasBothDrivers()) {
        Log::Warning(std::string("ICCameraController: \"Multipurpose Camera Rig\" lacks ") +
                     (autoCam.Get() ? "a DragMouseOrbit" : "a FollowCamera") + "; the camera is not switched");
    } else {
        dragCam.Get()->SetEnabled(false);
    }
    // LateUpdate waits for this because the drivers and the band are not set before Start has run.
    started_ = true;
}

bool ICCameraController::HasBothDrivers() const { return autoCam.Get() && dragCam.Get(); }

void ICCameraController::OnEnable() { Subscribe(); }

void ICCameraController::OnDisable() {
    // The handlers were subscribed with this object as their owner, and the same owner is what
    // removes them.
    Ref<Object> self(this);
    OnScreenJoystick::OnMoveStart().Unsubscribe(self);
    OnScreenJoystick::OnMove().Unsubscribe(self);
    OnScreenJoystick::OnMoveEnd().Unsubscribe(self);
}

void ICCameraController::Subscribe() {
    OnDisable();  // never twice
    Ref<Object> self(this);
    OnScreenJoystick::OnMoveStart().Subscribe(self, [this](const JoystickEvent&) {
        if (!HasBothDrivers()) return;
        autoCam.Get()->SetEnabled(true);
        dragCam.Get()->SetEnabled(false);
    });
    // The flag means that the stick is being moved, not that the view is dragged; it keeps
    // LateUpdate from taking the finger on the stick for an orbit.
    OnScreenJoystick::OnMove().Subscribe(self, [this](const JoystickEvent&) { dragging = true; });
    OnScreenJoystick::OnMoveEnd().Subscribe(self, [this](const JoystickEvent&) { dragging = false; });
}

void ICCameraController::LateUpdate() {
    if (!started_ || !HasBothDrivers()) return;
    float x = Input::MousePosition().x;
    // A press on a widget (a dialog's button, the minimap's zoom) is the widget's, not a drag.
    if (x > minX && x < maxX && !dragging && Input::GetMouseButton(0) && !EventSystem::IsPointerOverUI()) {
        autoCam.Get()->SetEnabled(false);
        dragCam.Get()->SetEnabled(true);
    }
}

void ICCameraController::Refresh() {
    if (audioListeners.empty()) return;
    // Either setting at exactly 1 keeps the listeners on, so sound 0 with music 1 still plays,
    // while 0 and 0 pauses. A setting never stored counts as 1.
    if (Prefs::GetFloat("GameSoundValue", 1.0f) == 1.0f || Prefs::GetFloat("GameMusicValue", 1.0f) == 1.0f)
        PlayAllAudio();
    else
        PauseAllAudio();
}

void ICCameraController::PauseAllAudio() {
    // Pausing disables the listeners and leaves the sources alone; listeners that no longer exist
    // are skipped.
    for (auto& l : audioListeners)
        if (AudioListener* a = l.Get()) a->SetEnabled(false);
}

void ICCameraController::PlayAllAudio() {
    for (auto& l : audioListeners)
        if (AudioListener* a = l.Get()) a->SetEnabled(true);
}

}  // namespace tw::game
