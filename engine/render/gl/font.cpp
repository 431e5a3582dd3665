/*
 * Turns a font setting and a UTF-8 string into placed glyph rectangles backed by texels in a
 * shared atlas. FontFor hands out an opened face; LayoutText decodes the string, breaks it into
 * lines by measuring advances, then places the glyphs. Both measuring and placing go through
 * GetGlyph, which rasterises on a cache miss. The atlas generation ties the parts together: a wipe
 * raises it, a face drops its cached glyphs when it next sees a new value, and a layout during
 * which it moved runs again. The FreeType handle, atlas, default file and font table are static
 * objects built on first use.
 */
#include "engine/render/gl/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::RenderGl {

namespace {

// The handle is made once and a failed start is remembered as nullptr, so the error is logged
// once. Nothing here releases it, so faces closed during static destruction still find their
// library alive.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("RenderGl: FreeType does not start; text is not drawn");
            l = nullptr;
        }
        return l;
    }();
    return lib;
}

// The string fontconfig returns belongs to the pattern, so it is copied out before the pattern is
// destroyed. A missing property gives an empty string; for FC_FILE that makes the FontFile count
// as Empty().
std::string FcString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return {};
}

// Characters a face must have to count as Chinese-capable (the common ones of the UI).
constexpr char32_t kChineseProbe[] = {U'你', U'好', U'小', U'狗', U'的'};

// One missing probe character is enough to reject the face. The charset is owned by the pattern
// and must not be destroyed here.
bool CoversChinese(FcPattern* p) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
    for (char32_t c : kChineseProbe)
        if (!FcCharSetHasChar(cs, FcChar32(c))) return false;
    return true;
}

// FcFontMatch returns the nearest installed face, not necessarily the family asked for, so the
// result carries its own coverage check for the caller to test.
FontFile Match(FcConfig* config, const char* pattern) {
    FontFile out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return out;
    // Both substitutions have to run before FcFontMatch: they apply the configuration's rules and
    // fill in the properties the pattern left open.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
        out.path = FcString(match, FC_FILE);
        out.family = FcString(match, FC_FAMILY);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.faceIndex = index;
        out.coversChinese = CoversChinese(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

FontFile FindDefaultIn(FcConfig* config);

FontFile FindDefault() {
    // A private configuration, destroyed after the lookup: the process-wide one that
    // FcInit keeps is never freed, and one lookup per run is all text needs.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Error("RenderGl: fontconfig does not start; text is not drawn");
        return {};
    }
    // Match copies strings and numbers into the FontFile, so the result outlives the configuration
    // destroyed next.
    FontFile found = FindDefaultIn(config);
    FcConfigDestroy(config);
    return found;
}

FontFile FindDefaultIn(FcConfig* config) {
    // Preferred faces first; a generic request with lang=zh lets fontconfig pick any
    // installed Chinese face before we settle for one that only has Latin glyphs.
    for (const char* pattern :
         {"WenQuanYi Micro Hei:lang=zh-cn", "Noto Sans CJK SC:lang=zh-cn", "sans-serif:lang=zh-cn"}) {
        FontFile f = Match(config, pattern);
        if (!f.Empty() && f.coversChinese) {
            Log::Info("RenderGl: text face " + f.family);
            return f;
        }
    }
    FontFile any = Match(config, "sans-serif");
    if (any.Empty()) {
        Log::Error("RenderGl: no font found through fontconfig; text is not drawn");
        return {};
    }
    Log::Warning("RenderGl: no Chinese-capable font found; using " + any.family +
                 " (Chinese text shows as boxes; install fonts-wqy-microhei)");
    return any;
}

struct AtlasHolder {
    GlyphAtlas atlas;
};
AtlasHolder& Holder() {
    static AtlasHolder h;
    return h;
}

}  // namespace

const FontFile& DefaultFontFile() {
    static const FontFile file = FindDefault();
    return file;
}

// A lead byte gives the sequence length and its own payload bits, then each continuation byte adds
// six more. For E4 BD A0 the length is 3 and cp goes 0x4, 0x13D, 0x4F60. A malformed sequence
// consumes only its first byte, so decoding resumes at the very next one: C0 80 yields two U+FFFD.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The length test comes before the continuation loop, so a sequence cut off at the end of
        // the string is never read past it. Length 0 marks a byte that cannot start a sequence.
        bool ok = len > 0 && i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// ------------------------------------------------------------------ atlas

GlyphAtlas::GlyphAtlas() : pixels_(size_t(kSize) * kSize, 0) {}

