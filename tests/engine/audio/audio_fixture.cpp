/*
 * Builds WAV and Ogg data in memory and sets up a world with known clips, so the tests need no
 * sound files. The byte writers feed the WAV and Ogg builders, and Fresh decodes three WAV strings
 * into registered clips. Tests then add a listener and sources, run frames to move the clock, and
 * read what the silent backend recorded.
 */
#include "audio_fixture.h"

namespace tw::test {

void Put16(std::string& s, uint32_t v) { s += {char(v & 0xff), char((v >> 8) & 0xff)}; }
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

std::string WavBytes(int frames, int rate, int channels, int bits) {
    // Bytes in one sample frame: 1 channel at 16 bits gives 2, so 8000 Hz makes a byte rate of
    // 16000.
    uint32_t block = uint32_t(channels * bits / 8);
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < bits / 8; ++b) data.push_back(char((i / 8) % 2 ? 0x10 : 0xf0));
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. 800 mono
    // 16-bit frames give 36 + 1600 = 1636.
    Put32(w, uint32_t(36 + data.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, uint32_t(channels));
    Put32(w, uint32_t(rate));
    Put32(w, uint32_t(rate) * block);
    Put16(w, block);
    Put16(w, uint32_t(bits));
    w += "data";
    Put32(w, uint32_t(data.size()));
    return w + data;
}

std::string OggPage(uint8_t flags, int64_t granule, uint32_t serial, uint32_t sequence, const std::string& body) {
    std::string p = "OggS";
    p.push_back('\0');
    p.push_back(char(flags));
    Put32(p, uint32_t(uint64_t(granule) & 0xffffffffu));
    Put32(p, uint32_t(uint64_t(granule) >> 32));
    Put32(p, serial);
    Put32(p, sequence);
    Put32(p, 0);  // checksum, filled below
    std::string lacing;
    size_t left = body.size();
    // A value under 255 ends the packet: 300 bytes give 255, 45; 255 bytes give 255, 0; an empty
    // body gives one 0. The count must fit one byte, so a body can have at most 65024 bytes.
    do {
        size_t n = left < 255 ? left : 255;
        lacing.push_back(char(n));
        left -= n;
        if (n < 255) break;
    } while (true);
    p.push_back(char(lacing.size()));
    p += lacing + body;
    uint32_t crc = 0;
    for (unsigned char byte : p) {
        crc ^= uint32_t(byte) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // The checksum is taken while its field is still zero, then stored at byte 22, after 4 + 1 + 1
    // + 8 + 4 + 4 bytes.
    for (int i = 0; i < 4; ++i) p[22 + size_t(i)] = char((crc >> (8 * i)) & 0xff);
    return p;
}

std::string VorbisIdPacket(int channels, int rate) {
    std::string v = "\x01vorbis";
    Put32(v, 0);  // version
    v.push_back(char(channels));
    Put32(v, uint32_t(rate));
    Put32(v, 0);
    Put32(v, 64000);  // nominal bitrate
    Put32(v, 0);
    v.push_back(char(0xb8));  // block sizes 256 / 2048
    v.push_back(char(1));     // framing
    return v;
}

std::string OggBytes(int64_t frames, int rate, int channels) {
    const uint32_t serial = 0x5eed;
    std::string comment = "\x03vorbis" + std::string(12, '\0') + "\x01";
    return OggPage(2, 0, serial, 0, VorbisIdPacket(channels, rate)) + OggPage(0, 0, serial, 1, comment) +
           OggPage(0, frames / 2, serial, 2, std::string(300, 'a')) + OggPage(0, -1, serial, 3, std::string(40, 'b')) +
           OggPage(4, frames, serial, 4, std::string(90, 'c'));
}

void AudioTest::Fresh() {
    // The reset must come first, since it would drop clips registered before it.
    World::Reset();
    Audio::UseSilentBackend();
    AudioClip::Register(AudioClip::Decode(WavBytes(800), kShort));
    AudioClip::Register(AudioClip::Decode(WavBytes(2000), kMedium));
    AudioClip::Register(AudioClip::Decode(WavBytes(8000), kLong));
}

void AudioTest::TearDown() { World::Reset(); }

SilentAudioBackend& AudioTest::Silent() const {
    if (SilentAudioBackend* s = AudioBackend::Silent()) return *s;
    ADD_FAILURE() << "the silent backend is not in use";
    static SilentAudioBackend none;
    return none;
}

GameObject* AudioTest::AddListener(const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->AddComponent<AudioListener>();
    return g;
}

AudioSource* AudioTest::AddSource(const std::string& name, const std::string& clip, bool loop) {
    GameObject* g = GameObject::Create(name);
    auto* s = g->AddComponent<AudioSource>();
    // With no clip yet when the component is added, playOnAwake has nothing to start, so only a
    // test's own calls are recorded.
    s->SetClip(clip);
    s->SetLoop(loop);
    return s;
}

void AudioTest::Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
}

}  // namespace tw::test
