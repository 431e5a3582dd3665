// What recordings are made of and how they replay: frame times, the wall clock, fed
// input, the state digest, the desktop host's settings; the recorder's words, numbers
// and feed lines read back by the script reader; and a recorded run of the fixture
// replaying to its digest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_session.h"
#include "app/play_script.h"
#include "app/recorder.h"
#include "app/script_runner.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/application.h"
#include "engine/services/datetime.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

// Runs scripts against a headless game session and checks that what is recorded can be played
// again with the same result. The fixture's Play reads a text, hands it to the runner and returns
// an empty string or the first failure, so a test can go on in steps within one session. World,
// Application and the clock are global state, which is why Open resets the first two before it
// builds a session and Close quits the old one first. The Recorder tests need no session: they
// check single words, numbers and lines against the script reader.
class Replay : public ::testing::Test {
protected:
    fs::path dir;
    // The runner is built on the session, so it must go first; this order of declaration ensures
    // that even without Close.
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ScriptRunner> runner;
    void SetUp() override {
        dir = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
              (std::string("replay-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Open("data");
    }
    // Runs after a failed assertion too, so the next test does not inherit a running session.
    void TearDown() override {
        Close();
        World::Reset();
    }
    // Replaces any open session. `data` names a folder below the test's own, so a second name
    // gives a session that starts without the first one's saved state.
    void Open(const std::string& data) {
        Close();
        World::Reset();
        Application::Reset();
        Options o;
        o.headless = true;
        o.dataDir = (dir / data).string();
        o.assetDirs = {std::string(TAILWAG_TEST_DATA) + "/app/assets"};
        session = std::make_unique<GameSession>(o);
        // A failed start leaves Open here, so a runner is made only for a session that started.
        ASSERT_TRUE(session->Init());
        runner = std::make_unique<ScriptRunner>(*session);
    }
    void Close() {
        // Makes a second call harmless: a test may close the session itself, and TearDown closes
        // it again.
        if (!session) return;
        session->Quit();
        runner.reset();
        session.reset();
    }
    // 0 when every line held; the failure otherwise.
    std::string Play(const std::string& text) {
        Script s;
        std::string err;
        // A reading error is returned before any line has run, in the same form as a failure while
        // running.
        if (!ParseScript(text, "s.play", s, err)) return err;
        return runner->Run(s) == 0 ? "" : runner->Failure();
    }
};

TEST_F(Replay, FrameTimesSetHowLongEachFrameStandsFor) {
    ASSERT_EQ(Play("scene ScriptFixture\n"), "");
    // Loading the scene takes frames of its own, so the counts below are differences from here.
    const int64_t start = session->Clock().Frames();
    ASSERT_EQ(Play("frametime 0.25\nwait 1\n"), "");
    // 1 s at 0.25 s a frame is 4 frames; the second wait adds 60 frames of 1/60 s, which makes 64.
    EXPECT_EQ(session->Clock().Frames() - start, 4);
    EXPECT_DOUBLE_EQ(session->Clock().FrameSeconds(), 0.25);
    ASSERT_EQ(Play("frametime default\nwait 1\n"), "");
    EXPECT_EQ(session->Clock().Frames() - start, 64);
    EXPECT_DOUBLE_EQ(session->Clock().FrameSeconds(), 1.0 / 60);
}

TEST_F(Replay, TheWallClockAdvancesWithTheTimeTheFramesStandFor) {
    ASSERT_EQ(Play("clock \"2026/12/31 23:59:58\"\nscene ScriptFixture\n"), "");
    EXPECT_EQ(DateTime::Now().ToText(), "2026/12/31 23:59:58") << "one frame of 1/60 s";
    // 5 frames of 0.5 s are 2.5 s. From 23:59:58 plus the scene's one frame that passes midnight
    // by about half a second, which whole seconds do not show.
    ASSERT_EQ(Play("frametime 0.5\nframes 5\n"), "");
    EXPECT_EQ(DateTime::Now().ToText(), "2027/01/01 00:00:00") << "2.5 s later, in whole seconds";
    Close();
    EXPECT_NE(DateTime::Now().ToText().substr(0, 4), "2027") << "the session gives the real clock back";
}

TEST_F(Replay, TheSetClockMovesWithoutFramesSurvivesRestartAndGivesWayToTheRealOne) {
    struct Step {
        const char* lines;
        const char* now;  // "" : the real clock
    };
    // The steps share one session, and each starts from the time the last one left. `clock +86400`
    // moves a day ahead at once, while `wait 60` gets its minute from the frames it runs. The
    // frame that loads a scene adds too little to change the seconds shown.
    const Step steps[] = {
        {"clock \"2026/12/31 23:00:00\"\n", "2026/12/31 23:00:00"},  // before the first start
        {"scene ScriptFixture\n", "2026/12/31 23:00:00"},
        {"clock +86400\n", "2027/01/01 23:00:00"},
        {"wait 60\n", "2027/01/01 23:01:00"},
        {"restart\nscene ScriptFixture\n", "2027/01/01 23:01:00"},
        {"clock -3600\n", "2027/01/01 22:01:00"},
        {"clock real\n", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lines);
        ASSERT_EQ(Play(s.lines), "");
        // An empty string cannot be compared with the real time, so that step only checks that the
        // year set by the script is gone.
        if (*s.now)
            EXPECT_EQ(DateTime::Now().ToText(), s.now);
        else
            EXPECT_NE(DateTime::Now().ToText().substr(0, 4), "2027");
    }
}

TEST_F(Replay, FedInputReachesTheInputModuleAtTheNextFrame) {
    ASSERT_EQ(Play("scene ScriptFixture\nfeed key A down\nfeed move 10 20\nfeed mouse 0 down\n"), "");
    // Feeding only queues the input; the state changes when a frame takes it in.
    EXPECT_FALSE(Input::GetKey(Key::A)) << "no frame ran yet";
    ASSERT_EQ(Play("frames 1\n"), "");
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 20));
    // One `letgo` releases both the key and the mouse button.
    ASSERT_EQ(Play("feed letgo\nframes 1\n"), "");
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(Play("feed screen 800 600\nrestart\nscene ScriptFixture\n"), "");
    EXPECT_EQ(Input::ScreenWidth(), 800) << "a restart keeps the screen size";
    EXPECT_EQ(Input::ScreenHeight(), 600);
    // Moving a joystick that is not there fails, but releasing one does not, so a release may come
    // after its control has gone.
    EXPECT_EQ(Play("feed joystick 1 0\n"),
              "s.play:1: feed joystick 1 0: expected the joystick \"Move_Turn_Joystick\", saw none");
    EXPECT_EQ(Play("feed joystick release\nfeed button Nothing up\n"), "") << "letting go of what is gone is fine";
}

