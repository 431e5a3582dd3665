// A short silent clip for the character tests: sources find their clip by name without
// any file on disk.
#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"

namespace tw::game::test {

// A short silent WAV registered under `name`, so sources find their clip without files.
inline void RegisterClip(const std::string& name) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(char(v & 0xff));
        s.push_back(char(v >> 8));
    };
    const uint32_t samples = 8000;
    std::string w = "RIFF";
    u32(w, 36 + samples * 2);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);
    u16(w, 1);
    u32(w, 8000);
    u32(w, 16000);
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, samples * 2);
    w.append(samples * 2, '\0');
    AudioClip::Register(AudioClip::Decode(w, name));
}

}  // namespace tw::game::test
