// Nine-point alignment of a block in a box: which corner, edge middle or centre of the
// block sits at the reference point. World text places its text block by it; the UI
// aligns text in its rectangle and children in a layout group by it.
#pragma once
#include <glm/glm.hpp>

namespace tw {

// Scene files name the values ("MiddleCenter"); the numbers 0..8 run row by row.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The anchor as fractions of the block or the free space: x 0 left .. 1 right, y 0
// bottom .. 1 top. A value outside the nine reads as UpperLeft.
glm::vec2 AnchorFraction(TextAnchor a);

}  // namespace tw
