// Lines in the world: a strip through two or more points (a leash, an aim line), its
// width running from startWidth at the first point to endWidth at the last, facing the
// camera. Game code usually sets the positions every frame.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh_renderer.h"

namespace tw {

// Settings (besides Renderer's: enabled, materials (the first draws the line; the
// default is unlit), castShadows, receiveShadows): positions (list of vec3), useWorldSpace
// (bool, true: positions are world points; false: points in the object's frame),
// startWidth (metres, 0.1), endWidth (0.1), color (multiplied with the material colour,
// white), startColor / endColor (white; multiplied along the line).
class LineRenderer : public Renderer {
    TW_TYPE(LineRenderer, Renderer)

public:
    const std::vector<glm::vec3>& Positions() const { return positions_; }
    void SetPositions(std::vector<glm::vec3> p) { positions_ = std::move(p); }
    int PositionCount() const { return int(positions_.size()); }
    // Grows with zero points or shrinks to n.
    void SetPositionCount(int n);
    void SetPosition(int index, glm::vec3 p);  // ignored out of range
    glm::vec3 GetPosition(int index) const;    // zero out of range
    bool UseWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }
    float StartWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    float EndWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w; }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    Color StartColor() const { return startColor_; }
    Color EndColor() const { return endColor_; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    // Points in world space, whichever space they are given in.
    std::vector<glm::vec3> WorldPositions() const;
    // Width and colour at fraction t (0 first point .. 1 last point).
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
    Bounds WorldBounds() const override;

protected:
    MaterialPtr FallbackMaterial() const override { return Materials::DefaultUnlit(); }

private:
    std::vector<glm::vec3> positions_;
    bool useWorldSpace_ = true;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.1f;
    Color color_ = Color::White;
    Color startColor_ = Color::White;
    Color endColor_ = Color::White;
};

}  // namespace tw
