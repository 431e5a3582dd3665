// Small camera helpers of other screens: AlignObjectToCameraPoint keeps a decoration in a
// corner of a camera's view, PreviewCamera turns a showcase camera about the world's
// vertical axis with an on-screen speed button.
#pragma once
#include "engine/core/component.h"

namespace tw {
class Camera;
}

namespace tw::game {

enum class Align { BottomLeft = 0, TopRight = 1 };

// Settings: "camera", "AlignPoint" ("BottomLeft" or "TopRight"). Every frame the object is
// put at the chosen corner of the view rectangle at its own local depth z:
// h = 2 z tan(fov / 2), w = h * aspect, local (-w/2, -h/2, z) or (w/2, h/2, z).
class AlignObjectToCameraPoint : public Behaviour {
    TW_TYPE(AlignObjectToCameraPoint, Behaviour)
public:
    Ref<Camera> camera;
    Align AlignPoint = Align::BottomLeft;

    void Start() override;
    void Update() override;
};

// Settings: "mode" (0 slow, 1 fast, 2 still), "speed" (20). Every physics step it moves
// forward by the scroll and turns about the world's vertical axis through the origin by
// s * step time (s = speed * 0.3, speed or 0 by mode). The immediate-mode button at
// (screen width - 150, 60), 135 x 30, reads "Camera Slow", "Camera Fast" or "Camera Satic"
// and advances the mode 0 -> 1 -> 2 -> 0.
class PreviewCamera : public Behaviour {
    TW_TYPE(PreviewCamera, Behaviour)
public:
    int mode = 0;
    float speed = 20.0f;

    void FixedUpdate() override;
    void OnGUI() override;
    // The button's label for the current mode.
    const char* ModeLabel() const;
    // Degrees per second of turning in the current mode.
    float TurnSpeed() const;
};

}  // namespace tw::game
