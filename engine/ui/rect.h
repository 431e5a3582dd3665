// Axis-aligned rectangles for the UI: widget rectangles in canvas units and screen
// rectangles in pixels. Which corner is the origin depends on the caller: the UI
// model uses bottom-left (y up); the immediate-mode GUI takes top-left rectangles.
#pragma once
#include <algorithm>
#include <ostream>

#include <glm/glm.hpp>

namespace tw {

struct Rect {
    float x = 0.0f;  // left edge
    float y = 0.0f;  // bottom edge (y up); the top edge for top-left rectangles
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half open (min edges in, max edges out): a point on the edge two neighbours
    // share hits only one of them, and an empty rectangle contains nothing.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    static Rect FromMinMax(glm::vec2 mn, glm::vec2 mx) {
        glm::vec2 lo = glm::min(mn, mx), hi = glm::max(mn, mx);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    // The overlap of a and b; empty (zero size) when they do not overlap.
    static Rect Intersect(const Rect& a, const Rect& b) {
        glm::vec2 lo = glm::max(a.Min(), b.Min()), hi = glm::min(a.Max(), b.Max());
        if (hi.x < lo.x || hi.y < lo.y) return {a.x, a.y, 0.0f, 0.0f};
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend std::ostream& operator<<(std::ostream& os, const Rect& r) {
        return os << "Rect(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    }
};

}  // namespace tw
