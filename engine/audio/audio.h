// Audio: the module's game-wide switches. Which backend sounds the voices (the
// mixer on the audio device, or the silent one that records), the master volume and
// the application pause. Until a backend is chosen the silent one runs. Nothing in
// audio reads scaled time: sounds go on at time scale 0.
//
// Sources and clips: audio_source.h, audio_listener.h, audio_clip.h; backends: backend.h.
#pragma once
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/backend.h"

namespace tw::Audio {

// Chooses a backend; done at start, since switching halts every sound.
// A fresh silent backend (empty records): headless runs and tests.
void UseSilentBackend();
// The audio device through the mixer. False, with one log line saying why, when there
// is no device: the silent backend runs instead.
bool UseMixerBackend();
// Closes the device (the platform calls it at exit); the silent backend runs afterwards.
void Shutdown();
AudioBackend& Backend();

// Scales every sound, 0..1 (clamped; default 1); applies at once to sounding voices.
void SetMasterVolume(float volume);
float MasterVolume();
// Application pause (backgrounded, focus lost): every sound holds and its clock stops;
// resuming goes on where each was (sounds paused by their source stay paused).
void Pause(bool paused);
bool IsPaused();
// Halts every sound of every source.
void StopAll();
// Voices the engine counts as playing now (not run out, not stopped), paused ones included.
int ActiveVoiceCount();
// Of those, the ones the backend itself still sounds (the mixer asks its channels).
int SoundingVoiceCount();

}  // namespace tw::Audio
