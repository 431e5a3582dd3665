/*
 * Registers the world text component and computes the two layout values derived from its fields.
 */
#include "engine/render/text_mesh.h"

namespace tw {

TW_REGISTER_ENUM(TextAlignment, {{"Left", 0}, {"Center", 1}, {"Right", 2}});

TW_REGISTER(TextMesh) {
    t.Field("text", &TextMesh::text_);
    t.Field("color", &TextMesh::color_);
    t.Field("fontSize", &TextMesh::fontSize_);
    t.Field("characterSize", &TextMesh::characterSize_);
    t.Field("lineSpacing", &TextMesh::lineSpacing_);
    t.Field("anchor", &TextMesh::anchor_);
    t.Field("alignment", &TextMesh::alignment_);
    t.Field("font", &TextMesh::font_);
    t.Op("SetText", &TextMesh::SetText);
}

namespace {
constexpr int kDefaultFontSize = 32;
}

float TextMesh::LineHeight() const {
    // Negative sizes fall back to 32 just as 0 does. With characterSize 2 and fontSize 50 the
    // result is 1; lineSpacing is not included.
    return characterSize_ * float(fontSize_ > 0 ? fontSize_ : kDefaultFontSize) * 0.01f;
}

glm::vec2 TextMesh::AnchorFraction() const { return tw::AnchorFraction(anchor_); }

}  // namespace tw
