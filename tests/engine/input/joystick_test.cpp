// On-screen joystick: motion from the pointer or a scripted axis, dead zone,
// events, switches, and its scene settings.
#include <cmath>

#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/pointer_event.h"
#include "engine/math/quat.h"
#include "input_fixture.h"

namespace tw::test {
namespace {

// Drives one "walker" object with an on-screen stick, which by default both turns and moves it.
// Expected values follow from the speed set here, 90 degrees per second for x and 2 units per
// second for y, times the axis and the scaled frame time.
class Joystick : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        pet_ = GameObject::Create("walker");
        stick_ = GameObject::Create("stick")->AddComponent<OnScreenJoystick>();
        stick_->SetTurnTransform(&pet_->GetTransform());
        stick_->SetMoveTransform(&pet_->GetTransform());
        stick_->SetSpeed({90.0f, 2.0f});
        Frame();  // Start
    }
    // Read back in [0, 360), so a small turn to the left would show as a value near 360 and not as
    // a negative one.
    float Yaw() const { return pet_->GetTransform().EulerAngles().y; }
    glm::vec3 Pos() const { return pet_->GetTransform().Position(); }

    // Records every joystick event as "<kind> <name> <x>,<y>".
    void Listen(Ref<Object> owner) {
        // Builds one callback per event kind. The inner lambda holds its own copies of this and
        // kind, so it stays usable after fmt has gone out of scope.
        auto fmt = [this](const char* kind) {
            return [this, kind](const JoystickEvent& e) {
                char buf[96];
                // Two decimals hide float rounding, which lets the tests compare whole strings. A
                // name too long for the buffer is cut off, not written past its end.
                std::snprintf(buf, sizeof buf, "%s %s %.2f,%.2f", kind, e.joystickName.c_str(), e.axis.x, e.axis.y);
                events_.push_back(buf);
            };
        };
        OnScreenJoystick::OnMoveStart().Subscribe(owner, fmt("start"));
        OnScreenJoystick::OnMove().Subscribe(owner, fmt("move"));
        OnScreenJoystick::OnMoveEnd().Subscribe(owner, fmt("end"));
    }
    static PointerEvent At(glm::vec2 p, int id = 0) {
        PointerEvent e;
        e.pointerId = id;
        e.position = p;
        return e;
    }

