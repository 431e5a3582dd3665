// Templates: instances with overrides, nesting, cycles, the cache and instantiation.
#include "assets_fixture.h"

namespace tw::test {
namespace {

using Roots = std::vector<std::unique_ptr<GameObject>>;

// Writes a small set of templates that build on each other, so that the tests can cover plain
// copies, nesting and a cycle. The cache and the asset folders are reached through static calls,
// so the files must be in place before InitAssets runs.
class TemplateTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // The reference "./Seat" is relative to the bench itself, which lets each copy point to
        // its own Seat.
        Write("templates/Props/Bench.json", R"({
            "name": "Bench",
            "components": [{"type": "AssetProbe", "speed": 1, "target": {"ref": "./Seat"}}],
            "children": [{"name": "Seat", "components": [{"type": "AssetMarker", "note": "wood"}],
                          "children": [{"name": "Cushion"}]}]})");
        // Picnic is itself an instance of Bench: it changes the marker on Seat and adds Basket, a
        // child made from another template.
        Write("templates/Props/Picnic.json", R"({
            "template": "Props/Bench", "name": "Picnic Bench",
            "overrides": {"children": {"Seat": {"components": {"AssetMarker": {"note": "picnic"}}}}},
            "addChildren": [{"template": "Props/Basket", "name": "Basket"}]})");
        Write("templates/Props/Basket.json",
              R"({"name": "Basket", "components": [{"type": "AssetMarker", "note": "apples"}]})");
        // A is based on B, and B has a child made from A, so neither can ever be finished.
        // InitAssets must still succeed; the cycle is reported when a scene asks for A.
        Write("templates/Loop/A.json", R"({"template": "Loop/B"})");
        Write("templates/Loop/B.json", R"({"name": "B", "children": [{"template": "Loop/A"}]})");
        ASSERT_TRUE(InitAssets());
    }
};

TEST_F(TemplateTest, InstancesCopyTheTemplateAndApplyOverrides) {
    Roots roots;
    // Override children are found by their path below the instance, using the names in the
    // template: "Seat/Cushion" is found by its old name and then renamed. Components are found by
    // type.
    ASSERT_TRUE(Read(R"({"objects": [
        {"template": "Props/Bench"},
        {"template": "Props/Bench", "name": "Red Bench", "transform": {"position": [4, 0, 0]},
         "overrides": {
           "active": false,
           "components": {"AssetProbe": {"speed": 5, "buddy": {"ref": "Bench", "type": "AssetProbe"}}},
           "children": {"Seat": {"components": {"AssetMarker": {"note": "red"}}},
                        "Seat/Cushion": {"name": "Red Cushion", "transform": {"scale": [2, 1, 2]}}}},
         "addComponents": [{"type": "AssetMarker", "note": "extra"}],
         "addChildren": [{"name": "Sign"}]}]})",
                     roots))
        << Errors();
    ASSERT_EQ(roots.size(), 2u);
    GameObject& plain = *roots[0];
    GameObject& red = *roots[1];
    EXPECT_EQ(plain.Name(), "Bench");
    EXPECT_EQ(plain.GetComponent<AssetProbe>()->speed, 1);
    // Compares with this copy's own child, so a reference left pointing into the template would
    // fail.
    EXPECT_EQ(plain.GetComponent<AssetProbe>()->target.Get(), plain.Children()[0].get())
        << "a template's own reference points into each copy";

    EXPECT_EQ(red.Name(), "Red Bench");
    EXPECT_FALSE(red.ActiveSelf());
    EXPECT_EQ(red.GetTransform().LocalPosition(), glm::vec3(4, 0, 0));
    auto* probe = red.GetComponent<AssetProbe>();
    EXPECT_EQ(probe->speed, 5);
    // The overrides do not mention target, so it keeps the template's relative meaning and points
    // to the red bench's Seat.
    EXPECT_EQ(probe->target.Get(), red.Children()[0].get());
    // "Bench" here is a path from the scene roots, so it finds the first root, not the template of
    // that name.
    EXPECT_EQ(probe->buddy.Get(), plain.GetComponent<AssetProbe>()) << "override references resolve in the scene";
    GameObject& seat = *red.Children()[0];
    EXPECT_EQ(seat.GetComponent<AssetMarker>()->note, "red");
    EXPECT_EQ(seat.Children()[0]->Name(), "Red Cushion");
    EXPECT_EQ(seat.Children()[0]->GetTransform().LocalScale(), glm::vec3(2, 1, 2));
    // Only the added marker counts; the one on Seat belongs to a child and is not included.
    auto markers = red.GetComponents<AssetMarker>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->note, "extra");
    // Added children come after those of the template, so Seat stays at 0 and Sign follows at 1.
    ASSERT_EQ(red.Children().size(), 2u);
    EXPECT_EQ(red.Children()[1]->Name(), "Sign");

    const GameObject* original = Assets::LoadTemplate("Props/Bench");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->Name(), "Bench");
    EXPECT_EQ(original->GetComponent<AssetProbe>()->speed, 1) << "overrides never touch the cached template";
    EXPECT_EQ(original->Children()[0]->GetComponent<AssetMarker>()->note, "wood");
}

