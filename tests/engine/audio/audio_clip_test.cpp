// Clips: what the WAV and Ogg headers say, damaged bytes, and where clip paths lead.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio_fixture.h"
#include "engine/assets/assets.h"

namespace tw::test {
namespace {

// RIFF chunks start on even offsets. The size field leaves out the padding byte, so "abc" is
// stored with size 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    Put32(c, uint32_t(body.size()));
    c += body;
    if (body.size() % 2) c.push_back('\0');
    return c;
}
// Builds the 16-byte format body. Two derived fields follow the rate, bytes per second and bytes
// per frame: 48000 Hz stereo at 24 bits gives 288000 and 6.
std::string FmtBody(uint32_t encoding, int channels, int rate, int bits) {
    std::string f;
    Put16(f, encoding);
    Put16(f, uint32_t(channels));
    Put32(f, uint32_t(rate));
    Put32(f, uint32_t(rate * channels * bits / 8));
    Put16(f, uint32_t(channels * bits / 8));
    Put16(f, uint32_t(bits));
    return f;
}
// The outer size counts the four letters of WAVE and the chunks, but not the eight bytes of "RIFF"
// and the size itself.
std::string Riff(const std::string& chunks) {
    std::string w = "RIFF";
    Put32(w, uint32_t(4 + chunks.size()));
    return w + "WAVE" + chunks;
}

// The text in what also serves as the clip's name when decoding, so it turns up both in failure
// messages and in the Name() check.
struct WavCase {
    const char* what;
    std::string bytes;
    int channels;
    int rate;
    int64_t frames;
};

TEST(AudioClipTest, WavHeadersGiveChannelsRateAndLength) {
    // 0xFFFE means that the real encoding is in the sub-format further on. The extension adds 2 +
    // 4 + 2 + 14 = 22 bytes after its own size field, for a body of 40 bytes.
    std::string extensible = FmtBody(0xFFFE, 2, 48000, 24);
    Put16(extensible, 22);  // extension size
    Put16(extensible, 24);  // valid bits
    Put32(extensible, 3);   // speaker mask
    Put16(extensible, 1);   // sub-format: PCM (the rest of the identifier follows)
    extensible += std::string(14, '\0');
    // Frames are the data bytes divided by the bytes per frame: 6 * 480 bytes of 24-bit stereo are
    // 480 frames. In the LIST case, a reader that forgets the padding byte would look for the data
    // chunk one byte too early.
    const WavCase cases[] = {
        {"mono 16-bit", WavBytes(800, 8000, 1, 16), 1, 8000, 800},
        {"stereo 16-bit", WavBytes(441, 44100, 2, 16), 2, 44100, 441},
        {"mono 8-bit", WavBytes(1102, 11025, 1, 8), 1, 11025, 1102},
        {"float", Riff(Chunk("fmt ", FmtBody(3, 1, 22050, 32)) + Chunk("data", std::string(4 * 2205, '\0'))), 1, 22050,
         2205},
        {"extensible 24-bit", Riff(Chunk("fmt ", extensible) + Chunk("data", std::string(6 * 480, '\0'))), 2, 48000,
         480},
        {"odd-sized chunk before the data",
         Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16)) + Chunk("LIST", "abc") +
              Chunk("data", std::string(2 * 400, '\0'))),
         1, 8000, 400},
    };
    for (const WavCase& c : cases) {
        AudioClipPtr clip = AudioClip::Decode(c.bytes, c.what);
        ASSERT_NE(clip, nullptr) << c.what;
        EXPECT_EQ(clip->Format(), AudioFileFormat::Wav) << c.what;
        EXPECT_EQ(clip->Channels(), c.channels) << c.what;
        EXPECT_EQ(clip->Frequency(), c.rate) << c.what;
        EXPECT_EQ(clip->Frames(), c.frames) << c.what;
        // Length is in seconds: 441 frames at 44100 Hz are 0.01.
        EXPECT_DOUBLE_EQ(clip->Length(), double(c.frames) / c.rate) << c.what;
        EXPECT_EQ(clip->Name(), c.what);
    }
}

TEST(AudioClipTest, OggLengthIsTheLastGranuleOverTheRate) {
    // 44100 frames at 22050 Hz make exactly two seconds, so a length worked out from a fixed rate
    // or multiplied by the channel count would not match.
    AudioClipPtr clip = AudioClip::Decode(OggBytes(44100, 22050, 2), "Tune.ogg");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Format(), AudioFileFormat::Ogg);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Frames(), 44100);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0);
}

// The text in says is only a part of the log line, enough to show which check rejected the bytes.
struct DamageCase {
    const char* what;
    std::string bytes;
    const char* says;
};