    GameObject* pet_ = nullptr;
    OnScreenJoystick* stick_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(Joystick, TurnsAboutUpAndMovesAlongForwardBySpeedAndDeltaTime) {
    stick_->SetScriptedAxis({0.5f, 0.0f});
    Frames(10, 0.02);  // 0.2 s at half turning speed: 9 degrees
    EXPECT_NEAR(Yaw(), 9.0f, 1e-3f);
    EXPECT_NEAR(glm::length(Pos()), 0.0f, 1e-5f);

    // A new scripted axis replaces the old one completely, so x returns to 0 and the turning
    // stops.
    stick_->SetScriptedAxis({0.0f, 1.0f});
    Frames(5, 0.1);  // 0.5 s at 2 m/s along the turned forward
    // The distance is 0.5 s times 2, which is 1 unit. Turned by 9 degrees, that is about 0.156 in
    // x and 0.988 in z.
    glm::vec3 expected = Rot::Euler({0, 9, 0}) * glm::vec3(0, 0, 1.0f);
    EXPECT_NEAR(Pos().x, expected.x, 1e-4f);
    EXPECT_NEAR(Pos().z, expected.z, 1e-4f);
    EXPECT_NEAR(Yaw(), 9.0f, 1e-3f) << "no turn without x";

    // One more frame after the release must leave the position where it was.
    stick_->ReleaseScripted();
    Frame();
    EXPECT_NEAR(Pos().z, expected.z, 1e-4f);
}

TEST_F(Joystick, ScaledTimeDrivesMotion) {
    // Ten frames of 0.1 s at half scale make 0.5 s of game time, and 90 degrees per second turns
    // that into 45.
    Time::SetTimeScale(0.5f);
    stick_->SetScriptedAxis({1.0f, 0.0f});
    Frames(10, 0.1);
    EXPECT_NEAR(Yaw(), 45.0f, 1e-3f);
    Time::SetTimeScale(0);
    Frames(3, 0.1);
    EXPECT_NEAR(Yaw(), 45.0f, 1e-3f);
}

TEST_F(Joystick, SeparateTurnAndMoveTransforms) {
    auto* body = GameObject::Create("body");
    stick_->SetMoveTransform(&body->GetTransform());
    stick_->SetScriptedAxis({1.0f, 1.0f});  // clamped to the unit circle
    Frame(0.1);
    // The axis (1,1) is longer than 1 and is scaled down to about 0.707 on each side. One frame
    // then turns by about 6.36 degrees and moves by about 0.141.
    float c = std::sqrt(0.5f);
    EXPECT_NEAR(Yaw(), 90.0f * c * 0.1f, 1e-3f);
    // The body moves along its own forward, which is still +z, and not along that of the turned
    // object. The tight tolerance would catch the difference, since the turned forward would give
    // about 0.1405.
    EXPECT_NEAR(body->GetTransform().Position().z, 2.0f * c * 0.1f, 1e-5f);
    EXPECT_NEAR(glm::length(Pos()), 0.0f, 1e-6f) << "the turned object does not move";
    EXPECT_NEAR(body->GetTransform().EulerAngles().y, 0.0f, 1e-4f);
}

TEST_F(Joystick, TransformsAndSpeedReadBackSoAVehicleCanHandThemBack) {
    EXPECT_EQ(stick_->TurnTransform(), &pet_->GetTransform());
    EXPECT_EQ(stick_->MoveTransform(), &pet_->GetTransform());
    EXPECT_EQ(stick_->Speed(), glm::vec2(90.0f, 2.0f));

    // A vehicle takes both transforms and a lower move speed, drives, then restores them.
    auto* car = GameObject::Create("car");
    // The old values have to be read before the setters below replace them, as the stick keeps no
    // earlier target.
    Transform* turnBefore = stick_->TurnTransform();
    Transform* moveBefore = stick_->MoveTransform();
    glm::vec2 speedBefore = stick_->Speed();
    stick_->SetTurnTransform(&car->GetTransform());
    stick_->SetMoveTransform(&car->GetTransform());
    // Only the move speed drops; the turn rate in x is handed on unchanged.
    stick_->SetSpeed({speedBefore.x, 1.0f});
    stick_->SetScriptedAxis({0.0f, 1.0f});
    Frames(10, 0.1);
    EXPECT_NEAR(car->GetTransform().Position().z, 1.0f, 1e-4f) << "one second at the lower speed";
    EXPECT_NEAR(glm::length(Pos()), 0.0f, 1e-6f);
    stick_->SetTurnTransform(turnBefore);
    stick_->SetMoveTransform(moveBefore);
    stick_->SetSpeed(speedBefore);
    // The scripted axis is still pushed after the hand-over, so the pet moves at once: 1 s at 2
    // units per second. The car must stay at 1.
    Frames(10, 0.1);
    EXPECT_NEAR(Pos().z, 2.0f, 1e-4f) << "the pet walks again at its own speed";
    EXPECT_NEAR(car->GetTransform().Position().z, 1.0f, 1e-4f);

    // A destroyed transform reads as none.
    stick_->SetMoveTransform(&car->GetTransform());
    World::Get().Destroy(car);
    // Destruction takes effect during the frame, after which the stick's handle to the transform
    // is empty.
    Frame();
    EXPECT_EQ(stick_->MoveTransform(), nullptr);
}

TEST_F(Joystick, PointerDragGivesAxisWithDeadZone) {
    struct Case {
        glm::vec2 drag;  // pixels from the press, radius 100, dead zone 0.2
        glm::vec2 axis;
    };
    // The dead zone goes by length: (10,10) is 0.14 and reads as zero, and exactly 0.2 still
    // counts as inside. Outside it the value is not stretched, so 25 pixels give 0.25. Longer
    // drags keep their direction at length 1: (-300,400) has length 500 and becomes (-0.6, 0.8).
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{10, 10}, {0, 0}},
        {{20, 0}, {0, 0}},
        {{25, 0}, {0.25f, 0}},
        {{0, -60}, {0, -0.6f}},
        {{300, 0}, {1, 0}},
        {{-300, 400}, {-0.6f, 0.8f}},
    };
    stick_->SetDeadZone(0.2f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << "," << c.drag.y);
        auto down = At({400, 300});
        stick_->OnPointerDown(down);
        // The drag is measured from where the pointer went down, here (400,300), and not from the
        // middle of the stick.
        auto drag = At(glm::vec2(400, 300) + c.drag);
        stick_->OnDrag(drag);
        EXPECT_NEAR(stick_->Axis().x, c.axis.x, 1e-5f);
        EXPECT_NEAR(stick_->Axis().y, c.axis.y, 1e-5f);
        // The axis is zero straight after the release, without waiting for a frame, and the next
        // case starts with a fresh press.
        stick_->OnPointerUp(drag);
        EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
    }
}

