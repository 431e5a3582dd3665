// World text: a line (or lines, split at '\n') of text placed in the world by its
// object's transform, facing -z of the object like a Quad, drawn with the default font
// or a font asset.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/text_anchor.h"

namespace tw {

// How lines align with each other inside the block.
enum class TextAlignment { Left, Center, Right };

// Settings: text, color (white), fontSize (int, glyph raster size in pixels; 0 means
// 32), characterSize (scale of the glyphs, 1), lineSpacing (1), anchor (TextAnchor,
// UpperLeft), alignment (TextAlignment, Left), font (font asset path; "" = the default
// font), enabled. "text" is the field that play scripts read and write.
class TextMesh : public Behaviour {
    TW_TYPE(TextMesh, Behaviour)

public:
    bool IsScript() const override { return false; }

    const std::string& GetText() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s; }
    float CharacterSize() const { return characterSize_; }
    void SetCharacterSize(float s) { characterSize_ = s; }
    float LineSpacing() const { return lineSpacing_; }
    TextAnchor Anchor() const { return anchor_; }
    void SetAnchor(TextAnchor a) { anchor_ = a; }
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }
    const std::string& Font() const { return font_; }
    // Height of one line in the object's own units (metres before its scale):
    // characterSize * fontSize (or 32) * 0.01, so 0.32 m at the defaults.
    float LineHeight() const;
    // Which point of the text block sits at the object's position, as fractions of the
    // block (see tw::AnchorFraction).
    glm::vec2 AnchorFraction() const;

private:
    std::string text_;
    Color color_ = Color::White;
    int fontSize_ = 0;
    float characterSize_ = 1.0f;
    float lineSpacing_ = 1.0f;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    std::string font_;
};

}  // namespace tw