TEST(AudioClipTest, DamagedBytesGiveANullClipAndALogLine) {
    std::string wav = WavBytes(800);
    std::string ogg = OggBytes(22050);
    std::string flippedOgg = ogg;
    // One flipped bit ten bytes before the end leaves the size and layout alone, so only the page
    // checksum can notice it.
    flippedOgg[ogg.size() - 10] ^= 0x40;
    // A well-formed Ogg page with a different codec inside: the container is accepted and the
    // stream type is what fails.
    std::string opus = OggPage(2, 0, 1, 0, "OpusHead" + std::string(11, '\1'));
    // Each case breaks one rule and expects its own message. Cutting at 20 bytes keeps the RIFF
    // header (12) and the format chunk's header (8) but none of its body. Cutting 100 bytes off
    // the end leaves 1500 of the 1600 sample bytes that the header still claims.
    const DamageCase cases[] = {
        {"empty", "", "empty file"},
        {"text", "hello, not a sound", "neither WAV nor OGG"},
        {"header only", wav.substr(0, 20), "format chunk is cut short"},
        {"cut in the samples", wav.substr(0, wav.size() - 100), "data chunk claims 1600 bytes but 1500"},
        {"no data chunk", Riff(Chunk("fmt ", FmtBody(1, 1, 8000, 16))), "no data chunk"},
        {"data before format", Riff(Chunk("data", "abcd") + Chunk("fmt ", FmtBody(1, 1, 8000, 16))),
         "data comes before the format chunk"},
        {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 8000, 16)) + Chunk("data", "ab")), "channel count 0"},
        {"ADPCM", Riff(Chunk("fmt ", FmtBody(2, 1, 8000, 4)) + Chunk("data", "ab")), "unsupported encoding 2"},
        {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16)) + Chunk("data", "ab")), "sample rate 0"},
        {"Ogg checksum", flippedOgg, "fails its checksum"},
        {"Ogg cut mid-page", ogg.substr(0, ogg.size() - 30), "is cut short"},
        {"Ogg garbage after the pages", ogg + "trailing", "does not start with OggS"},
        {"Ogg Opus", opus, "not a Vorbis stream"},
        {"Ogg without a stream start", OggPage(0, 0, 1, 0, VorbisIdPacket(1, 8000)), "does not begin a stream"},
        {"Vorbis at 0 Hz", OggPage(2, 0, 1, 0, VorbisIdPacket(1, 0)), "1 channels at 0 Hz"},
    };
    for (const DamageCase& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioClip::Decode(c.bytes, c.what), nullptr) << c.what;
        // The failure message looks at the first entry only if there is one, since the log may be
        // empty exactly when this check fails.
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.says))
            << c.what << ": saw " << (log.Entries().empty() ? "nothing" : log.Entries()[0].text);
        // The log line must also name the clip, or a damaged file could not be traced from the
        // log.
        EXPECT_TRUE(log.Contains(c.what)) << c.what;
    }
}

// Clip paths against a scratch asset folder built per test.
class AudioClipFilesTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // The process id and the test name keep runs at the same time out of each other's folder.
        root_ = std::filesystem::temp_directory_path() /
                ("tw_audio_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers from an earlier run with the same id, which could otherwise satisfy a
        // lookup that should fail.
        std::filesystem::remove_all(root_);
        Assets::SetBuiltInFolder(root_);
    }
    void TearDown() override {
        // The built-in folder is global state, and the last test in this file loads the real
        // assets, so it has to be set back.
        Assets::SetBuiltInFolder(Assets::DefaultBuiltInFolder(""));
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of the teardown.
        std::filesystem::remove_all(root_, ec);
        AudioTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path p = Assets::Join(root_, rel);
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps the sound bytes unchanged. The temporary stream is closed at the end
        // of the statement, so the file is complete before anything loads it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::filesystem::path root_;
};

// Each file in the test has its own length per format, so the format and the length together show
// which one was found.
struct PathCase {
    const char* path;
    const char* loads;  // "wav" / "ogg": which of the files below it must find
};

