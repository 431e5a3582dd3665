#include "engine/platform/headless/headless.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace tw {

HeadlessClock::HeadlessClock(int fps) : fps_(std::max(1, fps)), step_(1.0 / fps_) {}

bool HeadlessClock::SetFrameSeconds(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return false;
    step_ = seconds;
    return true;
}

int64_t HeadlessClock::FramesFor(double seconds) const {
    // A small slack so 0.5 s at 60 fps is 30 frames, not 31 from rounding noise.
    const double frames = step_ == 1.0 / fps_ ? seconds * fps_ : seconds / step_;
    return std::max<int64_t>(1, int64_t(std::ceil(frames - 1e-9)));
}

void HeadlessClock::Step() {
    World::Get().RunFrame(step_);
    ++frames_;
    elapsed_ += step_;
}

}  // namespace tw
