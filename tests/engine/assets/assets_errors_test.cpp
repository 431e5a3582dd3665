// Every kind of bad scene input: a load error naming the file and the JSON path, no
// objects handed out, no crash.
#include "assets_fixture.h"

namespace tw::test {
namespace {

// One row of bad input. The text goes to the reader whole, and because expected is matched as a
// substring, a row may leave off the tail of a long message.
struct BadScene {
    const char* what;
    const char* text;
    const char* expected;  // part of one error line, after "scenes/Test.json: "
};

const BadScene kBadScenes[] = {
    {"syntax error", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", "line 3, column 18: syntax error"},
    {"empty file", "", "line 1, column 1: syntax error"},
    {"bytes that are no UTF-8", "{\"objects\": [{\"name\": \"\xff\"}]}",
     "line 1, column 24: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"?'"},
    {"not an object", "[1, 2]", "/: expected {\"objects\": [...]}"},
    {"no objects", "{}", "/objects: missing"},
    {"objects not a list", R"({"objects": {"name": "A"}})", "/objects: expected an array of objects"},
    {"unknown top-level key", R"({"objects": [], "lights": []})", "/lights: unknown key 'lights'"},
    {"object not an object", R"({"objects": [3]})", "/objects/0: expected an object"},
    {"missing name", R"({"objects": [{"tag": "T"}]})", "/objects/0: missing \"name\""},
    {"unknown object key", R"({"objects": [{"name": "A", "chidren": []}]})",
     "/objects/0/chidren: unknown key 'chidren'"},
    {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "/objects/0/components/0/type: unknown component type 'Nope'"},
    {"abstract type", R"({"objects": [{"name": "A", "components": [{"type": "Behaviour"}]}]})",
     "/objects/0/components/0/type: 'Behaviour' is abstract"},
    {"transform as a component", R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
     "/objects/0/components/0/type: 'Transform' is a transform"},
    {"unknown setting", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "sped": 1}]}]})",
     "/objects/0/components/0/sped: AssetProbe has no setting 'sped'"},
    {"state is not a setting",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "awakeCalls": 1}]}]})",
     "/objects/0/components/0/awakeCalls: AssetProbe has no setting 'awakeCalls'"},
    {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "speed": "fast"}]}]})",
     "/objects/0/components/0/speed: expected a number"},
    {"wrong list item", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "steps": [1, "x"]}]}]})",
     "/objects/0/components/0/steps/1: expected a whole number"},
    {"huge whole number", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "count": 1e300}]}]})",
     "/objects/0/components/0/count: expected a whole number"},
    {"bad enum name", R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "mood": "Grumpy"}]}]})",
     "/objects/0/components/0/mood: 'Grumpy' is not a value of ProbeMood"},
    {"bad transform value", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
     "/objects/0/transform/position: expected 3 numbers, got 2"},
    {"unknown transform key", R"({"objects": [{"name": "A", "transform": {"spin": 3}}]})",
     "/objects/0/transform/spin: Transform has no setting 'spin'"},
    {"deep child error", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C",
        "components": [{"type": "AssetProbe", "speed": null}]}]}]})",
     "/objects/0/children/1/components/0/speed: expected a number"},
    {"dangling reference",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "target": {"ref": "Nowhere/Else"}}]}]})",
     "/objects/0/components/0/target: no object at 'Nowhere/Else'"},
    {"relative reference above the top",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "target": {"ref": "../.."}}]}]})",
     "/objects/0/components/0/target: '../..' goes above the top object"},
    {"reference to a missing component",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "buddy": {"ref": "B", "type": "AssetProbe"}}]},
        {"name": "B"}]})",
     "/objects/0/components/0/buddy: 'B' has no AssetProbe"},
    {"reference of the wrong kind",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "buddy": {"ref": "B"}}]}, {"name": "B"}]})",
     "/objects/0/components/0/buddy: reference does not lead to a AssetProbe"},
    {"reference written as text",
     R"({"objects": [{"name": "A", "components": [{"type": "AssetProbe", "target": "B"}]}, {"name": "B"}]})",
     "/objects/0/components/0/target: expected a reference"},
    {"missing template", R"({"objects": [{"template": "Props/Missing"}]})",
     "/objects/0/template: template 'Props/Missing' did not load"},
    {"template path escaping", R"({"objects": [{"template": "../../secret"}]})",
     "/objects/0/template: template '../../secret' did not load"},
    {"unknown layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})", "/objects/0/layer: unknown layer 'Lava'"},
    {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})",
     "/objects/0/layer: expected a layer name or a number 0..31"},
    {"active not a flag", R"({"objects": [{"name": "A", "active": "yes"}]})",
     "/objects/0/active: expected true or false"},
};

// Runs the rows through one initialised asset folder. A row passes when the read fails, hands out
// no objects and reports the expected line.
TEST_F(AssetsTest, EveryKindOfBadSceneIsALoadErrorWithFileAndPath) {
    // Rows that name a template search the asset folders, so these must be set up before the first
    // read.
    ASSERT_TRUE(InitAssets());
    for (const BadScene& c : kBadScenes) {
        SCOPED_TRACE(c.what);
        // A new vector for each row, so that the emptiness check below speaks about this read
        // alone.
        std::vector<std::unique_ptr<GameObject>> roots;
        EXPECT_FALSE(Read(c.text, roots));
        // Must hold even when the objects themselves were readable: in the row "reference to a
        // missing component" both A and B are well formed, and the failure comes from the link
        // between them.
        EXPECT_TRUE(roots.empty());
        // Joining the file name to the expected text pins the path to its start, so a path that
        // merely ends the same way doesn't match. Other lines may be present too, and Errors()
        // prints them all on failure.
        EXPECT_TRUE(ErrorsContain(std::string("scenes/Test.json: ") + c.expected)) << Errors();
    }
}

