// UI graphics: what a canvas draws. Text, images and raw textures share Graphic
// (a colour and whether the pointer can hit them); Outline decorates a graphic.
// This is the model only: the renderer reads it in draw order (see ui_draw.h).
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/text_anchor.h"

namespace tw {

class RectTransform;

// Base of everything a canvas draws. Settings: color (default white), raycastTarget
// (bool, default true: the graphic takes pointer hits even when fully transparent;
// false lets the pointer through to whatever lies below).
class Graphic : public Behaviour {
    TW_TYPE(Graphic, Behaviour)

public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    void SetAlpha(float a) { color_.a = a; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // The object's RectTransform (nullptr on an object with a plain Transform).
    RectTransform* Rect() const;
    // The colour as drawn: alpha times the alpha of every CanvasGroup above.
    Color DrawColor() const;

protected:
    Graphic() = default;  // only as a part of a concrete graphic
    Color color_ = Color::White;
    bool raycastTarget_ = true;
};

// Settings: text, fontSize (int, default 14), alignment (TextAnchor, default
// UpperLeft), font (font asset path; empty = the default font), lineSpacing (default 1).
class Text : public Graphic {
    TW_TYPE(Text, Graphic)

public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    const std::string& Font() const { return font_; }
    void SetFont(std::string path) { font_ = std::move(path); }
    float LineSpacing() const { return lineSpacing_; }

private:
    std::string text_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    std::string font_;
    float lineSpacing_ = 1.0f;
};

// How an Image fills its rectangle.
enum class ImageType {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // nine-slice: the sprite's borders keep their size, the middle stretches
    Filled,  // only fillAmount of the sprite is shown, cut by fillMethod
};
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite (or a plain colour when sprite is empty). Settings: sprite (asset path),
// spriteBorder (vec4 left, bottom, right, top, in sprite pixels; Sliced uses it),
// imageType (ImageType, default Simple), fillMethod (default Horizontal), fillOrigin (int:
// which edge or corner the fill starts from, 0 = left/bottom), fillClockwise (default
// true), fillAmount (0..1, default 1), preserveAspect (default false).
class Image : public Graphic {
    TW_TYPE(Image, Graphic)

public:
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string path) { sprite_ = std::move(path); }
    glm::vec4 SpriteBorder() const { return spriteBorder_; }
    void SetSpriteBorder(glm::vec4 b) { spriteBorder_ = b; }
    ImageType GetImageType() const { return type_; }
    void SetImageType(ImageType t) { type_ = t; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int FillOrigin() const { return fillOrigin_; }
    bool FillClockwise() const { return fillClockwise_; }
    // Always 0..1, whatever was written (scene data included).
    float FillAmount() const;
    void SetFillAmount(float amount);  // clamped to 0..1; NaN reads as 0
    bool PreserveAspect() const { return preserveAspect_; }

    void Awake() override;  // clamps a fillAmount read from scene data

private:
    std::string sprite_;
    glm::vec4 spriteBorder_{0.0f};
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

// A texture drawn as is. Settings: texture (asset path), uvRect (vec4 x, y, width,
// height in texture coordinates, default 0, 0, 1, 1).
class RawImage : public Graphic {
    TW_TYPE(RawImage, Graphic)

public:
    const std::string& Texture() const { return texture_; }
    void SetTexture(std::string path) { texture_ = std::move(path); }
    glm::vec4 UvRect() const { return uvRect_; }
    void SetUvRect(glm::vec4 r) { uvRect_ = r; }

private:
    std::string texture_;
    glm::vec4 uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

// An outline around the graphic on the same object (drawn by the renderer; no effect
// on hit-testing). Settings: effectColor (default black at half alpha),
// effectDistance (vec2 canvas units, default 1, -1), useGraphicAlpha (default true).
class Outline : public Behaviour {
    TW_TYPE(Outline, Behaviour)

public:
    Color EffectColor() const { return effectColor_; }
    void SetEffectColor(Color c) { effectColor_ = c; }
    glm::vec2 EffectDistance() const { return effectDistance_; }
    void SetEffectDistance(glm::vec2 d) { effectDistance_ = d; }
    bool UseGraphicAlpha() const { return useGraphicAlpha_; }

private:
    Color effectColor_{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance_{1.0f, -1.0f};
    bool useGraphicAlpha_ = true;
};

}  // namespace tw
