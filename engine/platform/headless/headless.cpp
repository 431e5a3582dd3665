#include "engine/platform/headless/headless.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace tw {

HeadlessClock::HeadlessClock(int fps) : fps_(std::max(1, fps)) {}

int64_t HeadlessClock::FramesFor(double seconds) const {
    // A small slack so 0.5 s at 60 fps is 30 frames, not 31 from rounding noise.
    return std::max<int64_t>(1, int64_t(std::ceil(seconds * fps_ - 1e-9)));
}

void HeadlessClock::Step() {
    World::Get().RunFrame(FrameSeconds());
    ++frames_;
}

}  // namespace tw
