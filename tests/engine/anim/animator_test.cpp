// Animator state machines from controller files: triggers, exit times, any-state
// transitions, cross-fades, speeds, the enabled switch, harmless missing names and
// damaged controller files.
#include <cmath>

#include "anim_fixture.h"
#include "engine/core/time.h"

namespace tw::test {
namespace {

// In tests whose states play Test/A to Test/C, AddClips comes before Make, so the clips are there
// when the controller is set.
class AnimatorTest : public AnimTest {
protected:
    // Clips Test/A, Test/B and Test/C slide the tail along x to 1, 2 and 3 over one second.
    static void AddClips() {
        Clips::Add("Test/A", Slide("A", "Body/Tail", 1.0f, 1.0f));
        Clips::Add("Test/B", Slide("B", "Body/Tail", 2.0f, 1.0f));
        Clips::Add("Test/C", Slide("C", "Body/Tail", 3.0f, 1.0f));
    }
    // A fresh model with an Animator running animations/Test.controller.json.
    Animator* Make(const std::string& controllerJson) {
        // Each call overwrites the same file, and SetController finds it by the bare name "Test":
        // the folder and the ".controller.json" ending are added by the lookup.
        Write("animations/Test.controller.json", controllerJson);
        dog_ = MakeModel();
        auto* a = dog_->AddComponent<Animator>();
        a->SetController("Test");
        return a;
    }
    // The model of the latest Make. A test that resets the world between cases calls Make again
    // before it uses this pointer.
    GameObject* dog_ = nullptr;
};

TEST_F(AnimatorTest, OneTriggerFiresOnlyOneTransition) {
    struct Case {
        const char* what;
        const char* controller;
        const char* want;
    };
    // In the first case B leaves on the same trigger in mode "If", so a consumed trigger must read
    // as false there too. In the second case B and C both lead back to A on that trigger, so a
    // second firing would show up as A or as another move.
    const Case cases[] = {
        {"a chain A -> B -> C on the same trigger stops at B",
         R"({"parameters": [{"name": "go", "type": "Trigger"}],
             "states": [
               {"name": "A", "clip": "Test/A", "transitions": [{"to": "B", "conditions": [{"parameter": "go", "mode": "Trigger"}]}]},
               {"name": "B", "clip": "Test/B", "transitions": [{"to": "C", "conditions": [{"parameter": "go", "mode": "If"}]}]},
               {"name": "C", "clip": "Test/C"}]})",
         "B"},
        {"two transitions of one state on one trigger: the first listed wins",
         R"({"parameters": [{"name": "go", "type": "Trigger"}],
             "states": [
               {"name": "A", "clip": "Test/A", "transitions": [
                 {"to": "C", "conditions": [{"parameter": "go", "mode": "Trigger"}]},
                 {"to": "B", "conditions": [{"parameter": "go", "mode": "Trigger"}]}]},
               {"name": "B", "clip": "Test/B", "transitions": [{"to": "A", "conditions": [{"parameter": "go", "mode": "Trigger"}]}]},
               {"name": "C", "clip": "Test/C", "transitions": [{"to": "A", "conditions": [{"parameter": "go", "mode": "Trigger"}]}]}]})",
         "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        AddClips();
        Animator* a = Make(c.controller);
        // Lets the animator settle in A, its first state, before the trigger is set.
        Frames(2);
        ASSERT_TRUE(a->IsInState("A"));
        a->SetTrigger("go");
        EXPECT_TRUE(a->GetBool("go")) << "set until a transition consumes it";
        // More frames than one transition needs, so that a trigger left set would have time to
        // fire again.
        Frames(10);
        EXPECT_EQ(a->CurrentStateName(), c.want);
        EXPECT_FALSE(a->GetBool("go")) << "consumed by the transition that fired";
    }
}

