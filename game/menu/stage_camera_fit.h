// The menu stage's camera on every screen shape: on a screen narrower than the shape the
// stage was framed for, it widens its vertical view so the horizontal view stays as
// framed, and the pet stands as wide a part of the screen (clear of the arrow buttons
// beside it) as on the screen it was designed on.
#pragma once
#include "engine/core/component.h"

namespace tw::game {

// Settings: "designAspect" (width / height the stage was framed for, default 16:9). The
// camera's vertical field of view at that aspect is taken at start; on a wider screen
// it is kept.
class StageCameraFit : public Behaviour {
    TW_TYPE(StageCameraFit, Behaviour)
public:
    float designAspect = 16.0f / 9.0f;
    void Start() override;
    void LateUpdate() override { Fit(); }
    void Fit();
    // The vertical field of view (degrees) that shows at `aspect` the horizontal view
    // that `designFov` shows at `designAspect`; designFov itself when aspect >= designAspect.
    static float FittedFov(float designFov, float designAspect, float aspect);

private:
    float designFov_ = 0.0f;
};

}  // namespace tw::game
