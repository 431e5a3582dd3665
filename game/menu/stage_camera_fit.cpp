/*
 * Widens the camera's vertical view on narrow screens, working from the angle read at Start so
 * that repeated fits do not add up.
 */
#include "game/menu/stage_camera_fit.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace tw::game {

TW_REGISTER(StageCameraFit) {
    t.Field("designAspect", &StageCameraFit::designAspect);
    t.Op("Fit", &StageCameraFit::Fit);
}

float StageCameraFit::FittedFov(float designFov, float design, float aspect) {
    // Written as negations so that NaN is turned away too.
    if (!(aspect > 0.0f) || !(design > 0.0f) || aspect >= design) return designFov;
    constexpr float kDeg = 3.14159265f / 180.0f;
    // With 60 degrees at 16:9 this is atan(0.577 * 1.778), about 45.7 degrees; at aspect 1 the
    // result is then about 91.5 degrees.
    const float halfH = std::atan(std::tan(designFov * 0.5f * kDeg) * design);  // horizontal half angle
    return 2.0f * std::atan(std::tan(halfH) / aspect) / kDeg;
}

void StageCameraFit::Start() {
    if (Camera* cam = GetComponent<Camera>()) designFov_ = cam->FieldOfView();
    Fit();
}

void StageCameraFit::Fit() {
    Camera* cam = GetComponent<Camera>();
    const float w = float(Input::ScreenWidth()), h = float(Input::ScreenHeight());
    if (!cam || designFov_ <= 0.0f || h <= 0.0f) return;
    cam->SetFieldOfView(FittedFov(designFov_, designAspect, w / h));
}

}  // namespace tw::game
