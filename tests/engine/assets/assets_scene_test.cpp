// Scene files: hierarchy, settings, references, the scene builder, build list and search path.
#include "assets_fixture.h"

#include "engine/math/quat.h"

namespace tw::test {
namespace {

using Roots = std::vector<std::unique_ptr<GameObject>>;

// Read builds the objects into roots without putting them in a scene, so the settings can be
// checked before any lifecycle call touches them.
TEST_F(AssetsTest, SceneFileBuildsHierarchyWithComponentsAndSettings) {
    Roots roots;
    ASSERT_TRUE(Read(R"({
      // comments are allowed
      "objects": [
        {"name": "House", "tag": "Building", "layer": "Water", "static": true,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [
           {"type": "AssetProbe", "speed": 2.5, "count": 3, "label": "front door", "mood": "Happy",
            "offset": {"y": 1}, "tint": "#FF000080", "steps": [1, 2, 3], "enabled": false},
           {"type": "AssetMarker", "note": "first"},
           {"type": "AssetMarker", "note": "second"}],
         "children": [
           {"name": "Door", "active": false, "components": [{"type": "AssetMarker", "note": "oak"}]},
           {"name": "Window", "layer": 1}]},
        {"name": "Garden"}
      ]})",
                     roots))
        << Errors();
    ASSERT_EQ(roots.size(), 2u);
    GameObject& house = *roots[0];
    EXPECT_EQ(house.Name(), "House");
    EXPECT_EQ(house.Tag(), "Building");
    // A layer may be given by name or by number: "Water" resolves to 3 here, and Window below uses
    // a plain 1.
    EXPECT_EQ(house.Layer(), 3);
    EXPECT_TRUE(house.IsStatic());
    EXPECT_EQ(house.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // The angle gets a small tolerance, while position and scale must match exactly.
    EXPECT_NEAR(house.GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(house.GetTransform().LocalScale(), glm::vec3(2, 2, 2));

    auto* probe = house.GetComponent<AssetProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->label, "front door");
    EXPECT_EQ(probe->mood, ProbeMood::Happy);
    // The file gives only y; the axes it leaves out come out as 0.
    EXPECT_EQ(probe->offset, glm::vec3(0, 1, 0));
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(probe->tint.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_EQ(probe->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(probe->Enabled());
    EXPECT_EQ(probe->awakeCalls, 0) << "a detached tree has no lifecycle";

    // An object may hold several components of one type, and they keep the order of the file.
    auto markers = house.GetComponents<AssetMarker>();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->note, "first");
    EXPECT_EQ(markers[1]->note, "second");

    ASSERT_EQ(house.Children().size(), 2u);
    EXPECT_EQ(house.Children()[0]->Name(), "Door");
    // An inactive child is still built in full, components included; only its own flag is off.
    EXPECT_FALSE(house.Children()[0]->ActiveSelf());
    EXPECT_EQ(house.Children()[0]->GetComponent<AssetMarker>()->note, "oak");
    EXPECT_EQ(house.Children()[1]->Name(), "Window");
    EXPECT_EQ(house.Children()[1]->Layer(), 1);

    // Garden gives nothing but a name, so these are the defaults for tag, layer and active state.
    EXPECT_EQ(roots[1]->Tag(), "Untagged");
    EXPECT_EQ(roots[1]->Layer(), 0);
    EXPECT_TRUE(roots[1]->ActiveSelf());
}

// A plain path starts at the scene roots, while one starting with a dot starts at the object that
// holds the reference. From Hand, "../../Park" climbs to Walker, then to the level of the roots,
// and goes down to Park.
TEST_F(AssetsTest, ReferencesResolveForwardRelativeAndToComponents) {
    Roots roots;
    ASSERT_TRUE(Read(R"({"objects": [
        {"name": "Walker", "components": [
           {"type": "AssetProbe", "target": {"ref": "Park/Bench"}, "buddy": {"ref": "Park/Bench", "type": "AssetProbe"},
            "anchor": {"ref": "./Hand"}}],
         "children": [
           {"name": "Hand", "components": [{"type": "AssetProbe", "target": {"ref": "../../Park"},
                                            "anchor": {"ref": "."}, "buddy": null}]}]},
        {"name": "Park", "children": [{"name": "Bench", "components": [{"type": "AssetProbe"}]}]}
      ]})",
                     roots))
        << Errors();
    GameObject& walker = *roots[0];
    GameObject& park = *roots[1];
    GameObject& bench = *park.Children()[0];
    GameObject& hand = *walker.Children()[0];
    auto* w = walker.GetComponent<AssetProbe>();
    // Walker stands before Park in the file, so its references can only be filled in once the
    // later roots exist.
    EXPECT_EQ(w->target.Get(), &bench) << "forward reference to a later root";
    EXPECT_EQ(w->buddy.Get(), bench.GetComponent<AssetProbe>()) << "component reference by type";
    EXPECT_EQ(w->anchor.Get(), &hand.GetTransform()) << "an object reference fills a Transform setting";
    auto* h = hand.GetComponent<AssetProbe>();
    EXPECT_EQ(h->target.Get(), &park);
    // "." means the object holding the reference, here filling a Transform setting with its own
    // transform.
    EXPECT_EQ(h->anchor.Get(), &hand.GetTransform());
    // A null in the file is valid and leaves the reference empty, without an error.
    EXPECT_FALSE(h->buddy);
}

