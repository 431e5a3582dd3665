// On-screen button: messages to its receiver, C++ events, scripted press/release/tap,
// receiver reassignment and the global switch.
#include "engine/input/button.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/pointer_event.h"
#include "input_fixture.h"

namespace tw::test {

// Receives the button's messages and notes them as "<label>.<message>".
class ButtonReceiver : public Behaviour {
    TW_TYPE(ButtonReceiver, Behaviour)
public:
    std::string label = "rx";
    // Borrowed from the fixture, which must outlive the notes. While it is null, messages are
    // accepted but not recorded.
    std::vector<std::string>* trace = nullptr;
    void JumpDown() { Note("JumpDown"); }
    void JumpHeld() { Note("JumpHeld"); }
    void JumpUp() { Note("JumpUp"); }

private:
    void Note(const char* what) {
        if (trace) trace->push_back(label + "." + what);
    }
};

// The button sends messages by name, so a method can be reached only under the string registered
// here. These strings must match the ones given to SetMessages.
TW_REGISTER(ButtonReceiver) {
    t.Op("JumpDown", &ButtonReceiver::JumpDown);
    t.Op("JumpHeld", &ButtonReceiver::JumpHeld);
    t.Op("JumpUp", &ButtonReceiver::JumpUp);
}

namespace {

using Strings = std::vector<std::string>;

// Puts the button and its receiver on separate objects and gathers messages and C++ events in one
// list, so the tests can check the order between the two kinds as well as their number.
class Button : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        rx_ = AddReceiver("rx");
        button_ = GameObject::Create("jump")->AddComponent<OnScreenButton>();
        button_->SetReceiver(&rx_->GetGameObject());
        button_->SetMessages("JumpDown", "JumpHeld", "JumpUp");
        // Runs one frame with the button up, so that both behaviours have started before a test
        // acts on them.
        Frame();
    }
    ButtonReceiver* AddReceiver(const std::string& label) {
        auto* r = GameObject::Create(label)->AddComponent<ButtonReceiver>();
        r->label = label;
        r->trace = &trace_;
        return r;
    }
    void ListenCpp() {
        // The events are static and shared by all buttons, so the name in the event tells which
        // one fired. The fixture sets no button name, and the object's name "jump" arrives
        // instead.
        OnScreenButton::OnDown().Subscribe(nullptr,
                                           [this](const ButtonEvent& e) { trace_.push_back("down " + e.buttonName); });
        OnScreenButton::OnPress().Subscribe(nullptr, [this](const ButtonEvent& e) {
            trace_.push_back("press " + e.buttonName);
        });
        OnScreenButton::OnUp().Subscribe(nullptr,
                                         [this](const ButtonEvent& e) { trace_.push_back("up " + e.buttonName); });
    }
    static PointerEvent Pointer(int id = 0) {
        PointerEvent e;
        e.pointerId = id;
        return e;
    }
    ButtonReceiver* rx_ = nullptr;
    OnScreenButton* button_ = nullptr;
    Strings trace_;
};

TEST_F(Button, PointerSendsDownEveryFramePressAndUp) {
    ListenCpp();
    auto e = Pointer();
    // The down message goes out inside this call, while the held message is sent once per frame.
    // Two frames therefore give two JumpHeld entries, and each message comes before its matching
    // C++ event.
    button_->OnPointerDown(e);
    EXPECT_TRUE(button_->IsDown());
    Frames(2);
    button_->OnPointerUp(e);
    Frame();
    EXPECT_FALSE(button_->IsDown());
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown", "down jump", "rx.JumpHeld", "press jump", "rx.JumpHeld", "press jump",
                               "rx.JumpUp", "up jump"}));
}

