// Every UI component is registered with the settings its header documents, so scene
// files can name them; a sample value of each reads back unchanged.
#include "ui_fixture.h"

#include "engine/render/text_mesh.h"

namespace tw::test {
namespace {

// One setting as a scene file would give it: the registered type name, the setting name and a
// sample value as JSON text.
struct SettingCase {
    const char* type;
    const char* setting;
    const char* json;
};

// Goes through the registry by name, with no use of the C++ classes, so a renamed or unregistered
// setting fails here even though the code still compiles.
TEST(UiSettingsTest, DocumentedSettingsReadFromSceneJson) {
    const SettingCase cases[] = {
        {"RectTransform", "anchorMin", "[0, 1]"},
        {"RectTransform", "anchorMax", "[1, 1]"},
        {"RectTransform", "pivot", "[0.5, 0]"},
        {"RectTransform", "anchoredPosition", "[12, -4]"},
        {"RectTransform", "sizeDelta", "[100, 30]"},
        {"Canvas", "referenceResolution", "[1080, 1920]"},
        {"Canvas", "scaleFactor", "2"},
        {"Canvas", "sortingOrder", "3"},
        {"CanvasScaler", "matchWidthOrHeight", "0.5"},
        {"CanvasScaler", "scaleWithScreenSize", "false"},
        {"CanvasScaler", "constantScale", "1.5"},
        {"Text", "text", "\"Play\""},
        {"Text", "fontSize", "24"},
        {"Text", "alignment", "\"MiddleCenter\""},
        {"Text", "font", "\"fonts/round.ttf\""},
        {"Text", "color", "[1, 0.5, 0, 1]"},
        {"Text", "raycastTarget", "false"},
        {"Image", "sprite", "\"ui/button.png\""},
        {"Image", "spriteBorder", "[4, 4, 4, 4]"},
        {"Image", "imageType", "\"Filled\""},
        {"Image", "fillMethod", "\"Radial360\""},
        {"Image", "fillAmount", "0.25"},
        {"RawImage", "texture", "\"photos/last.png\""},
        {"RawImage", "uvRect", "[0, 0, 0.5, 1]"},
        {"Button", "interactable", "false"},
        {"Button", "onClick", "[]"},
        {"Toggle", "isOn", "false"},
        {"Toggle", "onValueChanged", "[]"},
        {"ToggleGroup", "allowSwitchOff", "true"},
        {"Slider", "minValue", "-1"},
        {"Slider", "maxValue", "5"},
        {"Slider", "wholeNumbers", "true"},
        {"Slider", "direction", "\"BottomToTop\""},
        {"InputField", "text", "\"Rex\""},
        {"InputField", "characterLimit", "12"},
        {"InputField", "onEndEdit", "[]"},
        {"ScrollRect", "horizontal", "false"},
        {"ScrollRect", "vertical", "true"},
        {"CanvasGroup", "alpha", "0.5"},
        {"CanvasGroup", "interactable", "false"},
        {"CanvasGroup", "blocksRaycasts", "false"},
        {"CanvasGroup", "ignoreParentGroups", "true"},
        {"Outline", "effectColor", "[0, 0, 0, 1]"},
        {"Outline", "effectDistance", "[2, -2]"},
        {"VerticalLayoutGroup", "padding", R"({"left": 4, "right": 4, "top": 8, "bottom": 0})"},
        {"VerticalLayoutGroup", "spacing", "6"},
        {"HorizontalLayoutGroup", "childAlignment", "\"LowerRight\""},
        {"GridLayoutGroup", "cellSize", "[64, 64]"},
        {"GridLayoutGroup", "spacing", "[4, 4]"},
        {"GridLayoutGroup", "constraintCount", "3"},
        {"EventSystem", "dragThreshold", "8"},
    };
    // These tests use no fixture, so they clear the world themselves.
    World::Reset();
    for (const auto& c : cases) {
        const TypeInfo* type = TypeRegistry::Find(c.type);
        // The ASSERT checks end the whole test at the first failure, because the lines that follow
        // use the pointer. The row is named in the message.
        ASSERT_NE(type, nullptr) << c.type;
        ASSERT_TRUE(type->factory) << c.type << " can be created from scene data";
        const FieldInfo* f = type->FindField(c.setting);
        ASSERT_NE(f, nullptr) << c.type << "." << c.setting;
        // A new object for every row, so that a value set by one row cannot affect the next. It
        // also lets rows repeat a component type.
        auto obj = GameObject::NewDetached("Probe");
        Component* comp = obj->AddComponent(*type);
        std::string err;
        Json in = Json::parse(c.json);
        // Reads the sample, writes it out, reads that back and writes it again. The two written
        // forms must agree, which shows that the output of toJson is itself valid input. The
        // sample text is not compared, so the written form may differ from it.
        ASSERT_TRUE(f->fromJson(comp, in, nullptr, err)) << c.type << "." << c.setting << ": " << err;
        Json out = f->toJson(comp);
        std::string again;
        ASSERT_TRUE(f->fromJson(comp, out, nullptr, again)) << c.type << "." << c.setting << " reads back";
        EXPECT_EQ(f->toJson(comp), out) << c.type << "." << c.setting;
    }
    // Graphic is registered but has no factory, so looking up its name works while creating one
    // from scene data is not possible.
    EXPECT_EQ(TypeRegistry::Find("Graphic")->factory, nullptr) << "only concrete graphics are created";
    EXPECT_NE(TypeRegistry::Find("BoundCall"), nullptr);
}

// UI text, layout groups and world text share one nine-point anchor: every name a scene
// file may give means the same point of the block in all three settings.
TEST(UiSettingsTest, TheNineAnchorNamesMeanTheSamePointInEverySettingThatTakesThem) {
    // An anchor name together with the point of the block it stands for, which is what the three
    // settings have to agree on.
    struct Name {
        const char* name;
        glm::vec2 fraction;  // x 0 left .. 1 right, y 0 bottom .. 1 top
    };
    const Name names[] = {
        {"UpperLeft", {0.0f, 1.0f}},  {"UpperCenter", {0.5f, 1.0f}},  {"UpperRight", {1.0f, 1.0f}},
        {"MiddleLeft", {0.0f, 0.5f}}, {"MiddleCenter", {0.5f, 0.5f}}, {"MiddleRight", {1.0f, 0.5f}},
        {"LowerLeft", {0.0f, 0.0f}},  {"LowerCenter", {0.5f, 0.0f}},  {"LowerRight", {1.0f, 0.0f}},
    };
    struct Setting {
        const char* type;
        const char* field;
        // Reads the setting through its C++ getter. The cast inside is valid only for a component
        // of the type named in the same row, so type and read must be changed together.
        TextAnchor (*read)(Component& c);
    };
    // The grid is read through LayoutGroup, the base class that has the getter.
    const Setting settings[] = {
        {"Text", "alignment", [](Component& c) { return static_cast<Text&>(c).Alignment(); }},
        {"GridLayoutGroup", "childAlignment",
         [](Component& c) { return static_cast<LayoutGroup&>(c).ChildAlignment(); }},
        {"TextMesh", "anchor", [](Component& c) { return static_cast<TextMesh&>(c).Anchor(); }},
    };
    World::Reset();
    for (const Setting& s : settings) {
        const TypeInfo* type = TypeRegistry::Find(s.type);
        ASSERT_NE(type, nullptr) << s.type;
        const FieldInfo* f = type->FindField(s.field);
        ASSERT_NE(f, nullptr) << s.type << "." << s.field;
        for (const Name& n : names) {
            // Adds the setting and the anchor name to any failure below, since the same checks run
            // for 3 settings times 9 names.
            SCOPED_TRACE(std::string(s.type) + "." + s.field + " = " + n.name);
            auto obj = GameObject::NewDetached("Probe");
            Component* comp = obj->AddComponent(*type);
            std::string err;
            ASSERT_TRUE(f->fromJson(comp, Json(n.name), nullptr, err)) << err;
            // Comparing points rather than enum values ties each name to a place: "UpperLeft" must
            // give {0, 1} in every setting, so two settings cannot both accept a name and mean
            // different corners. Exact comparison works because 0, 0.5 and 1 have exact float
            // values.
            EXPECT_EQ(AnchorFraction(s.read(*comp)), n.fraction);
            // Writing must give back the name itself and not a number.
            EXPECT_EQ(f->toJson(comp), Json(n.name));
        }
    }
}

}  // namespace
}  // namespace tw::test
