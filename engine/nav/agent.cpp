/*
 * Walks objects over navigation surfaces by keeping one Detour crowd agent for each enabled
 * NavMeshAgent and copying between the two. Sync pushes settings, speed and outside moves of the
 * transform into the crowd, Request hands over a destination the crowd does not have yet, and
 * Apply reads the crowd's result back into the transform and the path state. Sync's braking uses
 * the remaining distance stored by the previous Apply, so it runs a frame behind. The link to the
 * crowd is a surface serial looked up again at each use, not a pointer, so a surface may vanish
 * between steps. The transform's change stamp tells the agent's own writes from everyone else's.
 */
#include "engine/nav/agent.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/nav/detail/runtime.h"

namespace tw {

TW_REGISTER_ENUM(NavPathStatus, {{"Complete", 0}, {"Partial", 1}, {"Invalid", 2}});

// Scripts and scene files reach the raw members here, and the setters do not check either, so
// ranges are enforced when CheckedSettings copies the values for use.
TW_REGISTER(NavMeshAgent) {
    t.Field("speed", &NavMeshAgent::speed_);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed_);
    t.Field("acceleration", &NavMeshAgent::acceleration_);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance_);
    t.Field("radius", &NavMeshAgent::radius_);
    t.Field("height", &NavMeshAgent::height_);
    t.Field("autoBraking", &NavMeshAgent::autoBraking_);
    t.State("isStopped", &NavMeshAgent::isStopped_);
    t.State("destination", &NavMeshAgent::destination_);
    t.State("velocity", &NavMeshAgent::velocity_);
    t.State("remainingDistance", &NavMeshAgent::remainingDistance_);
    t.State("pathPending", &NavMeshAgent::pathPending_);
    t.State("hasPath", &NavMeshAgent::hasPath_);
    t.State("pathStatus", &NavMeshAgent::pathStatus_);
    t.Op("SetDestination", &NavMeshAgent::SetDestination);
    t.Op("Warp", &NavMeshAgent::Warp);
    t.Op("ResetPath", &NavMeshAgent::ResetPath);
    t.Op("Stop", &NavMeshAgent::Stop);
    t.Op("Resume", &NavMeshAgent::Resume);
}

