#include "game/scene/minimap.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tw::game {

TW_REGISTER_RECORD(OffsetSize) {
    t.Field("x", &OffsetSize::x);
    t.Field("y", &OffsetSize::y);
    t.Field("sizeX", &OffsetSize::sizeX);
    t.Field("sizeY", &OffsetSize::sizeY);
}

TW_REGISTER_RECORD(ButtonClass) {
    t.Field("trans", &ButtonClass::trans);
    t.Field("offset", &ButtonClass::offset);
}

glm::vec4 MinimapPixelRect(const OffsetSize& o, float w, float h) {
    return {o.x * w, o.y * h, o.sizeX * w, o.sizeY * w};
}

namespace {

constexpr float kHeight = 700.0f;  // metres above the followed object

glm::vec2 Screen() { return {float(Input::ScreenWidth()), float(Input::ScreenHeight())}; }

}  // namespace

// CanvasMinimap ----------------------------------------------------------------------

TW_REGISTER(CanvasMinimap) {
    t.State("minimapCamera", &CanvasMinimap::minimapCamera);
    t.Field("frame", &CanvasMinimap::frame);
    t.State("canvasScaler", &CanvasMinimap::canvasScaler);
    t.State("minimap", &CanvasMinimap::minimap);
    t.State("depthPlane", &CanvasMinimap::depthPlane);
    t.Field("playerCircle", &CanvasMinimap::playerCircle);
    t.Field("target", &CanvasMinimap::target);
    t.Field("header", &CanvasMinimap::header);
    t.Field("headerAreaText", &CanvasMinimap::headerAreaText);
    t.Field("minimapOffsetSize", &CanvasMinimap::minimapOffsetSize);
    t.Field("zoomAmount", &CanvasMinimap::zoomAmount);
    t.Field("minSize", &CanvasMinimap::minSize);
    t.Field("maxSize", &CanvasMinimap::maxSize);
    t.Field("buttonSize", &CanvasMinimap::buttonSize);
    t.Field("headerOffset", &CanvasMinimap::headerOffset);
    t.Field("buttons", &CanvasMinimap::buttons);
    t.Op("Recalculate", &CanvasMinimap::Recalculate);
    t.Op("ZoomIn", &CanvasMinimap::ZoomIn);
    t.Op("ZoomOut", &CanvasMinimap::ZoomOut);
}

void CanvasMinimap::Start() {
    const std::string who = "CanvasMinimap " + GetGameObject().Name() + ": ";
    canvasScaler = GetComponent<CanvasScaler>();
    if (!canvasScaler.Get()) Log::Warning(who + "no CanvasScaler on its object; the canvas keeps its size");
    GameObject* camObject = GameObject::FindWithTag("MinimapCamera");
    Camera* cam = camObject ? camObject->GetComponent<Camera>() : nullptr;
    if (!cam) {
        Log::Warning(who + "no camera tagged \"MinimapCamera\"; the map draws nothing");
    } else {
        minimapCamera = cam;
        minimap = &cam->GetTransform();
        if (GameObject* plane = camObject->FindChildByName("DepthPlane"))
            depthPlane = &plane->GetTransform();
        else
            Log::Warning(who + "the minimap camera has no child \"DepthPlane\"; no backdrop");
    }
    if (!frame.Get()) Log::Warning(who + "no frame; the map has no border");
    if (!header.Get()) Log::Warning(who + "no header; zone names are not shown");
    if (buttons.empty()) Log::Warning(who + "no zoom buttons");
    Recalculate();
}

void CanvasMinimap::Update() {
    Transform* t = target.Get();
    Transform* m = minimap.Get();
    if (!t || !m) return;
    glm::vec3 p = t->Position();
    m->SetPosition({p.x, kHeight, p.z});
}

void CanvasMinimap::Recalculate() {
    const glm::vec2 screen = Screen();
    if (RectTransform* h = header.Get()) h->SetAnchoredPosition({headerOffset.x, headerOffset.y});
    Camera* cam = minimapCamera.Get();
    if (cam) cam->SetPixelRect(MinimapPixelRect(minimapOffsetSize, screen.x, screen.y), screen);
    const float o = cam ? cam->OrthographicSize() : 0.0f;
    if (Transform* plane = depthPlane.Get()) plane->SetLocalScale(glm::vec3(o));
    // The reference resolution first, so the canvas size below is the one this screen gets.
    Canvas* canvas = canvasScaler.Get() ? canvasScaler.Get()->GetComponent<Canvas>() : nullptr;
    if (canvas && screen.y > 0.0f) canvas->SetReferenceResolution({screen.x / screen.y * 512.0f, 512.0f});
    glm::vec2 frameSize{0.0f};
    if (Image* f = frame.Get(); f && cam) {
        const glm::vec4 v = cam->Rect();
        const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
        const glm::vec2 canvasSize = screen / scale;
        auto* rt = dynamic_cast<RectTransform*>(&f->GetTransform());
        if (rt) {
            rt->SetAnchoredPosition({v.x * canvasSize.x, v.y * canvasSize.y});
            frameSize = {canvasSize.x * v.z, canvasSize.y * v.w};
            rt->SetSizeDelta(frameSize);
        }
    }
    for (ButtonClass& b : buttons) {
        RectTransform* rt = b.trans.Get();
        if (!rt) continue;
        rt->SetAnchoredPosition({frameSize.x * b.offset.x, frameSize.y * b.offset.y});
        rt->SetSizeDelta({minimapOffsetSize.sizeX * buttonSize, minimapOffsetSize.sizeY * buttonSize});
    }
}

