/*
 * Registers the camera effect types and binds the two tunable floats of each concrete effect to
 * field names.
 */
#include "engine/render/post_effects.h"

namespace tw {

TW_REGISTER(PostEffect) {}

TW_REGISTER(DistortionEffect) {
    t.Field("strength", &DistortionEffect::strength_);
    t.Field("speed", &DistortionEffect::speed_);
}

TW_REGISTER(WobbleEffect) {
    t.Field("amplitude", &WobbleEffect::amplitude_);
    t.Field("frequency", &WobbleEffect::frequency_);
}

}  // namespace tw
