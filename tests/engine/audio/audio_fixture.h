// Shared fixture of the audio tests: the silent backend, clips made in code from WAV
// bytes written by hand, and frames of real time.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw::test {

// Little-endian writers of the byte layouts the tests build by hand.
void Put16(std::string& s, uint32_t v);
void Put32(std::string& s, uint32_t v);

// A PCM WAV file: `frames` sample frames of a quiet square wave.
std::string WavBytes(int frames, int rate = 8000, int channels = 1, int bits = 16);

// One Ogg page with a correct checksum (computed here bit by bit). `granule` -1 means
// no packet ends on the page; flags: 2 begins the stream, 4 ends it.
std::string OggPage(uint8_t flags, int64_t granule, uint32_t serial, uint32_t sequence, const std::string& body);
// The Vorbis identification packet (30 bytes) for `channels` at `rate`.
std::string VorbisIdPacket(int channels, int rate);
// An Ogg Vorbis file whose pages say `frames` sample frames at `rate`: the header pages
// and two pages of filler packets (not decodable audio: only the page layer is real).
std::string OggBytes(int64_t frames, int rate = 22050, int channels = 1);

class AudioTest : public ::testing::Test {
protected:
    // Clips registered for every test: 0.1 s, 0.25 s and 1 s long.
    static constexpr const char* kShort = "Test/Short";
    static constexpr const char* kMedium = "Test/Medium";
    static constexpr const char* kLong = "Test/Long";

    void SetUp() override { Fresh(); }
    void TearDown() override;
    // World::Reset (which also drops registered clips), a fresh silent backend, the clips again.
    void Fresh();

    SilentAudioBackend& Silent() const;
    // An object with a listener, so sounds are heard.
    GameObject* AddListener(const std::string& name = "Ears");
    // An object with a source; the clip is set after AddComponent, as code would.
    AudioSource* AddSource(const std::string& name, const std::string& clip = "", bool loop = false);
    // `n` frames of 0.02 s real time each.
    static void Frames(int n);
};

}  // namespace tw::test
