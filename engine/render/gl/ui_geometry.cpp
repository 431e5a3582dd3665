/*
 * Turns a UI image's rectangle into vertex triples appended to a caller's list; nothing is kept
 * between calls. AppendQuad is the building block: the sliced form calls it for up to nine cells
 * and the horizontal and vertical fills call it once on a part of the rectangle. Radial fills go
 * through Sector, which walks the outline with RayExit and emits a fan of triangles. Filled forms
 * take texture coordinates from UvAt against the full rectangle, so a partial fill uncovers the
 * image instead of squeezing it.
 */
#include "engine/render/gl/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace tw::RenderGl {

namespace {

constexpr float kPi = 3.14159265358979f;

// Position of p within r as 0..1 on each axis: with r.x = 100 and width 50, p.x = 125 gives 0.5.
// An axis without size gives 0 instead of dividing by zero.
glm::vec2 UvAt(const Rect& r, glm::vec2 p) {
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f};
}

void Triangle(std::vector<UiVertex>& out, const Rect& r, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color) {
    for (glm::vec2 p : {a, b, c}) out.push_back({p, UvAt(r, p), color});
}

// Where a ray from `c` (inside or on the edge of r) along `dir` leaves the rectangle.
glm::vec2 RayExit(const Rect& r, glm::vec2 c, glm::vec2 dir) {
    // The nearest side the ray heads for wins. An axis with almost no movement is left out, as its
    // division would blow up; if both are left out, t stays huge and the result is c itself.
    float t = 1e30f;
    if (dir.x > 1e-7f) t = std::min(t, (r.x + r.width - c.x) / dir.x);
    if (dir.x < -1e-7f) t = std::min(t, (r.x - c.x) / dir.x);
    if (dir.y > 1e-7f) t = std::min(t, (r.y + r.height - c.y) / dir.y);
    if (dir.y < -1e-7f) t = std::min(t, (r.y - c.y) / dir.y);
    if (t > 1e29f) t = 0;
    return c + dir * std::max(t, 0.0f);
}

// The sector of `r` swept from angle `start` by `sweep` (radians, counter-clockwise
// positive, on a y-up screen) about `c`, as a fan. Corner directions inside the sweep are
// added so the fan follows the rectangle's outline exactly.
void Sector(std::vector<UiVertex>& out, const Rect& r, glm::vec2 c, float start, float sweep, glm::vec4 color) {
    // The sweep is a divisor below, so a sweep of nearly zero has to stop here.
    if (std::fabs(sweep) < 1e-6f) return;
    std::vector<float> angles = {0.0f, 1.0f};  // fractions of the sweep
    const glm::vec2 corners[] = {r.Min(), {r.x + r.width, r.y}, r.Max(), {r.x, r.y + r.height}};
    for (glm::vec2 k : corners) {
        glm::vec2 d = k - c;
        // Radial90 turns about a corner, and that corner has no direction from itself.
        if (glm::dot(d, d) < 1e-8f) continue;
        float a = std::atan2(d.y, d.x);
        // The fraction of the sweep at which the ray points at this corner (any turn).
        float rel = (a - start) / sweep;
        // A whole turn measured in sweeps. For start -90 and sweep 180 degrees it is 2; a corner
        // at -135 gives -0.25, wraps to 1.75 and is rightly left out, while one at 45 gives 0.75
        // and is kept.
        const float turn = 2.0f * kPi / std::fabs(sweep);
        rel -= std::floor(rel / turn) * turn;
        if (rel > 0.0f && rel < 1.0f) angles.push_back(rel);
    }
    // Corners were tested in rectangle order, but the fan must visit them in sweep order or its
    // triangles would overlap.
    std::sort(angles.begin(), angles.end());
    glm::vec2 prev = RayExit(r, c, {std::cos(start), std::sin(start)});
    for (size_t i = 1; i < angles.size(); ++i) {
        const float a = start + sweep * angles[i];
        glm::vec2 next = RayExit(r, c, {std::cos(a), std::sin(a)});
        Triangle(out, r, c, prev, next, color);
        prev = next;
    }
}

}  // namespace

