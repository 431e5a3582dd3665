// Tweens of UI values: a rectangle's anchored position, a graphic's colour or alpha,
// an image's fill amount and a canvas group's alpha. They are ordinary tweens (see
// engine/tween/tween.h: the returned handle takes ease, delay, loops and callbacks),
// tied to the component they change, and read their start value at their first step
// (so after any delay), like the transform tweens.
#pragma once
#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/tween/tween.h"

namespace tw {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

namespace UiTween {
// Moves the anchored position by `offset` canvas units from where it is at the start.
Tween MoveBy(RectTransform& rt, glm::vec2 offset, float seconds);
// Moves the anchored position to `to`.
Tween MoveTo(RectTransform& rt, glm::vec2 to, float seconds);
// Colour of a Text, Image or RawImage (all four channels).
Tween ColorTo(Graphic& g, Color to, float seconds);
// Alpha of a Text, Image or RawImage (the colour's other channels stay).
Tween AlphaTo(Graphic& g, float to, float seconds);
// An image's fill amount (kept in 0..1 by the image, whatever the ease does).
Tween FillTo(Image& image, float to, float seconds);
// A canvas group's alpha (kept in 0..1 by the group).
Tween GroupAlphaTo(CanvasGroup& group, float to, float seconds);
}  // namespace UiTween

}  // namespace tw
