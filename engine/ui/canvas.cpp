/*
 * Works out how many pixels a canvas unit takes and which canvases get drawn, in what order.
 * Canvas::ScaleFactor passes the screen size and its own reference resolution to an enabled
 * CanvasScaler on the same object, or else uses the canvas's stored factor. Nothing is cached, so
 * a changed setting or screen size shows in the next call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"

namespace tw {

TW_REGISTER(Canvas) {
    t.Field("referenceResolution", &Canvas::referenceResolution_);
    t.Field("scaleFactor", &Canvas::scaleFactor_);
    t.Field("sortingOrder", &Canvas::sortingOrder_);
}

TW_REGISTER(CanvasScaler) {
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_);
    t.Field("scaleWithScreenSize", &CanvasScaler::scaleWithScreenSize_);
    t.Field("constantScale", &CanvasScaler::constantScale_);
    t.Field("expand", &CanvasScaler::expand_);
}

namespace {
constexpr float kMinScale = 0.0001f;
}

glm::vec2 UiScreenSize() { return {float(Input::ScreenWidth()), float(Input::ScreenHeight())}; }

float Canvas::ScaleFactor() const {
    float s = scaleFactor_;
    if (gameObject_)
        if (auto* scaler = gameObject_->GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
            s = scaler->ComputeScale(UiScreenSize(), referenceResolution_);
    // NaN or infinity becomes 1; zero and negative scales are raised to kMinScale, so the result
    // can be divided by.
    return std::isfinite(s) ? std::max(s, kMinScale) : 1.0f;
}

bool Canvas::IsRootCanvas() const {
    if (!gameObject_) return true;
    // Enabled() is not checked here, so a disabled outer Canvas still keeps this one from being a
    // root.
    for (GameObject* p = gameObject_->Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : World::Get().FindAll<Canvas>())
        if (c->Enabled() && c->IsRootCanvas()) out.push_back(c);
    // The sort must be stable: canvases with equal orders keep the sequence FindAll gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

void CanvasScaler::SetMatchWidthOrHeight(float m) { matchWidthOrHeight_ = Mathf::Clamp01(m); }

float CanvasScaler::ComputeScale(glm::vec2 screen, glm::vec2 reference) const {
    if (!scaleWithScreenSize_) return constantScale_;
    // The ratios and logarithms below need positive sizes.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
        if (!warned_) {
            warned_ = true;
            Log::Warning("CanvasScaler ComputeScale" + std::string(gameObject_ ? " on " + gameObject_->Name() : "") +
                         ": reference resolution and screen size must be positive; using scale 1");
        }
        return 1.0f;
    }
    if (expand_) return std::min(screen.x / reference.x, screen.y / reference.y);
    float m = Mathf::Clamp01(matchWidthOrHeight_);
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    // With 1600 x 600 on 800 x 600 and m = 0.5, the logs are 1 and 0, giving 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

}  // namespace tw
