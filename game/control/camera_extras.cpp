/*
 * Two independent helpers: one computes the view rectangle from a camera's field of view and
 * aspect and puts its object on a corner of it, the other moves and turns its own transform each
 * physics step. The button changes only the mode number; turning speed and label are both derived
 * from that number when asked for.
 */
#include "game/control/camera_extras.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/immediate.h"

namespace tw::game {

TW_REGISTER_ENUM(Align, {{"BottomLeft", 0}, {"TopRight", 1}});

TW_REGISTER(AlignObjectToCameraPoint) {
    t.Field("camera", &AlignObjectToCameraPoint::camera);
    t.Field("AlignPoint", &AlignObjectToCameraPoint::AlignPoint);
}

void AlignObjectToCameraPoint::Start() { Log::Info(GetGameObject().Name()); }

void AlignObjectToCameraPoint::Update() {
    Camera* cam = camera.Get();
    if (!cam) return;
    Log::Info(std::to_string(cam->FieldOfView()));
    const float z = GetTransform().LocalPosition().z;
    // With a field of view of 90 degrees, z 5 and aspect 1.5, h is 10 and w is 15, so the corners
    // lie 7.5 and 5 from the centre. The offsets are local, so they match the view when the parent
    // shares the camera's frame.
    const float h = 2.0f * z * std::tan(glm::radians(cam->FieldOfView()) * 0.5f);
    const float w = h * cam->Aspect();
    Log::Info("w/h : " + std::to_string(w) + "/" + std::to_string(h));
    if (AlignPoint == Align::BottomLeft)
        GetTransform().SetLocalPosition({-w / 2.0f, -h / 2.0f, z});
    else
        GetTransform().SetLocalPosition({w / 2.0f, h / 2.0f, z});
}

TW_REGISTER(PreviewCamera) {
    t.Field("mode", &PreviewCamera::mode);
    t.Field("speed", &PreviewCamera::speed);
}

float PreviewCamera::TurnSpeed() const {
    switch (mode) {
        // At speed 20 this gives 6 degrees per second.
        case 0: return speed * 0.3f;
        case 1: return speed;
        default: return 0.0f;
    }
}

const char* PreviewCamera::ModeLabel() const {
    switch (mode) {
        case 0: return "Camera Slow";
        case 1: return "Camera Fast";
        default: return "Camera Satic";
    }
}

void PreviewCamera::FixedUpdate() {
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Forward() * Input::ScrollDelta().y);
    t.RotateAround(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), TurnSpeed() * Time::DeltaTime());
}

void PreviewCamera::OnGUI() {
    const float x = float(Input::ScreenWidth()) - 150.0f;
    if (Gui::Button(Rect{x, 60.0f, 135.0f, 30.0f}, ModeLabel())) mode = (mode + 1) % 3;
}

}  // namespace tw::game
