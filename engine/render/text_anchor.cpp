/*
 * Names the nine anchors for scene files and turns each into fractions by arithmetic on its
 * number.
 */
#include "engine/render/text_anchor.h"

#include "engine/reflect/registry.h"

namespace tw {

TW_REGISTER_ENUM(TextAnchor, {{"UpperLeft", 0},
                              {"UpperCenter", 1},
                              {"UpperRight", 2},
                              {"MiddleLeft", 3},
                              {"MiddleCenter", 4},
                              {"MiddleRight", 5},
                              {"LowerLeft", 6},
                              {"LowerCenter", 7},
                              {"LowerRight", 8}});

glm::vec2 AnchorFraction(TextAnchor a) {
    int i = int(a);
    if (i < 0 || i > 8) i = 0;
    // The column is i % 3 and the row i / 3, counted from the top, hence the flipped y:
    // MiddleRight (5) is column 2, row 1, giving {1.0, 0.5}.
    return {0.5f * float(i % 3), 1.0f - 0.5f * float(i / 3)};
}

}  // namespace tw
