// The settings of the movement, effect, ride and motion kinds as scene files write them:
// the documented names (misspellings included) read, defaults stay, and a misspelt
// setting, a wrong type or an unknown enum or easing name fails the load naming the file
// and the JSON path. Real scene text through the real reader.
#include "engine/assets/scene_file.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "game/interactions/movement_kinds.h"
#include "game/interactions/ride_kinds.h"
#include "game/scene/motion_effects.h"
#include "game/scene/trigger_events.h"
#include "interaction_stage.h"

namespace tw::game::test {
namespace {

using KindSettings = InteractionStage;

// Reads the scene text and hands the root objects to the active scene, which takes ownership, so
// the tests can look them up with GameObject::Find. The file name is only a label for the error
// messages; the text itself comes from memory. Whatever roots the reader returned are added
// whether or not it succeeded, so callers judge the load by the returned flag and the errors.
bool Load(const char* text, std::vector<std::string>& errors) {
    std::vector<std::unique_ptr<GameObject>> roots;
    bool ok = SceneFile::ReadScene(text, "scenes/Kinds.json", roots, errors);
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    return ok;
}

// Each object carries one kind and sets only some of its settings, so the checks below fall into
// two groups: values that differ from the default because the text gave them, and values the text
// leaves out.
TEST_F(KindSettings, TheDocumentedNamesReadAndDefaultsStay) {
    const char* text = R"({"objects": [
      {"name": "P"}, {"name": "Q"},
      {"name": "Mouse", "components": [{"type": "MoveToPointInteraction", "MoveToPoints": [{"ref": "P"}], "Speed": 2,
        "DestroyOnArrival": false, "DeactivateOnArrival": true, "LookToMovePoint": false}]},
      {"name": "Fish", "components": [{"type": "MoveToMultiPointInteraction", "MoveToPoints": [{"ref": "P"}, {"ref": "Q"}],
        "AnimOnArrival": "trigger_idle"}]},
      {"name": "Scope", "components": [{"type": "MoveCameraInteraction", "AutoCamPoint": {"ref": "P"}}]},
      {"name": "Trampoline", "components": [{"type": "JumpInteraction", "BounceOnStay": true}]},
      {"name": "Slide", "components": [{"type": "ClimbObjectInteraction", "Speed": 3, "FaceArrivalPoint": true}]},
      {"name": "Door", "components": [{"type": "TurnObjectInteraction", "OpenItem": {"ref": "P"}, "OpenDoorAngle": 80}]},
      {"name": "Sheep", "components": [{"type": "FollowYouInteraction", "MessageText_CN": "咩", "PenColliderName": "SheepPen"}]},
      {"name": "Push", "components": [{"type": "PushInteraction", "DestoryOnFinish": true}]},
      {"name": "Bike", "components": [{"type": "RideObjectInteraction", "StartWithAnimtedSpline": true, "InteractTime": 8}]},
      {"name": "Boat", "components": [{"type": "PathSplineInteraction", "StopSplineOnFinish": false}]},
      {"name": "Truck", "components": [{"type": "DriveObjectInteraction", "LimitSpeed": 3, "DriveController": {"ref": "Truck"}}]},
      {"name": "Tractor", "components": [{"type": "DriveToObjectInteraction", "LimitTurnSpeed": 40, "WheelAnimation": "Wheels"}]},
      {"name": "Lamp", "components": [{"type": "ShaderPropertyInteraction", "ShaderPropertyName": "_Emission"}]},
      {"name": "Glass", "components": [{"type": "ExplodeCollide", "CollisionTag": "floor"}]},
      {"name": "Panel", "components": [{"type": "FlyIn", "FlyInDirection": "Bottom", "TweenType": "OutBack",
        "FlyInOnEanbled": true}]},
      {"name": "Points", "components": [{"type": "FlyUp", "FlyInOnEanbled": false, "MoveUpBy": 2}]},
      {"name": "Fan", "components": [{"type": "RotateObject", "axisSpeed": [0, 240, 0]}]},
      {"name": "Switch", "components": [{"type": "DisableScriptInteraction", "Script": {"ref": "Fan", "type": "RotateObject"}}]},
      {"name": "Gate", "components": [{"type": "TriggerEvents", "Tags": [], "Once": true}]}
    ]})";
    std::vector<std::string> errors;
    // ASSERT stops here on a failed load, because the lines below dereference the found objects
    // unchecked. The conditional covers a failure that left no message, where errors[0] would read
    // past the end.
    ASSERT_TRUE(Load(text, errors)) << (errors.empty() ? "" : errors[0]);
    auto* move = GameObject::Find("Mouse")->GetComponent<MoveToPointInteraction>();
    EXPECT_FLOAT_EQ(move->Speed, 2.0f);
    EXPECT_FALSE(move->DestroyOnArrival);
    EXPECT_TRUE(move->DeactivateOnArrival);
    // Not in the Mouse text, so this is the default.
    EXPECT_FALSE(move->UseMovePointHeight);
    EXPECT_EQ(GameObject::Find("Fish")->GetComponent<MoveToMultiPointInteraction>()->MoveToPoints.size(), 2u);
    EXPECT_FLOAT_EQ(GameObject::Find("Scope")->GetComponent<MoveCameraInteraction>()->ResetTime, 3.0f);
    auto* climb = GameObject::Find("Slide")->GetComponent<ClimbObjectInteraction>();
    // The lock time is asked for by action tag and follows from Speed: the slide sets Speed to 3
    // and gets a lock of 3 seconds.
    EXPECT_FLOAT_EQ(climb->ActionButtonLockFor("ClimbObject")->seconds, 3.0f) << "Speed is the lock";
    auto* door = GameObject::Find("Door")->GetComponent<TurnObjectInteraction>();
    // The door sets just OpenItem and OpenDoorAngle; this point and the wait below are defaults.
    EXPECT_EQ(door->OpenDoorFromPoint, glm::vec3(0, 10, 0));
    EXPECT_FLOAT_EQ(door->FollowOnWaitTime, 3.0f);
    auto* sheep = GameObject::Find("Sheep")->GetComponent<FollowYouInteraction>();
    EXPECT_EQ(sheep->MessageText_CN, "咩");
    EXPECT_FLOAT_EQ(sheep->DisengageDistance, 30.0f);
    EXPECT_FLOAT_EQ(sheep->FollowDistance, 10.0f);
    EXPECT_FLOAT_EQ(sheep->MoveSpeed, 20.0f);
    EXPECT_FLOAT_EQ(sheep->SpeechTime, 6.0f);
    auto* bike = GameObject::Find("Bike")->GetComponent<RideObjectInteraction>();
    EXPECT_TRUE(bike->StartWithAnimtedSpline);
    // The bike leaves StopSplineOnFinish out and gets true, so the false read from the boat on the
    // next line can only come from its text.
    EXPECT_TRUE(bike->StopSplineOnFinish);
    EXPECT_FALSE(GameObject::Find("Boat")->GetComponent<PathSplineInteraction>()->StopSplineOnFinish);
    EXPECT_FLOAT_EQ(GameObject::Find("Boat")->GetComponent<PathSplineInteraction>()->InteractTime, 15.0f);
    EXPECT_FLOAT_EQ(GameObject::Find("Truck")->GetComponent<DriveObjectInteraction>()->LimitSpeed, 3.0f);
    EXPECT_EQ(GameObject::Find("Tractor")->GetComponent<DriveToObjectInteraction>()->WheelAnimation, "Wheels");
    auto* lamp = GameObject::Find("Lamp")->GetComponent<ShaderPropertyInteraction>();
    EXPECT_FLOAT_EQ(lamp->PropertyTo, 1.0f);
    EXPECT_FLOAT_EQ(lamp->Time, 1.0f);
    auto* glass = GameObject::Find("Glass")->GetComponent<ExplodeCollide>();
    // The tag is kept in the letter case of the text.
    EXPECT_EQ(glass->CollisionTag, "floor");
    EXPECT_FLOAT_EQ(glass->timeUntilStarted, 2.0f);
    auto* fly = GameObject::Find("Panel")->GetComponent<FlyIn>();
    // Enum and easing values are written by name and must match a known one; the next test gives
    // both a name that is refused.
    EXPECT_EQ(fly->FlyInDirection, FlyInUIDirection::Bottom);
    EXPECT_EQ(fly->TweenType, Ease::OutBack);
    auto* up = GameObject::Find("Points")->GetComponent<FlyUp>();
    // Delay and Time default to 2000 and 1000 here, whereas Time on the lamp's
    // ShaderPropertyInteraction defaults to 1. Don't carry numbers from one kind to another.
    EXPECT_FLOAT_EQ(up->Delay, 2000.0f);
    EXPECT_FLOAT_EQ(up->Time, 1000.0f);
    EXPECT_FLOAT_EQ(up->MoveUpBy, 2.0f);
    // A reference with a type resolves to that component on the named object, not to the object,
    // so both sides must be the same pointer.
    EXPECT_EQ(GameObject::Find("Switch")->GetComponent<DisableScriptInteraction>()->Script.Get(),
              GameObject::Find("Fan")->GetComponent<RotateObject>());
    // An empty list in the text is a valid value and reads as no tags.
    EXPECT_TRUE(GameObject::Find("Gate")->GetComponent<TriggerEvents>()->Tags.empty());
    for (const char* kind : {"RideObjectInteraction", "PathSplineInteraction", "DriveToObjectInteraction",
                             "FollowYouInteraction", "ToyRocketInteraction", "CoffeeInteraction"}) {
        // ASSERT guards the dereference on the next line. Two of these names, ToyRocketInteraction
        // and CoffeeInteraction, are not in the scene above, so this is their only check here.
        ASSERT_NE(TypeRegistry::Find(kind), nullptr) << kind;
        EXPECT_TRUE(TypeRegistry::Find(kind)->IsA("Interaction")) << kind;
    }
    // The two spline kinds are both interactions but neither derives from the other, so code that
    // looks for one by type does not pick up the other.
    EXPECT_FALSE(TypeRegistry::Find("PathSplineInteraction")->IsA("RideObjectInteraction"));
    EXPECT_FALSE(TypeRegistry::Find("RideObjectInteraction")->IsA("PathSplineInteraction"));
    EXPECT_FALSE(TypeRegistry::Find("EnableProps")->IsA("Interaction"));
}

