// Agents that walk on the baked surfaces: NavMeshAgent plans a path to a destination,
// moves its object along it each frame on scaled time, turns it towards its motion
// and steers around other agents.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace tw {

namespace navdetail {
struct AgentAccess;
}

// Walks its object over the nearest NavMeshSurface.
//
// Each frame (after Update and the PostUpdate tweens, before LateUpdate) the agents
// of a surface move together as one crowd: they follow their paths and steer around
// each other without overlapping, then their transforms are set to the result (on the
// surface: the object's position is the agent's feet). Code that moves the transform moves the
// agent there, as Warp does.
//
// Destinations: SetDestination maps the point onto the agent's surface (the walkable
// point nearest it, however far). When that point cannot be reached (walled off, on
// a table, another island) the agent walks to the reachable point nearest it and
// PathStatus reads Partial. The path is planned over the next frames (PathPending).
// Arrival: within stoppingDistance (plus 2 cm) of the end of the path, or within
// stoppingDistance plus its diameter when walls or other agents (one standing on the
// spot) keep it from getting any nearer for a quarter second. The path is then
// cleared (HasPath false) and the agent comes to rest.
//
// Switched off (disabled, or its object inactive) the agent leaves its crowd and stands
// still; switched on again it goes on to the destination it had. An agent that finds
// no surface within reach logs once and waits for one.
//
// Settings (scene files; metres, seconds, degrees):
//   speed             3.5   top speed, m/s
//   angularSpeed      120   turning speed, degrees/s
//   acceleration      8     speeding up and slowing down, m/s^2
//   stoppingDistance  0     how near the end of the path counts as arrived
//   radius            0.5   room it keeps from other agents (the surface's agentRadius
//                           keeps it from walls)
//   height            2
//   autoBraking       true  slow down to stop at the end of the path; without it the
//                           agent runs at full speed until it arrives, then stops under
//                           `acceleration` and may overrun
//   enabled           (Behaviour)
// A setting out of range logs a warning and the default is used.
class NavMeshAgent : public Behaviour {
    TW_TYPE(NavMeshAgent, Behaviour)

public:
    ~NavMeshAgent() override;

    // Sets where to go; false (logged) for a point that is not finite, an agent that is
    // off, or one that is not on any surface.
    bool SetDestination(glm::vec3 point);
    // Where it is going: the destination mapped onto the surface; its own position
    // when it has none.
    glm::vec3 Destination() const;
    // Metres left along the path; after arrival what was left then; 0 without a
    // destination; infinity while the path is being planned.
    float RemainingDistance() const { return remainingDistance_; }
    // A destination was set and its path is not planned yet.
    bool PathPending() const { return pathPending_; }
    // It has a planned path it has not finished.
    bool HasPath() const { return hasPath_; }
    // Of the latest path; Invalid before any.
    NavPathStatus PathStatus() const { return pathStatus_; }
    // A stopped agent slows down (under acceleration) and stays, keeping its path.
    bool IsStopped() const { return isStopped_; }
    void SetStopped(bool stopped) { isStopped_ = stopped; }
    void Stop() { isStopped_ = true; }
    void Resume() { isStopped_ = false; }
    // World velocity of the latest frame, m/s.
    glm::vec3 Velocity() const { return velocity_; }
    // Puts the agent (and its object) on the walkable point nearest `point` (within
    // 1 m sideways, 2 m up or down); it goes on to its destination from there.
    // False (logged) when no surface is there.
    bool Warp(glm::vec3 point);
    // Forgets the destination and the path; the agent comes to rest.
    void ResetPath();
    // It stands on a surface (found one and is on).
    bool IsOnNavMesh() const { return surfaceSerial_ != 0; }

    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    void SetAcceleration(float a) { acceleration_ = a; }
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float d) { stoppingDistance_ = d; }
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    void SetHeight(float h) { height_ = h; }
    void SetAutoBraking(bool on) { autoBraking_ = on; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct navdetail::AgentAccess;
    struct Checked;
    Checked CheckedSettings();
    bool Attach(glm::vec3 at);
    void Detach();
    bool RequestTarget();
    // Puts the object at the agent's place, turned towards its motion by at most maxTurn.
    void MoveTransform(glm::vec3 position, glm::vec3 velocity, float maxTurnDegrees);

    // Settings.
    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool autoBraking_ = true;

    // State (the readable part is registered for scripts).
    bool isStopped_ = false;
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool needRequest_ = false;
    bool partialTarget_ = false;   // the destination is off the agent's island
    glm::vec3 requested_{0.0f};    // as given to SetDestination
    glm::vec3 destination_{0.0f};  // mapped onto the surface
    uint64_t surfaceSerial_ = 0;   // 0: not on a surface
    uint64_t crowdGeneration_ = 0;
    uint64_t writtenStamp_ = 0;  // transform stamp after the agent's own write
    glm::vec3 velocity_{0.0f};
    float remainingDistance_ = 0.0f;
    float bestRemaining_ = 0.0f;  // nearest it got to the end of this path
    float stalled_ = 0.0f;        // seconds without getting nearer
    bool pathPending_ = false;
    bool hasPath_ = false;
    NavPathStatus pathStatus_ = NavPathStatus::Invalid;
    bool warnedNoSurface_ = false;
    bool warnedSettings_ = false;
};

}  // namespace tw