// Blocks fill a shelf from left to right, and a new shelf starts below the tallest block of the
// last one. The returned position lies inside the padding: on an empty atlas a 10 x 12 glyph takes
// 12 x 14 texels and lands at (1, 1), and the next one on that shelf starts at x = 13. Only the
// bottom shelf is open, so letting it grow taller overlaps nothing.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
    const int pw = w + 2, ph = h + 2;
    if (pw > kSize || ph > kSize) return false;
    if (shelfX_ + pw > kSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + ph > kSize) return false;
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

// There is no bounds check, so x and y must come from Allocate for the same w and h. The dirty
// range only widens here, which lets several writes share one upload until ClearDirty.
void GlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* rows, int pitch) {
    for (int r = 0; r < h; ++r)
        std::memcpy(&pixels_[size_t(y + r) * kSize + size_t(x)], rows + std::ptrdiff_t(r) * pitch, size_t(w));
    dirtyMin_ = std::min(dirtyMin_, y);
    dirtyMax_ = std::max(dirtyMax_, y + h);
    ++version_;
}

// Every position handed out earlier becomes meaningless. The whole height is marked dirty because
// the cleared texels must reach the texture too, and the generation tells faces and layouts to
// discard what they hold.
void GlyphAtlas::Wipe() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
    shelfX_ = shelfY_ = shelfH_ = 0;
    dirtyMin_ = 0;
    dirtyMax_ = kSize;
    ++version_;
    ++generation_;
}

GlyphAtlas& Font::Atlas() { return Holder().atlas; }

// ------------------------------------------------------------------ faces

struct Font::Impl {
    FT_Face face = nullptr;
    std::string bytes;  // backing store of a face opened from memory
    int currentSize = 0;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
    // Metrics and GetGlyph share one face at varying sizes, so each calls this first. The last
    // size is remembered to skip repeated FreeType calls; the initial 0 makes the first real size
    // take effect.
    void SetSize(int px) {
        if (px != currentSize) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
            currentSize = px;
        }
    }
};

std::unique_ptr<Font> Font::Open(const FontFile& file, std::string& err) {
    if (!Library()) return err = "FreeType is not available", nullptr;
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    f->name_ = file.family.empty() ? file.path : file.family;
    if (FT_New_Face(Library(), file.path.c_str(), FT_Long(file.faceIndex), &f->impl_->face) != 0) {
        // Keeps the Impl destructor from closing a face that was never opened.
        f->impl_->face = nullptr;
        return err = "not a font FreeType reads", nullptr;
    }
    if (!f->Init(err)) return nullptr;
    return f;
}

std::unique_ptr<Font> Font::OpenMemory(std::string bytes, const std::string& name, std::string& err) {
    if (!Library()) return err = "FreeType is not available", nullptr;
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    f->name_ = name;
    // The bytes are moved to their final home before their address is taken: FreeType reads from
    // this buffer for as long as the face lives and does not copy it, and moving a short string
    // can change its address.
    f->impl_->bytes = std::move(bytes);
    const auto* data = reinterpret_cast<const FT_Byte*>(f->impl_->bytes.data());
    if (FT_New_Memory_Face(Library(), data, FT_Long(f->impl_->bytes.size()), 0, &f->impl_->face) != 0) {
        f->impl_->face = nullptr;
        return err = "not a font FreeType reads", nullptr;
    }
    if (!f->Init(err)) return nullptr;
    return f;
}

// Bitmap-only fonts are refused because text may ask for any pixel size. The Unicode charmap is
// selected because GlyphIndex passes code points straight to FreeType.
bool Font::Init(std::string& err) {
    if (!FT_IS_SCALABLE(impl_->face)) return err = "not a scalable font", false;
    FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
    return true;
}

Font::~Font() = default;

uint32_t Font::GlyphIndex(char32_t c) const { return FT_Get_Char_Index(impl_->face, FT_ULong(c)); }

// FreeType gives these values in 1/64 pixel, so an ascender of 1216 becomes 19. A face reporting
// no line height gets 1.2 times the pixel size, for example 24 at size 20.
Font::LineMetrics Font::Metrics(int pixelSize) const {
    impl_->SetSize(pixelSize);
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    LineMetrics out;
    out.ascender = float(m.ascender) / 64.0f;
    out.descender = float(m.descender) / 64.0f;
    out.lineHeight = float(m.height) / 64.0f;
    if (out.lineHeight <= 0) out.lineHeight = float(pixelSize) * 1.2f;
    return out;
}

