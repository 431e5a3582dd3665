// Every UI component is registered with the settings its header documents, so scene
// files can name them; a sample value of each reads back unchanged.
#include "ui_fixture.h"

namespace tw::test {
namespace {

struct SettingCase {
    const char* type;
    const char* setting;
    const char* json;
};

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
    World::Reset();
    for (const auto& c : cases) {
        const TypeInfo* type = TypeRegistry::Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        ASSERT_TRUE(type->factory) << c.type << " can be created from scene data";
        const FieldInfo* f = type->FindField(c.setting);
        ASSERT_NE(f, nullptr) << c.type << "." << c.setting;
        auto obj = GameObject::NewDetached("Probe");
        Component* comp = obj->AddComponent(*type);
        std::string err;
        Json in = Json::parse(c.json);
        ASSERT_TRUE(f->fromJson(comp, in, nullptr, err)) << c.type << "." << c.setting << ": " << err;
        Json out = f->toJson(comp);
        std::string again;
        ASSERT_TRUE(f->fromJson(comp, out, nullptr, again)) << c.type << "." << c.setting << " reads back";
        EXPECT_EQ(f->toJson(comp), out) << c.type << "." << c.setting;
    }
    EXPECT_EQ(TypeRegistry::Find("Graphic")->factory, nullptr) << "only concrete graphics are created";
    EXPECT_NE(TypeRegistry::Find("BoundCall"), nullptr);
}

}  // namespace
}  // namespace tw::test