namespace {

using navdetail::NavData;
using navdetail::SurfacePoint;
namespace Registry = navdetail::Registry;

// Arrival tolerance past stoppingDistance: the braking curve reaches zero speed
// exactly at the stop point, so the last centimetres would otherwise take long.
constexpr float kArriveSlack = 0.02f;
// Near the end of its path (within its diameter of the stop point) an agent that gets no
// nearer for this long has arrived: walls, or another agent standing on the spot, can
// hold it off the exact point.
constexpr float kStallSeconds = 0.25f;
// Metres the remaining distance must drop below the best so far to count as progress. The best
// stays put until then, so slow progress adds up: at 2 mm a frame the stall timer is cleared on
// about every sixth frame.
constexpr float kProgressStep = 0.01f;
// Slower than this the agent keeps its heading (no turning on the spot from noise).
constexpr float kTurnMinSpeed = 0.05f;
// Detour slows an agent down over the last two radii of a path; the speed handed to it
// there is raised to cancel that (braking is the agent's own), up to this factor.
constexpr float kMaxSlowdownCompensation = 10.0f;
// Sizes a stack buffer of three floats per corner. A path with more corners is measured only as
// far as the last one that fits.
constexpr int kMaxCorners = 256;

std::string Describe(glm::vec3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

// NaN and infinity both fail, so neither reaches a surface query or a transform.
bool Finite(glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The states a request passes through before the crowd has a corridor for it; the valid, failed
// and no-target states all give false.
bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

glm::vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Metres left from the agent along its corridor to the corridor's end.
float RemainingAlongPath(const NavData& d, const dtCrowdAgent& ag) {
    // The sum follows the corners, not the straight line: from (0, 0, 0) over (3, 0, 0) to (3, 0,
    // 4) it is 3 + 4 = 7 m, though the end is 5 m away.
    const glm::vec3 pos = V(ag.npos);
    float sum = 0.0f;
    glm::vec3 prev = pos;
    // The corners the crowd keeps reach the end on short paths; else trace the corridor.
    if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        for (int i = 0; i < ag.ncorners; ++i) {
            glm::vec3 c = V(&ag.cornerVerts[i * 3]);
            sum += glm::length(c - prev);
            prev = c;
        }
        return sum;
    }
    float corners[kMaxCorners * 3];
    int n = 0;
    // If the trace fails, the straight line to the corridor's target stands in; it can be shorter
    // than the real walk but not longer.
    if (dtStatusFailed(d.Query().findStraightPath(ag.corridor.getPos(), ag.corridor.getTarget(), ag.corridor.getPath(),
                                                  ag.corridor.getPathCount(), corners, nullptr, nullptr, &n,
                                                  kMaxCorners)))
        return glm::length(V(ag.corridor.getTarget()) - pos);
    for (int i = 0; i < n; ++i) {
        glm::vec3 c = V(&corners[i * 3]);
        sum += glm::length(c - prev);
        prev = c;
    }
    return sum;
}

// The corridor leads to the requested target; a very long path is planned in pieces,
// and the end of a piece is no place to brake or arrive.
bool ReachesTarget(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.corridor.getLastPoly() == ag.targetRef;
}

// Detour's own end-of-path slowdown factor for this agent this frame (1 elsewhere).
float DetourSlowdown(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return 1.0f;
    const float* end = &ag.cornerVerts[(ag.ncorners - 1) * 3];
    // Two radii is the range over which Detour scales speed down. With radius 0.5 the range is 1
    // m, so 0.4 m from the end the factor is 0.4. The lower clamp keeps Sync's division finite at
    // the end point itself.
    const float range = ag.params.radius * 2.0f;
    if (range <= 0.0f) return 1.0f;
    const float d = std::hypot(end[0] - ag.npos[0], end[2] - ag.npos[2]);
    return std::clamp(d / range, 1.0f / kMaxSlowdownCompensation, 1.0f);
}

}  // namespace

struct NavMeshAgent::Checked {
    float speed, angularSpeed, acceleration, stoppingDistance, radius, height;
};

// Returns a corrected copy and leaves the members as they were, so a bad value is replaced again
// at each call. NaN fails both comparisons and gets the default too. The warning comes once per
// agent and lists what was wrong at that moment; later bad values are replaced silently.
NavMeshAgent::Checked NavMeshAgent::CheckedSettings() {
    std::string bad;
    auto check = [&](const char* name, float v, float lo, float hi, float def) {
        if (v >= lo && v <= hi) return v;
        if (!bad.empty()) bad += ", ";
        std::ostringstream s;
        s << name << " " << v << " (using " << def << ")";
        bad += s.str();
        return def;
    };
    Checked c{check("speed", speed_, 0.0f, 1000.0f, 3.5f),
              check("angularSpeed", angularSpeed_, 0.0f, 1e6f, 120.0f),
              check("acceleration", acceleration_, 0.001f, 1e4f, 8.0f),
              check("stoppingDistance", stoppingDistance_, 0.0f, 1e4f, 0.0f),
              check("radius", radius_, 0.01f, 10.0f, 0.5f),
              check("height", height_, 0.01f, 50.0f, 2.0f)};
    if (!bad.empty() && !warnedSettings_) {
        Log::Warning("NavMeshAgent on '" + Name() + "': settings out of range: " + bad);
        warnedSettings_ = true;
    }
    return c;
}

NavMeshAgent::~NavMeshAgent() { Detach(); }

// The destination and arrived_ are kept on purpose: the next Attach turns them into a new request,
// which is how the agent resumes its walk.
void NavMeshAgent::OnDisable() {
    Detach();
    velocity_ = glm::vec3(0.0f);
}

void NavMeshAgent::OnDestroy() { Detach(); }

// Joins the crowd of the surface nearest to the given point. The search box grows with the agent:
// radius 0.5 and height 2 ask for at least 1 m sideways and 2 m up or down. On failure
// surfaceSerial_ is not set, and Sync tries again on its next run.
bool NavMeshAgent::Attach(glm::vec3 at) {
    const Checked c = CheckedSettings();
    const glm::vec3 reach = glm::max(navdetail::kQueryHalfExtents, glm::vec3(2 * c.radius, c.height, 2 * c.radius));
    SurfacePoint sp;
    NavData* d = Registry::NearestSurface(at, reach, sp);
    if (!d) {
        // Sync retries for as long as there is no surface, so this flag keeps the log to one line
        // until an attach succeeds.
        if (!warnedNoSurface_)
            Log::Warning("NavMeshAgent on '" + Name() + "': no navigation surface within reach of " + Describe(at) +
                         "; it waits for one");
        warnedNoSurface_ = true;
        return false;
    }
    // Zero-initialised, so the fields not set below, such as the avoidance and filter types, are
    // 0. Sync starts from the crowd's copy and keeps them.
    dtCrowdAgentParams p{};
    p.radius = c.radius;
    p.height = c.height;
    p.maxAcceleration = c.acceleration;
    p.maxSpeed = c.speed;
    p.collisionQueryRange = c.radius * 8.0f;
    p.pathOptimizationRange = c.radius * 30.0f;
    // No separation push: avoidance keeps agents apart, and a push would keep a group
    // from ever settling at spots close together.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS |
                    DT_CROWD_OPTIMIZE_TOPO;
    if (d->AddAgent(Id(), sp.position, p) < 0) {
        Log::Error("NavMeshAgent on '" + Name() + "': the crowd refused the agent");
        return false;
    }
    warnedNoSurface_ = false;
    writtenStamp_ = GetTransform().ChangeStamp();  // where the object is now is where the agent is
    surfaceSerial_ = d->Serial();
    crowdGeneration_ = d->CrowdGeneration();
    // A new crowd agent has no target, so an unfinished destination must be asked for again. One
    // already reached is not, or the agent would set off again after being attached anew.
    needRequest_ = hasDestination_ && !arrived_;
    return true;
}

// May be called repeatedly: with the serial at 0 there is nothing to remove. Sync also calls it
// after BySerial has found nothing, hence the separate AliveBySerial lookup and the null check.
void NavMeshAgent::Detach() {
    if (NavData* d = surfaceSerial_ ? Registry::AliveBySerial(surfaceSerial_) : nullptr) d->RemoveAgent(Id());
    surfaceSerial_ = 0;
    hasPath_ = false;
}

// Maps the requested point in two steps: goal is the walkable point nearest to it anywhere on the
// surface, and sp is the point reachable from the agent's own polygon that stands for goal. The
// crowd walks to sp, while destination_ reports goal, so the two differ when the path is partial.
bool NavMeshAgent::RequestTarget() {
    NavData* d = Registry::BySerial(surfaceSerial_);
    const int slot = d ? d->SlotOf(Id()) : -1;
    if (slot < 0) return false;
    // Cleared before the attempt, so a request that fails is not repeated every frame.
    needRequest_ = false;
    crowdGeneration_ = d->CrowdGeneration();
    SurfacePoint goal, sp;
    const Checked c = CheckedSettings();
    const glm::vec3 start = glm::max(navdetail::kQueryHalfExtents, glm::vec3(2 * c.radius, c.height, 2 * c.radius));
    const dtPolyRef here = d->Crowd().getAgent(slot)->corridor.getFirstPoly();
    // The order matters: each call fills what the next one reads, and the chain stops at the first
    // failure.
    if (!here || !d->NearestAnywhere(requested_, start, goal) || !d->NearestReachable(here, goal, sp, partialTarget_) ||
        !d->Crowd().requestMoveTarget(slot, sp.ref, &sp.position.x)) {
        Log::Warning("NavMeshAgent on '" + Name() + "': cannot head for " + Describe(requested_));
        hasDestination_ = false;
        pathPending_ = false;
        pathStatus_ = NavPathStatus::Invalid;
        return false;
    }
    destination_ = goal.position;
    // With the best at infinity, the first measured distance counts as progress, and nothing
    // carries over from the previous path.
    bestRemaining_ = Mathf::Infinity;
    stalled_ = 0.0f;
    // Set here rather than left to the next Apply, so a caller that reads PathPending right after
    // SetDestination already sees true.
    pathPending_ = true;
    remainingDistance_ = Mathf::Infinity;
    return true;
}

// The checks come before any change to the destination, so a refused point leaves the current walk
// as it was.
bool NavMeshAgent::SetDestination(glm::vec3 point) {
    if (!Finite(point)) {
        Log::Warning("NavMeshAgent.SetDestination on '" + Name() + "': " + Describe(point) + " is not a point");
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("NavMeshAgent.SetDestination on '" + Name() + "': the agent is off");
        return false;
    }
    // Sync may not have run yet for a new agent, so it is attached on the spot instead of refusing
    // the destination.
    if (!surfaceSerial_ || !Registry::BySerial(surfaceSerial_)) {
        surfaceSerial_ = 0;
        if (!Attach(GetTransform().Position())) return false;
    }
    // The raw point is kept, not the mapped one, so a later request on another surface or crowd
    // maps it afresh.
    requested_ = point;
    hasDestination_ = true;
    arrived_ = false;
    return RequestTarget();
}

glm::vec3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : GetTransform().Position(); }

