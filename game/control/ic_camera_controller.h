// The place camera's switch: the rig "Multipurpose Camera Rig" carries the follow camera
// and the drag-orbit driver; a press mid-screen while the joystick is idle hands the rig
// to the orbit driver, moving the joystick hands it back. It also switches the rig's
// audio listeners from the sound settings.
#pragma once
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/component.h"

namespace tw {
class FollowCamera;
}

namespace tw::game {

class DragMouseOrbit;

// Settings: "maxXRatio" (0.3: right share of the width that never starts orbiting),
// "minXRatio" (0.3: left share). State: "minX", "maxX" (pixels, from start), "dragging"
// (the joystick is being moved). A press on a UI widget never starts orbiting. A rig
// without one of the two drivers is logged once and nothing is switched.
class ICCameraController : public Behaviour {
    TW_TYPE(ICCameraController, Behaviour)
public:
    static ICCameraController* instance;  // never set: nothing reads it
    static ICCameraController* Instance() { return instance; }

    float maxXRatio = 0.3f;
    float minXRatio = 0.3f;
    float minX = 0.0f;
    float maxX = 0.0f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Listeners on when "GameSoundValue" or "GameMusicValue" is 1 (both read with
    // default 1, as the music manager reads them), else off.
    void Refresh();
    void PauseAllAudio();
    void PlayAllAudio();

    bool Dragging() const { return dragging; }
    FollowCamera* AutoCam() const { return autoCam.Get(); }
    DragMouseOrbit* DragCam() const { return dragCam.Get(); }

private:
    void Subscribe();
    bool HasBothDrivers() const;

    Ref<FollowCamera> autoCam;
    Ref<DragMouseOrbit> dragCam;
    bool dragging = false;
    std::vector<Ref<AudioListener>> audioListeners;
    bool started_ = false;
};

}  // namespace tw::game