TEST_F(AssetsTest, TransformBlockCanNameASpecialisedTransformType) {
    Roots roots;
    // AssetProbe is a component type that the other scenes use, so the error is about its kind,
    // not about an unknown name.
    ASSERT_FALSE(Read(R"({"objects": [{"name": "A", "transform": {"type": "AssetProbe"}}]})", roots));
    EXPECT_TRUE(ErrorsContain("scenes/Test.json: /objects/0/transform/type: 'AssetProbe' is not a transform type"))
        << Errors();
    // The same vector is used again after the failed read, and index 0 must hold the object from
    // this one. The key localScale sets the same value as scale does in the hierarchy test.
    ASSERT_TRUE(Read(R"({"objects": [{"name": "A", "transform": {"type": "Transform", "localScale": [3, 3, 3]}}]})",
                     roots))
        << Errors();
    EXPECT_EQ(roots[0]->GetTransform().LocalScale(), glm::vec3(3, 3, 3));
}

class SceneLoadingTest : public AssetsTest {
protected:
    // The files have to be on disk before InitAssets, which reads the build list and checks that
    // the scenes it names exist.
    void SetUp() override {
        AssetsTest::SetUp();
        // The order here sets the build index: Start is 0 and House is 1.
        Write("scenes/build.json", R"({"scenes": ["Start", "House"]})");
        Write("scenes/Start.json", R"({"objects": [{"name": "Title", "components": [{"type": "AssetProbe"}]}]})");
        Write("scenes/House.json", R"({"objects": [
            {"name": "Kitchen", "components": [{"type": "AssetProbe", "target": {"ref": "Hall"}}]},
            {"name": "Hall", "active": false, "components": [{"type": "AssetProbe"}]}]})");
        // Attic is left out of the build list on purpose, to show that a scene file can be loaded
        // by name alone.
        Write("scenes/Levels/Attic.json", R"({"objects": [{"name": "Attic"}]})");
        // The speed is text where a number belongs. The scene is not in the build list, and
        // InitAssets still succeeds with it in the folder.
        Write("scenes/Broken.json",
              R"({"objects": [{"name": "X", "components": [{"type": "AssetProbe", "speed": "fast"}]}]})");
        ASSERT_TRUE(InitAssets());
    }
};

TEST_F(SceneLoadingTest, BuildListGivesNamesAndIndices) {
    EXPECT_EQ(SceneManager::BuildList(), (std::vector<std::string>{"Start", "House"}));
    // Loads by index. As in the other scene tests, a frame is run before the active scene is
    // checked.
    SceneManager::LoadScene(1);
    World::Get().RunFrame(1.0 / 60);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "House");
    EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), 1);
    GameObject* kitchen = GameObject::Find("Kitchen");
    ASSERT_NE(kitchen, nullptr);
    auto* probe = kitchen->GetComponent<AssetProbe>();
    EXPECT_EQ(probe->awakeCalls, 1) << "loaded objects run their lifecycle";
    // Hall is reached through Kitchen's reference, which also shows that a reference to an
    // inactive object resolves.
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->Name(), "Hall");
    EXPECT_EQ(probe->target->GetComponent<AssetProbe>()->awakeCalls, 0) << "inactive objects do not wake";
}

