/*
 * Registers the light settings under their scene file names, gathers the lights currently in use
 * from the world, and answers which layers and direction a light has.
 */
#include "engine/render/light.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tw {

TW_REGISTER_ENUM(LightType, {{"Directional", 0}, {"Point", 1}});
TW_REGISTER_ENUM(LightShadows, {{"None", 0}, {"Hard", 1}});

TW_REGISTER(Light) {
    t.Field("lightType", &Light::type_);  // "type" names the component in scene files
    t.Field("color", &Light::color_);
    t.Field("intensity", &Light::intensity_);
    t.Field("range", &Light::range_);
    t.Field("shadows", &Light::shadows_);
    t.Field("shadowStrength", &Light::shadowStrength_);
    t.Field("cullingMask", &Light::cullingMask_);
}

std::vector<Light*> Light::All() {
    std::vector<Light*> out;
    for (Light* l : World::Get().FindAll<Light>())
        if (l->Enabled() && !l->IsPendingDestroy()) out.push_back(l);
    return out;
}

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. Mask 5
// lights layers 0 and 2.
bool Light::LightsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }

glm::vec3 Light::Direction() const { return GetTransform().Forward(); }

}  // namespace tw
