// Every documented scene setting of the animation components reads from scene JSON
// with the real scene reader, and a misspelt one is a load error.
#include "anim_fixture.h"
#include "engine/anim/follow_camera.h"
#include "engine/anim/path_follower.h"
#include "engine/assets/scene_file.h"

namespace tw::test {
namespace {

// Adds nothing to AnimTest. It gives these tests a suite name of their own while they keep the
// base fixture's set-up.
class AnimSettingsTest : public AnimTest {};

// Reads a value back through the type's registered field and its toJson, so the tests compare the
// JSON form, such as an enum's name, and not the C++ member. An unregistered name gives the text
// "<no field>", which fails the comparison with a readable message instead of using a null
// FieldInfo.
Json Setting(const Component& c, const char* name) {
    const FieldInfo* f = c.Type().FindField(name);
    return f ? f->toJson(&c) : Json("<no field>");
}

TEST_F(AnimSettingsTest, EveryDocumentedSettingReadsFromSceneJson) {
    // The order of the objects matters: Dog, Route, Bird and Camera become roots[0] to roots[3],
    // and the checks below pick them by index.
    const char* scene = R"({"objects": [
        {"name": "Dog", "components": [
            {"type": "Animator", "controller": "Pets/Dog", "speed": 1.5, "unscaledTime": true, "enabled": false},
            {"type": "Animation", "clips": ["Pets/Wag"], "clip": "Wag", "playAutomatically": false, "wrapMode": "PingPong"}]},
        {"name": "Route", "children": [{"name": "P0"}, {"name": "P1"}]},
        {"name": "Bird", "components": [
            {"type": "PathFollower", "points": [[0, 1, 2], [3, 4, 5]], "pathRoot": {"ref": "Route"}, "speed": 2,
             "loopMode": "PingPong", "closed": true, "faceMotion": false, "upright": false}]},
        {"name": "Camera", "components": [
            {"type": "FollowCamera", "target": {"ref": "Dog"}, "distance": 7, "height": 3, "positionDamping": 2,
             "rotationDamping": 1, "lookAtHeight": 0.5}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    // Stops here on failure because the lines below dereference roots. The streamed text is
    // evaluated just when the assertion fails, so errors.front() isn't touched after a good read.
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors)) << errors.front();
    const Component& animator = *roots[0]->GetComponent<Animator>();
    EXPECT_EQ(Setting(animator, "controller"), "Pets/Dog");
    // 1.5, like 0.5 further down, has an exact binary form, so plain equality works whether the
    // member is a float or a double.
    EXPECT_EQ(Setting(animator, "speed"), 1.5);
    EXPECT_EQ(Setting(animator, "unscaledTime"), true);
    EXPECT_EQ(Setting(animator, "enabled"), false);
    const Component& player = *roots[0]->GetComponent<Animation>();
    EXPECT_EQ(Setting(player, "clips"), Json::array({"Pets/Wag"}));
    EXPECT_EQ(Setting(player, "clip"), "Wag");
    EXPECT_EQ(Setting(player, "playAutomatically"), false);
    EXPECT_EQ(Setting(player, "wrapMode"), "PingPong");
    const Component& path = *roots[2]->GetComponent<PathFollower>();
    EXPECT_EQ(Setting(path, "points"), Json::parse("[[0.0, 1.0, 2.0], [3.0, 4.0, 5.0]]"));
    EXPECT_EQ(Setting(path, "speed"), 2.0);
    EXPECT_EQ(Setting(path, "loopMode"), "PingPong");
    EXPECT_EQ(Setting(path, "closed"), true);
    EXPECT_EQ(Setting(path, "faceMotion"), false);
    EXPECT_EQ(Setting(path, "upright"), false);
    // Checks that the reference is set, not that it leads to Route.
    EXPECT_EQ(static_cast<const PathFollower&>(path).Type().FindField("pathRoot")->toJson(&path).is_null(), false);
    const auto& cam = static_cast<const FollowCamera&>(*roots[3]->GetComponent<FollowCamera>());
    // Comparing addresses shows that the path "Dog" was resolved to the transform of the object
    // read from this same scene.
    EXPECT_EQ(cam.Target().Get(), &roots[0]->GetTransform());
    EXPECT_EQ(Setting(cam, "distance"), 7.0);
    EXPECT_EQ(Setting(cam, "height"), 3.0);
    EXPECT_EQ(Setting(cam, "positionDamping"), 2.0);
    EXPECT_EQ(Setting(cam, "rotationDamping"), 1.0);
    EXPECT_EQ(Setting(cam, "lookAtHeight"), 0.5);
}

TEST_F(AnimSettingsTest, MisspeltSettingsAndBadEnumNamesAreLoadErrors) {
    struct Case {
        const char* component;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "Animator", "controler": "X"})", "Animator has no setting 'controler'"},
        {R"({"type": "Animation", "wrapMode": "Bounce"})", "'Bounce' is not a value of WrapMode"},
        {R"({"type": "PathFollower", "loopMode": "Forever"})", "'Forever' is not a value of PathLoopMode"},
        {R"({"type": "FollowCamera", "target": {"ref": "Nowhere"}})", "no object at 'Nowhere'"},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        // Wraps the one component in a scene with a single object named A. The reference to
        // 'Nowhere' is well-formed JSON, so that row can fail just because no object has that
        // name.
        const std::string scene = std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}";
        EXPECT_FALSE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors)) << c.component;
        // front() on an empty vector is undefined, so the test has to end here if nothing was
        // reported.
        ASSERT_FALSE(errors.empty());
        // Looks at the first line alone: the expected problem must be reported ahead of any other.
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
    }
}

}  // namespace
}  // namespace tw::test
