/*
 * Sounds voices on SDL_mixer channels. Opening the device yields a backend that decodes a clip on
 * first use, makes a resampled copy for each other pitch, and plays it on a free channel. Two
 * tables link voices and channels in both directions and must change together; a voice missing
 * from them is ignored by later calls. The decoded chunks belong to the backend and live until
 * StopAll, which the destructor runs before it closes the device.
 */
#include "engine/audio/mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace tw::detail {
namespace {

constexpr int kFirstChannels = 16;

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64; values outside are clamped first.
int MixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class MixerBackend final : public AudioBackend {
public:
    MixerBackend(Uint16 format, int channels) : format_(format), deviceChannels_(channels) {
        // The table takes its size from the count the mixer really allocated, as its indices are
        // used as channel numbers.
        channelVoice_.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
    }
    ~MixerBackend() override {
        // Halts the channels and frees the chunks while the mixer is still open; the rest undoes
        // OpenMixerBackend in reverse order.
        StopAll();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "mixer"; }

    bool Start(const VoiceStart& v) override {
        if (!v.clip) return false;
        Mix_Chunk* chunk = ChunkFor(*v.clip, v.pitch);
        if (!chunk) return false;
        int ch = FreeChannel();
        // Set before playing, so the first samples already have the right volume and pan.
        ApplyMix(ch, v.volume, v.pan);
        if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) < 0) {
            Log::Warning("Audio mixer: '" + v.clip->Name() + "' on " + v.source + " does not play: " + Mix_GetError());
            return false;
        }
        // Entered only once the channel plays: a failed start leaves no entry, and Stop or SetMix
        // on that id then does nothing.
        channelVoice_[size_t(ch)] = v.id;
        voiceChannel_[v.id] = ch;
        return true;
    }

    void Stop(VoiceId id) override {
        int ch = ChannelOf(id);
        if (ch < 0) return;
        Mix_HaltChannel(ch);
        Forget(id, ch);
    }

    // Drops the link without halting, so the tail of the clip still plays out. FreeChannel skips
    // the channel until it falls silent.
    void Release(VoiceId id) override {
        int ch = ChannelOf(id);
        if (ch >= 0) Forget(id, ch);
    }

    void SetMix(VoiceId id, float volume, float pan) override {
        int ch = ChannelOf(id);
        if (ch >= 0) ApplyMix(ch, volume, pan);
    }

    void SetPaused(VoiceId id, bool paused) override {
        int ch = ChannelOf(id);
        if (ch < 0) return;
        if (paused)
            Mix_Pause(ch);
        else
            Mix_Resume(ch);
    }

    void StopAll() override {
        // Channel -1 means all of them, which also reaches released voices that the tables no
        // longer know. It comes before the chunks they play are freed.
        Mix_HaltChannel(-1);
        std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
        voiceChannel_.clear();
        for (auto& [key, chunk] : chunks_) Mix_FreeChunk(chunk);
        chunks_.clear();
        // Clips that failed to decode get another try, and another log line, after this.
        undecodable_.clear();
    }

    bool IsSounding(VoiceId id) const override {
        int ch = ChannelOf(id);
        return ch >= 0 && Mix_Playing(ch) != 0;
    }

