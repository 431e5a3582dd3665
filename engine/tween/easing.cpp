/*
 * Maps tween progress t in 0..1 to a blend factor, and registers the names of the two tween enums.
 * Evaluate clamps t, then answers with a formula written here or hands t to a tweeny curve through
 * Run. The standard curves go from 0 to 1, but Punch and Shake start and end at 0, so a tween
 * using them returns to its start value. Shake can also be called directly with a channel, which
 * gives each axis its own wobble.
 */
#include <cmath>
#include <cstdint>

#include <tweeny/easing.h>

#include "engine/math/mathf.h"
#include "engine/reflect/registry.h"
#include "engine/tween/tween.h"

namespace tw {

// Names are tied to values by hand. A new Ease needs an entry here and a case in Evaluate, where
// it would otherwise act as Linear.
TW_REGISTER_ENUM(Ease, {{"Linear", int(Ease::Linear)},
                        {"InQuad", int(Ease::InQuad)},
                        {"OutQuad", int(Ease::OutQuad)},
                        {"InOutQuad", int(Ease::InOutQuad)},
                        {"InCubic", int(Ease::InCubic)},
                        {"OutCubic", int(Ease::OutCubic)},
                        {"InOutCubic", int(Ease::InOutCubic)},
                        {"InQuart", int(Ease::InQuart)},
                        {"OutQuart", int(Ease::OutQuart)},
                        {"InOutQuart", int(Ease::InOutQuart)},
                        {"InQuint", int(Ease::InQuint)},
                        {"OutQuint", int(Ease::OutQuint)},
                        {"InOutQuint", int(Ease::InOutQuint)},
                        {"InSine", int(Ease::InSine)},
                        {"OutSine", int(Ease::OutSine)},
                        {"InOutSine", int(Ease::InOutSine)},
                        {"InExpo", int(Ease::InExpo)},
                        {"OutExpo", int(Ease::OutExpo)},
                        {"InOutExpo", int(Ease::InOutExpo)},
                        {"InCirc", int(Ease::InCirc)},
                        {"OutCirc", int(Ease::OutCirc)},
                        {"InOutCirc", int(Ease::InOutCirc)},
                        {"InBack", int(Ease::InBack)},
                        {"OutBack", int(Ease::OutBack)},
                        {"InOutBack", int(Ease::InOutBack)},
                        {"InElastic", int(Ease::InElastic)},
                        {"OutElastic", int(Ease::OutElastic)},
                        {"InOutElastic", int(Ease::InOutElastic)},
                        {"InBounce", int(Ease::InBounce)},
                        {"OutBounce", int(Ease::OutBounce)},
                        {"InOutBounce", int(Ease::InOutBounce)},
                        {"Punch", int(Ease::Punch)},
                        {"Shake", int(Ease::Shake)},
                        {"Spring", int(Ease::Spring)}});

TW_REGISTER_ENUM(LoopType, {{"Restart", int(LoopType::Restart)}, {"PingPong", int(LoopType::PingPong)}});

namespace Easing {

namespace {

using E = tweeny::easing;

// A template because each tweeny curve is an object of its own type. Run over 0..1, the result is
// the factor itself: quadraticIn at 0.5 gives 0.25.
template <class Curve>
float Run(const Curve& c, float t) {
    return c.run(t, 0.0f, 1.0f);
}

// Two sines per channel at frequencies that share no small ratio, so the pattern
// does not visibly repeat within one shake; channels differ so axes decorrelate.
struct ShakeWave {
    float f1, f2;
};
constexpr ShakeWave kShakeWaves[4] = {{7.0f, 11.3f}, {8.3f, 13.1f}, {6.1f, 9.7f}, {9.1f, 12.7f}};

}  // namespace

float Shake(float t, int channel) {
    t = Mathf::Clamp01(t);
    // The unsigned cast keeps the index in 0..3 for negative channels too: 5 gives 1 and -1 gives
    // 3.
    const ShakeWave& w = kShakeWaves[unsigned(channel) % 4u];
    const float twoPi = 2.0f * Mathf::PI;
    // The weights add up to 1, so the result stays within plus or minus (1 - t) and is 0 at both
    // ends. Channel 0 at t = 0.5: 0.5 * (0.6 * 0 + 0.4 * -0.81), about -0.16.
    return (1.0f - t) * (0.6f * std::sin(twoPi * w.f1 * t) + 0.4f * std::sin(twoPi * w.f2 * t));
}

float Evaluate(Ease e, float t) {
    // NaN fails ordered comparisons, so it would slip past both endpoint tests below.
    if (std::isnan(t)) t = 0.0f;
    t = Mathf::Clamp01(t);
    // Punch and Shake are handled before the endpoint tests, because at t = 1 they must give 0 and
    // not 1. Punch at t = 0.1 is sin(pi / 2) * 0.9 = 0.9, and at t = 0.3 it is -0.7.
    switch (e) {
        case Ease::Punch:
            // 2.5 swings; the (1 - t) envelope lands it exactly on the start.
            return std::sin(5.0f * Mathf::PI * t) * (1.0f - t);
        case Ease::Shake: return Shake(t, 0);
        default: break;
    }
    // Some of the standard formulas miss their endpoints by float noise (the
    // exponential ones by 2^-10); a tween must land exactly on its end value.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return Run(E::quadraticIn, t);
        case Ease::OutQuad: return Run(E::quadraticOut, t);
        case Ease::InOutQuad: return Run(E::quadraticInOut, t);
        case Ease::InCubic: return Run(E::cubicIn, t);
        case Ease::OutCubic: return Run(E::cubicOut, t);
        case Ease::InOutCubic: return Run(E::cubicInOut, t);
        case Ease::InQuart: return Run(E::quarticIn, t);
        case Ease::OutQuart: return Run(E::quarticOut, t);
        case Ease::InOutQuart: return Run(E::quarticInOut, t);
        case Ease::InQuint: return Run(E::quinticIn, t);
        case Ease::OutQuint: return Run(E::quinticOut, t);
        case Ease::InOutQuint: return Run(E::quinticInOut, t);
        case Ease::InSine: return Run(E::sinusoidalIn, t);
        case Ease::OutSine: return Run(E::sinusoidalOut, t);
        case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
        case Ease::InExpo: return Run(E::exponentialIn, t);
        case Ease::OutExpo: return Run(E::exponentialOut, t);
        case Ease::InOutExpo: return Run(E::exponentialInOut, t);
        case Ease::InCirc: return Run(E::circularIn, t);
        case Ease::OutCirc: return Run(E::circularOut, t);
        case Ease::InOutCirc: return Run(E::circularInOut, t);
        case Ease::InBack: return Run(E::backIn, t);
        case Ease::OutBack: return Run(E::backOut, t);
        case Ease::InOutBack: return Run(E::backInOut, t);
        case Ease::InElastic: return Run(E::elasticIn, t);
        case Ease::OutElastic: return Run(E::elasticOut, t);
        case Ease::InOutElastic: return Run(E::elasticInOut, t);
        case Ease::InBounce: return Run(E::bounceIn, t);
        case Ease::OutBounce: return Run(E::bounceOut, t);
        case Ease::InOutBounce: return Run(E::bounceInOut, t);
        // Passes the end before settling: at t = 1/3 the cosine is -1, which gives 1 + 2/3 *
        // e^(-4/3), about 1.18.
        case Ease::Spring:
            // Damped cosine around the end; the (1 - t) factor makes it land exactly.
            return 1.0f - (1.0f - t) * std::exp(-4.0f * t) * std::cos(3.0f * Mathf::PI * t);
        // Already answered by the first switch; named here because this switch has no default.
        case Ease::Punch:
        case Ease::Shake: break;
    }
    return t;  // an out-of-range enum value (bad cast) behaves as Linear
}

}  // namespace Easing
}  // namespace tw