TEST_F(AnimatorTest, ExitTimeTransitionsFireAtTheNormalisedTime) {
    struct Case {
        const char* what;
        bool loop;
        float exitTime;
        int readyFrame;  // frame before which "ready" is set; -1: the transition has no condition
        int wantFrame;   // first frame (of 0.02 s) that ends in B
    };
    // The exit times fall between two frames of 0.02 s, so rounding can't shift the result. 0.75 /
    // 0.02 is 37.5, so the switch comes in frame 38. An exit at 1.51 needs the clock of a Once
    // clip to run on past its end: 75.5, so frame 76. In the last case frame 30 is at 0.6, past
    // 0.55, so the next chance is 1.55: 77.5, so frame 78.
    const Case cases[] = {
        {"once, exit at 0.75 of a one-second clip", false, 0.75f, -1, 38},
        {"once, exit past the clip's end", false, 1.51f, -1, 76},
        {"looping, condition already true", true, 0.55f, 1, 28},
        {"looping, condition true only after the pass went by: waits a loop", true, 0.55f, 30, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        AddClips();
        Json transition = {{"to", "B"}, {"hasExitTime", true}, {"exitTime", c.exitTime}};
        // Without a ready frame the key is left out altogether, which makes the exit time the sole
        // requirement.
        if (c.readyFrame >= 0) transition["conditions"] = Json::array({{{"parameter", "ready"}, {"mode", "If"}}});
        Json ctrl = {{"parameters", Json::array({{{"name", "ready"}, {"type", "Bool"}}})},
                     {"states", Json::array({{{"name", "A"},
                                              {"clip", "Test/A"},
                                              {"loop", c.loop},
                                              {"transitions", Json::array({transition})}},
                                             {{"name", "B"}, {"clip", "Test/B"}}})}};
        Animator* a = Make(ctrl.dump());
        int switched = -1;
        // Four seconds are more than the slowest case needs. If B is never reached, `switched`
        // stays -1 and the comparison fails instead of looping forever.
        for (int f = 1; f <= 200 && switched < 0; ++f) {
            // Set before the frame runs, so that same frame can already use it. Frames count from
            // 1, so a readyFrame of -1 never matches.
            if (f == c.readyFrame) a->SetBool("ready", true);
            World::Get().RunFrame(0.02);
            if (a->IsInState("B")) switched = f;
        }
        EXPECT_EQ(switched, c.wantFrame);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateButNotRestartTheirOwn) {
    AddClips();
    Animator* a = Make(R"({
        "parameters": [{"name": "jump", "type": "Trigger"}, {"name": "fall", "type": "Bool"}],
        "states": [{"name": "A", "clip": "Test/A"}, {"name": "B", "clip": "Test/B"}, {"name": "C", "clip": "Test/C", "loop": true}],
        "anyState": [
            {"to": "C", "conditions": [{"parameter": "jump", "mode": "Trigger"}]},
            {"to": "A", "conditions": [{"parameter": "fall", "mode": "If"}], "duration": 0.1}]})");
    // B has no transitions and is not the first state, so leaving it has to come from the
    // any-state list.
    a->Play("B");
    Frames(3);
    a->SetTrigger("jump");
    Frames(1);
    EXPECT_TRUE(a->IsInState("C")) << "from a state with no transitions of its own";
    Frames(10);
    // C loops and its normalised time keeps growing. It is about 0.2 here, while a restart would
    // leave it at 0.1 or less after the five frames below, so a larger value shows that C ran on.
    const float before = a->NormalizedTime();
    a->SetTrigger("jump");
    Frames(5);
    EXPECT_TRUE(a->IsInState("C"));
    EXPECT_GT(a->NormalizedTime(), before) << "no self-transition: the state was not restarted";
    EXPECT_TRUE(a->GetBool("jump")) << "a trigger no transition took stays set";
    // The unused trigger has to go first: the jump transition is listed before the fall one, and
    // from A it would lead straight back to C.
    a->ResetTrigger("jump");
    a->SetBool("fall", true);
    Frames(1);
    EXPECT_TRUE(a->IsInState("A"));
    // The state name already gives the target while the 0.1 s fade is running.
    EXPECT_TRUE(a->IsInTransition());
    Frames(20);
    EXPECT_TRUE(a->IsInState("A")) << "a condition that stays true does not restart the state over and over";
    // 20 frames are 0.4 s, four times the length of the fade, so a transition still running here
    // would have been started anew.
    EXPECT_FALSE(a->IsInTransition());
    // A has run for about 0.4 of its one-second clip. Restarts by the condition that is still true
    // would hold it near 0.
    EXPECT_GT(a->NormalizedTime(), 0.3f);
}

TEST_F(AnimatorTest, CrossFadesBlendPositionsLinearlyAndRotationsBySlerp) {
    // Curves with one key don't change over time, so what the test measures comes from the fade
    // weights alone.
    auto constant = [](const std::string& path, ClipProperty p, int axis, float v, const std::string& floatName = "") {
        ClipCurve c;
        c.path = path;
        c.property = p;
        c.axis = axis;
        c.floatName = floatName;
        c.curve.keys = {Keyframe{0.0f, v}};
        return c;
    };
    AnimationClip rest;
    rest.length = 1.0f;
    // Rest sets the scale and Wave does not, while Wave sets "happiness" and Rest does not. Those
    // two cover values with a curve on one side of the fade; position and rotation have a curve on
    // both sides.
    rest.curves = {constant("Body/Tail", ClipProperty::LocalPosition, 0, 0.0f),
                   constant("Body/Tail", ClipProperty::LocalEulerAngles, 1, 0.0f),
                   constant("Body", ClipProperty::LocalScale, 1, 2.0f)};
    AnimationClip wave;
    wave.length = 1.0f;
    wave.curves = {constant("Body/Tail", ClipProperty::LocalPosition, 0, 10.0f),
                   constant("Body/Tail", ClipProperty::LocalEulerAngles, 1, 90.0f),
                   constant("Body", ClipProperty::Float, 0, 0.8f, "happiness")};
    Clips::Add("Test/Rest", rest);
    Clips::Add("Test/Wave", wave);
    Animator* a = Make(R"({
        "parameters": [{"name": "go", "type": "Trigger"}, {"name": "happiness", "type": "Float"}],
        "states": [
            {"name": "Rest", "clip": "Test/Rest", "loop": true,
             "transitions": [{"to": "Wave", "conditions": [{"parameter": "go", "mode": "Trigger"}], "duration": 0.2}]},
            {"name": "Wave", "clip": "Test/Wave", "loop": true}]})");
    Transform& tail = Tail(*dog_);
    Transform& body = *dog_->GetTransform().Find("Body");
    Frames(2);
    EXPECT_FLOAT_EQ(body.LocalScale().y, 2.0f);
    a->SetTrigger("go");
    // The frame that takes the transition adds nothing to the fade yet, so the loop below starts
    // counting from weight 0.
    Frames(1);  // the fade starts with the new state at weight 0
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_NEAR(tail.LocalPosition().x, 0.0f, 1e-4f);
    // A frame adds 0.02 / 0.2 = 0.1 to the weight of Wave. At k = 4 the position is 4, the angle
    // 36 degrees and "happiness" 0.32.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        Frames(1);
        EXPECT_NEAR(tail.LocalPosition().x, float(k), 1e-3f) << "position: linear in the fade";
        // Both rotations are about y, so the slerp turns evenly: 9 degrees for each tenth of the
        // way to 90.
        EXPECT_NEAR(tail.LocalEulerAngles().y, 9.0f * float(k), 1e-2f) << "rotation: slerp";
        // The part Wave doesn't set is filled with the rest scale of 1. At k = 4 that gives 0.6 *
        // 2 + 0.4 * 1 = 1.6.
        EXPECT_NEAR(body.LocalScale().y, 2.0f - 0.1f * float(k), 1e-3f)
            << "a value only the old clip sets fades to rest";
        EXPECT_NEAR(a->GetFloat("happiness"), 0.08f * float(k), 1e-3f) << "named float curves drive the parameter";
    }
    // The tenth step completes the fade, and the transition ends in that same frame.
    EXPECT_FALSE(a->IsInTransition());
    Frames(3);
    EXPECT_FLOAT_EQ(body.LocalScale().y, 1.0f) << "the rest pose stays once nothing animates it";
    EXPECT_NEAR(tail.LocalPosition().x, 10.0f, 1e-4f);
}

