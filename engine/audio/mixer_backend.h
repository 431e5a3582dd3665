// The SDL2_mixer backend behind the AudioBackend interface; internal to the audio
// module (Audio::UseMixerBackend opens it). No SDL type leaves mixer_backend.cpp.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/backend.h"

namespace tw::detail {

// Opens the audio device (44.1 kHz, 16-bit stereo); nullptr with `why` set when there
// is no device or the mixer will not start. SDL_AUDIODRIVER picks the driver as usual.
std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& why);

}  // namespace tw::detail
