// The mixer backend on SDL's dummy audio driver (no sound card needed), and the
// fall-back to the silent backend when no device opens.
#include <cstdlib>

#include "audio_fixture.h"

namespace tw::test {
namespace {

// Tests here change the SDL_AUDIODRIVER variable of the whole process, so the fixture saves it and
// puts it back for the tests that follow.
class AudioMixerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) {
            // Copied into a string, because a later setenv may overwrite what getenv points to.
            // The flag tells an unset variable from an empty one.
            saved_ = d;
            hadDriver_ = true;
        }
    }
    void TearDown() override {
        // The mixer is shut down first, while the driver variable it was opened with is still in
        // place.
        Audio::Shutdown();
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        AudioTest::TearDown();
    }
    std::string saved_;
    bool hadDriver_ = false;
};

TEST_F(AudioMixerTest, DummyDeviceSoundsVoicesAtAnyPitchAndHaltsThem) {
    // Must be set before the mixer backend opens, as SDL reads it when audio starts. The last
    // argument overwrites a value already there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::UseMixerBackend());
    EXPECT_STREQ(Audio::Backend().Name(), "mixer");
    EXPECT_EQ(AudioBackend::Silent(), nullptr);
    AddListener();
    AudioSource* jukebox = AddSource("Jukebox", kLong, true);
    jukebox->Play();
    jukebox->PlayOneShot(kShort);
    jukebox->SetPitch(2.0f);
    jukebox->PlayOneShot(kMedium, 0.5f);
    jukebox->SetPitch(0.5f);
    jukebox->PlayOneShot(kMedium, 0.5f);
    // The looping clip and three one-shots, started at pitch 1, 2 and 0.5.
    EXPECT_EQ(Audio::SoundingVoiceCount(), 4);
    // Only 0.04 s pass, less than the shortest of the four needs, so none has run out when the
    // count is checked again.
    Frames(2);
    jukebox->Pause();
    EXPECT_EQ(Audio::SoundingVoiceCount(), 4) << "paused channels stay taken";
    jukebox->UnPause();
    jukebox->Stop();
    EXPECT_EQ(Audio::SoundingVoiceCount(), 0);
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);

    // More voices than the first channels: the mixer makes room.
    for (int i = 0; i < 40; ++i) jukebox->PlayOneShot(kLong, 0.01f);
    // No frame runs in between, so none of the 40 can end before the count.
    EXPECT_EQ(Audio::SoundingVoiceCount(), 40);
    Audio::StopAll();
    EXPECT_EQ(Audio::SoundingVoiceCount(), 0);
}

TEST_F(AudioMixerTest, AClipTheMixerCannotDecodeIsLoggedAndStillKeepsTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::UseMixerBackend());
    AddListener();
    // Real Ogg pages around filler packets: the headers read, the audio does not decode.
    AudioClip::Register(AudioClip::Decode(OggBytes(4410, 22050), "Test/Filler"));
    AudioSource* src = AddSource("Speaker", "Test/Filler");
    LogCapture log;
    src->Play();
    // Starts again from zero with no frame between, so the 0.2 s (4410 / 22050) below count from
    // here.
    src->Play();
    EXPECT_EQ(log.Count("'Test/Filler' does not decode"), 1) << "once per clip";
    EXPECT_TRUE(src->IsPlaying()) << "game code sees the same as with a working clip";
    EXPECT_EQ(Audio::SoundingVoiceCount(), 0);
    Frames(11);  // 0.22 s > 0.2 s
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioMixerTest, NoDeviceFallsBackToTheSilentBackendWithALogLine) {
    // SDL knows no driver of this name, so opening the device fails on a machine with a sound card
    // too.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_FALSE(Audio::UseMixerBackend());
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Audio: no audio device ("));
    // Checked with ASSERT because the plays below are read from this backend.
    ASSERT_NE(AudioBackend::Silent(), nullptr);
    AddListener();
    AddSource("Bell", kShort)->Play();
    EXPECT_EQ(Silent().PlaysOf(kShort).size(), 1u);
}

}  // namespace
}  // namespace tw::test
