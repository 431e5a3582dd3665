/*
 * Stores the points of a line and works out what is needed to draw it: world positions, the width
 * and colour at a fraction along it, and the bounds around it.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace tw {

TW_REGISTER(LineRenderer) {
    t.Field("positions", &LineRenderer::positions_);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace_);
    t.Field("startWidth", &LineRenderer::startWidth_);
    t.Field("endWidth", &LineRenderer::endWidth_);
    t.Field("color", &LineRenderer::color_);
    t.Field("startColor", &LineRenderer::startColor_);
    t.Field("endColor", &LineRenderer::endColor_);
    t.Op("SetPositionCount", &LineRenderer::SetPositionCount);
}

void LineRenderer::SetPositionCount(int n) { positions_.resize(size_t(std::max(0, n)), glm::vec3{0.0f}); }

void LineRenderer::SetPosition(int index, glm::vec3 p) {
    if (index >= 0 && size_t(index) < positions_.size()) positions_[size_t(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && size_t(index) < positions_.size() ? positions_[size_t(index)] : glm::vec3{0.0f};
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace_) return positions_;
    const Transform& t = GetTransform();
    std::vector<glm::vec3> out;
    out.reserve(positions_.size());
    for (auto& p : positions_) out.push_back(t.TransformPoint(p));
    return out;
}

float LineRenderer::WidthAt(float t) const {
    // Fractions outside 0..1 hold the end widths. From 0.1 to 0.3, t = 0.25 gives 0.15.
    return startWidth_ + (endWidth_ - startWidth_) * std::clamp(t, 0.0f, 1.0f);
}

Color LineRenderer::ColorAt(float t) const { return color_ * Color::Lerp(startColor_, endColor_, t); }

Bounds LineRenderer::WorldBounds() const {
    const std::vector<glm::vec3> pts = WorldPositions();
    // The box below starts from the first point, so a line without points uses the base class's
    // bounds.
    if (pts.empty()) return Renderer::WorldBounds();
    Bounds b{pts[0], glm::vec3{0.0f}};
    for (auto& p : pts) b.Encapsulate(p);
    // The strip turns with the camera, so half of the larger width is added on every axis: widths
    // 0.1 and 0.3 add 0.15.
    const float w = std::max(startWidth_, endWidth_) * 0.5f;
    b.extents += glm::vec3{w};
    return b;
}

}  // namespace tw
