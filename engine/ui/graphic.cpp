/*
 * Registers the graphics' settings by name and holds the few getters and setters that compute
 * something. Registered fields are bound straight to the members, while operations go through the
 * setters. A value written through a field therefore skips the setter's checks, which is why the
 * fill amount is also clamped in Awake and on reading.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace tw {

// The numbers equal the enumerators' implicit values, so reordering either enum means updating its
// table.
TW_REGISTER_ENUM(ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
TW_REGISTER_ENUM(FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});

TW_REGISTER(Graphic) {
    t.Field("color", &Graphic::color_);
    t.Field("raycastTarget", &Graphic::raycastTarget_);
    t.Op("SetColor", &Graphic::SetColor);
    t.Op("SetAlpha", &Graphic::SetAlpha);
}

TW_REGISTER(Text) {
    t.Field("text", &Text::text_);
    t.Field("fontSize", &Text::fontSize_);
    t.Field("alignment", &Text::alignment_);
    t.Field("font", &Text::font_);
    t.Field("lineSpacing", &Text::lineSpacing_);
    t.Op("SetText", &Text::SetText);
}

TW_REGISTER(Image) {
    t.Field("sprite", &Image::sprite_);
    t.Field("spriteBorder", &Image::spriteBorder_);
    t.Field("imageType", &Image::type_);  // "type" names the component in scene files
    t.Field("fillMethod", &Image::fillMethod_);
    t.Field("fillOrigin", &Image::fillOrigin_);
    t.Field("fillClockwise", &Image::fillClockwise_);
    t.Field("fillAmount", &Image::fillAmount_);
    t.Field("preserveAspect", &Image::preserveAspect_);
    t.Op("SetFillAmount", &Image::SetFillAmount);
    t.Op("SetSprite", &Image::SetSprite);
}

TW_REGISTER(RawImage) {
    t.Field("texture", &RawImage::texture_);
    t.Field("uvRect", &RawImage::uvRect_);
}

TW_REGISTER(Outline) {
    t.Field("effectColor", &Outline::effectColor_);
    t.Field("effectDistance", &Outline::effectDistance_);
    t.Field("useGraphicAlpha", &Outline::useGraphicAlpha_);
}

RectTransform* Graphic::Rect() const { return gameObject_ ? RectOf(*gameObject_) : nullptr; }

Color Graphic::DrawColor() const {
    Color c = color_;
    if (gameObject_) c.a *= CanvasGroup::AlphaAt(*gameObject_);
    return c;
}

namespace {
// NaN is tested first because it fails every ordered comparison, which clamping relies on.
float Clamp01OrZero(float v) { return std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }
}  // namespace

// Clamps again because a field write after Awake can leave the member out of range; 1.5 reads as
// 1.
float Image::FillAmount() const { return Clamp01OrZero(fillAmount_); }
void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01OrZero(amount); }
void Image::Awake() { fillAmount_ = Clamp01OrZero(fillAmount_); }

}  // namespace tw
