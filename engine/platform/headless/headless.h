// The headless platform: no window and no audio device; a fixed game-time clock that
// advances 1 / fps seconds per frame however fast the machine runs, so scripted runs
// are repeatable. Rendering happens only when a capture is asked for, through the
// renderer interface (none is installed in a headless build).
#pragma once
#include <cstdint>

namespace tw {

class HeadlessClock {
public:
    // fps below 1 is taken as 1.
    explicit HeadlessClock(int fps = 60);
    int Fps() const { return fps_; }
    // Real seconds one frame stands for.
    double FrameSeconds() const { return 1.0 / fps_; }
    // Frames needed for `seconds` of clock time: at least one, rounded up.
    int64_t FramesFor(double seconds) const;
    // Runs one frame of the world and advances the clock.
    void Step();
    int64_t Frames() const { return frames_; }
    double Elapsed() const { return double(frames_) / fps_; }

private:
    int fps_;
    int64_t frames_ = 0;
};

}  // namespace tw