bool CanvasMinimap::ZoomUsable() {
    if (!minimapCamera.Get()) return false;
    if (minSize > maxSize) {
        if (!warnedZoom_)
            Log::Warning("CanvasMinimap " + GetGameObject().Name() + ": minSize " + std::to_string(minSize) +
                         " is above maxSize " + std::to_string(maxSize) + "; zoom does nothing");
        warnedZoom_ = true;
        return false;
    }
    return true;
}

void CanvasMinimap::ZoomIn() {
    if (!ZoomUsable()) return;
    Camera* cam = minimapCamera.Get();
    if (cam->OrthographicSize() > float(minSize)) {
        cam->SetOrthographicSize(cam->OrthographicSize() - zoomAmount);
        Recalculate();
    }
}

void CanvasMinimap::ZoomOut() {
    if (!ZoomUsable()) return;
    Camera* cam = minimapCamera.Get();
    if (cam->OrthographicSize() < float(maxSize)) {
        cam->SetOrthographicSize(cam->OrthographicSize() + zoomAmount);
        Recalculate();
    }
}

std::string CanvasMinimap::HeaderText() const {
    Text* t = headerAreaText.Get();
    return t ? t->GetText() : std::string();
}

void CanvasMinimap::SetHeaderText(const std::string& text) {
    if (Text* t = headerAreaText.Get()) t->SetText(text);
}

// Minimap ----------------------------------------------------------------------------

TW_REGISTER(Minimap) {
    t.State("cam", &Minimap::cam);
    t.Field("target", &Minimap::target);
    t.Field("minimapOffsetSize", &Minimap::minimapOffsetSize);
    t.Field("depthPlane", &Minimap::depthPlane);
    t.Field("playerCircle", &Minimap::playerCircle);
    t.Field("minSize", &Minimap::minSize);
    t.Field("maxSize", &Minimap::maxSize);
    t.Field("minimapCanvas", &Minimap::minimapCanvas);
    t.Op("Recalculate", &Minimap::Recalculate);
    t.Op("ZoomIn", &Minimap::ZoomIn);
    t.Op("ZoomOut", &Minimap::ZoomOut);
}

void Minimap::Start() {
    cam = GetComponent<Camera>();
    if (!cam.Get()) {
        Log::Warning("Minimap " + GetGameObject().Name() + ": no Camera on its object; nothing to size");
        return;
    }
    cam.Get()->SetOrthographicSize(float((minSize + maxSize) / 2));
    Recalculate();
}

void Minimap::Recalculate() {
    Camera* c = cam.Get();
    if (!c) return;
    if (Transform* t = target.Get()) {
        glm::vec3 p = t->Position();
        GetTransform().SetPosition({p.x, kHeight, p.z});
    }
    const glm::vec2 screen = Screen();
    c->SetPixelRect(MinimapPixelRect(minimapOffsetSize, screen.x, screen.y), screen);
    const float o = c->OrthographicSize();
    if (Transform* plane = depthPlane.Get()) plane->SetLocalScale(glm::vec3(o));
    if (Transform* circle = playerCircle.Get()) circle->SetLocalScale({o / 1.5f, o / 2.25f, o / 1.5f});
}

void Minimap::ZoomIn() {
    Camera* c = cam.Get();
    if (c && c->OrthographicSize() > float(minSize)) {
        c->SetOrthographicSize(c->OrthographicSize() - 2.0f);
        Recalculate();
    }
}

void Minimap::ZoomOut() {
    Camera* c = cam.Get();
    if (c && c->OrthographicSize() < float(maxSize)) {
        c->SetOrthographicSize(c->OrthographicSize() + 2.0f);
        Recalculate();
    }
}

// MinimapElement ---------------------------------------------------------------------

TW_REGISTER(MinimapElement) { t.State("minimapCamera", &MinimapElement::minimapCamera); }

void MinimapElement::Start() {
    if (GameObject* g = GameObject::FindWithTag("MinimapCamera")) minimapCamera = g->GetComponent<Camera>();
}

void MinimapElement::Update() {
    Transform* parent = GetTransform().Parent();
    if (!parent) return;
    const float s = parent->LocalScale().x;
    if (s == 0.0f) return;
    GetTransform().SetLocalScale({10.0f / s, 5.0f / s, 10.0f / s});
}

// ZoneChanger ------------------------------------------------------------------------

TW_REGISTER(ZoneChanger) {
    t.State("minimap", &ZoneChanger::minimap);
    t.Field("zoneName", &ZoneChanger::zoneName);
}

void ZoneChanger::Start() {
    GameObject* g = GameObject::FindWithTag("Minimap");
    if (g) minimap = g->GetComponent<CanvasMinimap>();
    if (!minimap.Get())
        Log::Warning("ZoneChanger " + GetGameObject().Name() + ": no CanvasMinimap tagged \"Minimap\"; \"" + zoneName +
                     "\" is never shown");
}

void ZoneChanger::OnTriggerEnter(Collider& other) {
    if (other.GetGameObject().Tag() != "Player") return;
    if (CanvasMinimap* m = minimap.Get()) m->SetHeaderText(zoneName);
}

}  // namespace tw::game
