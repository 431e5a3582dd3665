// Load-by-path resources, image decoding and the layer table.
#include "assets_fixture.h"

#include "engine/assets/resources.h"
#include "engine/assets/texture.h"

namespace tw::test {
namespace {

// Puts the most significant byte first, the order PNG uses for chunk lengths, image sizes and
// checksums: 3 becomes 00 00 00 03.
std::string Be32(uint32_t v) { return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)}; }

// The length counts the data alone, while the CRC covers the type and the data. An IEND chunk
// therefore has length 0 but still carries a CRC, taken over its four letters.
std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(uint32_t(data.size())) + type + data + Be32(ContentPacks::Crc32(type + data));
}

// An RGBA8 PNG written by hand (zlib "stored" blocks), so the decoder is checked
// against bytes that owe nothing to the encoder under test.
std::string HandMadePng(int w, int h, const std::vector<Color32>& px) {
    // PNG wants one filter byte in front of each row, so a 3x2 image gives 2 * (1 + 3 * 4) = 26
    // raw bytes.
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0');  // filter: none
        for (int x = 0; x < w; ++x) {
            const Color32& c = px[size_t(y * w + x)];
            raw += {char(c.r), char(c.g), char(c.b), char(c.a)};
        }
    }
    // Adler-32 over the uncompressed bytes, which zlib requires after the data. The sum a starts
    // at 1 and b adds up the running values of a, both modulo 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds its length in 16 bits, so the raw rows must stay within 65535 bytes.
    // The images here need 26.
    uint16_t len = uint16_t(raw.size());
    // 0x78 0x01 is the zlib header. The next 0x01 marks a final block of the stored kind, and
    // after it come the length and its complement, low byte first: 26 is written as 1A 00 E5 FF.
    std::string z = {char(0x78),
                     char(0x01),
                     char(0x01),
                     char(len & 0xff),
                     char(len >> 8),
                     char(~len & 0xff),
                     char((~len >> 8) & 0xff)};
    // The checksum goes most significant byte first, unlike the block length before it, with b in
    // the upper half.
    z += raw + Be32((b << 16) | a);
    // After the size come 8 bits per channel, colour type 6 (RGBA), and zeros for compression,
    // filter method and no interlacing.
    std::string ihdr = Be32(uint32_t(w)) + Be32(uint32_t(h)) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", z) + Chunk("IEND", "");
}

// Row by row for a 3x2 image. Some colours sit under an alpha of 0, 4 or 25, so a decoder that
// multiplied colour by alpha would fail the exact comparison.
const std::vector<Color32> kPixels = {{255, 0, 0, 255},  {0, 255, 0, 128}, {0, 0, 255, 0},
                                      {10, 20, 30, 255}, {1, 2, 3, 4},     {200, 100, 50, 25}};

TEST(AssetsTextureTest, DecodesAHandMadePngExactly) {
    TextureData t = Textures::Decode(HandMadePng(3, 2, kPixels), "tiny.png");
    ASSERT_EQ(t.width, 3);
    ASSERT_EQ(t.height, 2);
    ASSERT_EQ(t.pixels.size(), 24u);
    for (int i = 0; i < 6; ++i) {
        // Index 4 maps to x = 1, y = 1, the middle of the second row, so swapped axes or a flipped
        // image would show up here.
        Color32 c = t.PixelAt(i % 3, i / 3);
        const Color32& e = kPixels[size_t(i)];
        // Comparing as int vectors checks the four channels together and prints them as numbers
        // when they differ.
        EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({e.r, e.g, e.b, e.a})) << "pixel " << i;
    }
}

TEST(AssetsTextureTest, EncodedPngAndJpegDecodeBack) {
    TextureData src;
    src.width = 8;
    src.height = 8;
    for (int i = 0; i < 64; ++i) src.pixels.insert(src.pixels.end(), {200, 120, 40, 255});
    // This changes only the red byte of texel (0, 0). PNG is lossless, so the whole pixel array
    // can be compared.
    src.pixels[0] = 7;  // one odd texel, kept exactly by PNG
    TextureData png = Textures::Decode(Textures::EncodePng(src), "round.png");
    EXPECT_EQ(png.pixels, src.pixels);
    // JPEG is lossy, so one texel away from the odd one is compared within 6 steps per channel.
    // JPEG stores no alpha, so it has to come back as 255.
    TextureData jpg = Textures::Decode(Textures::EncodeJpg(src, 95), "round.jpg");
    ASSERT_EQ(jpg.width, 8);
    Color32 c = jpg.PixelAt(5, 5);
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 120, 6);
    EXPECT_NEAR(c.b, 40, 6);
    EXPECT_EQ(c.a, 255);
}