// Every case is a scene with a single fault, so an error can only come from the setting under
// test.
TEST_F(KindSettings, MisspeltOrMistypedSettingsAndUnknownNamesFailWithFileAndPath) {
    struct Case {
        const char* component;
        // Searched for as part of the error text: the bare setting name in the first three rows,
        // the full JSON path in the others.
        const char* path;
    };
    // The first three rows use a spelling that differs from the documented name, such as
    // DestroyOnFinish where DestoryOnFinish is read, and so count as unknown settings. Two rows
    // follow with unknown enum and easing names, then four with a value of the wrong shape, such
    // as a one-number list for RepelForce.
    const Case cases[] = {
        {R"({"type": "PushInteraction", "DestroyOnFinish": true})", "DestroyOnFinish"},
        {R"({"type": "RideObjectInteraction", "StartWithAnimatedSpline": true})", "StartWithAnimatedSpline"},
        {R"({"type": "FlyIn", "FlyInOnEnabled": true})", "FlyInOnEnabled"},
        {R"({"type": "FlyIn", "FlyInDirection": "Sideways"})", "/objects/0/components/0/FlyInDirection"},
        {R"({"type": "FlyUp", "TweenType": "Wobbly"})", "/objects/0/components/0/TweenType"},
        {R"({"type": "MoveToPointInteraction", "Speed": "fast"})", "/objects/0/components/0/Speed"},
        {R"({"type": "TurnObjectInteraction", "OpenDoorFromPoint": "up"})",
         "/objects/0/components/0/OpenDoorFromPoint"},
        {R"({"type": "TriggerEvents", "OnEnter": {"target": null}})", "/objects/0/components/0/OnEnter"},
        {R"({"type": "WallColliderRepel", "RepelForce": [1]})", "/objects/0/components/0/RepelForce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Starts each case in an empty world, so nothing from the previous row is left in it.
        World::Reset();
        // One object with one component, which is why the expected paths all begin with
        // /objects/0/components/0.
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}";
        std::vector<std::string> errors;
        EXPECT_FALSE(Load(text.c_str(), errors));
        // The messages are joined before searching, so the test depends neither on their number
        // nor on their order.
        std::string all;
        for (auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find("scenes/Kinds.json"), std::string::npos) << all;
        EXPECT_NE(all.find(c.path), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace tw::game::test