TEST_F(AnimatorTest, StateSpeedSpeedParameterAndAnimatorSpeedMultiply) {
    struct Case {
        float stateSpeed, animatorSpeed, paramValue, timeScale;
        bool unscaled;
        float want;  // normalised time after 25 frames of 0.02 s
    };
    // 25 frames are 0.5 s on a one-second clip, times the product of the speeds: 0.5 * 2 * 2 gives
    // 1.0. The state loops, but normalised time counts whole passes too, so a rate of 3 reads 1.5
    // and not 0.5. The last two rows stop the time scale: the clock stands still on scaled time
    // and runs as usual on unscaled time.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, false, 0.5f},  {2.0f, 1.0f, 1.0f, 1.0f, false, 1.0f},
        {1.0f, 0.5f, 1.0f, 1.0f, false, 0.25f}, {1.0f, 1.0f, 3.0f, 1.0f, false, 1.5f},
        {0.5f, 2.0f, 2.0f, 1.0f, false, 1.0f},  {1.0f, 1.0f, 1.0f, 0.0f, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.stateSpeed << " animator " << c.animatorSpeed << " param "
                                        << c.paramValue << " scale " << c.timeScale << " unscaled " << c.unscaled);
        World::Reset();
        AddClips();
        Json ctrl = {{"parameters", Json::array({{{"name", "rate"}, {"type", "Float"}, {"default", 1}}})},
                     {"states", Json::array({{{"name", "A"},
                                              {"clip", "Test/A"},
                                              {"loop", true},
                                              {"speed", c.stateSpeed},
                                              {"speedParameter", "rate"}}})}};
        Animator* a = Make(ctrl.dump());
        a->SetSpeed(c.animatorSpeed);
        a->SetFloat("rate", c.paramValue);
        a->SetUnscaledTime(c.unscaled);
        // Set in each case, after the reset, so no case depends on the scale the one before it
        // used.
        Time::SetTimeScale(c.timeScale);
        Frames(25);
        EXPECT_NEAR(a->NormalizedTime(), c.want, 1e-3f);
    }
}