TEST(AssetsTextureTest, DamagedImagesGiveAnEmptyTextureAndALogLine) {
    std::string png = HandMadePng(3, 2, kPixels);
    std::string flipped = png;
    // The signature takes 8 bytes and the IHDR chunk 25, so IDAT starts at 33 and offset 40 is the
    // last letter of its type. The CRC covers the type, so it no longer matches.
    flipped[40] = char(flipped[40] ^ 0x5a);
    TextureData solid;
    solid.width = solid.height = 16;
    solid.pixels.assign(16 * 16 * 4, 90);
    std::string jpg = Textures::EncodeJpg(solid);
    // Shows that the uncut file decodes; otherwise the two cut JPEG cases below could pass for the
    // wrong reason.
    ASSERT_FALSE(Textures::Decode(jpg, "whole.jpg").Empty());
    // Each case is decoded under the name cut.png, JPEG bytes included, and expected is the part
    // of the log line that tells the kinds of failure apart.
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"cut short", png.substr(0, png.size() / 2), "cut.png is damaged"},
        {"bit flip inside a chunk", flipped, "cut.png is damaged"},
        {"not an image", "hello, world", "cut.png is not a PNG or JPEG image"},
        {"nothing", "", "cut.png is empty"},
        {"jpeg cut inside the scan", jpg.substr(0, jpg.size() - 6), "cut.png is damaged"},
        {"jpeg cut inside the header", jpg.substr(0, 200), "cut.png is not a PNG or JPEG image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TextureData t = Textures::Decode(c.bytes, "cut.png");
        EXPECT_TRUE(t.Empty());
        EXPECT_TRUE(t.pixels.empty());
        // Exactly one line per failure: a decoder that logged at several levels of its call chain
        // would fail here.
        EXPECT_EQ(log.Count("Textures Decode"), 1);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.expected));
    }
}

