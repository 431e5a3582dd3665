// Fonts for UI text and world text: faces opened with FreeType, found through
// fontconfig (a Chinese-capable face first, any face as a fallback), glyphs rasterised
// on demand into one shared one-channel atlas, and the line layout both text kinds use.
// CPU only: the renderer uploads the atlas when its version changes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace tw::RenderGl {

// A font file on this machine and the face inside it (.ttc files hold several).
struct FontFile {
    std::string path;
    int faceIndex = 0;
    std::string family;
    bool coversChinese = false;  // has glyphs for common Chinese characters
    bool Empty() const { return path.empty(); }
};

// The default UI face: the first fontconfig match for a Chinese-capable sans face
// (WenQuanYi Micro Hei when installed), else any face fontconfig offers, with a
// warning saying Chinese text will show as boxes; empty with an error line when the
// machine has no font at all. Looked up once per process.
const FontFile& DefaultFontFile();

// Decodes UTF-8; each malformed byte becomes U+FFFD so text never loses its tail.
std::u32string DecodeUtf8(std::string_view text);

// The one-channel glyph atlas shared by every face: a square of kSize texels packed in
// shelves. When it is full it is wiped and refilled from scratch (Generation changes).
class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    GlyphAtlas();
    // Reserves a w x h block (one texel of padding around it); false when the atlas is full.
    bool Allocate(int w, int h, int& x, int& y);
    // Copies a w x h bitmap (rows `pitch` bytes apart) to (x, y).
    void Write(int x, int y, int w, int h, const uint8_t* rows, int pitch);
    // Clears every texel and starts packing from the top again.
    void Wipe();
    const std::vector<uint8_t>& Pixels() const { return pixels_; }  // kSize rows of kSize texels, top row first
    // Bumped on every write; the renderer re-uploads rows [DirtyMin, DirtyMax) when it moves.
    uint64_t Version() const { return version_; }
    uint64_t Generation() const { return generation_; }
    int DirtyMin() const { return dirtyMin_; }
    int DirtyMax() const { return dirtyMax_; }
    void ClearDirty() { dirtyMin_ = kSize, dirtyMax_ = 0; }

private:
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    uint64_t version_ = 1, generation_ = 1;
    int dirtyMin_ = 0, dirtyMax_ = kSize;
};

// A rasterised glyph: its bitmap box relative to the pen (pixels, y up) and its atlas texels.
struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offset from the pen: x right, y up to the bitmap's top row
    float advance = 0;      // pen advance, pixels
    int atlasX = 0, atlasY = 0;
    bool inAtlas = false;  // false for empty bitmaps (spaces) and glyphs that did not fit
};

// One FreeType face. Sizes are pixel heights of the em square.
class Font {
public:
    // nullptr with `err` set when the file is no font FreeType can read.
    static std::unique_ptr<Font> Open(const FontFile& file, std::string& err);
    // The same from bytes in memory (asset fonts); the bytes are kept.
    static std::unique_ptr<Font> OpenMemory(std::string bytes, const std::string& name, std::string& err);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    // FreeType's glyph index of a code point; 0 when the face has no glyph for it.
    uint32_t GlyphIndex(char32_t c) const;
    // Ascender, descender (negative) and line height at a pixel size.
    struct LineMetrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    LineMetrics Metrics(int pixelSize) const;
    // The glyph of a code point at a pixel size, rasterised into the atlas on first use.
    // The reference stays valid until the next GetGlyph of any face.
    const Glyph& GetGlyph(char32_t c, int pixelSize);

    // The atlas every face rasterises into.
    static GlyphAtlas& Atlas();

private:
    Font() = default;
    bool Init(std::string& err);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    uint64_t glyphsGeneration_ = 0;
};

// The face for a Text "font" setting: an asset path (".ttf", ".otf", ".ttc" along the
// asset search path) or "" for the default face. A font that does not load is logged
// once (until World::Reset) and the default face is used. nullptr only when there is
// no font at all.
Font* FontFor(const std::string& assetPath);
// Drops every opened face, the default one included, and wipes the atlas.
void ResetFonts();

// One glyph placed by the layout: a rectangle in pixels (origin bottom-left, y up)
// and its atlas texel rectangle.
struct PlacedGlyph {
    Rect rect;
    glm::ivec2 atlasMin{0}, atlasMax{0};
};

// Text laid out in a box: lines broken at '\n' and, when `wrap`, at the box width
// (between words, or anywhere in Chinese text), each line aligned in the box by
// `alignment`; lines are lineHeight * lineSpacing apart. Glyphs that are not in the
// atlas (spaces) produce nothing. Lines that overflow the box still draw.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    glm::vec2 size{0.0f};  // width of the widest line, height of all lines
    int lines = 0;
};
TextLayout LayoutText(Font& font, std::string_view utf8, int pixelSize, Rect box, TextAnchor alignment,
                      float lineSpacing, bool wrap);

}  // namespace tw::RenderGl