TEST_F(Joystick, InsideTheDeadZoneNothingMovesOrFires) {
    Listen(nullptr);
    // This push has a length of about 0.07, which the stick's default dead zone swallows.
    stick_->SetScriptedAxis({0.05f, 0.05f});
    Frames(5);
    EXPECT_TRUE(events_.empty());
    EXPECT_NEAR(Yaw(), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(Pos()), 0.0f, 1e-6f);
}

TEST_F(Joystick, OtherPointersAreIgnoredWhileHeld) {
    auto down = At({100, 100}, 0);
    stick_->OnPointerDown(down);
    auto other = At({100, 300}, 101);
    stick_->OnPointerDown(other);
    // If this drag were accepted, its 200 pixels would push y to the full 1.
    stick_->OnDrag(other);
    EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
    // 50 pixels from the first pointer's own press point over a radius of 100 give 0.5, so the
    // second press did not move the starting point.
    auto mine = At({150, 100}, 0);
    stick_->OnDrag(mine);
    stick_->OnPointerUp(other);
    EXPECT_NEAR(stick_->Axis().x, 0.5f, 1e-5f) << "another pointer's up does not release it";
}

TEST_F(Joystick, EventsRunStartMoveThenEndOnRelease) {
    stick_->SetJoystickName("Move");
    Listen(nullptr);
    auto down = At({0, 0});
    stick_->OnPointerDown(down);
    auto drag = At({50, 0});
    stick_->OnDrag(drag);
    // Events come from the frame update, not from OnDrag. The first frame sends start and move
    // together, the second only move.
    Frames(2);
    // The end event carries a zero axis, not the last push, and appears once although two frames
    // follow.
    stick_->OnPointerUp(drag);
    Frames(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"start Move 0.50,0.00", "move Move 0.50,0.00", "move Move 0.50,0.00",
                                                 "end Move 0.00,0.00"}));
    EXPECT_FALSE(stick_->IsMoving());
}

TEST_F(Joystick, ReturningIntoTheDeadZoneEndsTheMove) {
    Listen(nullptr);
    stick_->SetScriptedAxis({0, 1});
    Frame();
    // The push is not zero but lies inside the dead zone, which ends the move as a release would.
    // The event reports 0.00 and not 0.01.
    stick_->SetScriptedAxis({0, 0.01f});
    Frame();
    // The end closed the earlier move, so this push counts as a new one and sends start again.
    stick_->SetScriptedAxis({0, 1});
    Frame();
    EXPECT_EQ(events_, (std::vector<std::string>{"start stick 0.00,1.00", "move stick 0.00,1.00", "end stick 0.00,0.00",
                                                 "start stick 0.00,1.00", "move stick 0.00,1.00"}))
        << "the object name stands in for an empty joystickName";
}