// Looks in this face's cache first, and otherwise renders the glyph and copies it into the atlas.
// A code point the face lacks has index 0 and so loads the face's missing-glyph shape. Failed
// loads are cached too, with zero advance and inAtlas false, so they are not tried again until the
// cache is dropped.
const Glyph& Font::GetGlyph(char32_t c, int pixelSize) {
    GlyphAtlas& atlas = Atlas();
    // Another face may have wiped the shared atlas since the last call, which leaves the texel
    // positions cached here stale.
    if (glyphsGeneration_ != atlas.Generation()) {
        glyphs_.clear();
        glyphsGeneration_ = atlas.Generation();
    }
    // Size goes in the high half and the code point in the low half: 'A' at 24 pixels is
    // 0x1800000041. The same character at two sizes therefore has two entries.
    const uint64_t key = (uint64_t(uint32_t(pixelSize)) << 32) | uint64_t(c);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    impl_->SetSize(pixelSize);
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, GlyphIndex(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = float(slot->advance.x) / 64.0f;
        if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            int x = 0, y = 0;
            if (!atlas.Allocate(g.width, g.height, x, y)) {
                // Full: start over. Glyphs handed out before are stale; callers compare
                // the atlas generation and lay their text out again.
                Log::Info("RenderGl: glyph atlas full; refilling it");
                atlas.Wipe();
                glyphs_.clear();
                glyphsGeneration_ = atlas.Generation();
                // The atlas is empty at this point, so a second refusal means the glyph is larger
                // than the whole sheet. It is cached without texels but keeps its advance, so the
                // text after it is still spaced correctly.
                if (!atlas.Allocate(g.width, g.height, x, y)) return glyphs_[key] = g;
            }
            atlas.Write(x, y, g.width, g.height, bm.buffer, bm.pitch);
            g.atlasX = x;
            g.atlasY = y;
            g.inAtlas = true;
        }
    }
    return glyphs_[key] = g;
}

// ------------------------------------------------------------------ font table

namespace {
struct FontTable {
    std::unique_ptr<Font> fallback;
    bool fallbackTried = false;
    std::map<std::string, std::unique_ptr<Font>> byAsset;  // nullptr: failed, already logged
};
FontTable& Table() {
    static FontTable t;
    return t;
}
// Asset faces (and remembered failures) are dropped on World::Reset: the search path
// may point elsewhere afterwards. The default face stays.
const bool kResetInstalled = [] {
    World::AddResetHandler([] { Table().byAsset.clear(); });
    return true;
}();

Font* DefaultFont() {
    FontTable& t = Table();
    if (!t.fallbackTried) {
        // Set before the attempt, so a failure is logged once and not repeated for each text
        // drawn.
        t.fallbackTried = true;
        const FontFile& file = DefaultFontFile();
        if (!file.Empty()) {
            std::string err;
            t.fallback = Font::Open(file, err);
            if (!t.fallback) Log::Error("RenderGl: font " + file.path + ": " + err + "; text is not drawn");
        }
    }
    return t.fallback.get();
}
}  // namespace

// The returned pointer belongs to the table. An asset face is gone after World::Reset or
// ResetFonts and the default face after ResetFonts, so callers should ask again rather than keep
// it.
Font* FontFor(const std::string& assetPath) {
    if (assetPath.empty()) return DefaultFont();
    FontTable& t = Table();
    auto it = t.byAsset.find(assetPath);
    if (it == t.byAsset.end()) {
        std::unique_ptr<Font> f;
        // This message stands when FindFile finds nothing; the later steps replace it with their
        // own reason.
        std::string err = "no such font asset";
        if (auto file = Assets::FindFile(assetPath)) {
            if (auto bytes = Assets::ReadFile(*file))
                f = Font::OpenMemory(std::move(*bytes), assetPath, err);
            else
                err = "unreadable";
        }
        if (!f) Log::Warning("RenderGl: font \"" + assetPath + "\": " + err + "; using the default face");
        // A failed load is stored as nullptr, which sends later requests to the default face
        // without a new file search or warning.
        it = t.byAsset.emplace(assetPath, std::move(f)).first;
    }
    return it->second ? it->second.get() : DefaultFont();
}

// The default face is reopened on next use, but from the same file, since DefaultFontFile keeps
// its lookup result.
void ResetFonts() {
    FontTable& t = Table();
    t.byAsset.clear();
    t.fallback.reset();
    t.fallbackTried = false;
    Font::Atlas().Wipe();
}

// ------------------------------------------------------------------ layout

