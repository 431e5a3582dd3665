// Keys: the frame timeline of held / down / up, names, and the fixed-step latch.
#include "input_fixture.h"

namespace tw::test {
namespace {

// Feeds raw key and mouse events into Input, steps frames with Frame() and checks what the polling
// calls then report. Fed events wait in a queue until a frame runs, so the tests of a press feed
// first, step the frame and read last. Input state is static and shared, so the table tests reset
// the world before each case. The latch tests add components that record what fixed steps see,
// which lets fixed-step readings be compared with per-frame ones.
class Keys : public InputTest {};

struct KeyFrame {
    std::vector<bool> events;  // fed before the frame, in order (true = down)
    bool held, down, up;       // read after the frame
};

struct KeyTimeline {
    const char* name;
    std::vector<KeyFrame> frames;
};

TEST_F(Keys, HeldDownAndUpFollowTheFramesTheEventsLandIn) {
    const KeyTimeline cases[] = {
        {"press, hold, release",
         {{{true}, true, true, false},
          {{}, true, false, false},
          {{false}, false, false, true},
          {{}, false, false, false}}},
        {"press and release within one frame", {{{true, false}, false, true, true}, {{}, false, false, false}}},
        {"repeat down while held is ignored", {{{true}, true, true, false}, {{true}, true, false, false}}},
        {"up without a down is ignored", {{{false}, false, false, false}}},
        {"release and press again within one frame",
         {{{true}, true, true, false}, {{false, true}, true, true, true}, {{}, true, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "repeat down" case ends with Space still held; without a reset, the next case's lone
        // up would count as a real release.
        World::Reset();
        int n = 0;
        for (const auto& f : c.frames) {
            SCOPED_TRACE("frame " + std::to_string(++n));
            // Sampled before feeding, so the check below works from either state: in a release
            // frame this is true and must stay true until Frame() runs.
            bool heldBefore = Input::GetKey(Key::Space);
            for (bool down : f.events) Input::KeyEvent(Key::Space, down);
            EXPECT_EQ(Input::GetKey(Key::Space), heldBefore) << "events apply in the Input phase, not when fed";
            Frame();
            EXPECT_EQ(Input::GetKey(Key::Space), f.held);
            EXPECT_EQ(Input::GetKeyDown(Key::Space), f.down);
            EXPECT_EQ(Input::GetKeyUp(Key::Space), f.up);
            EXPECT_EQ(Input::GetKey("space"), f.held) << "name lookup reads the same state";
        }
    }
}

TEST_F(Keys, OtherKeysAreUntouched) {
    Input::KeyEvent(Key::A, true);
    Frame();
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::B));
    EXPECT_FALSE(Input::GetKeyDown(Key::None));
    // A number cast to Key that matches no key must read as false, just as None does.
    EXPECT_FALSE(Input::GetKey(Key(9999)));
}

TEST_F(Keys, NamesMapToKeysCaseInsensitively) {
    // The whole name has to match: "Spacebar" begins with "Space" and "Alpha10" with "Alpha1", yet
    // both give None. "Enter" is a second name for Return.
    const std::pair<const char*, Key> cases[] = {
        {"Space", Key::Space},   {"space", Key::Space},   {"A", Key::A},           {"z", Key::Z},
        {"Alpha0", Key::Alpha0}, {"alpha9", Key::Alpha9}, {"Return", Key::Return}, {"Enter", Key::Return},
        {"Esc", Key::Escape},    {"Escape", Key::Escape}, {"Left", Key::Left},     {"DOWN", Key::Down},
        {"F12", Key::F12},       {"", Key::None},         {"Spacebar", Key::None}, {"AA", Key::None},
        {"None", Key::None},     {"Alpha10", Key::None},
    };
    for (auto [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
    // A key with no name of its own could not map back to itself, so adding one to the enum
    // without a name fails here.
    for (int i = 1; i < int(Key::Count); ++i) EXPECT_EQ(KeyFromName(KeyName(Key(i))), Key(i)) << KeyName(Key(i));
    EXPECT_STREQ(KeyName(Key::Count), "None");
}

TEST_F(Keys, UnknownKeyNameReadsFalseAndLogsOnce) {
    EXPECT_FALSE(Input::KeyEvent("Hyper", true));
    EXPECT_EQ(Input::PendingEvents(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Input::GetKey("Hyper"));
    EXPECT_FALSE(Input::GetKeyDown("Hyper"));
    // Five calls above used the bad name, one feeding and four reading, and together they may
    // leave one log line.
    EXPECT_EQ(log_.Count("'Hyper'"), 1);
}

TEST_F(Keys, AnyKeyCoversKeysAndMouseButtons) {
    Frame();
    EXPECT_FALSE(Input::AnyKey());
    Input::MouseButtonEvent(1, true);
    Frame();
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    // The button goes up in the same frame as W goes down, so AnyKey stays true because W takes
    // over.
    Input::MouseButtonEvent(1, false);
    Input::KeyEvent(Key::W, true);
    Frame();
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_TRUE(Input::AnyKeyDown());
    Frame();
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_FALSE(Input::AnyKeyDown());
}

TEST_F(Keys, WorldResetClearsStateAndTheQueue) {
    Input::KeyEvent(Key::Space, true);
    Frame();
    // No frame follows this, so at the reset Space is applied state while A is still a queued
    // event; both must go.
    Input::KeyEvent(Key::A, true);
    World::Reset();
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::PendingEvents(), 0u);
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::A));
}

// The press is fed before the first frame; frame times 0.01 / 0.02 / 0.04 s run
// 0, 1 and 2 fixed steps of 0.02 s.
struct LatchCase {
    const char* name;
    std::vector<double> frames;
    std::vector<std::vector<bool>> fixedSees;  // per frame, per fixed step
    std::vector<bool> updateSees;
};

TEST_F(Keys, FixedStepsSeeAPressOnceInTheFirstStepAfterIt) {
    // Leftover time carries over: 0.01 s runs no step, then 0.02 s makes 0.03 s, which runs one
    // step and leaves 0.01 s.
    const LatchCase cases[] = {
        {"no step in the press frame: carried to the next frame's step",
         {0.01, 0.02, 0.02},
         {{}, {true}, {false}},
         {true, false, false}},
        {"one step in the press frame", {0.02, 0.02}, {{true}, {false}}, {true, false}},
        {"two steps in the press frame: only the first", {0.04, 0.04}, {{true, false}, {false, false}}, {true, false}},
        {"carried across two empty frames",
         {0.005, 0.005, 0.01, 0.02},
         {{}, {}, {true}, {false}},
         {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        auto* probe = GameObject::Create("probe")->AddComponent<InputProbe>();
        Input::KeyEvent(Key::Space, true);
        for (double dt : c.frames) Frame(dt);
        EXPECT_EQ(probe->fixedKeyDown, c.fixedSees);
        EXPECT_EQ(probe->updateKeyDown, c.updateSees);
    }
}

TEST_F(Keys, FixedStepLatchAlsoHoldsMouseButtonsAndReleases) {
    auto* probe = GameObject::Create("probe")->AddComponent<InputProbe>();
    Input::MouseButtonEvent(0, true);
    // Press and release both land in a frame too short for a fixed step, so both edges have to be
    // kept for the next one.
    Input::MouseButtonEvent(0, false);
    Frame(0.01);
    EXPECT_TRUE(probe->fixedMouseDown.empty());
    bool sawUp = false;
    struct UpProbe : Behaviour {
        // Has to be set before a fixed step runs, since FixedUpdate dereferences it unchecked.
        bool* saw;
        void FixedUpdate() override { *saw = *saw || Input::GetMouseButtonUp(0); }
    };
    // A plain (unregistered) behaviour is enough here: it only reads input.
    GameObject::Create("up")->AddComponent<UpProbe>()->saw = &sawUp;
    Frame(0.02);
    EXPECT_EQ(probe->fixedMouseDown, std::vector<bool>{true});
    EXPECT_TRUE(sawUp);
}

}  // namespace
}  // namespace tw::test
