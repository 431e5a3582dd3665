/*
 * Keeps the table of voices that are sounding or held, and tells the current backend when to
 * start, stop, pause or remix each one. Sources reach the table through the detail::Voices
 * functions; the Audio functions act on the whole table. Whether a voice has ended is worked out
 * from real time and clip length, not asked of the backend. A frame-end hook drops finished and
 * orphaned voices and sends changed mixes. All of this shares one lazily created state, which also
 * holds the master volume and the application pause.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/mixer_backend.h"
#include "engine/audio/voices.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace tw {
namespace {

struct Voice {
    VoiceId id = 0;
    ObjectId owner;
    AudioClipPtr clip;
    // Volume factor given at start; MixOf multiplies it with the source's current volume.
    float scale = 1;
    float pitch = 1;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;         // by its source
    double played = 0;           // seconds sounded before `runningSince`
    double runningSince = -1;    // real time it last went on; negative while held
    float volume = -1, pan = 0;  // last mix sent to the backend

    // Started at 10 and held at 12.5, a voice has played = 2.5; resumed at 20, it reports 2.5 + 1
    // = 3.5 at time 21.
    double Elapsed(double now) const { return played + (runningSince >= 0 ? now - runningSince : 0.0); }
    // Real seconds, not clip seconds: a 3 second clip at pitch 1.5 is over after 2. Start keeps
    // pitch at 0.1 or more, so this never divides by zero.
    double Duration() const { return clip->Length() / pitch; }
    // A looping voice never runs out; a clip of length 0 that does not loop has run out at once.
    bool RanOut(double now) const { return !loop && Elapsed(now) >= Duration(); }
};

struct State {
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    std::vector<Voice> voices;  // in start order
    VoiceId nextId = 1;
    float master = 1;
    bool appPaused = false;
};

void Update();

// Made on first use and never freed: sources destroyed while the program exits
// still find it (and only touch it when it exists, see Voices::Stop).
State* gState = nullptr;

State& S() {
    if (!gState) {
        gState = new State();
        // gState is already set here, so the hook and the reset handler find it through S()
        // without creating it again. A reset keeps the backend and the id counter.
        World::Get().AddHook(Phase::FrameEnd, [] { Update(); });
        World::AddResetHandler([] {
            Audio::StopAll();
            S().master = 1;
            S().appPaused = false;
        });
    }
    return *gState;
}

double Now() { return Time::RealtimeSinceStartup(); }

// Settings come straight from scene files and scripts: a value that is not a number
// takes its default, and every value is clamped where it is used.
float Sane(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// Voices hold an id instead of a pointer, so a source that is gone shows up as null here.
AudioSource* OwnerOf(const Voice& v) { return Ref<AudioSource>::FromId(v.owner).Get(); }

// What the listener hears of a voice: volume and pan. Silence without a listener.
void MixOf(const Voice& v, const AudioListener* listener, float& volume, float& pan) {
    volume = 0;
    pan = 0;
    const AudioSource* src = OwnerOf(v);
    if (!src || !listener || src->Mute()) return;
    // The scale may exceed 1 and lift a quiet source, but the product is capped: volume 0.25 with
    // scale 2 gives 0.5, with scale 8 gives 1.
    volume = std::min(1.0f, S().master * Sane(src->Volume(), 0, 1, 1) * v.scale);
    float blend = Sane(src->SpatialBlend(), 0, 1, 0);
    if (blend <= 0) return;
    const Transform& ears = listener->GetTransform();
    glm::vec3 local = ears.InverseTransformDirection(src->GetTransform().Position() - ears.Position());
    float d = glm::length(local);
    float nearest = Sane(src->MinDistance(), 0.01f, 1e6f, 1);
    float farthest = Sane(src->MaxDistance(), nearest, 1e9f, 500);
    // Falls off as nearest / distance and stops falling at the far distance. With nearest 1 and
    // distance 4 this is 0.25; a blend of 0.5 then gives a factor of 1 - 0.75 * 0.5 = 0.625.
    float attenuation = d <= nearest ? 1.0f : nearest / std::min(d, farthest);
    volume *= 1.0f + (attenuation - 1.0f) * blend;
    // Pan is the sideways share of the direction in the listener's space. A source right at the
    // listener has no direction and stays centred.
    if (d > 1e-4f) pan = blend * std::clamp(local.x / d, -1.0f, 1.0f);
}

void PushMix(Voice& v, const AudioListener* listener) {
    float volume, pan;
    MixOf(v, listener, volume, pan);
    // The backend hears only of changes; Start fills in the first mix, so an unchanged voice costs
    // no call.
    if (volume == v.volume && pan == v.pan) return;
    v.volume = volume;
    v.pan = pan;
    S().backend->SetMix(v.id, volume, pan);
}

// Stops or restarts a voice's clock and the backend together. Asking for the state it is already
// in does nothing, which lets the source's pause and the application's overlap without counting
// time twice.
void Hold(Voice& v, bool held, double now) {
    bool isHeld = v.runningSince < 0;
    if (held == isHeld) return;
    if (held) {
        v.played += now - v.runningSince;
        v.runningSince = -1;
    } else {
        v.runningSince = now;
    }
    S().backend->SetPaused(v.id, held);
}

// Once per frame, after the deferred work: voices whose clip ran out are released,
// and the mix follows the listener, the sources' settings and their positions.
void Update() {
    State& s = S();
    double now = Now();
    const AudioListener* listener = AudioListener::Current();
    std::vector<Voice> keep;
    keep.reserve(s.voices.size());
    for (Voice& v : s.voices) {
        // A missing owner is tested first, so its voice is stopped even when the clip has run out
        // too. Voices kept stay in start order.
        if (!OwnerOf(v)) {
            s.backend->Stop(v.id);
        } else if (v.RanOut(now)) {
            s.backend->Release(v.id);
        } else {
            PushMix(v, listener);
            keep.push_back(std::move(v));
        }
    }
    s.voices.swap(keep);
}

template <class F>
void ForOwner(ObjectId owner, F&& fn) {
    // The callback must not add or remove voices, since that would invalidate this loop.
    for (Voice& v : S().voices)
        if (v.owner == owner) fn(v);
}

}  // namespace

// ------------------------------------------------------------------ voice table
namespace detail::Voices {

VoiceId Start(AudioSource& owner, const AudioClipPtr& clip, float volumeScale, bool oneShot, bool loop) {
    State& s = S();
    Voice v;
    v.id = s.nextId++;
    v.owner = owner.Id();
    v.clip = clip;
    v.scale = Sane(volumeScale, 0, 1e3f, 1);
    // Pitch is fixed for the voice's life, because the clock and the clip time depend on it; later
    // changes to the source affect only new voices.
    v.pitch = Sane(owner.Pitch(), 0.1f, 3.0f, 1);
    v.oneShot = oneShot;
    v.loop = loop && !oneShot;
    v.runningSince = Now();
    // Mixed before the backend starts the voice, so it begins at the right volume and pan.
    MixOf(v, AudioListener::Current(), v.volume, v.pan);
    VoiceStart start;
    start.id = v.id;
    start.clip = clip;
    start.source = owner.GetGameObject().Name();
    start.volume = v.volume;
    start.pan = v.pan;
    start.pitch = v.pitch;
    start.loop = v.loop;
    start.oneShot = oneShot;
    s.backend->Start(start);
    // Started during an application pause, the voice waits at 0. Its own paused flag stays false,
    // so ending the application pause sets it going.
    if (s.appPaused) {
        v.played = 0;
        v.runningSince = -1;
        s.backend->SetPaused(v.id, true);
    }
    s.voices.push_back(std::move(v));
    return s.voices.back().id;
}

void Stop(ObjectId owner, bool oneShotsToo) {
    // Returning here keeps a source's destructor from creating the state and its hooks.
    if (!gState) return;  // nothing ever played
    State& s = *gState;
    double now = Now();
    std::vector<Voice> keep;
    for (Voice& v : s.voices) {
        bool mine = v.owner == owner && (oneShotsToo || !v.oneShot);
        if (!mine) {
            keep.push_back(std::move(v));
        } else if (v.RanOut(now)) {
            s.backend->Release(v.id);
        } else {
            s.backend->Stop(v.id);
        }
    }
    s.voices.swap(keep);
}

void SetPaused(ObjectId owner, bool paused) {
    State& s = S();
    double now = Now();
    ForOwner(owner, [&](Voice& v) {
        if (v.paused == paused || v.RanOut(now)) return;
        v.paused = paused;
        // Unpausing a source during an application pause clears its flag but leaves the voice held
        // until that pause ends.
        Hold(v, paused || s.appPaused, now);
    });
}

bool IsPlaying(ObjectId owner) {
    double now = Now();
    bool playing = false;
    // The application pause is not considered: a voice held only by it still counts as playing.
    // One-shots count too.
    ForOwner(owner, [&](Voice& v) { playing = playing || (!v.paused && !v.RanOut(now)); });
    return playing;
}

double OwnClipTime(ObjectId owner) {
    double now = Now(), t = 0;
    ForOwner(owner, [&](Voice& v) {
        if (v.oneShot || v.RanOut(now)) return;
        // Converts real seconds to clip seconds: 1.5 seconds at pitch 2 is 3.0, which a looping 2
        // second clip wraps to 1.0. Without a live voice of the source's own the result is 0.
        t = v.Elapsed(now) * v.pitch;
        double length = v.clip->Length();
        if (v.loop && length > 0) t = std::fmod(t, length);
    });
    return t;
}

}  // namespace detail::Voices

// ------------------------------------------------------------------ Audio
namespace Audio {

namespace {
void Install(std::unique_ptr<AudioBackend> backend) {
    State& s = S();
    // The voices are stopped while the backend that started them is still in place.
    StopAll();
    s.backend.reset();  // a device closes before the next one opens
    s.backend = std::move(backend);
}
}  // namespace

void UseSilentBackend() { Install(std::make_unique<SilentAudioBackend>()); }

bool UseMixerBackend() {
    if (std::string(S().backend->Name()) == "mixer") return true;
    // Going silent first closes the old backend before a device is opened, and leaves a working
    // one in place if opening fails.
    Install(std::make_unique<SilentAudioBackend>());
    std::string why;
    std::unique_ptr<AudioBackend> mixer = detail::OpenMixerBackend(why);
    if (!mixer) {
        Log::Warning("Audio: no audio device (" + why + "); sounds play silently");
        return false;
    }
    Install(std::move(mixer));
    return true;
}

void Shutdown() { Install(std::make_unique<SilentAudioBackend>()); }

AudioBackend& Backend() { return *S().backend; }

void SetMasterVolume(float volume) {
    State& s = S();
    s.master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    const AudioListener* listener = AudioListener::Current();
    // Pushed now instead of waiting for the next frame end.
    for (Voice& v : s.voices) PushMix(v, listener);
}

float MasterVolume() { return S().master; }

void Pause(bool paused) {
    State& s = S();
    if (s.appPaused == paused) return;
    s.appPaused = paused;
    double now = Now();
    // A voice its source paused stays held when the application resumes.
    for (Voice& v : s.voices) Hold(v, paused || v.paused, now);
}

bool IsPaused() { return S().appPaused; }

void StopAll() {
    State& s = S();
    s.voices.clear();
    s.backend->StopAll();
}

int ActiveVoiceCount() {
    double now = Now();
    int n = 0;
    for (const Voice& v : S().voices)
        if (!v.RanOut(now)) ++n;
    return n;
}

int SoundingVoiceCount() {
    int n = 0;
    for (const Voice& v : S().voices)
        if (S().backend->IsSounding(v.id)) ++n;
    return n;
}

}  // namespace Audio

// Null while another kind of backend is installed.
SilentAudioBackend* AudioBackend::Silent() { return dynamic_cast<SilentAudioBackend*>(&Audio::Backend()); }

}  // namespace tw
