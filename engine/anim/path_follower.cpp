/*
 * Moves an object by one running total, travelled_, instead of storing a current segment. Restart
 * captures the points into path_ and zeroes the total; Update adds speed times dt; PassDistance
 * folds the total into a single pass, and Place turns that distance into a position and facing by
 * walking the corners. length_ has to match path_ and `closed` before PassDistance runs, so
 * Measure comes first.
 */
#include "engine/anim/path_follower.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"

namespace tw {

// The numbers match the enumerators' implicit values; a mode added or moved in the enum has to
// change here too.
TW_REGISTER_ENUM(PathLoopMode, {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});

TW_REGISTER(PathFollower) {
    t.Field("points", &PathFollower::points_);
    t.Field("pathRoot", &PathFollower::pathRoot_);
    t.Field("speed", &PathFollower::speed);
    t.Field("loopMode", &PathFollower::loopMode);
    t.Field("closed", &PathFollower::closed);
    t.Field("faceMotion", &PathFollower::faceMotion);
    t.Field("upright", &PathFollower::upright);
    t.State("finished", &PathFollower::finished_);
    t.State("travelled", &PathFollower::travelled_);
    t.Op("Restart", &PathFollower::Restart);
}

void PathFollower::Capture() {
    path_.clear();
    // A set root wins even without children, leaving the path empty; points_ is used only when
    // there is no root.
    if (Transform* root = pathRoot_.Get()) {
        for (int i = 0; i < root->ChildCount(); ++i) path_.push_back(root->GetChild(i)->Position());
    } else {
        path_ = points_;
    }
    captured_ = true;
    Measure();
}

std::vector<Vec3> PathFollower::Corners() const {
    std::vector<Vec3> c = path_;
    if (closed && c.size() > 2) c.push_back(c.front());
    return c;
}

void PathFollower::Measure() {
    const std::vector<Vec3> c = Corners();
    length_ = 0.0f;
    for (size_t i = 1; i < c.size(); ++i) length_ += Vec::Distance(c[i - 1], c[i]);
}

void PathFollower::Restart() {
    Capture();
    travelled_ = 0.0f;
    finished_ = false;
    Place(false);
}

void PathFollower::SetPoints(std::vector<Vec3> worldPoints) {
    points_ = std::move(worldPoints);
    // Capture prefers the root, so it has to go before Restart or the new points would be ignored.
    pathRoot_.Reset();
    Restart();
}

void PathFollower::Start() {
    if (!captured_) Restart();
}

float PathFollower::Progress() const {
    bool backwards = false;
    return length_ > 0.0f ? PassDistance(backwards) / length_ : (finished_ ? 1.0f : 0.0f);
}

Vec3 PathFollower::PositionAt(float distance) const {
    const std::vector<Vec3> c = Corners();
    if (c.empty()) return GetTransform().Position();
    float left = std::max(0.0f, distance);
    for (size_t i = 1; i < c.size(); ++i) {
        const float seg = Vec::Distance(c[i - 1], c[i]);
        // With segments of 3 and 4, distance 5 leaves 2 for the second and lands halfway along it.
        // Zero-length segments don't reach the division.
        if (left <= seg && seg > 0.0f) return Vec::Lerp(c[i - 1], c[i], left / seg);
        left -= seg;
    }
    return c.back();
}

Vec3 PathFollower::DirectionAt(float distance) const {
    const std::vector<Vec3> c = Corners();
    float left = std::max(0.0f, distance);
    Vec3 last{0.0f};
    for (size_t i = 1; i < c.size(); ++i) {
        const float seg = Vec::Distance(c[i - 1], c[i]);
        if (seg <= 0.0f) continue;
        last = (c[i] - c[i - 1]) / seg;
        // Strictly less, so exactly on a corner the next segment's direction counts; at the end
        // the last one is kept.
        if (left < seg) return last;
        left -= seg;
    }
    return last;
}

// Distance along one pass for the travelled total, and whether a ping-pong is on its way back.
float PathFollower::PassDistance(bool& backwards) const {
    backwards = false;
    if (!(length_ > 0.0f)) return 0.0f;
    switch (loopMode) {
        case PathLoopMode::Loop: return Mathf::Repeat(travelled_, length_);
        case PathLoopMode::PingPong:
            // For length 10 and 13 travelled, floor(1.3) is odd: on the way back, 7 from the
            // start.
            backwards = int(std::floor(travelled_ / length_)) % 2 == 1;
            return Mathf::PingPong(travelled_, length_);
        default: return std::min(travelled_, length_);
    }
}

void PathFollower::Place(bool backwards) {
    if (path_.empty()) return;
    bool back = backwards;
    const float d = PassDistance(back);
    Transform& t = GetTransform();
    t.SetPosition(PositionAt(d));
    if (!faceMotion) return;
    Vec3 dir = DirectionAt(d) * (back ? -1.0f : 1.0f);
    if (upright) dir.y = 0.0f;
    // With upright set, a vertical segment leaves no direction, and the old rotation stays.
    if (Vec::SqrMagnitude(dir) > 1e-10f) t.SetRotation(Rot::LookRotation(Vec::Normalized(dir), Vec::Up()));
}

void PathFollower::Update() {
    if (!captured_) Restart();
    if (finished_ || path_.empty()) return;
    Measure();  // `closed` may have changed
    const float step = std::isfinite(speed) ? std::max(0.0f, speed) * Time::DeltaTime() : 0.0f;
    if (path_.size() < 2 || !(length_ > 0.0f)) {
        finished_ = loopMode == PathLoopMode::Once;
        Place(false);
        return;
    }
    travelled_ += step;
    if (loopMode == PathLoopMode::Once && travelled_ >= length_) {
        // Pinned to the end, so Progress gives 1 and the object stops exactly on the last corner.
        travelled_ = length_;
        finished_ = true;
    }
    Place(false);
}

}  // namespace tw
