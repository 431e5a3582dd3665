// Render settings (ambient, fog) and quality levels: defaults, switching, reset.
#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/render/render_settings.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using SettingsTest = RenderTest;

TEST_F(SettingsTest, QualityLevelsSwitchByIndexAndNameAndRefuseUnknownOnes) {
    EXPECT_EQ(QualitySettings::Names(),
              (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    EXPECT_EQ(QualitySettings::Current().name, "Good");
    struct Case {
        int index;
        bool accepted;
        std::string levelAfter;
        bool shadowsAfter;
    };
    // The rows build on each other because the level is static state. A refused index keeps the
    // level of the row before: 6 and -1 both leave "Fantastic", which 5 had set. Valid indices run
    // from 0 to 5.
    const Case cases[] = {
        {0, true, "Fastest", false},    {5, true, "Fantastic", true}, {6, false, "Fantastic", true},
        {-1, false, "Fantastic", true}, {2, true, "Simple", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        LogCapture log;
        EXPECT_EQ(QualitySettings::SetQualityLevel(c.index), c.accepted);
        EXPECT_EQ(QualitySettings::Current().name, c.levelAfter);
        EXPECT_EQ(QualitySettings::Current().shadows, c.shadowsAfter);
        // The log capture is new in each round, so a refusal must add exactly one line and an
        // accepted change none.
        EXPECT_EQ(log.Entries().size(), c.accepted ? 0u : 1u);
    }
    EXPECT_TRUE(QualitySettings::SetQualityLevel(std::string("Beautiful")));
    // "Beautiful" is the fifth name in the list, so its index is 4. The refused "Ultra" below must
    // leave it there.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
    EXPECT_EQ(QualitySettings::Current().antiAliasing, 2);
    LogCapture log;
    EXPECT_FALSE(QualitySettings::SetQualityLevel(std::string("Ultra")));
    EXPECT_TRUE(log.Contains("Ultra"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);

    World::Reset();
    EXPECT_EQ(QualitySettings::Current().name, "Good");
}

TEST_F(SettingsTest, CustomLevelsClampTheCurrentOneAndAnEmptyListIsRefused) {
    // Selects the last of the six built-in levels, so that the shorter list below no longer has
    // the current index.
    QualitySettings::SetQualityLevel(5);
    QualitySettings::SetLevels({{"Low", false, 0, 0}, {"High", true, 4, 8}});
    // With two levels left, index 5 is clamped to 1, which is "High".
    EXPECT_EQ(QualitySettings::Current().name, "High");
    LogCapture log;
    // An empty list would leave no level to be current, so it is refused with one log line and the
    // two custom levels stay.
    QualitySettings::SetLevels({});
    EXPECT_EQ(QualitySettings::Levels().size(), 2u);
    EXPECT_EQ(log.Entries().size(), 1u);
    World::Reset();
    EXPECT_EQ(QualitySettings::Levels().size(), 6u);
}

TEST_F(SettingsTest, SceneComponentWritesTheStaticsWhenEnabledAndResetRestoresThem) {
    EXPECT_FALSE(RenderSettings::fog);
    GameObject* g = GameObject::Create("Settings");
    // The object must be inactive before the component is added. The component copies its fields
    // to the statics when it becomes enabled, and at this point they still hold their defaults.
    g->SetActive(false);
    auto* s = g->AddComponent<RenderSettingsComponent>();
    std::string err;
    const auto& type = s->Type();
    for (auto& [key, value] : std::vector<std::pair<std::string, Json>>{{"fog", true},
                                                                        {"fogMode", "Linear"},
                                                                        {"fogStartDistance", 10},
                                                                        {"fogEndDistance", 30},
                                                                        {"fogColor", "#336699"},
                                                                        {"ambientLight", {0.5, 0.5, 0.5}}}) {
        // Searches only the component's own field table, not those of its base types, which is
        // enough for the keys listed here.
        const FieldInfo* f = nullptr;
        for (auto& fi : type.fields)
            if (fi.name == key) f = &fi;
        ASSERT_TRUE(f) << key;
        ASSERT_TRUE(f->fromJson(s, value, nullptr, err)) << key << ": " << err;
    }
    EXPECT_FALSE(RenderSettings::fog);  // not applied while inactive
    // Activation enables the component, and only now do the values set above reach the statics.
    g->SetActive(true);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::Linear);
    EXPECT_EQ(RenderSettings::fogColor, *Color::FromHex("#336699"));
    EXPECT_FLOAT_EQ(RenderSettings::ambientLight.g, 0.5f);
    World::Reset();
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::ExponentialSquared);
}

// The factor is the share of the object's own colour that remains: 1 is no fog and 0 is full fog.
TEST_F(SettingsTest, FogFactorPerMode) {
    struct Case {
        bool fog;
        FogMode mode;
        float distance;
        float expected;
    };
    RenderSettings::fogStartDistance = 10;
    RenderSettings::fogEndDistance = 30;
    RenderSettings::fogDensity = 0.1f;
    // Linear fog between 10 and 30 gives (30 - 20) / (30 - 10) = 0.5 at distance 20. Distance 5
    // would give 1.25 and 40 would give -0.5, so both are clamped. With density 0.1 the
    // exponential mode gives exp(-0.1 * 10) at 10, and the squared mode exp(-(0.1 * 20)^2) =
    // exp(-4) at 20. The first row shows that the switch overrides the distance.
    const Case cases[] = {
        {false, FogMode::Linear, 100, 1.0f},
        {true, FogMode::Linear, 5, 1.0f},
        {true, FogMode::Linear, 20, 0.5f},
        {true, FogMode::Linear, 40, 0.0f},
        {true, FogMode::Exponential, 10, std::exp(-1.0f)},
        {true, FogMode::ExponentialSquared, 20, std::exp(-4.0f)},
    };
    for (const auto& c : cases) {
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        EXPECT_NEAR(RenderSettings::FogFactor(c.distance), c.expected, 1e-5f) << int(c.mode) << " at " << c.distance;
    }
}

TEST_F(SettingsTest, RenderSettingsBlockKeepsGoodKeysAndReportsBadOnes) {
    Json block;
    std::string err;
    ASSERT_TRUE(SceneFile::ParseJson(R"({"fog": true, "fogDensity": "thick", "fogMode": "Exponential",
                                           "sky": 1})",
                                     block, err));
    std::vector<std::string> errors;
    // The result is false as soon as one key is bad, yet the good keys are still applied. A caller
    // must not take false to mean that nothing changed.
    EXPECT_FALSE(RenderSettings::ApplyJson(block, "scenes/Park.json", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("fogDensity"), std::string::npos);
    EXPECT_NE(errors[1].find("sky"), std::string::npos);
    EXPECT_NE(errors[0].find("scenes/Park.json"), std::string::npos);
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::Exponential);
    // The rejected "thick" leaves the density at the value it had after the world reset.
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.01f);
    errors.clear();
    // A block that is not a JSON object gives one error for the whole block.
    EXPECT_FALSE(RenderSettings::ApplyJson(Json::array(), "x", errors));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace tw::test
