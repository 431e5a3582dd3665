// CPU textures: pixel access from the bottom row up, block copies, versions, assets.
#include "engine/assets/texture.h"
#include "engine/render/texture2d.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using TextureTest = RenderTest;

TEST_F(TextureTest, PixelsReadBackWhatWasWrittenAndEdgesClamp) {
    Texture2D t(4, 3);
    // A new texture starts out fully transparent black.
    EXPECT_EQ(t.GetPixel32(2, 1), (Color32{0, 0, 0, 0}));
    t.SetPixel(2, 1, Color{1.0f, 0.5f, 0.0f, 1.0f});
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(t.GetPixel32(2, 1), (Color32{255, 128, 0, 255}));
    t.SetPixel32(3, 2, Color32{1, 2, 3, 4});
    // Reads clamp each coordinate on its own: (9, 9) becomes (3, 2) in this 4 x 3 texture.
    EXPECT_EQ(t.GetPixel32(9, 9), (Color32{1, 2, 3, 4}));  // clamped to the top-right corner
    // Writes do not clamp. If they did, these two would land on (3, 0) and (0, 0), the pixels
    // checked next.
    t.SetPixel32(4, 0, Color32{9, 9, 9, 9});               // outside: ignored
    t.SetPixel32(-1, 0, Color32{9, 9, 9, 9});
    EXPECT_EQ(t.GetPixel32(3, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(t.GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
    // Row-major from the bottom: pixel (3, 2) is the last one.
    EXPECT_EQ(t.GetPixels32().back(), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(t.Data().size(), 4u * 3u * 4u);
}

TEST_F(TextureTest, BlockCopiesLandWhereAsked) {
    Texture2D t(4, 4);
    // The list runs row by row from the bottom: red, green, blue fill x = 1 to 3 at y = 2, and
    // white, black, red fill the same columns at y = 3.
    const std::vector<Color> block = {Color::Red, Color::Green, Color::Blue, Color::White, Color::Black, Color::Red};
    ASSERT_TRUE(t.SetPixels(1, 2, 3, 2, block));  // 3 wide, 2 high at (1, 2)
    EXPECT_EQ(t.GetPixel(1, 2), Color::Red);
    EXPECT_EQ(t.GetPixel(3, 2), Color::Blue);
    EXPECT_EQ(t.GetPixel(1, 3), Color::White);
    EXPECT_EQ(t.GetPixel(3, 3), Color::Red);
    EXPECT_EQ(t.GetPixel(0, 2), Color::Clear);
    EXPECT_EQ(t.GetPixels(1, 2, 3, 2), block);
    EXPECT_EQ(t.GetPixels().size(), 16u);
}

TEST_F(TextureTest, BlocksThatDoNotFitAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        int x, y, w, h;
        size_t count;
    };
    // Each row breaks one rule on a 4 x 4 texture: 3 + 2 passes the right edge, 3 + 2 passes the
    // top edge, x is below zero, and a 2 x 2 block needs four colours but gets three.
    const Case cases[] = {
        {"leaves on the right", 3, 0, 2, 1, 2},
        {"leaves at the top", 0, 3, 1, 2, 2},
        {"negative origin", -1, 0, 1, 1, 1},
        {"list too short", 0, 0, 2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D t(4, 4);
        t.Fill(Color::Green);
        LogCapture log;
        EXPECT_FALSE(t.SetPixels(c.x, c.y, c.w, c.h, std::vector<Color>(c.count, Color::Red)));
        EXPECT_EQ(log.Entries().size(), 1u);
        // The short list's block starts at (0, 0), so a copy that stopped halfway would show here.
        // A refusal must come before the first write.
        EXPECT_EQ(t.GetPixel(0, 0), Color::Green);
    }
    Texture2D t(2, 2);
    LogCapture log;
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(3, Color::Red)));
    // Reading a block that does not fit gives an empty list and logs as well, which makes the
    // second of the two entries.
    EXPECT_TRUE(t.GetPixels(1, 1, 2, 2).empty());
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(TextureTest, ApplyAndResizeBumpTheVersion) {
    Texture2D t(2, 2);
    const uint64_t v0 = t.Version();
    t.SetPixel(0, 0, Color::Red);
    EXPECT_EQ(t.Version(), v0);  // edits stay on the CPU until Apply
    t.Apply();
    EXPECT_GT(t.Version(), v0);
    const uint64_t v1 = t.Version();
    EXPECT_TRUE(t.Resize(8, 1));
    EXPECT_GT(t.Version(), v1);
    EXPECT_EQ(t.Width(), 8);
    // Resizing discards the old content: the red pixel written above is gone.
    EXPECT_EQ(t.GetPixel(0, 0), Color::Clear);
    LogCapture log;
    EXPECT_FALSE(t.Resize(0, 4));
    // A refused size leaves the texture as it was.
    EXPECT_EQ(t.Width(), 8);
    EXPECT_TRUE(log.Contains("Resize"));
}

TEST_F(TextureTest, DecodedImagesAreFlippedToBottomRowFirstAndBack) {
    TextureData image;  // 1 x 2: red on top, blue below
    image.width = 1;
    image.height = 2;
    image.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    auto t = Texture2D::FromTextureData(image);
    // Image data starts with the top row, while y = 0 in a texture is the bottom row, so the last
    // four bytes, blue, end up at y = 0.
    EXPECT_EQ(t->GetPixel(0, 0), Color::Blue);
    EXPECT_EQ(t->GetPixel(0, 1), Color::Red);
    EXPECT_EQ(t->ToTextureData().pixels, image.pixels);
}

TEST_F(TextureTest, BilinearSamplingFollowsTheWrapMode) {
    Texture2D t(2, 1);
    t.SetPixel(0, 0, Color::Black);
    t.SetPixel(1, 0, Color::White);
    t.wrapMode = TextureWrapMode::Clamp;
    // The centres of the two pixels lie at u = 0.25 and u = 0.75, so u = 0.5 is an even mix of
    // black and white. At u = 0 the left neighbour is black again under Clamp, but the white pixel
    // from the other end under Repeat.
    EXPECT_NEAR(t.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-4f);
    EXPECT_NEAR(t.GetPixelBilinear(0.0f, 0.5f).r, 0.0f, 1e-4f);
    t.wrapMode = TextureWrapMode::Repeat;
    EXPECT_NEAR(t.GetPixelBilinear(0.0f, 0.5f).r, 0.5f, 1e-4f);  // blends with the far edge
}

TEST_F(TextureTest, AssetsLoadByPathAndBrokenOnesGiveNothing) {
    TextureData image;
    image.width = 2;
    image.height = 1;
    image.pixels = {10, 20, 30, 255, 40, 50, 60, 255};
    Write("textures/dots.png", Textures::EncodePng(image));
    Write("resources/Icons/dots.png", Textures::EncodePng(image));
    // The file begins with the real PNG signature, so a look at the first bytes is not enough to
    // reject it; decoding has to fail.
    Write("textures/broken.png", "\x89PNG\r\n\x1a\nnot really");

    auto t = Texture2D::Load("textures/dots.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->GetPixel32(1, 0), (Color32{40, 50, 60, 255}));
    EXPECT_EQ(t->Source(), "textures/dots.png");
    // Compares pointers: loading the same path again must return the same texture object.
    EXPECT_EQ(Texture2D::Load("textures/dots.png"), t);
    // A name without folder or extension prefix is looked up below resources, here as
    // resources/Icons/dots.png.
    auto byResource = Texture2D::Load("Icons/dots");
    ASSERT_TRUE(byResource);
    EXPECT_EQ(byResource->Height(), 1);

    LogCapture log;
    EXPECT_EQ(Texture2D::Load("textures/broken.png"), nullptr);
    EXPECT_EQ(Texture2D::Load("textures/none.png"), nullptr);
    EXPECT_GE(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Contains("none.png"));

    LogCapture sizeLog;
    Texture2D tiny(0, -3);
    EXPECT_EQ(tiny.Width(), 1);
    EXPECT_EQ(tiny.Height(), 1);
    // Both sides are raised to 1, and the two corrections share a single log line.
    EXPECT_EQ(sizeLog.Entries().size(), 1u);
}

}  // namespace
}  // namespace tw::test