TEST_F(AnimatorTest, ADisabledAnimatorFreezesAndKeepsParametersForLater) {
    AddClips();
    Animator* a = Make(R"({
        "parameters": [{"name": "go", "type": "Trigger"}],
        "states": [{"name": "A", "clip": "Test/A", "transitions": [{"to": "B", "conditions": [{"parameter": "go", "mode": "Trigger"}]}]},
                   {"name": "B", "clip": "Test/B"}]})");
    Frames(10);
    const float time = a->NormalizedTime();
    // Time and pose are copied by value, to be compared after the frames in which nothing may
    // change.
    const Vec3 pose = Tail(*dog_).LocalPosition();
    a->SetEnabled(false);
    // Set while the animator is off: the value must be stored now and acted on once it is on
    // again.
    a->SetTrigger("go");
    Frames(10);
    EXPECT_TRUE(a->IsInState("A")) << "no transition while disabled";
    EXPECT_FLOAT_EQ(a->NormalizedTime(), time) << "the clock does not run";
    EXPECT_EQ(Tail(*dog_).LocalPosition(), pose) << "the pose is not written";
    EXPECT_TRUE(a->GetBool("go")) << "the parameter was still taken";
    a->SetEnabled(true);
    // One frame is enough: the waiting trigger is taken in the first step after the switch.
    Frames(1);
    EXPECT_TRUE(a->IsInState("B"));
    dog_->SetActive(false);
    Frames(5);
    dog_->SetActive(true);
    // Checked before another frame runs: switching the object back on must not itself return the
    // animator to its first state.
    EXPECT_TRUE(a->IsInState("B")) << "the state survives deactivation";
}