// Every way of switching the stick off stops motion and events, ends a running move
// once, and drops the held input so switching on again needs a new push.
TEST_F(Joystick, SwitchingOffEndsTheMoveAndSilencesIt) {
    struct Case {
        const char* name;
        std::function<void(OnScreenJoystick&, bool)> set;
    };
    // Gives five different switches one signature so that they share the checks below. The global
    // one acts on all on-screen controls and ignores the stick passed to it.
    const Case cases[] = {
        {"enable", [](OnScreenJoystick& j, bool on) { j.SetEnable(on); }},
        {"isActivated", [](OnScreenJoystick& j, bool on) { j.SetActivated(on); }},
        {"global switch", [](OnScreenJoystick&, bool on) { OnScreenControls::SetEnabled(on); }},
        {"behaviour disabled", [](OnScreenJoystick& j, bool on) { j.SetEnabled(on); }},
        {"object deactivated", [](OnScreenJoystick& j, bool on) { j.GetGameObject().SetActive(on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        // Each round subscribes again through Listen. Without clearing first, the second round
        // would record each event twice.
        OnScreenJoystick::OnMoveStart().Clear();
        OnScreenJoystick::OnMove().Clear();
        OnScreenJoystick::OnMoveEnd().Clear();
        // The same pet is used in all rounds, so its turn must go back to zero for the 9 degree
        // check to hold again.
        pet_->GetTransform().SetRotation(Rot::Identity());
        Listen(nullptr);
        stick_->SetScriptedAxis({1, 0});
        // One frame of 0.1 s at full push turns by 9 degrees. Any motion after the switch would
        // add to that.
        Frame(0.1);
        c.set(*stick_, false);
        // The switch may end the move at once or in the next frame. Running three frames also
        // shows that the end is sent only once.
        Frames(3, 0.1);
        EXPECT_NEAR(Yaw(), 9.0f, 1e-3f) << "only the frame before the switch turned";
        EXPECT_EQ(events_,
                  (std::vector<std::string>{"start stick 1.00,0.00", "move stick 1.00,0.00", "end stick 0.00,0.00"}));
        EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
        c.set(*stick_, true);
        // The scripted axis is not set again here, so a remembered push would show up as more
        // turning and a fourth event.
        Frames(2, 0.1);
        EXPECT_NEAR(Yaw(), 9.0f, 1e-3f) << "switched on again, the old push is gone";
        EXPECT_EQ(events_.size(), 3u);
    }
}

TEST_F(Joystick, PointerDownWhileOffIsIgnored) {
    stick_->SetActivated(false);
    auto down = At({0, 0});
    stick_->OnPointerDown(down);
    // The press was refused while the stick was off, so no pointer holds it now. The drag that
    // follows has no starting point and is ignored.
    stick_->SetActivated(true);
    auto drag = At({80, 0});
    stick_->OnDrag(drag);
    EXPECT_EQ(stick_->Axis(), glm::vec2(0.0f));
}

TEST_F(Joystick, DeadSubscribersAreSkippedAndDropped) {
    auto* listener = GameObject::Create("listener");
    auto* keeper = GameObject::Create("keeper");
    int deadCalls = 0, liveCalls = 0;
    // The owner decides how long a subscription lives. The listener's ends with its object, while
    // both of the keeper's stay until Unsubscribe.
    OnScreenJoystick::OnMove().Subscribe(listener, [&](const JoystickEvent&) { ++deadCalls; });
    OnScreenJoystick::OnMove().Subscribe(keeper, [&](const JoystickEvent&) { ++liveCalls; });
    // The exception is caught inside the event and logged with its text, so it does not escape
    // from the frame.
    OnScreenJoystick::OnMove().Subscribe(keeper, [](const JoystickEvent&) { throw std::runtime_error("boom"); });
    stick_->SetScriptedAxis({0, 1});
    Frame();
    EXPECT_EQ(deadCalls, 1);
    // The object is only marked here and goes away later in the frame. Its subscriber must already
    // be skipped in that same frame, so deadCalls stays at 1.
    Destroy(listener);
    Frame();
    EXPECT_EQ(deadCalls, 1) << "pending destruction is skipped";
    Frame();
    EXPECT_EQ(deadCalls, 1);
    EXPECT_EQ(liveCalls, 3) << "a throwing subscriber does not stop the others";
    // The dead entry has been removed from the list, which leaves the keeper's two.
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), 2u);
    EXPECT_TRUE(log_.Contains("OnScreenJoystick move subscriber: boom"));
    // Removes all subscriptions of this owner in one call, the counting one as well as the
    // throwing one.
    OnScreenJoystick::OnMove().Unsubscribe(keeper);
    Frame();
    EXPECT_EQ(liveCalls, 3);
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), 0u);
}

