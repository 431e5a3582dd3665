// Widget events: calls bound in scene data (read with the real JSON parser) and run-time listeners.
#include <stdexcept>

#include "ui_fixture.h"

namespace tw::test {
namespace {

// Resolves {"ref": "Path"} the way a scene file's references read: by object path.
class PathContext : public ResolveContext {
public:
    // Returns the found object and leaves err untouched. When no object has that path it returns
    // null and fills err, which ReadSetting then hands back as the text of the failure.
    Object* Resolve(const Json& reference, std::string& err) override {
        GameObject* g = GameObject::Find(reference["ref"].get<std::string>());
        if (!g) err = "no object at " + reference["ref"].get<std::string>();
        return g;
    }
};

// Each test starts with a 100 x 100 button at the centre of the screen, so a tap at (400, 300)
// clicks it, and with a probe on a separate object that the bound calls can name as their target.
class BoundCallTest : public UiTest {
protected:
    // The base set-up runs first, then every pointer below is assigned anew. That lets a
    // table-driven test call SetUp() again for each case, but a pointer kept from before such a
    // call must not be used after it.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        Image* img = MakeImage(&canvas->GetGameObject(), "Play", {0, 0}, {100, 100});
        button = img->GetGameObject().AddComponent<Button>();
        receiver = GameObject::Create("Receiver");
        probe = Probe<PointerProbe>(receiver, "r");
    }
    // Reads a setting of `c` from JSON text the way scene loading does; returns the error ("" when fine).
    static std::string ReadSetting(Component& c, const std::string& field, const std::string& text) {
        // With exceptions off, the parser marks damaged text as a discarded value instead of
        // throwing, so it has to be checked before the value is used.
        Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (j.is_discarded()) return "damaged JSON";
        const FieldInfo* f = c.Type().FindField(field);
        if (!f) return "no field " + field;
        PathContext ctx;
        std::string err;
        // The empty string stands for success, so a failed read that left no message is reported
        // as "failed" and cannot pass for a good one.
        return f->fromJson(&c, j, &ctx, err) ? "" : (err.empty() ? "failed" : err);
    }
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    GameObject* receiver = nullptr;
    PointerProbe* probe = nullptr;
};

// Three ways to write a call: with a number, with a string, and with neither type nor argument.
// The probe starts at 0, Add makes it 5 and Ping adds 1, which gives the 6 checked below.
TEST_F(BoundCallTest, SceneDataCallsReachRegisteredOperationsWithTheirArgument) {
    ASSERT_EQ(ReadSetting(*button, "onClick", R"([
        {"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Add", "argument": 5},
        {"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Say", "argument": "hello"},
        {"target": {"ref": "Receiver"}, "operation": "Ping"}
    ])"),
              "");
    std::vector<int> order;
    // Records the total at the moment the listener runs. A listener that ran before the bound
    // calls would store 0, and one between Add and Ping would store 5.
    button->OnClick().AddListener([&] { order.push_back(probe->total); });
    Tap({400, 300});
    EXPECT_EQ(probe->total, 6) << "Add 5, then Ping found without a type name";
    EXPECT_EQ(probe->said, "hello");
    EXPECT_EQ(order, std::vector<int>{6}) << "listeners run after the bound calls";

    // The calls read back as scene data.
    Json back = button->Type().FindField("onClick")->toJson(button);
    // Must be an ASSERT: the lines below index into the list and would read past its end if a call
    // had been lost.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]["operation"], "Add");
    EXPECT_EQ(back[0]["argument"], 5);
}

// One faulty call and a part of the error it must log when the button is clicked. The call is
// valid JSON of the right shape, so loading accepts it.
struct BadCallCase {
    const char* name;
    const char* call;  // one bound call as scene JSON
    const char* wantLog;
};

// These faults show up at the click, not while loading: ReadSetting must return "" for each of
// them. The faulty call stands first in the list and a good Say follows it, so "ok" in the probe
// proves that the failure did not end the run through the list.
TEST_F(BoundCallTest, BrokenCallsLogAndDoNothingWhileTheOthersRun) {
    const BadCallCase cases[] = {
        {"no target", R"({"target": null, "type": "PointerProbe", "operation": "Add", "argument": 1})",
         "has no target"},
        {"unknown type", R"({"target": {"ref": "Receiver"}, "type": "Nope", "operation": "Add", "argument": 1})",
         "no type is registered as Nope"},
        {"type missing on the target",
         R"({"target": {"ref": "Receiver"}, "type": "Image", "operation": "Add", "argument": 1})", "has no Image"},
        {"unknown operation",
         R"({"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Jump", "argument": 1})",
         "has no operation Jump"},
        {"argument of the wrong kind",
         R"({"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Add", "argument": "five"})",
         "bad argument"},
        {"argument missing", R"({"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Add"})",
         "bad argument"},
    };
    for (const auto& c : cases) {
        // A fresh button and probe for each case. Without this, "ok" from the case before would
        // still be in the probe and hide a call that never ran.
        SetUp();
        std::string good =
            R"({"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Say", "argument": "ok"})";
        ASSERT_EQ(ReadSetting(*button, "onClick", std::string("[") + c.call + ", " + good + "]"), "") << c.name;
        // Made after the loading, so that the messages checked below come from the tap.
        LogCapture log;
        Tap({400, 300});
        EXPECT_EQ(probe->total, 0) << c.name;
        EXPECT_EQ(probe->said, "ok") << c.name << ": the next call still runs";
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.wantLog)) << c.name;
        EXPECT_TRUE(log.Contains("Button onClick on Canvas/Play")) << c.name << ": names the widget";
    }
}