TEST_F(AnimatorTest, MissingNamesAndWrongTypesAreHarmlessWithOneLinePerName) {
    AddClips();
    Animator* a = Make(R"({"parameters": [{"name": "speed", "type": "Float"}, {"name": "sit", "type": "Bool"}],
                           "states": [{"name": "A", "clip": "Test/A"}]})");
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        a->SetFloat("sped", 1.0f);
        a->SetTrigger("sped");
        EXPECT_EQ(a->GetFloat("sped"), 0.0f);
        a->Play("Nowhere");
        a->SetInteger("speed", 2);  // a Float parameter
    }
    // Three different methods ask for 'sped' in each of three rounds, and the nine calls still
    // leave one line.
    EXPECT_EQ(log.Count("'sped'"), 1);
    EXPECT_EQ(log.Count("'Nowhere'"), 1);
    // 'speed' exists, so the line names the type mismatch instead of a missing parameter.
    EXPECT_EQ(log.Count("parameter 'speed' is of type Float, not Int"), 1);
    EXPECT_FALSE(log.ContainsAt(LogLevel::Error, ""));
    // Playing an unknown state leaves the current one running.
    EXPECT_TRUE(a->IsInState("A"));
    // Setting an unknown parameter must not create it.
    EXPECT_FALSE(a->HasParameter("sped"));
    // Valid calls still work after the failed ones.
    a->SetBool("sit", true);
    EXPECT_TRUE(a->GetBool("sit"));

    // No controller at all: every call is still harmless.
    GameObject* bare = GameObject::Create("Bare");
    auto* none = bare->AddComponent<Animator>();
    none->SetTrigger("go");
    none->Play("A");
    Frames(2);
    // Without a controller there is no current state, and its name is empty rather than an error.
    EXPECT_EQ(none->CurrentStateName(), "");
}

TEST_F(AnimatorTest, FirstActiveAnimatorSkipsInactiveObjects) {
    GameObject* dog = MakeModel();
    GameObject* body = &dog->GetTransform().Find("Body")->GetGameObject();
    EXPECT_EQ(Anim::FirstActiveAnimator(*dog), nullptr);
    auto* hidden = body->AddComponent<Animator>();
    GameObject* head = GameObject::Create("Head", &dog->GetTransform());
    auto* shown = head->AddComponent<Animator>();
    // Both animators are active at this point; `hidden` comes first because its object was added
    // to the model before Head.
    EXPECT_EQ(Anim::FirstActiveAnimator(*dog), hidden) << "depth first, Body before Head";
    body->SetActive(false);
    EXPECT_EQ(Anim::FirstActiveAnimator(*dog), shown);
    shown->SetEnabled(false);
    // The search looks at whether the object is active, not at the component's own switch, so a
    // caller may get an animator that isn't stepping.
    EXPECT_EQ(Anim::FirstActiveAnimator(*dog), shown) << "a disabled animator on an active object counts";
    head->SetActive(false);
    // With Body and Head both inactive there is no candidate left, which gives null just like a
    // model without animators.
    EXPECT_EQ(Anim::FirstActiveAnimator(*dog), nullptr);
}

// `expected` is the end of the log line that follows the file name: a colon, the JSON path of the
// fault, another colon and the message.
struct BadController {
    const char* what;
    const char* bytes;
    const char* expected;
};

