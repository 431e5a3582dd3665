// The UI pass: every item of Ui::DrawOrder() over the frame, then the immediate-mode
// GUI. Triangles of consecutive items that share a texture and a clip go out in one draw.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/math/matrix.h"
#include "engine/render/gl/backend.h"
#include "engine/render/gl/font.h"
#include "engine/render/gl/ui_geometry.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"

namespace tw::RenderGl {

namespace {

// Immediate-mode GUI look: translucent dark boxes with white labels.
constexpr int kGuiFontSize = 14;
constexpr glm::vec4 kGuiButton{0.16f, 0.16f, 0.18f, 0.85f};
constexpr glm::vec4 kGuiButtonPressed{0.32f, 0.32f, 0.36f, 0.9f};
constexpr glm::vec4 kGuiBorder{0.7f, 0.7f, 0.75f, 0.9f};
constexpr glm::vec4 kGuiText{1.0f, 1.0f, 1.0f, 1.0f};

glm::vec4 ToVec4(Color c) { return {c.r, c.g, c.b, c.a}; }

// Collects triangles in vertices_ and draws them as late as it can. texture_, clamp_ and clip_
// describe how the waiting triangles must be drawn, so whatever changes one of them has to flush
// first. Code that appends vertices must therefore call UseTexture before it does so.
class Painter {
public:
    Painter(Backend& b, glm::vec2 screen) : b_(b), screen_(screen) {}