TEST_F(AssetsTest, ResourcesLoadByPathWithUtf8Names) {
    Write("resources/UI/Canvas.json", R"({"name": "Canvas", "children": [{"name": "Panel"}]})");
    Write("resources/Sounds/7月25日(1).ogg", "OggS-bytes");
    Write("resources/Notes/hello.txt", "hello");
    Write("resources/Icons/dot.png", HandMadePng(3, 2, kPixels));
    Write("resources/Data/table.csv", "a,b");
    ASSERT_TRUE(InitAssets());

    Resource canvas = Resources::Load("UI/Canvas");
    ASSERT_EQ(canvas.kind, ResourceKind::Template);
    EXPECT_EQ(canvas.templateRoot->Name(), "Canvas");
    // Both calls have to hand out the same template object, not two equal copies.
    EXPECT_EQ(Resources::LoadTemplate("UI/Canvas"), canvas.templateRoot);

    Resource sound = Resources::Load("Sounds/7月25日(1)");
    ASSERT_EQ(sound.kind, ResourceKind::Bytes);
    EXPECT_EQ(sound.bytes, "OggS-bytes");
    EXPECT_EQ(sound.extension, ".ogg");

    // The extension is optional: this path leaves it out, the next one spells it out.
    EXPECT_EQ(Resources::LoadBytes("Notes/hello"), std::optional<std::string>("hello"));
    EXPECT_EQ(Resources::LoadBytes("Data/table.csv"), std::optional<std::string>("a,b"));
    Resource icon = Resources::Load("Icons/dot");
    ASSERT_EQ(icon.kind, ResourceKind::Texture);
    EXPECT_EQ(icon.texture.width, 3);
    EXPECT_EQ(Resources::LoadTexture("Icons/dot.png").height, 2);

    // Kept in a named string because the table below stores only its c_str() pointer. The path
    // differs between machines, so the expected text for it leaves the path out.
    std::string absolute = (std::filesystem::temp_directory_path() / "notes").generic_string();
    // Covers a name with no file, a path that climbs out, an absolute path and a folder. Notes
    // exists as a folder, yet it counts as nothing found.
    struct Missing {
        const char* path;
        const char* expected;
    } missing[] = {
        {"Sounds/7月26日", "nothing at 'Sounds/7月26日' below resources/"},
        {"../layers", "'../layers' is not a path inside resources/"},
        {absolute.c_str(), "is not a path inside resources/"},
        {"Notes", "nothing at 'Notes'"},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.path);
        // A new capture on each pass makes the count of one apply to that load alone.
        LogCapture log;
        EXPECT_FALSE(Resources::Load(m.path));
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, m.expected));
    }
    LogCapture log;
    EXPECT_TRUE(Resources::LoadTexture("Notes/hello").Empty()) << "typed loads look for their kind only";
    EXPECT_EQ(Resources::LoadTemplate("Icons/dot"), nullptr);
    // One line for each of the two typed loads above: the files exist, but not as the kind asked
    // for.
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(AssetsLayersTest, NamesMapToNumbersAndMasks) {
    // The position in the list is the layer number, so Water, the fourth entry, is layer 3.
    ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "UI", "", "Water", "Pointer Blocker"]})",
                                     "layers.json"));
    // Lookup is case-sensitive, so "water" is not found, and an unknown name gives -1.
    struct Case {
        const char* name;
        int layer;
    } cases[] = {{"Default", 0}, {"UI", 1}, {"Water", 3}, {"Pointer Blocker", 4},
                 {"water", -1},  {"", -1},  {"Lava", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
        if (c.layer >= 0) {
            EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(Layers::LayerToName(2), "");
    // Layer numbers run from 0 to 31, so 32 and -1 are just outside either end and must not index
    // the table.
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    LogCapture log;
    // An unknown name adds no bit and logs a warning, while the others still count: bit 1 and bit
    // 3 give 2 + 8 = 10.
    EXPECT_EQ(Layers::GetMask({"UI", "Water", "Lava"}), (1u << 1) | (1u << 3));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no layer is named 'Lava'"));
}

TEST(AssetsLayersTest, DamagedTableFallsBackToDefaultAloneWithALogLine) {
    std::string tooMany = R"({"layers": ["Default")";
    // Adds L1 to L32 after Default, which makes 33 names, one more than a 32-bit mask has bits
    // for.
    for (int i = 1; i < 33; ++i) tooMany += ", \"L" + std::to_string(i) + "\"";
    tooMany += "]}";
    // Expected texts give the place as a JSON path, or as line and column when the text does not
    // parse. The syntax case is 22 characters long, so the error falls on column 23, just past its
    // end.
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"syntax", R"({"layers": ["Default",)", "layers.json: line 1, column 23"},
        {"too many", tooMany, "/layers: 33 names, at most 32"},
        {"duplicate", R"({"layers": ["Default", "UI", "UI"]})", "/layers/2: 'UI' already names layer 1"},
        {"layer 0 renamed", R"({"layers": ["Ground"]})", "/layers/0: layer 0 must be named \"Default\""},
        {"not a name", R"({"layers": ["Default", 4]})", "/layers/1: expected a name"},
        {"blank name", R"({"layers": ["Default", "  "]})", "/layers/1: a layer name cannot be blank"},
        {"unknown key", R"({"layers": ["Default"], "tags": []})", "/tags: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads a good table before each case. The layer table is shared state, and UI must be
        // known beforehand for its absence afterwards to prove that a failed load drops the old
        // table.
        ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "UI"]})", "layers.json"));
        LogCapture log;
        EXPECT_FALSE(Layers::LoadFromText(c.text, "layers.json"));
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.expected));
        // The failed load leaves only Default at 0; neither the earlier names nor the readable
        // part of the damaged table remain.
        EXPECT_EQ(Layers::NameToLayer("UI"), -1);
        EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    }
}

}  // namespace
}  // namespace tw::test
