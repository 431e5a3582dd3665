// PathFollower: moves its object along a path of points at a steady speed (a bird
// circling, a car on a loop, a walker between spots), optionally turning it to face
// where it goes. It moves only while enabled on an active object, on scaled time.
//
// Scene settings:
//   points ([[x, y, z], ...])  path points in world space
//   pathRoot (transform ref)   or: the children of this transform, in order (their world
//                              positions, read when the follower starts or restarts, so
//                              the points may even be children of the moving object)
//   speed (m/s, 1)
//   loopMode ("Once" | "Loop" | "PingPong")  Once stops at the end; Loop starts over
//                              (through the closing segment when closed, else by a jump
//                              back to the first point); PingPong turns back at each end
//   closed (false)             a last segment joins the last point to the first
//   faceMotion (true)          turn the object to face along its motion
//   upright (true)             face along the horizontal part of the motion only
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace tw {

enum class PathLoopMode { Once, Loop, PingPong };

class PathFollower : public Behaviour {
    TW_TYPE(PathFollower, Behaviour)

public:
    // Reads the points again and puts the object back at the first one.
    void Restart();
    // Replaces the points (world space) and restarts.
    void SetPoints(std::vector<Vec3> worldPoints);
    // True once a Once path reached its end.
    bool IsFinished() const { return finished_; }
    // Metres travelled since the start, counting loops.
    float Travelled() const { return travelled_; }
    // Length of one pass over the path (closing segment included when closed).
    float PathLength() const { return length_; }
    // Where the follower is along one pass, 0 at the first point to 1 at the end.
    float Progress() const;
    // World position at `distance` metres along one pass (clamped).
    Vec3 PositionAt(float distance) const;

    float speed = 1.0f;
    PathLoopMode loopMode = PathLoopMode::Once;
    bool closed = false;
    bool faceMotion = true;
    bool upright = true;

    void Start() override;
    void Update() override;

private:
    void Capture();
    void Measure();
    // The captured points, the first repeated at the end when closed.
    std::vector<Vec3> Corners() const;
    void Place(bool backwards);
    float PassDistance(bool& backwards) const;
    Vec3 DirectionAt(float distance) const;

    std::vector<Vec3> points_;
    Ref<Transform> pathRoot_;
    std::vector<Vec3> path_;  // captured world points (without the closing corner)
    float length_ = 0.0f;
    float travelled_ = 0.0f;
    bool finished_ = false;
    bool captured_ = false;
};

}  // namespace tw