TEST_F(BoundCallTest, TargetDestroyedAfterLoadingLogsAndDoesNothing) {
    ASSERT_EQ(ReadSetting(*button, "onClick",
                          R"([{"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Ping"}])"),
              "");
    // The probe is a component of the receiver and goes with it, so from here on the test looks at
    // the log and no longer touches the probe pointer. The frame lets the destruction finish
    // before the tap.
    Destroy(receiver);
    Frame();
    LogCapture log;
    Tap({400, 300});
    EXPECT_TRUE(log.Contains("has no target"));
}

// Reading is all or nothing. One good call is loaded first, then each damaged list must give an
// error and leave exactly that one call: a reader that cleared the list first would leave 0, one
// that appended as it went could leave 2.
TEST_F(BoundCallTest, DamagedSceneDataIsRefusedAndKeepsTheCallsAlreadyRead) {
    ASSERT_EQ(ReadSetting(*button, "onClick",
                          R"([{"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Ping"}])"),
              "");
    const char* damaged[] = {
        R"([{"target": {"ref": "Receiver"}, "operation": "Ping"})",             // cut short
        R"({"target": {"ref": "Receiver"}, "operation": "Ping"})",              // not a list
        R"([{"target": {"ref": "Receiver"}, "operation": "Ping", "arg": 1}])",  // unknown member
        R"([{"target": {"ref": "Nobody"}, "operation": "Ping"}])",              // dangling reference
        R"([{"target": {"ref": "Receiver"}, "operation": 7}])",                 // wrong kind
    };
    for (const char* text : damaged) {
        EXPECT_NE(ReadSetting(*button, "onClick", text), "") << text;
        EXPECT_EQ(button->OnClick().Calls().size(), 1u) << text;
    }
    EXPECT_NE(ReadSetting(*button, "onClick", R"([{"target": {"ref": "Receiver"}, "operation": "Ping", "arg": 1}])")
                  .find("arg"),
              std::string::npos)
        << "the error names the bad member";
    // The surviving call is still usable, not just counted: a single tap runs Ping once.
    Tap({400, 300});
    EXPECT_EQ(probe->total, 1);
}

// A call with no argument takes the value of the event, while a constant in the data wins over it:
// 3 from the slider plus the constant 100 gives 103. A button click has no value to pass on, which
// is why the same missing argument is an error in the table of broken calls.
TEST_F(BoundCallTest, CallsWithoutAConstantReceiveTheEventValue) {
    Slider* slider =
        MakeRect(&canvas->GetGameObject(), "Volume", {0, -200}, {200, 20})->GetGameObject().AddComponent<Slider>();
    // Range and whole numbers are set before the calls are bound, so nothing they do to the value
    // can reach the probe. The 3 set later lies inside the range and is already whole.
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    ASSERT_EQ(ReadSetting(*slider, "onValueChanged",
                          R"([{"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Add"},
                              {"target": {"ref": "Receiver"}, "type": "PointerProbe", "operation": "Add", "argument": 100}])"),
              "");
    slider->SetValue(3);
    EXPECT_EQ(probe->total, 103);
}

TEST_F(BoundCallTest, CopiesKeepCallsRemappedIntoTheCopyButNotListeners) {
    // A panel template whose button calls a probe inside the same panel.
    GameObject* panel = &MakeRect(&canvas->GetGameObject(), "Panel", {0, 0}, {300, 300})->GetGameObject();
    PointerProbe* own = Probe<PointerProbe>(panel, "own");
    Button* b = panel->AddComponent<Button>();
    // The target is the panel itself, an object inside the tree that gets copied. This is what
    // makes remapping visible: an unchanged reference would add to the original's probe.
    b->OnClick().AddCall(BoundCall{Ref<GameObject>(panel), "PointerProbe", "Add", BoundArgument{1}});
    int listenerCalls = 0;
    b->OnClick().AddListener([&] { ++listenerCalls; });

    GameObject* copy = Instantiate(*panel, &canvas->GetTransform());
    // Raises the event on the copy directly, so the result does not depend on what the pointer
    // would hit where the copy and the original overlap.
    copy->GetComponent<Button>()->Click();
    EXPECT_EQ(copy->GetComponent<PointerProbe>()->total, 1) << "the copy calls its own probe";
    EXPECT_EQ(own->total, 0);
    EXPECT_EQ(listenerCalls, 0) << "run-time listeners belong to the original";
    EXPECT_EQ(copy->GetComponent<Button>()->OnClick().ListenerCount(), 0u);
}

// The throwing listener sits between two counting ones, so second reaching 1 shows that the
// exception was caught and logged per listener, and did not escape from Click().
TEST_F(BoundCallTest, ListenersCanBeRemovedAndAThrowingOneDoesNotStopTheRest) {
    LogCapture log;
    int first = 0, second = 0;
    // The id is the handle for removing this one listener later, since two lambdas cannot be
    // compared.
    int id = button->OnClick().AddListener([&] { ++first; });
    button->OnClick().AddListener([] { throw std::runtime_error("listener broke"); });
    button->OnClick().AddListener([&] { ++second; });
    button->Click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.Contains("listener broke"));
    button->OnClick().RemoveListener(id);
    button->Click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Bound calls and listeners are kept apart: after RemoveAllListeners the click leaves second
    // at 2 but still runs this Ping, which takes no argument.
    button->OnClick().AddCall(BoundCall{Ref<GameObject>(receiver), "PointerProbe", "Ping", {}});
    button->OnClick().RemoveAllListeners();
    button->Click();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(probe->total, 1) << "bound calls survive RemoveAllListeners";
}

}  // namespace
}  // namespace tw::test
