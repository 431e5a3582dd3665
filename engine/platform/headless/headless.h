// The headless platform: no window and no audio device; a fixed game-time clock that
// advances a set step per frame (1 / fps seconds unless told otherwise) however fast
// the machine runs, so scripted runs are repeatable. A replayed recording sets the
// step frame by frame to the times the window measured. Rendering happens only when a
// capture is asked for, through the renderer interface (none is installed in a
// headless build).
#pragma once
#include <cstdint>

namespace tw {

class HeadlessClock {
public:
    // fps below 1 is taken as 1.
    explicit HeadlessClock(int fps = 60);
    int Fps() const { return fps_; }
    // Real seconds the next frame stands for: 1 / fps, or what SetFrameSeconds set.
    double FrameSeconds() const { return step_; }
    // Every later frame stands for `seconds` (above 0; anything else is refused and the
    // step stays); UseDefaultStep goes back to 1 / fps.
    bool SetFrameSeconds(double seconds);
    void UseDefaultStep() { step_ = 1.0 / fps_; }
    // Frames of the current step needed for `seconds` of clock time: at least one,
    // rounded up.
    int64_t FramesFor(double seconds) const;
    // Runs one frame of the world and advances the clock.
    void Step();
    int64_t Frames() const { return frames_; }
    // Seconds of clock time the frames so far stood for.
    double Elapsed() const { return elapsed_; }

private:
    int fps_;
    double step_;
    int64_t frames_ = 0;
    double elapsed_ = 0;
};

}  // namespace tw