TEST_F(Replay, TheDigestCheckComparesTheStateNow) {
    ASSERT_EQ(Play("scene ScriptFixture\nset pref int Coins 3\n"), "");
    // Taken before the setting changes. One changed pref is enough to give another digest, and the
    // failure shows both.
    const std::string now = session->DigestHex();
    EXPECT_EQ(Play("expect digest " + now + "\n"), "");
    ASSERT_EQ(Play("set pref int Coins 4\n"), "");
    EXPECT_EQ(Play("expect digest " + now + "\n"),
              "s.play:1: expect digest " + now + ": expected digest " + now + ", saw " + session->DigestHex());
}

TEST_F(Replay, TheDesktopHostAnswersFromTheNextStartOn) {
    EXPECT_NE(Play("host-answer desktop \"{not json\"\n").find("expected desktop host settings, saw \"{not json\""),
              std::string::npos);
    // Given before the scene line, so the start that this line causes already uses the new host.
    ASSERT_EQ(Play("host-answer desktop \"{\\\"video\\\": \\\"no\\\"}\"\nscene ScriptFixture\n"), "");
    EXPECT_EQ(session->Host(), nullptr) << "the scripted host is gone";
    EXPECT_EQ(Play("host-answer video yes\n"),
              "s.play:1: host-answer video yes: expected the scripted host, saw another host");
}

TEST(Recorder, WordsAndNumbersReadBackAsWritten) {
    for (const std::string w : {"plain", "two words", "", "quote\"d", "back\\slash", "hash#tag", "小狗", "tab\there"}) {
        SCOPED_TRACE(w);
        std::vector<std::string> words;
        std::string err;
        // The leading x makes the tested word the second one. The count below then catches a word
        // that was split at a space, cut at a # or lost because it was empty.
        ASSERT_TRUE(SplitWords("x " + SessionRecorder::Word(w), words, err)) << err;
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[1], w);
    }
    for (double s : {1.0 / 60, 0.016712, 1e-6, 0.1 + 0.2, 10.0}) {
        SCOPED_TRACE(s);
        // Exact equality is meant: 0.1 + 0.2 differs from 0.3 only in its last digits, and times
        // rounded in the recording would add up differently in the replay.
        EXPECT_EQ(std::strtod(SessionRecorder::Seconds(s).c_str(), nullptr), s) << SessionRecorder::Seconds(s);
    }
}