TEST_F(Joystick, TransformsCanBeReassignedAndMayDie) {
    stick_->SetScriptedAxis({1, 0});
    auto* other = GameObject::Create("other");
    // Only the turn target changes. The old target keeps the yaw it had, which is still 0.
    stick_->SetTurnTransform(&other->GetTransform());
    Frame(0.1);
    EXPECT_NEAR(other->GetTransform().EulerAngles().y, 9.0f, 1e-3f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    // Both targets die while the push goes on: other is the turn transform and pet_ the move
    // transform.
    Destroy(other);
    Destroy(pet_);
    Frames(2, 0.1);  // empty handles: nothing to move, no fault
    // Whether the stick is moving depends on its axis alone, so it stays true with nothing left to
    // move.
    EXPECT_TRUE(stick_->IsMoving());
}

TEST_F(Joystick, SettingsReadFromSceneJson) {
    const TypeInfo* type = TypeRegistry::Find("OnScreenJoystick");
    ASSERT_NE(type, nullptr);
    // AddComponent(*type) below creates the joystick from its type information, so a type without
    // a factory would make the rest pointless.
    ASSERT_TRUE(type->factory);
    auto text = R"({"joystickName": "Walk", "enable": true, "isActivated": false, "speed": [120, 3],
                    "deadZone": 0.25, "radius": 80})";
    Json settings = Json::parse(text);
    // The cast is valid because the component was created from the type registered as
    // OnScreenJoystick.
    auto* j = static_cast<OnScreenJoystick*>(GameObject::Create("ui")->AddComponent(*type));
    // Applies the settings by name, one field at a time. A key that is not a registered field
    // stops the test before its null pointer is used.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const FieldInfo* f = type->FindField(it.key());
        ASSERT_NE(f, nullptr) << it.key();
        std::string err;
        EXPECT_TRUE(f->fromJson(j, it.value(), nullptr, err)) << it.key() << ": " << err;
    }
    for (const char* name : {"turnTransform", "moveTransform"}) EXPECT_NE(type->FindField(name), nullptr) << name;
    EXPECT_EQ(j->JoystickName(), "Walk");
    // enable is true and isActivated is false, so one switch being off is enough to turn the stick
    // off.
    EXPECT_FALSE(j->IsOn());
    // The two-part speed is written as a plain array in the order turn, move.
    EXPECT_EQ(type->FindField("speed")->toJson(j), Json::parse("[120.0, 3.0]"));
    EXPECT_EQ(OnScreenJoystick::Find("Walk"), j);
    // This stick was given no joystick name, so it is found by the name of its object.
    EXPECT_EQ(OnScreenJoystick::Find("stick"), stick_);
    EXPECT_EQ(OnScreenJoystick::Find("nobody"), nullptr);

    std::string err;
    // Text where a number belongs makes the reader return false and fill in err, so a caller can
    // report the bad setting.
    EXPECT_FALSE(type->FindField("deadZone")->fromJson(j, Json::parse(R"("wide")"), nullptr, err));
    EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace tw::test