TEST_F(SceneLoadingTest, SceneFilesOutsideTheBuildListLoadByName) {
    EXPECT_TRUE(SceneManager::SceneExists("Levels/Attic"));
    EXPECT_FALSE(SceneManager::SceneExists("Cellar"));
    EXPECT_FALSE(SceneManager::SceneExists("../Start"));
    // scenes/build.json does exist, but it is the build list and must not be offered as a scene.
    EXPECT_FALSE(SceneManager::SceneExists("build"));
    SceneManager::LoadScene("Levels/Attic");
    World::Get().RunFrame(1.0 / 60);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Levels/Attic");
    // A scene outside the build list has no index and reports -1. Its name keeps the folder part.
    EXPECT_EQ(SceneManager::ActiveScene().BuildIndex(), -1);
    EXPECT_NE(GameObject::Find("Attic"), nullptr);
}

TEST_F(SceneLoadingTest, SceneWithErrorsDoesNotLoadAndTheGameStaysWhereItIs) {
    // Start is loaded first so that there is a running scene to keep when the next load fails.
    SceneManager::LoadScene("Start");
    World::Get().RunFrame(1.0 / 60);
    ASSERT_NE(GameObject::Find("Title"), nullptr);
    // Capturing starts only now, so the error found below cannot come from loading Start.
    LogCapture log;
    SceneManager::LoadScene("Broken");
    World::Get().RunFrame(1.0 / 60);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error,
                               "scenes/Broken.json: /objects/0/components/0/speed: expected a number"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    // Finding Title again shows that the old scene's objects survive; checking the name alone
    // would not prove that.
    EXPECT_NE(GameObject::Find("Title"), nullptr);
}

TEST_F(AssetsTest, ExtraFoldersAreSearchedBeforeTheBuiltInOne) {
    Write("scenes/Room.json", R"({"objects": [{"name": "Built-in room"}]})");
    // An extra folder mirrors the layout of the built-in one, so the scene sits under its own
    // scenes folder.
    std::filesystem::path mods = root_ / "mods";
    WriteTo(mods, "scenes/Room.json", R"({"objects": [{"name": "Modded room"}]})");
    ASSERT_TRUE(InitAssets({mods}));
    SceneManager::LoadScene("Room");
    World::Get().RunFrame(1.0 / 60);
    EXPECT_NE(GameObject::Find("Modded room"), nullptr);
    // The first match replaces the file of the same name outright; the two scenes are not merged.
    EXPECT_EQ(GameObject::Find("Built-in room"), nullptr);
}

TEST_F(AssetsTest, DamagedBuildListOrLayerTableFailsInitWithALogLine) {
    // A wrong type and a path that climbs out of the folder give the same message, while a
    // well-formed name with no file behind it gives another. The unfinished list is 12 characters
    // long, so its error falls on column 13.
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"scenes/build.json", R"({"scenes": ["A", "A"]})", "/scenes/1: 'A' is listed twice"},
        {"scenes/build.json", R"({"scenes": [3]})", "/scenes/0: expected a scene name"},
        {"scenes/build.json", R"({"scenes": ["../Escape"]})", "/scenes/0: expected a scene name"},
        {"scenes/build.json", R"({"scenes": ["Missing"]})", "the build list names 'Missing'"},
        {"scenes/build.json", "{\"scenes\": [", "build.json: line 1, column 13"},
        {"layers.json", R"({"layers": ["Default", "UI", "UI"]})", "/layers/2: 'UI' already names layer 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both files are put back to a valid state on each pass. Otherwise the broken build list
        // of one case would still be there for the layers.json case, and InitAssets could fail for
        // the wrong reason.
        Write("scenes/build.json", R"({"scenes": []})");
        Write("layers.json", R"({"layers": ["Default"]})");
        Write(c.file, c.text);
        LogCapture log;
        EXPECT_FALSE(InitAssets());
        // Only the presence of the message is checked, not the number of lines logged.
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.expected));
    }
}

}  // namespace
}  // namespace tw::test
