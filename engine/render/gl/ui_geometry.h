// Triangles of UI images in screen pixels: the simple, nine-sliced and filled
// (horizontal, vertical, radial 90/180/360) forms of an Image, built on the CPU so the
// painter draws every image kind with one textured-triangle program.
//
// Fill origins, by method (the fillOrigin setting):
//   Horizontal  0 left, 1 right            Vertical   0 bottom, 1 top
//   Radial90    0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the corner it turns about)
//   Radial180   0 bottom, 1 left, 2 top, 3 right (the edge whose middle it turns about)
//   Radial360   0 bottom, 1 right, 2 top, 3 left (where the sweep starts, turning about the centre)
// Clockwise is as seen on the screen.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace tw::RenderGl {

struct UiVertex {
    glm::vec2 position{0.0f};  // pixels, origin bottom-left
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// Two triangles covering `rect`, texture rectangle uvMin..uvMax.
void AppendQuad(std::vector<UiVertex>& out, const Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);

// Nine-slice: `border` (left, bottom, right, top) in screen pixels keeps its size and
// `uvBorder` is the same border in texture coordinates; borders wider than the
// rectangle shrink in proportion.
void AppendSliced(std::vector<UiVertex>& out, const Rect& rect, glm::vec4 border, glm::vec4 uvBorder, glm::vec4 color);

// The part of `rect` a filled image shows for `amount` (0..1; nothing at 0).
void AppendFilled(std::vector<UiVertex>& out, const Rect& rect, FillMethod method, int origin, bool clockwise,
                  float amount, glm::vec4 color);

// `content` (width, height) fitted inside `rect` keeping its aspect, centred.
Rect FitAspect(const Rect& rect, glm::vec2 content);

}  // namespace tw::RenderGl
