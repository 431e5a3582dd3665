// Game time: scaled frame time, unscaled and real clocks, the fixed step and the
// time scale (0 pauses play; unscaled clocks, one-frame waits and async loading go on).
#pragma once
#include <cstdint>

namespace tw {

namespace Time {
namespace detail {
// What DeltaTime() answers, kept by the frame loop (read by every behaviour every frame,
// so it is a plain load rather than a call).
extern float gDeltaTime;
}  // namespace detail
inline float DeltaTime() { return detail::gDeltaTime; }  // scaled frame time; the fixed step inside FixedUpdate
float UnscaledDeltaTime();
float FixedDeltaTime();   // 0.02 s
double TimeSinceStart();  // scaled seconds since the run started ("time")
double UnscaledTime();
double RealtimeSinceStartup();
float TimeScale();
void SetTimeScale(float s);  // negative values are refused (clamped to 0)
int64_t FrameCount();
bool InFixedStep();
float MaximumDeltaTime();  // real frame steps are capped at 1/3 s
}  // namespace Time

}  // namespace tw