TEST_F(AssetsTest, OverrideProblemsNameTheOverridePath) {
    // Lamp has exactly one AssetProbe and one child, Bulb. The expected texts depend on this: "has
    // 0 AssetMarker" and "has 1 AssetProbe (index 1 asked)".
    Write("templates/Lamp.json",
          R"({"name": "Lamp", "components": [{"type": "AssetProbe"}], "children": [{"name": "Bulb"}]})");
    ASSERT_TRUE(InitAssets());
    // Paths follow JSON Pointer, where a slash inside a key is written ~1: the key "Shade/Cord"
    // shows as Shade~1Cord in the path, but unchanged in the quoted name. The index in
    // "AssetProbe[1]" counts from 0 and so asks for a second probe. An instance takes no
    // "children" key of its own; changes to children go under "overrides".
    const BadScene cases[] = {
        {"unknown child",
         R"({"objects": [{"template": "Lamp", "overrides": {"children": {"Shade/Cord": {"active": false}}}}]})",
         "/objects/0/overrides/children/Shade~1Cord: no child 'Shade/Cord' under 'Lamp'"},
        {"component not there",
         R"({"objects": [{"template": "Lamp", "overrides": {"components": {"AssetMarker": {"note": "x"}}}}]})",
         "/objects/0/overrides/components/AssetMarker: 'Lamp' has 0 AssetMarker"},
        {"second of a kind not there",
         R"({"objects": [{"template": "Lamp", "overrides": {"components": {"AssetProbe[1]": {}}}}]})",
         "/objects/0/overrides/components/AssetProbe[1]: 'Lamp' has 1 AssetProbe (index 1 asked)"},
        {"bad override setting",
         R"({"objects": [{"template": "Lamp", "overrides": {"children": {"Bulb": {"components": {"Transform": {"scale": "big"}}}}}}]})",
         "/objects/0/overrides/children/Bulb/components/Transform/scale: expected an array of 3 numbers"},
        {"unknown instance key", R"({"objects": [{"template": "Lamp", "children": []}]})",
         "/objects/0/children: unknown key 'children'"},
        {"transform type change", R"({"objects": [{"template": "Lamp", "transform": {"type": "AssetProbe"}}]})",
         "/objects/0/transform/type: 'AssetProbe' is not a transform type"},
    };
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<GameObject>> roots;
        EXPECT_FALSE(Read(c.text, roots));
        // The path leads into the scene file, down through the override keys, and not into
        // Lamp.json, because the mistake was made in the scene.
        EXPECT_TRUE(ErrorsContain(std::string("scenes/Test.json: ") + c.expected)) << Errors();
    }
}

TEST_F(AssetsTest, ErrorsInATemplateNameTheTemplateFile) {
    // An empty list where speed needs a number. The JSON itself is valid, so the problem shows up
    // when the setting is read.
    Write("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "AssetProbe", "speed": []}]})");
    ASSERT_TRUE(InitAssets());
    std::vector<std::unique_ptr<GameObject>> roots;
    // Two instances of one broken template, so that a repeated report would show in the count
    // below.
    EXPECT_FALSE(Read(R"({"objects": [{"template": "Broken"}, {"template": "Broken"}]})", roots));
    // Takes the file's name from the same function that the messages are expected to agree with,
    // so the test needn't know how a path in the scratch folder is displayed.
    std::string file = Assets::DisplayName(root_ / "templates" / "Broken.json");
    // The path starts at /components because a template file holds one object at its top, with no
    // "objects" list around it.
    EXPECT_TRUE(ErrorsContain(file + ": /components/0/speed: expected a number")) << Errors();
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts the lines that mention the template file. Lines
    // that leave the file out don't count.
    for (auto& e : errors_) lines += e.find(file) != std::string::npos;
    EXPECT_EQ(lines, 1) << "a template's problems are reported once per file read";
}

TEST_F(AssetsTest, ManyErrorsAreCappedAndHostileNestingIsRefused) {
    std::string many = R"({"objects": [)";
    // The comma goes before every object except the first, where i is 0. Each of the 300 objects
    // names an unknown layer, giving 300 problems, well past the cap.
    for (int i = 0; i < 300; ++i) many += std::string(i ? "," : "") + R"({"name": "A", "layer": "Lava"})";
    many += "]}";
    std::vector<std::unique_ptr<GameObject>> roots;
    EXPECT_FALSE(Read(many, roots));
    // At most 101 lines for 300 problems, one of them being the line that says more were left out.
    EXPECT_LE(errors_.size(), 101u);
    EXPECT_TRUE(ErrorsContain("more errors not shown"));

    // Builds 5000 objects nested through "children", with an empty list in the innermost. All
    // brackets are closed, so the text is valid JSON and the depth is the reason for refusing it.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 5000; ++i) deep += R"({"name": "N", "children": [)";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    deep += "]}";
    // Read clears errors_ first, so the check below can't be satisfied by a line from the 300
    // layers.
    EXPECT_FALSE(Read(deep, roots));
    EXPECT_TRUE(ErrorsContain("objects nested deeper than 100 levels"));
}

}  // namespace
}  // namespace tw::test