    // Items are drawn in the order given, later ones over earlier ones, as there is no depth test.
    // An item without a graphic is a 3D model; a graphic of some other kind than the three tested
    // draws nothing.
    void Run() {
        Begin();
        for (const UiDrawItem& item : Ui::DrawOrder()) {
            // Emit and Draw3d both dereference the object.
            if (!item.object) continue;
            SetClip(item.clipped, item.clip);
            if (!item.graphic) {
                Draw3d(item);
                continue;
            }
            if (auto* text = dynamic_cast<const Text*>(item.graphic))
                DrawText(item, *text);
            else if (auto* image = dynamic_cast<const Image*>(item.graphic))
                DrawImage(item, *image);
            else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic))
                DrawRaw(item, *raw);
        }
        // Drops the last item's clip so it does not cut the immediate GUI.
        SetClip(false, {});
        DrawGui();
        // DrawGui flushes after each of its items, so this matters when it has none and UI
        // triangles are still waiting.
        Flush();
        // A bound sampler object overrides the texture's own filter and wrap settings, so it must
        // not stay on unit 0 for later draws.
        gl::BindSampler(0, 0);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Disable(GL_BLEND);
    }

private:
    // ------------------------------------------------------------ batching
    void Begin() {
        // Sets the whole state the UI needs, both at the start and again after a 3D item has drawn
        // with its own.
        gl::BindFramebuffer(GL_FRAMEBUFFER, b_.frame.fbo);
        gl::Viewport(0, 0, int(screen_.x), int(screen_.y));
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_CULL_FACE);
        gl::DepthMask(GL_FALSE);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Enable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up properly: alpha 0.5 over an opaque
        // pixel gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75 and
        // leave a hole in the target's alpha.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        b_.ui.Use();
        b_.ui.Set("uScreen", screen_);
        gl::ActiveTexture(GL_TEXTURE0);
    }

    // Draws what is waiting with the recorded texture and wrap choice. It does nothing when the
    // list is empty, so callers may flush freely.
    void Flush() {
        if (vertices_.empty()) return;
        gl::BindTexture(GL_TEXTURE_2D, texture_);
        // Sampler 0 means no sampler object, which lets the texture's own wrap mode apply.
        gl::BindSampler(0, clamp_ ? b_.clampSampler : 0);
        b_.uiStream->Upload(vertices_.data(), vertices_.size() * sizeof(UiVertex));
        gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
        b_.CountDraw(int(vertices_.size()));
        vertices_.clear();
    }

    // Sprites are clamped so their edges never pick up the opposite edge; raw images
    // keep their texture's wrap mode (a scrolling uvRect relies on it).
    void UseTexture(GLuint t, bool clamp = false) {
        if (t != texture_ || clamp != clamp_) {
            Flush();
            texture_ = t;
            clamp_ = clamp;
        }
    }

    void SetClip(bool clipped, const Rect& clip) {
        // Rounded outwards to whole pixels so that partly covered edge pixels stay visible: x =
        // 10.4 with width 20.2 becomes 10 to 31, a width of 21. Width and height are kept from
        // going negative, which glScissor rejects. No clip is stored as -1 in all four parts,
        // which a clipped value cannot equal since its size is at least 0.
        const glm::ivec4 want = clipped
                                    ? glm::ivec4(int(std::floor(clip.x)), int(std::floor(clip.y)),
                                                 std::max(0, int(std::ceil(clip.x + clip.width) - std::floor(clip.x))),
                                                 std::max(0, int(std::ceil(clip.y + clip.height) - std::floor(clip.y))))
                                    : glm::ivec4(-1);
        if (want == clip_) return;
        // The waiting triangles belong to the old clip and must go out before the scissor changes.
        Flush();
        clip_ = want;
        if (clipped) {
            gl::Enable(GL_SCISSOR_TEST);
            gl::Scissor(want.x, want.y, want.z, want.w);
        } else {
            gl::Disable(GL_SCISSOR_TEST);
        }
    }

    // Adds `v` (already built) with the graphic's outline drawn below it.
    void Emit(const UiDrawItem& item, const std::vector<UiVertex>& v) {
        // The outline is four tinted copies shifted to the diagonals, added before the graphic so
        // that it lies on top of them. The copies keep their texture coordinates, so they follow
        // the shape of the glyph or sprite.
        if (const Outline* o = item.object->GetComponent<Outline>(); o && o->Enabled()) {
            const glm::vec2 d = o->EffectDistance() * (item.rect ? item.rect->ScreenScale() : glm::vec2(1.0f));
            glm::vec4 c = ToVec4(o->EffectColor());
            // The first vertex speaks for the whole graphic. Its alpha already includes item.alpha
            // through ItemColor, so the branch below applies item.alpha once either way: outline
            // 0.5, graphic 0.8 and item 0.5 give 0.5 * 0.4 = 0.2 with graphic alpha, or 0.25
            // without.
            const float graphicAlpha = v.empty() ? 1.0f : v.front().color.w;
            c.w = o->UseGraphicAlpha() ? c.w * graphicAlpha : c.w * item.alpha;
            for (glm::vec2 off :
                 {glm::vec2(d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, d.y), glm::vec2(-d.x, -d.y)})
                for (UiVertex u : v) {
                    u.position += off;
                    u.color = c;
                    vertices_.push_back(u);
                }
        }
        vertices_.insert(vertices_.end(), v.begin(), v.end());
    }

    glm::vec4 ItemColor(const UiDrawItem& item) const {
        glm::vec4 c = ToVec4(item.graphic->GetColor());
        c.w *= item.alpha;
        return c;
    }

    // An empty path or a failed load falls back to the white texture, so the graphic shows as its
    // plain colour. The loaded texture, or null, comes back in tex for callers that need its size.
    GLuint TextureFor(const std::string& path, TexturePtr& tex) {
        tex = path.empty() ? nullptr : Texture2D::Load(path);
        return tex ? b_.textures.Get(*tex, b_.frameNumber) : b_.textures.White();
    }

    // ------------------------------------------------------------ graphics
    void DrawImage(const UiDrawItem& item, const Image& image) {
        const glm::vec4 color = ItemColor(item);
        TexturePtr tex;
        // This may flush the batch before it, so it has to come before Emit adds the new vertices.
        UseTexture(TextureFor(image.Sprite(), tex), true);
        const glm::vec2 texSize = tex ? glm::vec2(tex->Width(), tex->Height()) : glm::vec2(0.0f);
        Rect r = item.screenRect;
        std::vector<UiVertex> v;
        const ImageType type = image.GetImageType();
        const glm::vec4 border = image.SpriteBorder();
        // Slicing divides by the texture size and so needs a loaded texture. Without one, or with
        // a border of zero, a Sliced image becomes a plain quad.
        const bool sliced = type == ImageType::Sliced && tex && glm::dot(border, border) > 0;
        // Slicing already keeps the corners in shape while it stretches the middle, so the aspect
        // setting is passed over there.
        if (image.PreserveAspect() && tex && !sliced) r = FitAspect(r, texSize);
        if (sliced) {
            const glm::vec2 scale = item.rect ? item.rect->ScreenScale() : glm::vec2(1.0f);
            // The border is in texture pixels and is needed in two units. A border of 8 on a
            // texture 32 wide at scale 2 is 16 pixels on the screen and 0.25 in texture
            // coordinates.
            const glm::vec4 px(border.x * scale.x, border.y * scale.y, border.z * scale.x, border.w * scale.y);
            const glm::vec4 uv(border.x / texSize.x, border.y / texSize.y, border.z / texSize.x, border.w / texSize.y);
            AppendSliced(v, r, px, uv, color);
        } else if (type == ImageType::Filled) {
            AppendFilled(v, r, image.GetFillMethod(), image.FillOrigin(), image.FillClockwise(), image.FillAmount(),
                         color);
        } else {
            AppendQuad(v, r, {0, 0}, {1, 1}, color);
        }
        Emit(item, v);
    }

    void DrawRaw(const UiDrawItem& item, const RawImage& raw) {
        TexturePtr tex;
        UseTexture(TextureFor(raw.Texture(), tex));
        const glm::vec4 uv = raw.UvRect();
        std::vector<UiVertex> v;
        // The uv rectangle holds an offset and a size, hence the sums for the far corner.
        AppendQuad(v, item.screenRect, {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w}, ItemColor(item));
        Emit(item, v);
    }

    // Glyph quads of `text` laid out in `box`.
    void AppendText(std::vector<UiVertex>& v, const std::string& text, const std::string& fontPath, int px, Rect box,
                    TextAnchor align, float spacing, glm::vec4 color) {
        // Without a font or any text, v stays as it was and the caller simply adds no glyphs.
        Font* font = FontFor(fontPath);
        if (!font || text.empty()) return;
        const TextLayout layout = LayoutText(*font, text, px, box, align, spacing, true);
        const float inv = 1.0f / float(GlyphAtlas::kSize);
        for (const PlacedGlyph& g : layout.glyphs)
            // Atlas rows run down from the glyph's top, so v flips.
            AppendQuad(v, g.rect, {float(g.atlasMin.x) * inv, float(g.atlasMax.y) * inv},
                       {float(g.atlasMax.x) * inv, float(g.atlasMin.y) * inv}, color);
    }

    void DrawText(const UiDrawItem& item, const Text& text) {
        const float scale = item.rect ? item.rect->ScreenScale().y : 1.0f;
        // Text is laid out at its final pixel size instead of being stretched afterwards: size 14
        // at scale 1.5 asks for 21. The lower limit of 1 keeps tiny scales from asking for size 0.
        const int px = std::max(1, int(std::lround(float(text.FontSize()) * scale)));
        std::vector<UiVertex> v;
        AppendText(v, text.GetText(), text.Font(), px, item.screenRect, text.Alignment(), text.LineSpacing(),
                   ItemColor(item));
        // Glyphs may have just entered the atlas: upload before this batch draws.
        UseTexture(b_.AtlasTexture());
        Emit(item, v);
        // The atlas may be refilled by the next text; draw this one while it is valid.
        Flush();
    }

    void Draw3d(const UiDrawItem& item) {
        // Items below the model have to reach the frame before it does.
        Flush();
        // Under the UI, world space is screen pixels (the canvas scale sits in the root's
        // transform); depth is cleared so the model is not hidden by the scene behind.
        gl::DepthMask(GL_TRUE);
        // glClear obeys the depth mask, so it would do nothing without the line above. It also
        // obeys the scissor, so a clipped item clears only its own area.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        const glm::mat4 pixels = Matrix::Ortho(0.0f, screen_.x, 0.0f, screen_.y, -10000.0f, 10000.0f);
        DrawMeshesUnder(b_, *item.object, pixels);
        Begin();
        // The value -2 matches neither the unclipped -1 nor a real clip, so SetClip cannot return
        // early.
        clip_ = glm::ivec4(-2);  // Begin turned the scissor off; set it again for the next item
        SetClip(item.clipped, item.clip);
        texture_ = 0;
    }

    // ------------------------------------------------------------ immediate GUI
    void DrawGui() {
        for (const Gui::Item& it : Gui::Items()) {
            const Rect r = it.screenRect;
            std::vector<UiVertex> v;
            if (it.kind == Gui::ItemKind::Button) {
                UseTexture(b_.textures.White());
                AppendQuad(v, r, {0, 0}, {1, 1}, kGuiBorder);
                // Inset by one pixel on each side, which leaves the quad below showing as a thin
                // frame.
                AppendQuad(v, {r.x + 1, r.y + 1, r.width - 2, r.height - 2}, {0, 0}, {1, 1},
                           it.pressed ? kGuiButtonPressed : kGuiButton);
                vertices_.insert(vertices_.end(), v.begin(), v.end());
                // The list is used again for the label; without this the button's quads would be
                // added a second time and drawn with the glyph atlas.
                v.clear();
            }
            const TextAnchor align = it.kind == Gui::ItemKind::Button ? TextAnchor::MiddleCenter
                                                                      : TextAnchor::UpperLeft;
            // As in DrawText, the layout comes before AtlasTexture, and the flush below draws the
            // label before the next one can change the atlas.
            AppendText(v, it.label, "", kGuiFontSize, r, align, 1.0f, kGuiText);
            UseTexture(b_.AtlasTexture());
            vertices_.insert(vertices_.end(), v.begin(), v.end());
            Flush();
        }
    }

    Backend& b_;
    glm::vec2 screen_;
    std::vector<UiVertex> vertices_;
    GLuint texture_ = 0;
    bool clamp_ = false;
    // Matches the disabled scissor that Begin sets, so an unclipped first item needs no change.
    glm::ivec4 clip_{-1};
};

}  // namespace

void DrawUi(Backend& b, glm::vec2 screen) { Painter(b, screen).Run(); }

}  // namespace tw::RenderGl
