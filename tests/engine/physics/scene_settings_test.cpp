// Every physics component and setting reads from scene JSON; bad data is refused with the
// file and path named, and the simulation runs on what loaded.
#include "engine/assets/scene_file.h"
#include "physics_fixture.h"

namespace tw::test {
namespace {

// Loads physics components from scene JSON and checks three outcomes: valid settings arrive on the
// components, malformed ones become load errors, and out-of-range ones load but are replaced with
// a logged warning. Read parses text into root objects that the test owns and collects messages in
// errors. To simulate an object, a test moves its root into the active scene and then calls Step,
// so load results and running behaviour are checked separately.
class PhysicsSceneSettings : public PhysicsTest {
protected:
    std::vector<std::unique_ptr<GameObject>> Read(const std::string& text, std::vector<std::string>& errors) {
        std::vector<std::unique_ptr<GameObject>> roots;
        // The file name is only a label for this in-memory text; the error test expects to find it
        // in the message.
        SceneFile::ReadScene(text, "Physics.json", roots, errors);
        return roots;
    }
};

TEST_F(PhysicsSceneSettings, EverySettingReadsFromSceneJson) {
    // Not every value is read back below. For the others, such as the wheel's spring and damper,
    // the check is that the keys and value types load without an error.
    const std::string text = R"({"objects": [
      {"name": "Crate", "transform": {"position": [0, 3, 0]}, "components": [
        {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "isTrigger": false, "enabled": true},
        {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.2, "velocity": [1, 0, 0],
         "angularVelocity": [0, 1, 0], "isKinematic": false, "useGravity": false, "freezePositionX": false,
         "freezePositionY": true, "freezePositionZ": false, "freezeRotationX": true, "freezeRotationY": false,
         "freezeRotationZ": true, "neverSleep": true}]},
      {"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]},
      {"name": "Pill", "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2}]},
      {"name": "Rock", "components": [{"type": "MeshCollider", "convex": true, "mesh": ""}]},
      {"name": "Pet", "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.2,
        "slopeLimit": 30, "skinWidth": 0.05, "center": [0, 0.6, 0]}]},
      {"name": "Wheel", "components": [{"type": "PhysicsWheel", "radius": 0.4, "suspensionDistance": 0.1,
        "suspensionSpring": 900, "suspensionDamper": 50, "motorTorque": 2, "brakeTorque": 1, "steerAngle": 15,
        "sidewaysGrip": 0.5}]},
      {"name": "Breaker", "components": [{"type": "ShatterService", "fragmentCount": 4, "fragmentSize": 0.1,
        "fragmentMass": 0.2, "impulse": 1, "lifetime": 2}]}
    ]})";
    std::vector<std::string> errors;
    auto roots = Read(text, errors);
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // vector.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(roots.size(), 7u);
    auto* box = roots[0]->GetComponent<BoxCollider>();
    auto* rb = roots[0]->GetComponent<Rigidbody>();
    EXPECT_EQ(box->Size(), glm::vec3(2, 1, 1));
    EXPECT_EQ(box->Center(), glm::vec3(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(rb->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(rb->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 0.2f);
    EXPECT_FALSE(rb->UseGravity());
    EXPECT_TRUE(rb->NeverSleep());
    // Axes are numbered 0, 1, 2 for x, y, z. The JSON freezes position on y alone, and rotation on
    // x and z but not y.
    EXPECT_TRUE(rb->PositionFrozen(1));
    EXPECT_TRUE(rb->RotationFrozen(0) && rb->RotationFrozen(2) && !rb->RotationFrozen(1));
    EXPECT_TRUE(roots[1]->GetComponent<SphereCollider>()->IsTrigger());
    EXPECT_EQ(roots[2]->GetComponent<CapsuleCollider>()->Direction(), 2);
    EXPECT_TRUE(roots[3]->GetComponent<MeshCollider>()->Convex());
    EXPECT_FLOAT_EQ(roots[4]->GetComponent<CharacterController>()->SlopeLimit(), 30.0f);
    EXPECT_FLOAT_EQ(roots[5]->GetComponent<PhysicsWheel>()->SteerAngle(), 15.0f);

    // Ownership passes to the scene here and roots[0] becomes null, so later checks go through the
    // returned pointer. The other six roots never enter the world.
    GameObject* crate = World::Get().AddToActiveScene(std::move(roots[0]));
    Step(10);
    glm::vec3 p = crate->GetTransform().Position();
    // The start velocity is 1 along x, with drag 0.5 slowing it, so the check asks for a minimum
    // distance and not an exact one.
    EXPECT_GT(p.x, 0.1f) << "the velocity setting moved it";
    EXPECT_FLOAT_EQ(p.y, 3.0f) << "no gravity, y frozen";
}

TEST_F(PhysicsSceneSettings, BadSettingsAreLoadErrorsWithThePath) {
    std::vector<std::string> errors;
    auto roots = Read(R"({"objects": [{"name": "Crate", "components": [
        {"type": "Rigidbody", "mass": "heavy"}]}]})",
                      errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Physics.json"), std::string::npos) << errors[0];
    // The path counts from zero: first object, first component, then the key whose value is text
    // where a number is needed.
    EXPECT_NE(errors[0].find("/objects/0/components/0/mass"), std::string::npos) << errors[0];
    // One bad component is enough for the scene to yield no objects at all.
    EXPECT_TRUE(roots.empty());
    // The next check reads errors[0], which would otherwise still be the message about mass.
    errors.clear();
    // A misspelt key is refused by name instead of being skipped, so a typo cannot silently leave
    // a default in place.
    Read(R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]}]})", errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("sise"), std::string::npos) << errors[0];
}

TEST_F(PhysicsSceneSettings, OutOfRangeValuesFallBackSafely) {
    std::vector<std::string> errors;
    auto roots = Read(R"({"objects": [
      {"name": "Pill", "components": [{"type": "CapsuleCollider", "direction": 7, "radius": -1}]},
      {"name": "Crate", "transform": {"position": [0, 5, 0]}, "components": [
        {"type": "BoxCollider", "size": [0, -2, 1]}, {"type": "Rigidbody", "mass": -4}]}]})",
                      errors);
    // These values have the right type and only a bad range, so loading reports nothing; the
    // complaints are looked for in the log after the objects have run.
    ASSERT_TRUE(errors.empty());
    World::Get().AddToActiveScene(std::move(roots[0]));
    GameObject* crate = World::Get().AddToActiveScene(std::move(roots[1]));
    Step(5);
    EXPECT_TRUE(log_.Contains("direction 7 is not 0, 1 or 2; using 1"));
    EXPECT_TRUE(log_.Contains("mass must be positive"));
    glm::vec3 p = crate->GetTransform().Position();
    // A mass of -4 or a size of 0 could turn the position into infinity or NaN. Minus infinity
    // would pass the check below, so finiteness is tested on its own.
    EXPECT_TRUE(std::isfinite(p.y));
    EXPECT_LT(p.y, 5.0f) << "still simulated";
}

}  // namespace
}  // namespace tw::test