bool NavMeshAgent::Warp(glm::vec3 point) {
    SurfacePoint sp;
    const Checked c = CheckedSettings();
    const glm::vec3 reach = glm::max(navdetail::kQueryHalfExtents, glm::vec3(2 * c.radius, c.height, 2 * c.radius));
    if (!Finite(point) || !Registry::NearestSurface(point, reach, sp)) {
        Log::Warning("NavMeshAgent.Warp on '" + Name() + "': no navigation surface at " + Describe(point));
        return false;
    }
    Transform& tr = GetTransform();
    tr.SetPosition(sp.position);
    writtenStamp_ = tr.ChangeStamp();
    velocity_ = glm::vec3(0.0f);
    // The nearest surface may be a different one, so the agent leaves its crowd and joins again;
    // Attach then renews an unfinished request. An agent that is off only has its object moved.
    if (IsActiveAndEnabled()) {
        Detach();
        Attach(sp.position);
    }
    return true;
}

void NavMeshAgent::MoveTransform(glm::vec3 position, glm::vec3 velocity, float maxTurnDegrees) {
    Transform& tr = GetTransform();
    // Tiny differences are not written, so an agent at rest leaves its transform alone.
    if (glm::length(tr.Position() - position) > 1e-5f) tr.SetPosition(position);
    if (std::hypot(velocity.x, velocity.z) > kTurnMinSpeed && maxTurnDegrees > 0.0f) {
        const glm::vec3 f = tr.Forward();
        // Headings are measured from +z towards +x, with height ignored. Facing +z while moving
        // along +x asks for a 90 degree turn; at 120 degrees/s and 1/60 s a frame the limit is 2
        // degrees, so the turn takes 45 frames.
        const float heading = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
        const float wanted = std::atan2(velocity.x, velocity.z) * Mathf::Rad2Deg;
        const float turn = std::clamp(Mathf::DeltaAngle(heading, wanted), -maxTurnDegrees, maxTurnDegrees);
        if (turn != 0.0f) tr.Rotate(glm::vec3(0, 1, 0), turn, Space::World);
    }
    // Taken after both writes. Otherwise Sync would take the agent's own move for an outside one
    // and attach it anew each frame.
    writtenStamp_ = tr.ChangeStamp();
}

