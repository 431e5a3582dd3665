/*
 * Simulates particles on the CPU: each step ages and moves the live ones, runs the emission clock,
 * then checks whether the system has finished. The clock turns elapsed time into spans of a cycle,
 * and each span spawns particles from the steady rate and from bursts. Play, Stop and Pause only
 * set flags that the next Simulate acts on, whereas Emit and Clear change the particle list at
 * once. Settings are read afresh at each use, so edits take effect while the system runs.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"

namespace tw {

TW_REGISTER_ENUM(ParticleShape, {{"Cone", 0}, {"Sphere", 1}});
TW_REGISTER_ENUM(ParticleSpace, {{"Local", 0}, {"World", 1}});
TW_REGISTER_ENUM(ParticleStopAction, {{"None", 0}, {"Destroy", 1}, {"Disable", 2}});

TW_REGISTER_RECORD(ParticleBurst) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
}

TW_REGISTER(ParticleSystem) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("loop", &ParticleSystem::loop);
    t.Field("duration", &ParticleSystem::duration);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
    t.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("angle", &ParticleSystem::angle);
    t.Field("radius", &ParticleSystem::radius);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("stopAction", &ParticleSystem::stopAction);
    t.Op("Play", &ParticleSystem::Play);
    t.Op("Stop", &ParticleSystem::StopEmitting);
    t.Op("Pause", &ParticleSystem::Pause);
    t.Op("Clear", &ParticleSystem::Clear);
    t.Op("Emit", &ParticleSystem::Emit);
}

namespace {
// A cycle shorter than this would make the loop clock spin; scene data never means it.
constexpr float kMinDuration = 1e-3f;
// Bounds the cycles one step can wrap through (a huge step on a tiny looping cycle).
constexpr int kMaxCyclesPerStep = 1000;

bool Finite(float v) { return std::isfinite(v); }
}  // namespace

void ParticleSystem::OnEnable() {
    if (playOnAwake && !IsPlaying()) Play();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
    // Resuming leaves the cycle clock and the owed fraction as they were; only a start from a
    // stopped state resets them.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (emitting_) return;
    emitting_ = true;
    played_ = true;
    stopCalled_ = false;
    freshCycle_ = true;
    cycleTime_ = 0.0f;
    rateCarry_ = 0.0f;
}

void ParticleSystem::Stop(bool clearParticles) {
    emitting_ = false;
    // A system left paused would return early from Simulate, so its remaining particles would
    // never die and the stop action would not run.
    paused_ = false;
    stopCalled_ = true;
    if (clearParticles) Clear();
}

void ParticleSystem::StopEmitting() { Stop(false); }

void ParticleSystem::Pause() {
    // Pausing an idle system would make the next Play merely clear the flag instead of starting a
    // cycle.
    if (IsAlive()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int n) {
    if (n > 0) Spawn(n);
}

bool ParticleSystem::IsPlaying() const {
    if (paused_) return false;
    // After Stop this is false even while particles linger. Particles from Emit alone do not count
    // as playing, because played_ is set only by Play.
    return emitting_ || (played_ && !stopCalled_ && !particles_.empty());
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSpace::World) return p.position;
    return GetTransform().TransformPoint(p.position);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || !Finite(dt) || dt < 0.0f) return;
    // Old particles move before new ones are spawned, so a newborn keeps its full lifetime and
    // starting position until the next step.
    StepParticles(dt);
    if (emitting_) RunCycle(dt);
    FinishIfDone();
}

void ParticleSystem::RunCycle(float dt) {
    const float len = std::max(duration, kMinDuration);
    float left = dt;
    for (int cycles = 0; cycles < kMaxCyclesPerStep; ++cycles) {
        const float from = cycleTime_;
        // A step is cut at the cycle's end. With a length of 5, a clock at 4.9 and a dt of 0.3,
        // this pass covers 4.9 to 5 and the next covers 0 to 0.2.
        const float to = std::min(from + left, len);
        EmitBetween(from, to, freshCycle_);
        freshCycle_ = false;
        left -= to - from;
        cycleTime_ = to;
        if (to < len) return;
        if (!loop) {
            emitting_ = false;
            return;
        }
        cycleTime_ = 0.0f;
        freshCycle_ = true;
        // When a step ends exactly on the boundary, freshCycle_ stays set, so bursts at time 0
        // fire in the next step.
        if (left <= 0.0f) return;
    }
}

void ParticleSystem::EmitBetween(float from, float to, bool includeFrom) {
    if (Finite(rateOverTime) && rateOverTime > 0.0f) {
        rateCarry_ += rateOverTime * (to - from);
        // Only whole particles spawn and the rest is carried. At 10 per second and steps of 0.125
        // s, the first step owes 1.25, spawns 1 and keeps 0.25; the fourth reaches 2 and spawns 2.
        const int whole = int(std::floor(rateCarry_));
        rateCarry_ -= float(whole);
        if (whole > 0) Spawn(whole);
    }
    for (const ParticleBurst& b : bursts) {
        // The start of a span is normally left out because the previous span included it as its
        // end; otherwise a burst on a step boundary would fire twice. Only a fresh cycle includes
        // its start.
        const bool due = includeFrom ? (b.time >= from && b.time <= to) : (b.time > from && b.time <= to);
        if (due && b.count > 0) Spawn(b.count);
    }
}

void ParticleSystem::Spawn(int n) {
    // Room is negative if maxParticles was lowered below the live count; nothing spawns then, and
    // the surplus particles live out their time.
    const int room = std::max(0, maxParticles) - int(particles_.size());
    n = std::min(n, room);
    if (n <= 0) return;
    const float life = Finite(startLifetime) ? std::max(0.0f, startLifetime) : 0.0f;
    const float r = Finite(radius) ? std::max(0.0f, radius) : 0.0f;
    const Transform& tr = GetTransform();
    for (int i = 0; i < n; ++i) {
        Vec3 pos{0.0f}, dir{0.0f, 0.0f, 1.0f};
        if (shape == ParticleShape::Sphere) {
            pos = Random::InsideUnitSphere() * r;
            dir = Vec::Normalized(pos);
            // A radius of 0 puts every particle at the centre, where there is no outward
            // direction, so a random one is used.
            if (Vec::SqrMagnitude(dir) == 0.0f) dir = Random::OnUnitSphere();
        } else {
            const Vec2 disc = Random::InsideUnitCircle() * r;
            pos = Vec3{disc.x, disc.y, 0.0f};
            const float half = Mathf::Clamp(Finite(angle) ? angle : 0.0f, 0.0f, 180.0f);
            // Drawing z evenly between cos(half) and 1 spreads directions evenly over the cap,
            // where an evenly drawn angle would crowd the axis. An angle of 0 gives z = 1,
            // straight ahead; 90 gives a half sphere.
            const float z = Random::Range(std::cos(half * Mathf::Deg2Rad), 1.0f);
            const float phi = Random::Range(0.0f, 2.0f * Mathf::PI);
            const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = Vec3{s * std::cos(phi), s * std::sin(phi), z};
        }
        Particle p;
        const float speed = Finite(startSpeed) ? startSpeed : 0.0f;
        if (simulationSpace == ParticleSpace::World) {
            // The transform is applied once at birth, so later movement of the object leaves
            // world-space particles behind.
            p.position = tr.TransformPoint(pos);
            p.velocity = tr.TransformDirection(dir) * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        p.size = Finite(startSize) ? startSize : 0.0f;
        p.startLifetime = life;
        p.remainingLifetime = life;
        p.startColor = startColor;
        p.color = colorOverLifetime ? startColor * colorOverLifetimeStart : startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::StepParticles(float dt) {
    if (particles_.empty()) return;
    Vec3 gravity{0.0f, -kGravity * (Finite(gravityModifier) ? gravityModifier : 0.0f), 0.0f};
    // Local velocities are in the object's axes, so world down has to be turned into them for
    // particles to fall downwards under a tilted object.
    if (simulationSpace == ParticleSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (colorOverLifetime && p.startLifetime > 0.0f) {
            // With a lifetime of 5 and 4 remaining, age is 0.2. The test above avoids dividing by
            // a zero lifetime.
            const float age = 1.0f - p.remainingLifetime / p.startLifetime;
            p.color = p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, age);
        }
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());
}

void ParticleSystem::FinishIfDone() {
    if (!played_ || emitting_ || !particles_.empty()) return;
    // Cleared before the action so that it runs once per Play, not on every later step with an
    // empty list.
    played_ = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Destroy: World::Get().Destroy(&GetGameObject()); break;
        case ParticleStopAction::Disable: GetGameObject().SetActive(false); break;
    }
}

}  // namespace tw
