// Lights: what lit materials are shaded by. Directional lights shine along their
// object's forward axis from infinitely far; point lights fall off to zero at their
// range. A light reaches only renderers on layers in its culling mask, so objects on a
// layer such as "NoLight" can be left out of a light.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace tw {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard };

// Settings: lightType (LightType, Directional), color (white), intensity (1), range (metres,
// point lights, 10), shadows (LightShadows, None), shadowStrength (0..1, 1), cullingMask
// (int layer bit mask, -1 = every layer), enabled.
class Light : public Behaviour {
    TW_TYPE(Light, Behaviour)

public:
    bool IsScript() const override { return false; }

    // Every enabled light on an active object, in scene order.
    static std::vector<Light*> All();

    LightType GetType() const { return type_; }
    void SetType(LightType t) { type_ = t; }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }
    float Range() const { return range_; }
    void SetRange(float r) { range_ = r; }
    LightShadows Shadows() const { return shadows_; }
    void SetShadows(LightShadows s) { shadows_ = s; }
    float ShadowStrength() const { return shadowStrength_; }
    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    bool LightsLayer(int layer) const;  // is layer (0..31) in the culling mask?
    // World direction the light travels (its object's forward axis).
    glm::vec3 Direction() const;

private:
    LightType type_ = LightType::Directional;
    Color color_ = Color::White;
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    LightShadows shadows_ = LightShadows::None;
    float shadowStrength_ = 1.0f;
    uint32_t cullingMask_ = 0xffffffffu;
};

}  // namespace tw