TEST_F(TemplateTest, TemplatesNestTemplates) {
    Roots roots;
    // The override reaches Basket, which exists only because Picnic adds it, so it has to be
    // applied after that step.
    ASSERT_TRUE(Read(R"({"objects": [
        {"template": "Props/Picnic", "overrides": {"children": {"Basket": {"components": {"AssetMarker": {"note": "pears"}}}}}}]})",
                     roots))
        << Errors();
    GameObject& picnic = *roots[0];
    EXPECT_EQ(picnic.Name(), "Picnic Bench");
    // Two layers of change meet here: Seat goes from "wood" to "picnic" inside the template, and
    // Basket from "apples" to "pears" in the scene.
    EXPECT_EQ(picnic.Children()[0]->GetComponent<AssetMarker>()->note, "picnic");
    EXPECT_EQ(picnic.GetComponent<AssetProbe>()->target.Get(), picnic.Children()[0].get());
    ASSERT_EQ(picnic.Children().size(), 2u);
    EXPECT_EQ(picnic.Children()[1]->GetComponent<AssetMarker>()->note, "pears");
}

TEST_F(TemplateTest, TemplateCycleIsALoadErrorNotARecursion) {
    Roots roots;
    EXPECT_FALSE(Read(R"({"objects": [{"template": "Loop/A"}]})", roots));
    // The chain lists the files in loading order and ends with the one that closes the loop. The
    // scene then gets an error of its own, so both the cause and the place that asked for it are
    // named.
    EXPECT_TRUE(
        ErrorsContain("template cycle: templates/Loop/A.json -> templates/Loop/B.json -> templates/Loop/A.json"))
        << Errors();
    EXPECT_TRUE(ErrorsContain("scenes/Test.json: /objects/0/template: template 'Loop/A' did not load")) << Errors();
}

TEST_F(TemplateTest, InstantiatingACachedTemplateRunsTheLifecycleOfTheCopyOnly) {
    const GameObject* bench = Assets::LoadTemplate("Props/Bench");
    ASSERT_NE(bench, nullptr);
    // The cached template belongs to no scene, which is why its awake count stays at 0 below.
    EXPECT_EQ(bench->GetScene(), nullptr);
    GameObject* a = World::Get().Instantiate(*bench);
    GameObject* b = World::Get().Instantiate(*bench);
    // No frame has run since Instantiate, so the copy must already be awake when that call
    // returns.
    EXPECT_EQ(a->GetComponent<AssetProbe>()->awakeCalls, 1);
    EXPECT_EQ(bench->GetComponent<AssetProbe>()->awakeCalls, 0);
    EXPECT_EQ(a->GetComponent<AssetProbe>()->target.Get(), a->Children()[0].get());
    // The second copy guards against references shared between copies: each target has to be its
    // own first child.
    EXPECT_EQ(b->GetComponent<AssetProbe>()->target.Get(), b->Children()[0].get());
    EXPECT_EQ(Assets::LoadTemplate("Props/Bench"), bench) << "the template is cached";
}

TEST_F(TemplateTest, MissingOrUnsafeTemplateIsLoggedAndEmpty) {
    LogCapture log;
    EXPECT_EQ(Assets::LoadTemplate("Props/Sofa"), nullptr);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "templates/Props/Sofa.json: no such file in the asset folders"));
    EXPECT_EQ(Assets::LoadTemplate("../layers"), nullptr);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "'../layers' is not a path inside the templates folder"));
}

}  // namespace
}  // namespace tw::test