TEST(Recorder, EveryFedInputIsAFeedLineTheReaderTakes) {
    using K = FedInput::Kind;
    // A new kind of input needs a row here, as nothing else in this test notices that one is
    // missing.
    const FedInput cases[] = {
        FedInput::OfKey(Key::W, true),
        FedInput::OfPoint(K::MouseMove, {10.25f, -3}),
        FedInput::OfMouseButton(2, false),
        FedInput::OfPoint(K::Scroll, {0, -1.5f}),
        FedInput::OfTouch(3, TouchPhase::Stationary, {1, 2}),
        FedInput::Of(K::LetGo),
        FedInput::OfText(K::Text, "a \"b\""),
        FedInput::Of(K::Backspace),
        FedInput::Of(K::Submit),
        FedInput::OfPoint(K::Joystick, {0.7071f, 0.7071f}, "Move_Turn_Joystick"),
        FedInput::OfText(K::JoystickRelease, "Move_Turn_Joystick"),
        FedInput::OfText(K::Button, "Punch Button", true),
        FedInput::OfText(K::ButtonTap, "ActionButton"),
        FedInput::OfScreenSize({800, 1280}),
    };
    for (const FedInput& f : cases) {
        const std::string line = SessionRecorder::FeedLine(f);
        SCOPED_TRACE(line);
        std::vector<std::string> words;
        std::string err;
        ASSERT_TRUE(SplitWords(line, words, err));
        // Checks the form of the line only; an empty result means the reader accepts it.
        EXPECT_EQ(CheckCommand(words), "");
    }
}

TEST(Recorder, FramesAreCountedAndAFrameOfItsOwnIsNotWrittenTwice) {
    const fs::path file = fs::path(TAILWAG_BINARY_DIR) / "test-data" / "recorder-frames.play";
    fs::create_directories(file.parent_path());
    SessionRecorder r;
    std::string err;
    ASSERT_TRUE(r.Open(file.string(), err)) << err;
    // This line brings its own frame, so the first Frame call below belongs to it and is not
    // counted. The other two become `frames 2`. The frame time still has to come out ahead of the
    // line, although it is known only once that frame arrives.
    r.LineWithFrame("scene A");
    r.Frame(0.5);
    r.Frame(0.5);
    r.Frame(0.5);
    r.Line("feed key A down");
    // A new length ends the run of equal frames and writes a new `frametime`. The last frame has
    // the same length and belongs to `scene B`, so it adds nothing.
    r.Frame(0.25);
    r.LineWithFrame("scene B");
    r.Frame(0.25);
    r.Finish("0123456789abcdef");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "frametime 0.5\nscene A\nframes 2\nfeed key A down\nframetime 0.25\nframes 1\nscene B\n"
              "expect digest 0123456789abcdef\n");
}

TEST_F(Replay, ARecordedRunReplaysToItsDigest) {
    const fs::path recording = dir / "recorded.play";
    SessionRecorder recorder;
    std::string err;
    ASSERT_TRUE(recorder.Open(recording.string(), err));
    // Written before the recorder is attached, so the header comes ahead of the lines of the run.
    recorder.WriteHeader(*session, false);
    session->SetRecorder(&recorder);
    // The first command that needs the game starts it at build index 0.
    ASSERT_EQ(
        Play("set pref int Coins 12\ncall ScriptProbe.Add 2\nscene ScriptFixture\ncall ScriptProbe.Add 4\ntap 100 100\n"
             "key Space press\nframetime 0.05\nwait 0.3\nscene ScriptOther\nrestart\nscene ScriptFixture\n"
             "call Stage ScriptProbe.Say \"two words\"\nwait 0.1\napp pause\nwait 0.1\napp resume\nwait 0.1\n"),
        "");
    // A window losing and regaining the focus reaches the session the same way.
    session->Pause(true);
    // A frame runs after each change, so the session spends one frame paused and one resumed.
    session->Frame();
    session->Pause(false);
    session->Frame();
    // Taken while the session is still in its final state; it becomes the last line of the
    // recording.
    const std::string digest = session->DigestHex();
    recorder.Finish(digest);
    // Detached before Open closes this session, so quitting cannot add to the finished recording.
    session->SetRecorder(nullptr);
    // A new data folder, so that the 12 coins can come only from the recording and not from what
    // the first run saved.
    Open("replay");
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    const std::string recorded = text.str();
    size_t pauses = 0;
    for (size_t at = recorded.find("app pause\n"); at != std::string::npos; at = recorded.find("app pause\n", at + 1))
        ++pauses;
    EXPECT_EQ(pauses, 2u) << "the scripted pause and the session's own, each written once\n" << recorded;
    // The recording ends with its own digest check, so an empty result already means that the
    // states match; the line below confirms it directly.
    EXPECT_EQ(Play(recorded), "") << recorded;
    EXPECT_EQ(session->DigestHex(), digest);
}

}  // namespace
}  // namespace tw::app
