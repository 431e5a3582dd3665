// Particle systems: a CPU simulation of small coloured quads (sparkles, hearts, splashes)
// that the renderer draws facing the camera. The simulation runs in the behaviour's
// Update on scaled time, so headless runs step it exactly as windowed ones do.
//
// Scene settings (ParticleSystem):
//   playOnAwake (bool, true)       start playing when the object becomes active
//   loop (bool, true)              restart the emission cycle after `duration`
//   duration (float s, 5)          length of one emission cycle
//   startLifetime (float s, 5)     life of each particle
//   startSpeed (float m/s, 5)      speed along the emission direction
//   startSize (float m, 1)         quad edge length
//   startColor (color, white)
//   colorOverLifetime (bool, false) tint from colorOverLifetimeStart to ...End over each life
//   colorOverLifetimeStart / colorOverLifetimeEnd (color, white / clear)
//   gravityModifier (float, 0)     times 9.81 m/s^2 downwards (world -y)
//   rateOverTime (float /s, 10)    continuous emission while the cycle runs
//   bursts ([{"time": s, "count": n}]) extra particles at a time of each cycle
//   maxParticles (int, 1000)       emissions beyond this many live particles are dropped
//   shape ("Cone" | "Sphere"), angle (cone half-angle, degrees, 25), radius (m, 1)
//     Cone: from a disc of `radius` in the local x-y plane, within `angle` of local +z.
//     Sphere: from inside a ball of `radius`, straight outwards.
//   simulationSpace ("Local" | "World")  Local particles move with the object
//   stopAction ("None" | "Destroy" | "Disable")  what happens to the object once the
//     system has stopped (Stop, or a non-looping cycle ended) and its last particle died
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace tw {

enum class ParticleShape { Cone, Sphere };
enum class ParticleSpace { Local, World };
enum class ParticleStopAction { None, Destroy, Disable };

// Extra particles emitted when the cycle clock passes `time` (each cycle of a looping system).
struct ParticleBurst {
    TW_RECORD_TYPE(ParticleBurst)
    float time = 0.0f;
    int count = 0;
};

// One live particle, as the renderer reads it.
struct Particle {
    Vec3 position{0.0f};         // in the system's simulation space (see ParticleSystem::WorldPosition)
    Vec3 velocity{0.0f};         // metres per second, same space
    Color color = Color::White;  // current colour, lifetime tint applied
    float size = 1.0f;           // quad edge length in metres
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    Color startColor = Color::White;
};

class ParticleSystem : public Behaviour {
    TW_TYPE(ParticleSystem, Behaviour)

public:
    bool IsScript() const override { return false; }

    // Starts (or resumes after Pause) the emission cycle; a stopped system restarts it at 0.
    void Play();
    // Ends emission; live particles run out their lives unless clearParticles.
    void Stop(bool clearParticles = false);
    // Stop() without clearing; the registered "Stop" operation.
    void StopEmitting();
    // Freezes the clock and every particle until Play.
    void Pause();
    // Removes every live particle (emission state unchanged).
    void Clear();
    // Emits n particles now, playing or not (still capped by maxParticles).
    void Emit(int n);

    // True from Play until Stop, or until a non-looping cycle ended and its last particle died.
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    // True while the cycle runs (emission on).
    bool IsEmitting() const { return emitting_ && !paused_; }
    // True while emitting or while any particle is alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int ParticleCount() const { return int(particles_.size()); }
    // Seconds into the current emission cycle.
    float Time() const { return cycleTime_; }

    // The live particles in emission order (renderer input); valid until the next simulation step.
    const std::vector<Particle>& Particles() const { return particles_; }
    // A particle's position in world space, whatever the simulation space.
    Vec3 WorldPosition(const Particle& p) const;
    // Advances the simulation by dt seconds (the behaviour calls it from Update).
    void Simulate(float dt);

    // Settings, public for code that builds systems (scene files use the names above).
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White;
    bool colorOverLifetime = false;
    Color colorOverLifetimeStart = Color::White;
    Color colorOverLifetimeEnd = Color::Clear;
    float gravityModifier = 0.0f;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25.0f;
    float radius = 1.0f;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleStopAction stopAction = ParticleStopAction::None;

    // Standard gravity the modifier scales, metres per second squared.
    static constexpr float kGravity = 9.81f;

    void OnEnable() override;
    void Update() override;

private:
    void Spawn(int n);
    void RunCycle(float dt);
    void EmitBetween(float from, float to, bool includeFrom);
    void StepParticles(float dt);
    void FinishIfDone();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool paused_ = false;
    bool played_ = false;      // Play happened since the last stop action
    bool stopCalled_ = false;  // Stop ended this run early
    bool freshCycle_ = false;  // bursts at time 0 of the cycle are still due
    float cycleTime_ = 0.0f;
    float rateCarry_ = 0.0f;  // fraction of a particle owed by the rate between steps
};

}  // namespace tw