TEST_F(AudioClipFilesTest, PathsFindResourcesThenAssetFilesWavBeforeOgg) {
    Write("resources/Sounds/7月25日(1).wav", WavBytes(400));
    Write("resources/Sounds/Both.wav", WavBytes(400));
    Write("resources/Sounds/Both.ogg", OggBytes(22050));
    Write("resources/Sounds/OnlyOgg.ogg", OggBytes(22050));
    Write("sounds/ui/tap.wav", WavBytes(400));
    Write("sounds/ui/Chime.OGG", OggBytes(22050));
    // Without an extension the WAV wins where both exist, while "Sounds/Both.ogg" asks for the Ogg
    // outright. Paths not found below resources/ are tried from the asset folder itself, and an
    // upper-case .OGG is accepted.
    const PathCase cases[] = {
        {"Sounds/7月25日(1)", "wav"},   {"Sounds/Both", "wav"},       {"Sounds/OnlyOgg", "ogg"},
        {"Sounds/Both.ogg", "ogg"},     {"sounds/ui/tap.wav", "wav"}, {"sounds/ui/tap", "wav"},
        {"sounds/ui/Chime.OGG", "ogg"},
    };
    for (const PathCase& c : cases) {
        LogCapture log;
        AudioClipPtr clip = AudioClip::Load(c.path);
        ASSERT_NE(clip, nullptr) << c.path;
        EXPECT_EQ(clip->Name(), c.path);
        EXPECT_EQ(clip->Format(), std::string(c.loads) == "wav" ? AudioFileFormat::Wav : AudioFileFormat::Ogg)
            << c.path;
        // 400 frames at 8000 Hz are 0.05 seconds, and 22050 frames at 22050 Hz are 1 second.
        EXPECT_DOUBLE_EQ(clip->Length(), std::string(c.loads) == "wav" ? 0.05 : 1.0) << c.path;
        // The message reads the first entry, but it is only evaluated when the check fails, and
        // then there is one.
        EXPECT_TRUE(log.Entries().empty()) << c.path << ": " << log.Entries()[0].text;
        EXPECT_EQ(AudioClip::Load(c.path), clip) << "cached";
    }
}

TEST_F(AudioClipFilesTest, MissingDamagedAndUnsafePathsLogOnceAndGiveNull) {
    // The first 300 bytes hold the 44-byte header and 256 bytes of samples, while the data chunk
    // still claims 1600.
    Write("resources/Sounds/Broken.wav", WavBytes(800).substr(0, 300));
    struct Case {
        const char* path;
        const char* says;
    } cases[] = {
        {"Sounds/Broken", "resources/Sounds/Broken.wav is damaged or not audio: data chunk claims 1600 bytes"},
        {"Sounds/Nope", "nothing at 'Sounds/Nope' (looked for resources/Sounds/Nope.wav, resources/Sounds/Nope.ogg"},
        {"../secret.wav", "is not a path inside the asset folders"},
    };
    // Each path is loaded twice under one capture. A single line shows that the second call took
    // the failure from the cache and did not read the file again.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr) << c.path;
        EXPECT_EQ(AudioClip::Load(c.path), nullptr) << c.path;
        EXPECT_EQ(log.Entries().size(), 1u) << c.path << ": the failure is remembered";
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.says))
            << c.path << ": saw " << (log.Entries().empty() ? "" : log.Entries()[0].text);
    }
    // A fixed file is read again once the cache is cleared.
    Write("resources/Sounds/Broken.wav", WavBytes(800));
    // Needed because the failed load is cached as well: without it the repaired file would still
    // give null.
    AudioClip::ClearCache();
    ASSERT_NE(AudioClip::Load("Sounds/Broken"), nullptr);
}

TEST(AudioClipAssetsTest, GeneratedInterfaceSoundsLoadFromTheBuiltInAssets) {
    // The limits are loose bounds on the duration, so a sound can change a little without breaking
    // the test.
    struct Case {
        const char* path;
        double atLeast, atMost;  // seconds
    } cases[] = {
        {"Sounds/Button", 0.01, 0.15}, {"Sounds/FDBtn", 0.02, 0.2},     {"Sounds/Win", 0.2, 1.0},
        {"Sounds/Lost", 0.2, 1.0},     {"Sounds/7月25日(1)", 0.2, 1.0},
    };
    // There is no fixture in this test, so it resets the world itself before loading.
    World::Reset();
    for (const Case& c : cases) {
        LogCapture log;
        AudioClipPtr clip = AudioClip::Load(c.path);
        ASSERT_NE(clip, nullptr) << c.path << (log.Entries().empty() ? "" : ": " + log.Entries()[0].text);
        EXPECT_EQ(clip->Format(), AudioFileFormat::Wav) << c.path;
        EXPECT_EQ(clip->Channels(), 1) << c.path;
        EXPECT_GE(clip->Length(), c.atLeast) << c.path;
        EXPECT_LE(clip->Length(), c.atMost) << c.path;
        // With 44 bytes of header and 2 per frame, this allows at most 8169 frames, about one
        // second at 8000 Hz.
        EXPECT_LT(clip->Bytes().size(), 16u * 1024) << c.path << " should stay small";
        // 44 is the RIFF header (12), the format chunk (24) and the data chunk's header (8).
        // Equality means that no further chunks are present, and 2 bytes per frame holds because
        // the clip is mono.
        EXPECT_EQ(clip->Bytes().size(), 44 + 2 * size_t(clip->Frames()))
            << c.path << ": 16-bit samples after the header";
    }
}

}  // namespace
}  // namespace tw::test