// The agent stays in its crowd, which only loses the target. pathStatus_ keeps telling of the last
// path.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    arrived_ = false;
    needRequest_ = false;
    if (NavData* d = surfaceSerial_ ? Registry::BySerial(surfaceSerial_) : nullptr) {
        const int slot = d->SlotOf(Id());
        if (slot >= 0) d->Crowd().resetMoveTarget(slot);
    }
    hasPath_ = false;
    pathPending_ = false;
    remainingDistance_ = 0.0f;
}

// ------------------------------------------------------------------ frame steps
namespace navdetail {

void AgentAccess::Sync(NavMeshAgent& a) {
    NavData* d = a.surfaceSerial_ ? Registry::BySerial(a.surfaceSerial_) : nullptr;
    if (a.surfaceSerial_ && !d) a.Detach();  // the surface was switched off, re-baked or went away
    Transform& tr = a.GetTransform();
    // Something else moved the object, so the crowd agent is dropped and added again at the new
    // place.
    if (d && tr.ChangeStamp() != a.writtenStamp_) {
        a.Detach();
        d = nullptr;
    }
    if (!d) {
        if (!a.Attach(tr.Position())) return;
        d = Registry::BySerial(a.surfaceSerial_);
    }
    const int slot = d->SlotOf(a.Id());
    const dtCrowdAgent* ag = d->Crowd().getAgent(slot);
    const NavMeshAgent::Checked c = a.CheckedSettings();
    // Starts from the crowd's current parameters to keep the update flags and separation weight
    // chosen in Attach.
    dtCrowdAgentParams p = ag->params;
    p.radius = c.radius;
    p.height = c.height;
    p.maxAcceleration = c.acceleration;
    p.collisionQueryRange = c.radius * 8.0f;
    p.pathOptimizationRange = c.radius * 30.0f;
    float speed = a.isStopped_ ? 0.0f : c.speed;
    const bool following = ReachesTarget(*ag) && a.hasPath_;
    if (following && a.autoBraking_) {
        // Speed from which half the acceleration stops the agent at the stop point; the
        // other half is the margin for steering while it brakes and the frame of lag.
        const float left = std::max(0.0f, a.remainingDistance_ - c.stoppingDistance);
        // From v^2 = 2 * (a / 2) * d. With acceleration 8 and 0.5 m left the cap is 2 m/s; a top
        // speed of 3.5 starts to be cut at about 1.53 m.
        speed = std::min(speed, std::sqrt(c.acceleration * left));
    }
    // Dividing undoes the factor Detour will multiply in: a wanted 1.4 m/s at factor 0.4 is passed
    // as 3.5.
    p.maxSpeed = following ? speed / DetourSlowdown(*ag) : speed;
    d->Crowd().updateAgentParameters(slot, &p);
}

void AgentAccess::Request(NavMeshAgent& a) {
    NavData* d = a.surfaceSerial_ ? Registry::BySerial(a.surfaceSerial_) : nullptr;
    if (!d || !a.hasDestination_ || a.arrived_) return;
    // A changed generation means the crowd is not the one that took the last request, so the
    // target is handed over again.
    if (a.needRequest_ || a.crowdGeneration_ != d->CrowdGeneration()) a.RequestTarget();
}

void AgentAccess::Apply(NavMeshAgent& a, float dt) {
    NavData* d = a.surfaceSerial_ ? Registry::BySerial(a.surfaceSerial_) : nullptr;
    const int slot = d ? d->SlotOf(a.Id()) : -1;
    if (slot < 0) {
        a.velocity_ = glm::vec3(0.0f);
        a.hasPath_ = false;
        // While it has no crowd slot, an agent with an unfinished destination reads as pending,
        // not as having given up.
        a.pathPending_ = a.hasDestination_ && !a.arrived_;
        return;
    }
    const dtCrowdAgent& ag = *d->Crowd().getAgent(slot);
    const NavMeshAgent::Checked c = a.CheckedSettings();
    a.MoveTransform(V(ag.npos), V(ag.vel), c.angularSpeed * dt);
    a.velocity_ = V(ag.vel);

    // Copied because resetMoveTarget below changes the crowd agent that ag refers to.
    const unsigned char state = ag.targetState;
    a.pathPending_ = a.needRequest_ || Pending(state);
    if (state == DT_CROWDAGENT_TARGET_VALID) {
        a.pathStatus_ = a.partialTarget_ ? NavPathStatus::Partial : NavPathStatus::Complete;
        a.remainingDistance_ = RemainingAlongPath(*d, ag);
        a.hasPath_ = true;
        // A stopped agent gets no nearer by choice, so its stall time is held at zero; otherwise
        // pausing near the end would soon count as arrival.
        if (a.remainingDistance_ < a.bestRemaining_ - kProgressStep || a.isStopped_) {
            a.bestRemaining_ = std::min(a.bestRemaining_, a.remainingDistance_);
            a.stalled_ = 0.0f;
        } else {
            a.stalled_ += dt;
        }
        const bool close = a.remainingDistance_ <= c.stoppingDistance + kArriveSlack;
        // With radius 0.5 and stoppingDistance 0, this accepts an agent within 1 m of the end
        // after 0.25 s without progress.
        const bool heldOff = a.stalled_ >= kStallSeconds && a.remainingDistance_ <= c.stoppingDistance + 2 * c.radius;
        if (ReachesTarget(ag) && (close || heldOff)) {
            // hasDestination_ stays true, so Destination still gives the reached point; arrived_
            // is what keeps Request from sending the agent there again.
            a.arrived_ = true;
            a.hasPath_ = false;
            d->Crowd().resetMoveTarget(slot);
        }
    } else if (state == DT_CROWDAGENT_TARGET_FAILED) {
        Log::Warning("NavMeshAgent on '" + a.Name() + "': no path to " + Describe(a.destination_));
        // Clearing the target also leaves the failed state, so the warning is not logged again
        // next frame.
        d->Crowd().resetMoveTarget(slot);
        a.hasDestination_ = false;
        a.hasPath_ = false;
        a.pathStatus_ = NavPathStatus::Invalid;
        a.remainingDistance_ = 0.0f;
    } else if (!a.pathPending_) {
        a.hasPath_ = false;
        // Without a target nothing is left to walk, but an agent that arrived keeps the distance
        // measured on arrival.
        if (!a.arrived_) a.remainingDistance_ = 0.0f;
    }
}

}  // namespace navdetail
}  // namespace tw
