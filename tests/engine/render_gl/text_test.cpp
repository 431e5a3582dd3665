// Text: the face fontconfig finds, UTF-8 decoding, line layout, the glyph atlas when it
// fills up, and UI text on real pixels (Chinese included, so placeholder boxes fail).
#include "render_gl_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gl/font.h"
#include "engine/ui/ui.h"

namespace tw::test {
namespace {

using RenderGl::DecodeUtf8;
using RenderGl::Font;
using RenderGl::FontFile;
using RenderGl::GlyphAtlas;
using RenderGl::LayoutText;
using RenderGl::TextLayout;

Font& DefaultFace() {
    static std::unique_ptr<Font> face = [] {
        std::string err;
        auto f = Font::Open(RenderGl::DefaultFontFile(), err);
        EXPECT_TRUE(f) << err;
        return f;
    }();
    return *face;
}

TEST(RenderGlFonts, TheDefaultFaceHasEveryGlyphOfTheGreetings) {
    const FontFile& file = RenderGl::DefaultFontFile();
    ASSERT_FALSE(file.Empty()) << "fontconfig found no font";
    EXPECT_TRUE(file.coversChinese) << file.family << " has no Chinese glyphs";
    for (char32_t c : DecodeUtf8("你好小狗Hello")) EXPECT_NE(DefaultFace().GlyphIndex(c), 0u) << uint32_t(c);
}

TEST(RenderGlFonts, Utf8DecodingReplacesEachMalformedByteAndKeepsTheRest) {
    struct Case {
        std::string bytes;
        std::u32string want;
    };
    const Case cases[] = {
        {"a\xc3\xa9", U"aé"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", U"你好"},
        {"\xf0\x9f\x90\xb6!", U"\U0001F436!"},
        {"\xe4\xbd", U"\uFFFD\uFFFD"},            // cut short
        {"\xc0\xafx", U"\uFFFD\uFFFDx"},          // overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xff\xe4\xbd\xa0", U"\uFFFD你"},        // a stray byte before good text
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.want);
}

TEST(RenderGlFonts, LayoutBreaksLinesAtNewlinesAndTheBoxWidth) {
    Font& f = DefaultFace();
    const float word = std::max(LayoutText(f, "Hello", 20, Rect{}, TextAnchor::UpperLeft, 1, false).size.x,
                                LayoutText(f, "world", 20, Rect{}, TextAnchor::UpperLeft, 1, false).size.x);
    const float han = LayoutText(f, "你", 20, Rect{}, TextAnchor::UpperLeft, 1, false).size.x;
    struct Case {
        const char* text;
        float boxWidth;
        bool wrap;
        int lines;
    };
    const Case cases[] = {
        {"Hello\nworld", 1000, true, 2},
        {"Hello world", word + 4, true, 2},          // breaks between the words
        {"Hello world", word + 4, false, 1},         // no wrapping asked for
        {"你好小狗你好小狗", han * 3 + 1, true, 3},  // Chinese breaks between any characters
        {"Hello", 5, true, 1},                       // a word wider than the box stays whole
        {"Hi 你好", 1, true, 3},                     // ... but breaks before Chinese characters
        {"", 100, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout l = LayoutText(f, c.text, 20, Rect{0, 0, c.boxWidth, 200}, TextAnchor::UpperLeft, 1, c.wrap);
        EXPECT_EQ(l.lines, c.lines);
        if (c.wrap && c.boxWidth >= word) {
            EXPECT_LE(l.size.x, c.boxWidth);
        }
    }
    EXPECT_TRUE(LayoutText(f, "Hello", 0, Rect{0, 0, 100, 100}, TextAnchor::UpperLeft, 1, true).glyphs.empty());
}

TEST(RenderGlFonts, LayoutPlacesTheBlockByItsAlignment) {
    Font& f = DefaultFace();
    const Rect box{100, 50, 200, 100};
    struct Case {
        TextAnchor alignment;
        float x;  // where the ink's middle should be, as a fraction of the box
        float y;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0.0f, 1.0f},
        {TextAnchor::MiddleCenter, 0.5f, 0.5f},
        {TextAnchor::LowerRight, 1.0f, 0.0f},
        {TextAnchor::UpperRight, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        const TextLayout l = LayoutText(f, "Dog", 24, box, c.alignment, 1, true);
        ASSERT_FALSE(l.glyphs.empty());
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const auto& g : l.glyphs) lo = glm::min(lo, g.rect.Min()), hi = glm::max(hi, g.rect.Max());
        EXPECT_GE(lo.x, box.x - 1);
        EXPECT_LE(hi.x, box.x + box.width + 1);
        EXPECT_GE(lo.y, box.y - 1);
        EXPECT_LE(hi.y, box.y + box.height + 1);
        // The ink sits against the named edges (within the space of one glyph).
        const glm::vec2 mid = (lo + hi) * 0.5f;
        const glm::vec2 want = box.Min() + glm::vec2(c.x, c.y) * box.Size();
        EXPECT_NEAR(mid.x, want.x, (hi.x - lo.x) * 0.5f + 4);
        EXPECT_NEAR(mid.y, want.y, (hi.y - lo.y) * 0.5f + 8);
    }
}

TEST(RenderGlFonts, TextLaidOutAfterTheAtlasFilledUpPointsAtItsOwnGlyphs) {
    Font& f = DefaultFace();
    // Nearly a full atlas of large distinct glyphs, then text whose glyphs do not fit.
    std::string filler;
    for (char32_t c = 0x4E00; c < 0x4E00 + 880; ++c) {
        const uint32_t v = uint32_t(c);
        filler += char(0xE0 | (v >> 12));
        filler += char(0x80 | ((v >> 6) & 0x3F));
        filler += char(0x80 | (v & 0x3F));
    }
    LayoutText(f, filler, 64, Rect{}, TextAnchor::UpperLeft, 1, false);
    const uint64_t generation = Font::Atlas().Generation();
    const TextLayout l = LayoutText(f, "狗狗小狗你好", 64, Rect{}, TextAnchor::UpperLeft, 1, false);
    ASSERT_EQ(l.glyphs.size(), 6u);
    // Whether or not this text caused a refill, each glyph's block holds ink.
    const auto& px = Font::Atlas().Pixels();
    for (const auto& g : l.glyphs) {
        int ink = 0;
        for (int y = g.atlasMin.y; y < g.atlasMax.y; ++y)
            for (int x = g.atlasMin.x; x < g.atlasMax.x; ++x)
                ink += px[size_t(y) * GlyphAtlas::kSize + size_t(x)] > 128;
        EXPECT_GT(ink, 20);
    }
    EXPECT_GE(Font::Atlas().Generation(), generation);
}

// ------------------------------------------------------------------ on screen

class RenderGlText : public RenderGlTest {
protected:
    void TearDown() override {
        RenderGlTest::TearDown();
        if (!scratch_.empty()) {
            Assets::Init();
            std::error_code ec;
            std::filesystem::remove_all(scratch_, ec);
        }
    }
    // One white UI text in the middle of a black screen.
    static TextureData Draw(const std::string& text, const std::string& font = "") {
        World::Reset();
        Text* t = MakeUiRect(MakeCanvas(), kBox, "Label")->GetGameObject().AddComponent<Text>();
        t->SetText(text);
        t->SetFontSize(24);
        t->SetFont(font);
        return Shoot();
    }
    static constexpr Rect kBox{40, 60, 240, 60};
    std::filesystem::path scratch_;
};

TEST_F(RenderGlText, DifferentChineseStringsDrawDifferentInk) {
    const TextureData a = Draw("你好小狗");
    const TextureData b = Draw("小狗你好");  // the same glyphs in another order
    const Box box = BoxOf(kBox);
    EXPECT_GE(PixelsNear(a, Color::White, box, 60), 60);
    EXPECT_GE(PixelsNear(b, Color::White, box, 60), 60);
    EXPECT_GT(DifferingPixels(a, b, box, 60), 60);
    EXPECT_EQ(DifferingPixels(a, Draw("你好小狗"), Whole(a)), 0) << "the same text draws the same";
}

TEST_F(RenderGlText, FontAssetsLoadAndDamagedOnesFallBackToTheDefaultFace) {
    scratch_ = std::filesystem::temp_directory_path() / ("tw_render_gl_fonts_" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch_ / "fonts");
    std::ofstream(scratch_ / "fonts" / "broken.ttf", std::ios::binary) << "OTTO but not really a font";
    // The default face's own file as an asset: it must load and draw exactly as the default.
    std::filesystem::copy_file(RenderGl::DefaultFontFile().path, scratch_ / "fonts" / "face.ttc");
    ASSERT_EQ(RenderGl::DefaultFontFile().faceIndex, 0);
    AssetsOptions o;
    o.extraFolders = {scratch_};
    Assets::Init(o);
    const TextureData plain = Draw("Hello 你好");
    struct Case {
        const char* font;
        bool logged;
    };
    for (const Case& c :
         {Case{"fonts/face.ttc", false}, Case{"fonts/broken.ttf", true}, Case{"fonts/missing.ttf", true}}) {
        SCOPED_TRACE(c.font);
        LogCapture log;
        const TextureData shot = Draw("Hello 你好", c.font);
        EXPECT_EQ(log.Contains(c.font), c.logged);
        EXPECT_EQ(DifferingPixels(plain, shot, Whole(shot)), 0);
    }
}

}  // namespace
}  // namespace tw::test