namespace {
bool IsWide(char32_t c) {
    // CJK ideographs, kana, hangul, full-width forms and CJK punctuation break anywhere.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct Line {
    std::u32string text;
    float width = 0;
};

// Measuring rasterises the glyph on first use, so even line breaking can fill and wipe the atlas.
float Advance(Font& font, char32_t c, int px) { return font.GetGlyph(c, px).advance; }

// Greedy breaking, one character at a time. With 10-pixel characters and a width of 40, "ab cd"
// overflows at 'd': breakAt is 3, so "c" moves down, "ab " is trimmed to "ab", and 'd' joins it to
// make "cd". There is always at least one line, even for empty text, and a maxWidth of zero or
// less turns wrapping off.
std::vector<Line> BreakLines(Font& font, const std::u32string& text, int px, float maxWidth, bool wrap) {
    std::vector<Line> lines(1);
    size_t breakAt = std::u32string::npos;  // index in the current line after which it may break
    for (char32_t c : text) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            lines.emplace_back();
            breakAt = std::u32string::npos;
            continue;
        }
        Line* line = &lines.back();
        const float adv = Advance(font, c, px);
        // A line breaks before a wide character or at the last space or wide character;
        // a single word longer than the line stays whole and overflows.
        const bool canBreak = IsWide(c) || breakAt != std::u32string::npos;
        // A space never starts a new line; it may hang past the edge and is trimmed if the line
        // then wraps. The empty-line test lets a character wider than the box be placed instead of
        // wrapping forever.
        if (wrap && maxWidth > 0 && !line->text.empty() && line->width + adv > maxWidth && c != U' ' && canBreak) {
            Line next;
            if (!IsWide(c) && breakAt < line->text.size()) {
                // Move the unfinished word down to the next line.
                next.text = line->text.substr(breakAt);
                line->text.erase(breakAt);
            }
            while (!line->text.empty() && line->text.back() == U' ') line->text.pop_back();
            line->width = 0;
            for (char32_t k : line->text) line->width += Advance(font, k, px);
            for (char32_t k : next.text) next.width += Advance(font, k, px);
            lines.push_back(std::move(next));
            // push_back may have reallocated the vector, so the old pointer cannot be used. The
            // moved word starts after the last break point and so contains none itself, which is
            // why breakAt is cleared.
            line = &lines.back();
            breakAt = std::u32string::npos;
        }
        line->text.push_back(c);
        line->width += adv;
        if (c == U' ' || IsWide(c)) breakAt = line->text.size();
    }
    return lines;
}
}  // namespace

TextLayout LayoutText(Font& font, std::string_view utf8, int pixelSize, Rect box, TextAnchor alignment,
                      float lineSpacing, bool wrap) {
    TextLayout out;
    if (pixelSize < 1) return out;
    pixelSize = std::min(pixelSize, 512);
    const std::u32string text = DecodeUtf8(utf8);
    const GlyphAtlas& atlas = Font::Atlas();
    // If the atlas is wiped during a pass, glyphs placed before the wipe point at texels that now
    // hold something else. The result is then thrown away and built once more against the refilled
    // atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out = TextLayout{};
        const uint64_t generation = atlas.Generation();
        const Font::LineMetrics m = font.Metrics(pixelSize);
        const float step = m.lineHeight * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
        std::vector<Line> lines = BreakLines(font, text, pixelSize, box.width, wrap);
        out.lines = int(lines.size());
        for (const Line& l : lines) out.size.x = std::max(out.size.x, l.width);
        // The descender is negative, so subtracting it adds depth. With ascender 19, descender -5,
        // step 24 and three lines the height is 24 + 48 = 72.
        out.size.y = m.ascender - m.descender + step * float(lines.size() - 1);
        const glm::vec2 frac = AnchorFraction(alignment);
        // Top of the text block: the box's top minus the free space above it.
        const float top = box.y + box.height - (box.height - out.size.y) * (1.0f - frac.y);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Baselines and line starts are rounded to whole pixels so that glyph bitmaps, drawn
            // at their own size, line up with the pixel grid.
            const float baseline = std::round(top - m.ascender - step * float(i));
            float pen = std::round(box.x + (box.width - lines[i].width) * frac.x);
            for (char32_t c : lines[i].text) {
                const Glyph& g = font.GetGlyph(c, pixelSize);
                if (g.inAtlas) {
                    PlacedGlyph p;
                    // The bitmap's bottom edge is its top offset minus its height: top 10 and
                    // height 14 put it 4 pixels below the baseline. The rectangle runs upwards
                    // while atlas rows run downwards, so atlasMin.y belongs to the upper edge.
                    p.rect = {pen + float(g.left), baseline + float(g.top - g.height), float(g.width), float(g.height)};
                    p.atlasMin = {g.atlasX, g.atlasY};
                    p.atlasMax = {g.atlasX + g.width, g.atlasY + g.height};
                    out.glyphs.push_back(p);
                }
                pen += g.advance;
            }
        }
        if (atlas.Generation() == generation) break;  // nothing was wiped under us
    }
    return out;
}

}  // namespace tw::RenderGl
