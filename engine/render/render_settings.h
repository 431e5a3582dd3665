// Scene-wide look: ambient light and fog (RenderSettings, set by a scene's
// RenderSettingsComponent or by game code at run time), and the quality levels the
// player can pick (QualitySettings). Both are game-wide statics and go back to their
// defaults on World::Reset.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace tw {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    static Color ambientLight;      // added to every lit surface; default 0.2 grey
    static bool fog;                // default off
    static Color fogColor;          // default 0.5 grey
    static FogMode fogMode;         // default ExponentialSquared
    static float fogStartDistance;  // Linear: metres from the camera where fog starts (0)
    static float fogEndDistance;    // Linear: where it is complete (300)
    static float fogDensity;        // Exponential modes (0.01)

    // How much of a surface's colour remains at distance d (1 = no fog, 0 = all fog);
    // 1 when fog is off.
    static float FogFactor(float distance);
    // Reads a {"ambientLight", "fog", "fogColor", "fogMode", "fogStartDistance",
    // "fogEndDistance", "fogDensity"} block (keys optional). False with
    // "<name>: <key>: <message>" lines in errors; the good keys are applied anyway.
    static bool ApplyJson(const Json& block, const std::string& name, std::vector<std::string>& errors);
    static void Reset();
};

// A scene's render settings: on enable it writes its settings into RenderSettings.
// Settings: ambientLight, fog, fogColor, fogMode, fogStartDistance, fogEndDistance,
// fogDensity (same defaults as RenderSettings).
class RenderSettingsComponent : public Behaviour {
    TW_TYPE(RenderSettingsComponent, Behaviour)

public:
    bool IsScript() const override { return false; }
    void OnEnable() override { Apply(); }
    // Writes this component's values into RenderSettings.
    void Apply();

private:
    Color ambientLight_{0.2f, 0.2f, 0.2f, 1.0f};
    bool fog_ = false;
    Color fogColor_{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode_ = FogMode::ExponentialSquared;
    float fogStart_ = 0.0f;
    float fogEnd_ = 300.0f;
    float fogDensity_ = 0.01f;
};

// One quality level.
struct QualityLevel {
    std::string name;
    bool shadows = true;      // shadow maps drawn at this level
    int pixelLightCount = 1;  // lights shaded per pixel; the rest per vertex
    int antiAliasing = 0;     // multisample count: 0, 2, 4 or 8
};

namespace QualitySettings {
// The levels, lowest first. Defaults: Fastest, Fast, Simple, Good, Beautiful, Fantastic.
const std::vector<QualityLevel>& Levels();
// Replaces the levels (at least one; an empty list is refused with a log line); the
// current level is clamped into range.
void SetLevels(std::vector<QualityLevel> levels);
std::vector<std::string> Names();
int GetQualityLevel();
// Index into Levels(); out of range is refused with a log line (the level stays).
bool SetQualityLevel(int index);
// By name; false (log line) for an unknown name.
bool SetQualityLevel(const std::string& name);
const QualityLevel& Current();
// Defaults again (level 3, "Good"); World::Reset calls it.
void Reset();
}  // namespace QualitySettings

}  // namespace tw