void AppendQuad(std::vector<UiVertex>& out, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
    const UiVertex a{{r.x, r.y}, uvMin, color};
    const UiVertex b{{r.x + r.width, r.y}, {uvMax.x, uvMin.y}, color};
    const UiVertex c{{r.x + r.width, r.y + r.height}, uvMax, color};
    const UiVertex d{{r.x, r.y + r.height}, {uvMin.x, uvMax.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

void AppendSliced(std::vector<UiVertex>& out, const Rect& r, glm::vec4 border, glm::vec4 uvBorder, glm::vec4 color) {
    border = glm::max(border, glm::vec4(0.0f));
    // Borders wider than the rectangle shrink in proportion, so the corners still meet.
    const float sx = border.x + border.z > r.width && border.x + border.z > 0 ? r.width / (border.x + border.z) : 1.0f;
    // With bottom and top borders of 30 in a height of 40, sy is 40 / 60, so each border becomes
    // 20 and the middle row has no height left.
    const float sy = border.y + border.w > r.height && border.y + border.w > 0 ? r.height / (border.y + border.w)
                                                                               : 1.0f;
    const float xs[4] = {r.x, r.x + border.x * sx, r.x + r.width - border.z * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + border.y * sy, r.y + r.height - border.w * sy, r.y + r.height};
    const float us[4] = {0.0f, uvBorder.x, 1.0f - uvBorder.z, 1.0f};
    const float vs[4] = {0.0f, uvBorder.y, 1.0f - uvBorder.w, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // Skips the cells of zero borders and the middle row or column once the borders meet.
            if (cell.width <= 0 || cell.height <= 0) continue;
            AppendQuad(out, cell, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
        }
}

void AppendFilled(std::vector<UiVertex>& out, const Rect& r, FillMethod method, int origin, bool clockwise,
                  float amount, glm::vec4 color) {
    // Written as a negation so that NaN is turned away along with zero and negative amounts.
    if (!(amount > 0.0f)) return;
    amount = std::min(amount, 1.0f);
    origin = std::clamp(origin, 0, 3);
    switch (method) {
        case FillMethod::Horizontal: {
            const float w = r.width * amount;
            // Origin 1 keeps the part against the right side: width 200 at amount 0.25 covers the
            // last 50 pixels, with u from 0.75 to 1.
            const Rect part{origin == 1 ? r.x + r.width - w : r.x, r.y, w, r.height};
            AppendQuad(out, part, UvAt(r, part.Min()), UvAt(r, part.Max()), color);
            return;
        }
        case FillMethod::Vertical: {
            const float h = r.height * amount;
            const Rect part{r.x, origin == 1 ? r.y + r.height - h : r.y, r.width, h};
            AppendQuad(out, part, UvAt(r, part.Min()), UvAt(r, part.Max()), color);
            return;
        }
        case FillMethod::Radial90: {
            // The corner turned about and the direction of the diagonal into the rectangle.
            static const glm::vec2 kCorner[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static const float kInward[] = {45.0f, -45.0f, -135.0f, 135.0f};
            const glm::vec2 c = r.Min() + kCorner[origin] * r.Size();
            const float in = kInward[origin] * kPi / 180.0f, half = kPi / 4.0f;
            const float sweep = kPi / 2.0f * amount;
            // The sweep starts on one side of the corner and heads for the other. Origin 0
            // clockwise starts at 45 + 45 = 90 degrees, straight up, and at amount 0.5 ends at 45.
            Sector(out, r, c, clockwise ? in + half : in - half, clockwise ? -sweep : sweep, color);
            return;
        }
        case FillMethod::Radial180: {
            static const glm::vec2 kEdge[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float kInward[] = {90.0f, 0.0f, -90.0f, 180.0f};
            const glm::vec2 c = r.Min() + kEdge[origin] * r.Size();
            const float in = kInward[origin] * kPi / 180.0f, half = kPi / 2.0f;
            const float sweep = kPi * amount;
            // Origin 0 clockwise starts at 90 + 90 = 180 degrees, pointing left from the bottom
            // middle, and passes over the top towards the right.
            Sector(out, r, c, clockwise ? in + half : in - half, clockwise ? -sweep : sweep, color);
            return;
        }
        case FillMethod::Radial360: {
            static const float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
            const float sweep = 2.0f * kPi * amount;
            Sector(out, r, r.Center(), kStart[origin] * kPi / 180.0f, clockwise ? -sweep : sweep, color);
            return;
        }
    }
}

Rect FitAspect(const Rect& r, glm::vec2 content) {
    if (content.x <= 0 || content.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    // The tighter axis sets the scale: content 100 x 50 in a 200 x 200 rectangle gets min(2, 4) =
    // 2, so it becomes 200 x 100 with 50 pixels free above and below.
    const float s = std::min(r.width / content.x, r.height / content.y);
    const glm::vec2 size = content * s;
    return {r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x, size.y};
}

}  // namespace tw::RenderGl
