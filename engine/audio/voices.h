// The voice table behind AudioSource: every sound playing, its clock on real time,
// and the mix (volume, pan) pushed to the backend each frame. Internal to the audio
// module; game code goes through AudioSource and Audio.
#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/audio/backend.h"
#include "engine/core/object.h"

namespace tw {
class AudioSource;
}

namespace tw::detail::Voices {

// Starts `clip` on `owner` (own clip when !oneShot); the backend is told at once.
VoiceId Start(AudioSource& owner, const AudioClipPtr& clip, float volumeScale, bool oneShot, bool loop);
// Halts the owner's own clip, or every sound of it with oneShotsToo.
void Stop(ObjectId owner, bool oneShotsToo);
void SetPaused(ObjectId owner, bool paused);
bool IsPlaying(ObjectId owner);
// Seconds into the owner's own clip; 0 when it is not sounding.
double OwnClipTime(ObjectId owner);

}  // namespace tw::detail::Voices
