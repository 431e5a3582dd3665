// Every render component reads its documented settings from scene JSON with the real
// scene reader, writes them back the same way, and bad values are load errors naming
// the JSON path.
#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/post_effects.h"
#include "engine/render/render_settings.h"
#include "engine/render/text_mesh.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using SceneSettingsTest = RenderTest;

// Looks through the type's own fields first and then up the chain of base types, so settings
// declared on a base are found too and the most derived declaration wins. Returns null when no
// type in the chain has the name.
const FieldInfo* FindField(const TypeInfo& type, const std::string& name) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == name) return &f;
    return nullptr;
}

// One setting of one component. The json text is used twice, pasted into the scene and parsed as
// the expected value, so a string setting has to carry its own quotes, as in R"("Sphere")".
struct SettingCase {
    const char* type;
    const char* setting;
    const char* json;  // the value written in the scene
};

// Each case builds a scene with one object and one component, reads it with the scene reader,
// finds the field through the type registry and compares what toJson returns with the value that
// was written.
TEST_F(SceneSettingsTest, DocumentedSettingsReadFromSceneFilesAndReadBack) {
    // These two files back the cases that name materials/Fur and meshes/bowl.obj, so they must
    // exist before the loop starts.
    Write("materials/Fur.json", R"({"color": [1, 0, 0]})");
    Write("meshes/bowl.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // A value equal to the setting's default would pass even if the reader ignored it, so a new
    // row should use a different one.
    const SettingCase cases[] = {
        {"MeshFilter", "mesh", R"("Sphere")"},
        {"MeshFilter", "mesh", R"("meshes/bowl.obj")"},
        {"MeshRenderer", "materials", R"(["materials/Fur"])"},
        {"MeshRenderer", "enabled", "false"},
        {"MeshRenderer", "castShadows", "false"},
        {"MeshRenderer", "receiveShadows", "false"},
        {"MeshRenderer", "lightmapIndex", "2"},
        {"MeshRenderer", "lightmapScaleOffset", "[0.5, 0.5, 0.25, 0]"},
        {"PartModelRenderer", "materials", R"(["materials/Fur"])"},
        {"PartModelRenderer", "enabled", "false"},
        {"Camera", "orthographic", "true"},
        {"Camera", "fieldOfView", "45"},
        {"Camera", "orthographicSize", "3"},
        {"Camera", "nearClipPlane", "0.1"},
        {"Camera", "farClipPlane", "50"},
        {"Camera", "clearFlags", R"("Depth")"},
        {"Camera", "backgroundColor", "[0, 0, 1, 1]"},
        {"Camera", "depth", "2"},
        {"Camera", "rect", "[0, 0, 0.5, 1]"},
        {"Camera", "cullingMask", "5"},
        {"Light", "lightType", R"("Point")"},
        {"Light", "color", "[1, 1, 0, 1]"},
        {"Light", "intensity", "2"},
        {"Light", "range", "4"},
        {"Light", "shadows", R"("Hard")"},
        {"Light", "shadowStrength", "0.5"},
        {"Light", "cullingMask", "1"},
        {"TextMesh", "text", R"("Good boy!")"},
        {"TextMesh", "color", "[0, 1, 0, 1]"},
        {"TextMesh", "fontSize", "48"},
        {"TextMesh", "characterSize", "0.5"},
        {"TextMesh", "anchor", R"("MiddleCenter")"},
        {"TextMesh", "alignment", R"("Center")"},
        {"LineRenderer", "positions", "[[0, 0, 0], [1, 2, 3]]"},
        {"LineRenderer", "startWidth", "0.2"},
        {"LineRenderer", "endWidth", "0.05"},
        {"LineRenderer", "color", "[1, 0, 1, 1]"},
        {"LineRenderer", "useWorldSpace", "false"},
        {"DistortionEffect", "strength", "0.5"},
        {"DistortionEffect", "speed", "2"},
        {"DistortionEffect", "enabled", "false"},
        {"WobbleEffect", "amplitude", "0.1"},
        {"WobbleEffect", "frequency", "3"},
        {"RenderSettingsComponent", "fog", "true"},
        {"RenderSettingsComponent", "fogMode", R"("Linear")"},
        {"RenderSettingsComponent", "fogDensity", "0.2"},
        {"RenderSettingsComponent", "ambientLight", "[0.1, 0.2, 0.3, 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.setting);
        const Json value = Json::parse(c.json);
        // The row {"Camera", "depth", "2"} becomes {"objects": [{"name": "Thing", "components":
        // [{"type": "Camera", "depth": 2}]}]}.
        const std::string scene = R"({"objects": [{"name": "Thing", "components": [{"type": ")" + std::string(c.type) +
                                  R"(", ")" + c.setting + R"(": )" + c.json + "}]}]}";
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        // The message after << is evaluated only when the assertion fails, so errors.front() is
        // not called on the empty list of a successful read.
        ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors)) << errors.front();
        ASSERT_EQ(roots.size(), 1u);
        const TypeInfo* type = TypeRegistry::Find(c.type);
        ASSERT_TRUE(type);
        Component* comp = roots[0]->GetComponent(*type);
        ASSERT_TRUE(comp);
        const FieldInfo* f = FindField(*type, c.setting);
        ASSERT_TRUE(f);
        Json back = f->toJson(comp);
        // A decimal such as 0.1 held in single precision comes back as about 0.1000000015, so
        // decimals and flat number lists get a tolerance. Whole numbers, booleans and strings must
        // match exactly. So must the nested positions list, whose first element is an array, not a
        // number; its coordinates are whole numbers, which single precision holds exactly.
        if (value.is_number_float())
            EXPECT_NEAR(back.get<double>(), value.get<double>(), 1e-6);
        else if (value.is_array() && value[0].is_number())
            for (size_t i = 0; i < value.size(); ++i) EXPECT_NEAR(back[i].get<double>(), value[i].get<double>(), 1e-6);
        else
            EXPECT_EQ(back, value);
    }
}