TEST_F(Button, ScriptedPressReleaseAndTap) {
    struct Case {
        const char* name;
        std::function<void(OnScreenButton&)> act;
        Strings expected;  // after the action and two frames
    };
    // A tap stays down for exactly one frame: JumpHeld and JumpUp both come in the first frame and
    // the second adds nothing. Press and release with no frame between them give no JumpHeld at
    // all.
    const Case cases[] = {
        {"press holds", [](OnScreenButton& b) { b.Press(); }, {"rx.JumpDown", "rx.JumpHeld", "rx.JumpHeld"}},
        {"tap gives one press", [](OnScreenButton& b) { b.Tap(); }, {"rx.JumpDown", "rx.JumpHeld", "rx.JumpUp"}},
        {"release without press is quiet", [](OnScreenButton& b) { b.Release(); }, {}},
        {"press twice is one down",
         [](OnScreenButton& b) {
             b.Press();
             b.Press();
             b.Release();
         },
         {"rx.JumpDown", "rx.JumpUp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the button held. Releasing must come before clearing the trace,
        // because the release itself records a JumpUp that would otherwise count against the next
        // case.
        button_->Release();
        trace_.clear();
        c.act(*button_);
        Frames(2);
        EXPECT_EQ(trace_, c.expected);
    }
}

TEST_F(Button, ReceiverCanBeReassignedWhileHeld) {
    auto* other = AddReceiver("other");
    button_->Press();
    Frame();
    // The receiver is looked up at each send. The new one gets the held and up messages although
    // it never saw the down, and the old one gets no JumpUp.
    button_->SetReceiver(&other->GetGameObject());
    Frame();
    button_->Release();
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown", "rx.JumpHeld", "other.JumpHeld", "other.JumpUp"}));
}

TEST_F(Button, ReceiverSettingResolvesFromJsonAndCanBeEmptied) {
    const TypeInfo* type = TypeRegistry::Find("OnScreenButton");
    ASSERT_NE(type, nullptr);
    auto* other = AddReceiver("other");
    std::string err;
    // An object reference is written in JSON as its packed id under "$id".
    Json ref = Json::object({{"$id", other->GetGameObject().Id().Packed()}});
    ASSERT_TRUE(type->FindField("receiver")->fromJson(button_, ref, nullptr, err)) << err;
    EXPECT_EQ(button_->Receiver(), &other->GetGameObject());
    for (const char* f : {"buttonName", "downMessage", "pressMessage", "upMessage"})
        EXPECT_NE(type->FindField(f), nullptr) << f;
    // A JSON null is a valid value that empties the reference, not an error.
    ASSERT_TRUE(type->FindField("receiver")->fromJson(button_, Json(nullptr), nullptr, err)) << err;
    EXPECT_EQ(button_->Receiver(), nullptr);
}

TEST_F(Button, MissingReceiverOrUnhandledMessageIsLoggedOnce) {
    // ButtonReceiver has no operation called NoSuchOp, so the message fails in each of the three
    // held frames. The log must still show it once.
    button_->SetMessages("JumpDown", "NoSuchOp", "");
    button_->Press();
    Frames(3);
    button_->Release();
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown"}));
    EXPECT_EQ(log_.Count("nothing on rx receives 'NoSuchOp'"), 1);

    // Without a receiver the button still goes through press, hold and release, and the whole
    // sequence gives one log line. The trace keeps its single entry from the first half.
    button_->SetReceiver(nullptr);
    button_->Press();
    Frames(3);
    button_->Release();
    EXPECT_EQ(log_.Count("OnScreenButton jump: no receiver"), 1);
    EXPECT_EQ(trace_.size(), 1u);
}

TEST_F(Button, InactiveReceiverGetsNothingAndLogsNothing) {
    // Inactive is treated differently from missing: messages are dropped without a log line, since
    // the receiver is set and merely switched off.
    rx_->GetGameObject().SetActive(false);
    button_->Tap();
    Frame();
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(log_.Count("OnScreenButton"), 0);
}

TEST_F(Button, GlobalSwitchReleasesAndRefuses) {
    ListenCpp();
    button_->Press();
    // The held button is let go with a proper JumpUp and up event, so a receiver is not left
    // believing it is pressed. No JumpHeld appears, so the release comes before the frame's held
    // message.
    OnScreenControls::SetEnabled(false);
    Frame();
    EXPECT_FALSE(button_->IsDown());
    auto e = Pointer();
    // Pointer and scripted presses are both refused while the switch is off, and neither adds to
    // the trace.
    button_->OnPointerDown(e);
    button_->Press();
    Frame();
    EXPECT_FALSE(button_->IsDown());
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown", "down jump", "rx.JumpUp", "up jump"}));
    EXPECT_TRUE(log_.Contains("on-screen controls are off"));
    World::Reset();
    EXPECT_TRUE(OnScreenControls::Enabled()) << "reset turns the switch back on";
}

TEST_F(Button, DisablingAHeldButtonLetsGo) {
    auto e = Pointer();
    button_->OnPointerDown(e);
    // The release happens inside SetEnabled, with no frame needed, so JumpUp is already in the
    // trace on the next line.
    button_->SetEnabled(false);
    EXPECT_FALSE(button_->IsDown());
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown", "rx.JumpUp"}));
}

TEST_F(Button, OnlyThePressingPointerReleases) {
    auto first = Pointer(0);
    auto second = Pointer(101);
    button_->OnPointerDown(first);
    // The button belongs to the first pointer until that one lifts. A second pointer causes no
    // second JumpDown, and its up is ignored.
    button_->OnPointerDown(second);
    button_->OnPointerUp(second);
    EXPECT_TRUE(button_->IsDown());
    button_->OnPointerUp(first);
    EXPECT_FALSE(button_->IsDown());
    EXPECT_EQ(trace_, (Strings{"rx.JumpDown", "rx.JumpUp"}));
}

}  // namespace
}  // namespace tw::test