private:
    int ChannelOf(VoiceId id) const {
        auto it = voiceChannel_.find(id);
        return it == voiceChannel_.end() ? -1 : it->second;
    }

    void Forget(VoiceId id, int ch) {
        voiceChannel_.erase(id);
        // Clears the entry only if it still names this voice, so another voice's entry on the
        // channel is left alone.
        if (channelVoice_[size_t(ch)] == id) channelVoice_[size_t(ch)] = 0;
    }

    // A channel not sounding anything (a paused one still counts as busy); more
    // channels when every one is taken.
    int FreeChannel() {
        for (size_t ch = 0; ch < channelVoice_.size(); ++ch) {
            // Asks the mixer, not the table: a released voice has entry 0 while its tail still
            // sounds.
            if (Mix_Playing(int(ch))) continue;
            if (VoiceId old = channelVoice_[ch]) Forget(old, int(ch));  // ran out before the engine's clock said so
            return int(ch);
        }
        // With 16 channels all busy the count doubles to 32, and channel 16, the first new one, is
        // returned.
        int first = int(channelVoice_.size());
        channelVoice_.resize(size_t(Mix_AllocateChannels(first * 2)), 0);
        return first;
    }

    static void ApplyMix(int ch, float volume, float pan) {
        Mix_Volume(ch, MixVolume(volume));
        // The side the sound leans to stays full and the other fades: pan 0.5 gives left 128 and
        // right 255, pan 1 gives 0 and 255.
        float p = std::clamp(pan, -1.0f, 1.0f);
        // Constant sum across the two sides; (255, 255) also removes the panning effect.
        auto left = Uint8(std::lround(255 * std::min(1.0f, 1.0f - p)));
        auto right = Uint8(std::lround(255 * std::min(1.0f, 1.0f + p)));
        Mix_SetPanning(ch, left, right);
    }

    // The decoded clip at this pitch, decoded once per clip and pitch (in hundredths).
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
        // A whole number makes a stable map key, and close pitches share one chunk: 1.234 and 1.23
        // both become 123.
        int cents = int(std::lround(std::clamp(pitch, 0.1f, 3.0f) * 100));
        if (format_ != AUDIO_S16SYS) cents = 100;  // resampling below handles 16-bit samples only
        auto key = std::make_pair(clip.Serial(), cents);
        if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
        if (undecodable_.count(clip.Serial())) return nullptr;
        Mix_Chunk* base = nullptr;
        // Other pitches are made from the chunk at 100, so a clip heard at several pitches is
        // decoded just once.
        if (auto it = chunks_.find({clip.Serial(), 100}); it != chunks_.end()) {
            base = it->second;
        } else {
            SDL_RWops* rw = SDL_RWFromConstMem(clip.Bytes().data(), int(clip.Bytes().size()));
            // The 1 makes the mixer close rw, on failure too. The samples come back converted to
            // the device's format, which Resampled relies on.
            base = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!base) {
                Log::Error("Audio mixer: '" + clip.Name() + "' does not decode: " + Mix_GetError());
                undecodable_.insert(clip.Serial());
                return nullptr;
            }
            chunks_[{clip.Serial(), 100}] = base;
        }
        if (cents == 100) return base;
        Mix_Chunk* pitched = Resampled(*base, cents / 100.0);
        // Falls back to normal speed. The base is not stored under this key, since StopAll frees
        // every entry and would free it twice.
        if (!pitched) return base;
        chunks_[key] = pitched;
        return pitched;
    }

    // Linear resampling of interleaved 16-bit frames: playing `pitch` times faster.
    Mix_Chunk* Resampled(const Mix_Chunk& base, double pitch) const {
        size_t channels = size_t(std::max(1, deviceChannels_));
        // A frame is one 2-byte sample per channel. In stereo 176400 bytes are 44100 frames, and
        // pitch 2 turns them into 22050.
        size_t frames = base.alen / (2 * channels);
        size_t outFrames = size_t(double(frames) / pitch);
        // Interpolation needs two neighbours; with fewer frames, frames - 2 below would wrap
        // around.
        if (frames < 2 || outFrames < 1) return nullptr;
        const auto* in = reinterpret_cast<const Sint16*>(base.abuf);
        auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * channels * 2));
        if (!out) return nullptr;
        for (size_t i = 0; i < outFrames; ++i) {
            double at = double(i) * pitch;
            // Keeps i0 + 1 inside the clip, while the cap on t holds the last frame. With 4 frames
            // at pitch 0.5, output 7 reads at 3.5: i0 is 2 and t is 1, so it repeats frame 3.
            size_t i0 = std::min(size_t(at), frames - 2);
            double t = std::min(1.0, at - double(i0));
            for (size_t c = 0; c < channels; ++c) {
                double a = in[i0 * channels + c], b = in[(i0 + 1) * channels + c];
                out[i * channels + c] = Sint16(std::lround(a + (b - a) * t));
            }
        }
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), Uint32(outFrames * channels * 2));
        if (!chunk) {
            // The chunk would only have pointed at the samples, not copied them, so on failure
            // they are still ours to free.
            SDL_free(out);
            return nullptr;
        }
        chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
        return chunk;
    }

    Uint16 format_;
    int deviceChannels_;
    std::vector<VoiceId> channelVoice_;  // per mixer channel: the voice it sounds, 0 for none
    // The reverse of channelVoice_.
    std::map<VoiceId, int> voiceChannel_;
    std::map<std::pair<uint64_t, int>, Mix_Chunk*> chunks_;  // (clip serial, pitch in hundredths)
    std::set<uint64_t> undecodable_;                         // logged once, not tried again
};

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // Not fatal: WAV clips play without the OGG decoder.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("Audio mixer: no OGG support, WAV clips only: ") + Mix_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // The message is taken before the clean-up calls, which could replace it.
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may open with other values than were asked for, so the backend gets the actual
    // format and channel count.
    Mix_QuerySpec(&frequency, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("Audio mixer: " + std::string(driver ? driver : "?") + ", " + std::to_string(frequency) + " Hz, " +
              std::to_string(channels) + " channels");
    return std::make_unique<MixerBackend>(format, channels);
}

}  // namespace tw::detail