// Checks the same route through the typed getters that game code calls, where the test above goes
// through the field table.
TEST_F(SceneSettingsTest, SettingsReachTheObjectsTheGameReads) {
    Write("materials/Fur.json", R"({"color": [1, 0, 0]})");
    const char* scene = R"({"objects": [
        {"name": "Bowl", "layer": 3, "components": [
            {"type": "MeshFilter", "mesh": "Cylinder"},
            {"type": "MeshRenderer", "materials": ["Fur"], "lightmapScaleOffset": [2, 2, 0, 0]}]},
        {"name": "Cam", "tag": "MainCamera", "components": [
            {"type": "Camera", "cullingMask": -1, "clearFlags": "Color"}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors)) << errors.front();
    auto* filter = roots[0]->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->SharedMesh());
    // Compares pointers: the name "Cylinder" has to give the shared primitive mesh itself, not a
    // copy of it.
    EXPECT_EQ(filter->SharedMesh(), Meshes::Primitive(PrimitiveType::Cylinder));
    auto* r = roots[0]->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->SharedMaterial());
    // The scene says "Fur" and this call says "materials/Fur". Both spellings must lead to the
    // same material object.
    EXPECT_EQ(r->SharedMaterial(), Materials::Load("materials/Fur"));
    EXPECT_EQ(r->SharedMaterial()->GetColor(), Color::Red);
    EXPECT_EQ(r->LightmapScaleOffset(), glm::vec4(2, 2, 0, 0));
    // Ownership passes from roots to the world here, so the checks that go through roots[0] have
    // to come first. The main camera is looked up only once its object is in the active scene.
    World::Get().AddToActiveScene(std::move(roots[0]));
    World::Get().AddToActiveScene(std::move(roots[1]));
    Camera* cam = Camera::Main();
    ASSERT_TRUE(cam);
    // The scene writes -1, which as a 32-bit mask has all bits set. Layer 31 uses the highest of
    // those bits, so a mask cut short or clamped to positive values would fail the next check.
    EXPECT_EQ(cam->CullingMask(), 0xffffffffu);
    EXPECT_TRUE(cam->SeesLayer(31));
    EXPECT_EQ(cam->ClearFlags(), CameraClearFlags::Color);
}

// A single bad setting must fail the whole read: the result is false, no objects are handed out,
// and the first error names the file, the component's place in the JSON and the culprit.
TEST_F(SceneSettingsTest, BadValuesAreLoadErrorsWithTheJsonPath) {
    struct Case {
        const char* component;
        const char* expect;
    };
    // The rows cover an unknown mesh name, a number where a name belongs, a material with no file,
    // a string where a list belongs and two unknown enum names. The expected fragment is the bad
    // name itself for the failed mesh and material lookups, and the setting's key for the others.
    const Case cases[] = {
        {R"({"type": "MeshFilter", "mesh": "Dodecahedron"})", "Dodecahedron"},
        {R"({"type": "MeshFilter", "mesh": 7})", "mesh"},
        {R"({"type": "MeshRenderer", "materials": ["Missing"]})", "Missing"},
        {R"({"type": "MeshRenderer", "materials": "Fur"})", "materials"},
        {R"({"type": "Camera", "clearFlags": "Sky"})", "clearFlags"},
        {R"({"type": "Light", "lightType": "Spot"})", "lightType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string scene = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component +
                                  "]}]}";
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        LogCapture log;
        EXPECT_FALSE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors));
        // Has to stop the test when it fails, because the lines below index errors[0].
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find("scenes/Test.json"), std::string::npos) << errors[0];
        // The path counts from zero: the first component of the first object.
        EXPECT_NE(errors[0].find("/objects/0/components/0"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expect), std::string::npos) << errors[0];
        EXPECT_TRUE(roots.empty());
    }
}

}  // namespace
}  // namespace tw::test
