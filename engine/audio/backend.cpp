/*
 * Plays nothing and keeps a list of the voices that would be sounding, plus histories of plays and
 * stops. A start goes into both the play history and the sounding list; later calls find the voice
 * in that list by its id and change or remove it. An id that is not in the list is ignored.
 */
#include "engine/audio/backend.h"

#include <algorithm>

namespace tw {

namespace {
// Trims in blocks, so the records are not shifted on every add: at 1024 records the oldest 512 go,
// and the caller's push then makes 513.
template <class T>
void Keep(std::vector<T>& records) {
    constexpr size_t kKept = SilentAudioBackend::kKeptRecords;
    if (records.size() >= 2 * kKept) records.erase(records.begin(), records.begin() + std::ptrdiff_t(kKept));
}
}  // namespace

bool SilentAudioBackend::Start(const VoiceStart& v) {
    std::string clip = v.clip ? v.clip->Name() : "";
    Keep(played_);
    played_.push_back(PlayRecord{v.id, clip, v.source, v.volume, v.pan, v.pitch, v.loop, v.oneShot});
    sounding_.push_back(VoiceRecord{v.id, clip, v.source, v.volume, v.pan, false, v.oneShot});
    return true;
}

void SilentAudioBackend::Stop(VoiceId id) {
    auto it = std::find_if(sounding_.begin(), sounding_.end(), [&](const VoiceRecord& s) { return s.voice == id; });
    if (it == sounding_.end()) return;
    Keep(stopped_);
    stopped_.push_back(StopRecord{id, it->clip, it->source});
    sounding_.erase(it);
}

// Leaves no StopRecord, which is how a natural end differs from a halt.
void SilentAudioBackend::Release(VoiceId id) {
    sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(),
                                   [&](const VoiceRecord& s) { return s.voice == id; }),
                    sounding_.end());
}

void SilentAudioBackend::SetMix(VoiceId id, float volume, float pan) {
    for (VoiceRecord& s : sounding_)
        if (s.voice == id) s.volume = volume, s.pan = pan;
}

void SilentAudioBackend::SetPaused(VoiceId id, bool paused) {
    for (VoiceRecord& s : sounding_)
        if (s.voice == id) s.paused = paused;
}

// Goes through Stop so that each voice gets its StopRecord; the front entry goes each time, so the
// loop ends.
void SilentAudioBackend::StopAll() {
    while (!sounding_.empty()) Stop(sounding_.front().voice);
}

bool SilentAudioBackend::IsSounding(VoiceId id) const { return Find(id) != nullptr; }

std::vector<SilentAudioBackend::PlayRecord> SilentAudioBackend::PlaysOf(const std::string& clip) const {
    std::vector<PlayRecord> out;
    for (const PlayRecord& p : played_)
        if (p.clip == clip) out.push_back(p);
    return out;
}

const SilentAudioBackend::VoiceRecord* SilentAudioBackend::Find(VoiceId id) const {
    for (const VoiceRecord& s : sounding_)
        if (s.voice == id) return &s;
    return nullptr;
}

void SilentAudioBackend::ClearRecords() {
    played_.clear();
    stopped_.clear();
}

}  // namespace tw