// Paths count array entries from 0, so "/states/1/name" is the name of the second state. A bare
// "/" is the whole document, used when the text can't be parsed or a top-level key is missing. For
// an unknown key the path ends in that key. Each entry keeps the rest of its controller valid, so
// that the fault it is named after is the one reported.
const BadController kBadControllers[] = {
    {"syntax error", R"({"states": [}")", ": /: line 1"},
    {"no states", R"({"parameters": []})", ": /: missing \"states\""},
    {"empty state list", R"({"states": []})", ": /states: a controller needs at least one state"},
    {"state without name", R"({"states": [{"clip": "Test/A"}]})", ": /states/0: missing \"name\""},
    {"two states of one name", R"({"states": [{"name": "A"}, {"name": "A"}]})",
     ": /states/1/name: a second state named 'A'"},
    {"unknown state key", R"({"states": [{"name": "A", "clips": "Test/A"}]})",
     ": /states/0/clips: unknown key 'clips'"},
    {"unknown parameter type", R"({"parameters": [{"name": "p", "type": "Vector"}], "states": [{"name": "A"}]})",
     ": /parameters/0/type: 'Vector' is not Float, Int, Bool or Trigger"},
    {"whole-number parameter with a fraction",
     R"({"parameters": [{"name": "n", "type": "Int", "default": 1.5}], "states": [{"name": "A"}]})",
     ": /parameters/0/default: expected a whole number"},
    {"trigger with a default",
     R"({"parameters": [{"name": "t", "type": "Trigger", "default": true}], "states": [{"name": "A"}]})",
     ": /parameters/0/default: a trigger has no default"},
    {"transition to nowhere", R"({"states": [{"name": "A", "transitions": [{"to": "Z", "hasExitTime": true}]}]})",
     ": /states/0/transitions/0/to: no state named 'Z'"},
    {"condition on an unknown parameter",
     R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "q", "mode": "If"}]}]}]})",
     ": /states/0/transitions/0/conditions/0/parameter: no parameter named 'q'"},
    {"mode that does not fit the parameter",
     R"({"parameters": [{"name": "b", "type": "Bool"}],
         "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "b", "mode": "Greater"}]}]}]})",
     ": /states/0/transitions/0/conditions/0/mode: Greater does not apply to the Bool parameter 'b'"},
    {"transition that could never wait", R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})",
     ": /states/0/transitions/0: a transition needs conditions or an exit time"},
    {"negative duration",
     R"({"states": [{"name": "A"}], "anyState": [{"to": "A", "hasExitTime": true, "duration": -1}]})",
     ": /anyState/0/duration: duration must not be negative"},
    {"self flag on a state transition",
     R"({"states": [{"name": "A", "transitions": [{"to": "A", "hasExitTime": true, "canTransitionToSelf": true}]}]})",
     ": /states/0/transitions/0/canTransitionToSelf: unknown key 'canTransitionToSelf'"},
    {"default state that does not exist", R"({"defaultState": "Sleep", "states": [{"name": "A"}]})",
     ": /defaultState: no state named 'Sleep'"},
    {"speed parameter of the wrong type",
     R"({"parameters": [{"name": "n", "type": "Int"}], "states": [{"name": "A", "speedParameter": "n"}]})",
     ": /states/0/speedParameter: 'n' is not a Float parameter"},
};

TEST_F(AnimatorTest, DamagedControllersLogTheFileAndJsonPathAndLeaveTheAnimatorStill) {
    for (const BadController& c : kBadControllers) {
        SCOPED_TRACE(c.what);
        World::Reset();
        // Created before Make, because the controller is read and its faults are logged inside
        // that call. A new capture for each case keeps lines of earlier cases from satisfying the
        // checks.
        LogCapture log;
        Animator* a = Make(c.bytes);
        // For the empty state list the text looked for is "animations/Test.controller.json:
        // /states: a controller needs at least one state".
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, std::string("animations/Test.controller.json") + c.expected))
            << (log.Entries().empty() ? std::string("nothing logged") : log.Entries().front().text);
        // A second line comes from the animator and names the controller as it was asked for,
        // without folder or ending.
        EXPECT_TRUE(log.Contains("'Test': damaged, the animator stays still"));
        // A damaged file still gives a controller object, one with no states, so code that reads
        // it needs no null check for this case.
        ASSERT_NE(a->Controller(), nullptr);
        EXPECT_TRUE(a->Controller()->states.empty());
        a->SetTrigger("go");
        Frames(3);
        EXPECT_EQ(a->CurrentStateName(), "");
        // The tail stays at the origin where MakeModel put it, so no pose was written in those
        // frames.
        EXPECT_EQ(Tail(*dog_).LocalPosition(), Vec3(0.0f));
    }
}

}  // namespace
}  // namespace tw::test
