/*
 * Holds the game-wide fog and ambient values and the list of quality levels. Values reach
 * RenderSettings by direct assignment, from a JSON block through ApplyJson, or from a component
 * whose OnEnable copies its fields over; the last writer wins, and FogFactor uses whatever is
 * there when it is called. The quality functions share one QualityState and keep its index inside
 * a list that is never empty, which is what lets Current index without a check. A reset handler
 * installed during static initialisation puts both halves back to their defaults.
 */
#include "engine/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw {

TW_REGISTER_ENUM(FogMode, {{"Linear", 0}, {"Exponential", 1}, {"ExponentialSquared", 2}});

// These values are repeated in Reset and in the component's field initialisers, so a changed
// default has to be changed in all three places.
Color RenderSettings::ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.0f};
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;
float RenderSettings::fogDensity = 0.01f;

TW_REGISTER(RenderSettingsComponent) {
    t.Field("ambientLight", &RenderSettingsComponent::ambientLight_);
    t.Field("fog", &RenderSettingsComponent::fog_);
    t.Field("fogColor", &RenderSettingsComponent::fogColor_);
    t.Field("fogMode", &RenderSettingsComponent::fogMode_);
    t.Field("fogStartDistance", &RenderSettingsComponent::fogStart_);
    t.Field("fogEndDistance", &RenderSettingsComponent::fogEnd_);
    t.Field("fogDensity", &RenderSettingsComponent::fogDensity_);
    t.Op("Apply", &RenderSettingsComponent::Apply);
}

namespace {
QualityLevel Level(const char* name, bool shadows, int lights, int aa) { return {name, shadows, lights, aa}; }

std::vector<QualityLevel> DefaultLevels() {
    return {Level("Fastest", false, 0, 0), Level("Fast", false, 0, 0),     Level("Simple", true, 1, 0),
            Level("Good", true, 2, 0),     Level("Beautiful", true, 3, 2), Level("Fantastic", true, 4, 4)};
}
constexpr int kDefaultLevel = 3;

struct QualityState {
    std::vector<QualityLevel> levels = DefaultLevels();
    int current = kDefaultLevel;
};
// The function-local static is constructed on first use, so callers do not depend on the order of
// static initialisation.
QualityState& Quality() {
    static QualityState s;
    return s;
}

const bool kResetInstalled = [] {
    World::AddResetHandler([] {
        RenderSettings::Reset();
        QualitySettings::Reset();
    });
    return true;
}();
}  // namespace

float RenderSettings::FogFactor(float d) {
    if (!fog) return 1.0f;
    // Without this, the squared mode would fog d = -100 as heavily as d = 100.
    d = std::max(0.0f, d);
    float f = 1.0f;
    switch (fogMode) {
        case FogMode::Linear:
            // With start 0 and end 300, d = 75 leaves (300 - 75) / 300 = 0.75. When the end is not
            // beyond the start, the division would be by zero or a negative number, so fog becomes
            // a hard step at the end distance.
            f = fogEndDistance > fogStartDistance ? (fogEndDistance - d) / (fogEndDistance - fogStartDistance)
                                                  : (d < fogEndDistance ? 1.0f : 0.0f);
            break;
        // At density 0.01 and d = 100 the product is 1 and both exponential modes give about 0.37;
        // nearer than that the squared mode fogs less, farther away it fogs more.
        case FogMode::Exponential: f = std::exp(-fogDensity * d); break;
        case FogMode::ExponentialSquared: f = std::exp(-(fogDensity * d) * (fogDensity * d)); break;
    }
    // Linear results exceed 1 in front of a positive start distance and drop below 0 past the end.
    return std::clamp(f, 0.0f, 1.0f);
}

bool RenderSettings::ApplyJson(const Json& block, const std::string& name, std::vector<std::string>& errors) {
    if (!block.is_object()) {
        errors.push_back(name + ": render settings must be a JSON object");
        return false;
    }
    bool ok = true;
    // Values go straight into the live statics with no rollback, and a key absent from the block
    // keeps its current value, not its default.
    for (auto it = block.begin(); it != block.end(); ++it) {
        const std::string& key = it.key();
        std::string e;
        // Stays false for an unknown key as well, so unknown names and unreadable values share the
        // error line below.
        bool read = false;
        if (key == "ambientLight")
            read = FieldTraits<Color>::FromJson(*it, ambientLight, nullptr, e);
        else if (key == "fog")
            read = FieldTraits<bool>::FromJson(*it, fog, nullptr, e);
        else if (key == "fogColor")
            read = FieldTraits<Color>::FromJson(*it, fogColor, nullptr, e);
        else if (key == "fogMode")
            read = FieldTraits<FogMode>::FromJson(*it, fogMode, nullptr, e);
        else if (key == "fogStartDistance")
            read = FieldTraits<float>::FromJson(*it, fogStartDistance, nullptr, e);
        else if (key == "fogEndDistance")
            read = FieldTraits<float>::FromJson(*it, fogEndDistance, nullptr, e);
        else if (key == "fogDensity")
            read = FieldTraits<float>::FromJson(*it, fogDensity, nullptr, e);
        else
            e = "unknown render setting";
        if (!read) {
            errors.push_back(name + ": " + key + ": " + e);
            ok = false;
        }
    }
    return ok;
}

void RenderSettings::Reset() {
    ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogMode = FogMode::ExponentialSquared;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    fogDensity = 0.01f;
}

void RenderSettingsComponent::Apply() {
    RenderSettings::ambientLight = ambientLight_;
    RenderSettings::fog = fog_;
    RenderSettings::fogColor = fogColor_;
    RenderSettings::fogMode = fogMode_;
    RenderSettings::fogStartDistance = fogStart_;
    RenderSettings::fogEndDistance = fogEnd_;
    RenderSettings::fogDensity = fogDensity_;
}

namespace QualitySettings {

const std::vector<QualityLevel>& Levels() { return Quality().levels; }

void SetLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) {
        Log::Error("QualitySettings.SetLevels: an empty level list is refused (levels unchanged)");
        return;
    }
    Quality().levels = std::move(levels);
    // The index is kept, not the name: with 3 selected, a two-level list moves the selection to 1,
    // while a longer list stays at 3 whatever level now sits there.
    Quality().current = std::clamp(Quality().current, 0, int(Quality().levels.size()) - 1);
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& l : Quality().levels) out.push_back(l.name);
    return out;
}

int GetQualityLevel() { return Quality().current; }

bool SetQualityLevel(int index) {
    if (index < 0 || index >= int(Quality().levels.size())) {
        Log::Error("QualitySettings.SetQualityLevel: no level " + std::to_string(index) + " (there are " +
                   std::to_string(Quality().levels.size()) + "); the level stays " + Current().name);
        return false;
    }
    Quality().current = index;
    return true;
}

bool SetQualityLevel(const std::string& name) {
    const auto& levels = Quality().levels;
    // The comparison is case-sensitive, and the first match wins when names repeat.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].name == name) return SetQualityLevel(int(i));
    Log::Error("QualitySettings.SetQualityLevel: no level named '" + name + "'; the level stays " + Current().name);
    return false;
}

const QualityLevel& Current() { return Quality().levels[size_t(Quality().current)]; }

// Restores list and index together. A reference kept from Current() does not survive this or
// SetLevels, because the elements are replaced.
void Reset() { Quality() = QualityState{}; }

}  // namespace QualitySettings

}  // namespace tw
