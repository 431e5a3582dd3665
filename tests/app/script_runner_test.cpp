// The play-script runner on a small fixture scene: each command family runs, and a
// failed check prints "FILE:LINE: COMMAND: expected ..., saw ...".
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "engine/assets/assets.h"
#include "engine/assets/texture.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"

namespace tw::app {

// A behaviour the fixture scene carries: a text, a counter, a reference, a static.
class ScriptProbe : public Behaviour {
    TW_TYPE(ScriptProbe, Behaviour)
public:
    std::string text;
    int count = 0;
    float fillAmount = 0.25f;
    Ref<GameObject> target;
    // Being static, it outlives the probes and the world, which lets a script see that a restart
    // stays in the same process.
    static int calls;
    static int awakes;  // how many probes woke, across restarts
    bool paused = false;
    void Awake() override { ++awakes; }
    // Keeps the last notification, so that a script can read it back as the field
    // ScriptProbe.paused.
    void OnApplicationPause(bool p) override { paused = p; }
    void Add(int n) { count += n; }
    void Say(std::string s) { text = s; }
    void Send() { ChannelBridge::Send("onReady", "now"); }
    void Update() override {
        // Logs again on each update while count stays above 100, which gives the log checks a line
        // that keeps coming.
        if (count > 100) Log::Info("probe overflow");
    }
    static void Touch() { ++calls; }
};
int ScriptProbe::calls = 0;
int ScriptProbe::awakes = 0;
// The quoted names are what a script writes after "ScriptProbe.", for fields and calls alike.
// awakes is not registered, so the C++ tests read it directly.
TW_REGISTER(ScriptProbe) {
    t.Field("text", &ScriptProbe::text);
    t.Field("count", &ScriptProbe::count);
    t.Field("fillAmount", &ScriptProbe::fillAmount);
    t.Field("target", &ScriptProbe::target);
    t.Field("paused", &ScriptProbe::paused);
    // A script reads the static with the same syntax as a member: expect field ScriptProbe.calls
    // 1.
    t.Static("calls", &ScriptProbe::calls);
    t.Op("Add", &ScriptProbe::Add);
    t.Op("Say", &ScriptProbe::Say);
    t.Op("Send", &ScriptProbe::Send);
    t.StaticOp("Touch", &ScriptProbe::Touch);
}

namespace {

// Gives each test an empty data folder, a reset world and zeroed probe counters. SetUp runs once
// per test, so a test that loops over cases must reset what it needs between them; the data folder
// then carries over from case to case.
class Runner : public ::testing::Test {
protected:
    std::filesystem::path data;
    void SetUp() override {
        data = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
               (std::string("runner-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Preferences left by an earlier run of the same test would otherwise still be in the
        // store.
        std::filesystem::remove_all(data);
        World::Reset();
        Application::Reset();
        ScriptProbe::calls = 0;
        ScriptProbe::awakes = 0;
    }
    void TearDown() override { World::Reset(); }
    // Runs a script; returns the exit status and the failure line.
    int Run(const std::string& text, std::string* failure = nullptr) {
        Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.assetDirs = {TAILWAG_TEST_DATA "/app/assets"};
        // A new session for each call, on the same data folder: what an earlier Run in the test
        // stored can still be there.
        GameSession session(o);
        EXPECT_TRUE(session.Init());
        Script s;
        std::string err;
        // The whole text is parsed before a runner exists, so a bad line anywhere returns 2
        // without one command having run. A script that parses and then fails gives the runner's
        // own status, 1 in these tests.
        if (!ParseScript(text, "s.play", s, err)) {
            if (failure) *failure = err;
            return 2;
        }
        // Declared after the session it works on, so it is destroyed before it.
        ScriptRunner runner(session);
        int rc = runner.Run(s);
        session.Quit();
        if (failure) *failure = runner.Failure();
        return rc;
    }
};

TEST_F(Runner, CommandFamiliesRunOnTheFixture) {
    const char* script = R"(scene ScriptFixture
expect scene ScriptFixture
expect active Stage/Actor true
expect active Stage/Hidden false
expect exists Hidden true
expect exists Nobody false
expect text Stage "Hello"
expect text Stage ~ "ell"
expect field ScriptProbe.count 3
expect field Stage ScriptProbe.text "Hello"
expect active ScriptProbe.target true
expect count ScriptProbe 1
expect fill Stage 0.25
call ScriptProbe.Add 4
expect field ScriptProbe.count 7
call Stage ScriptProbe.Say "two words"
expect text Stage "two words"
call ScriptProbe.Touch
expect field ScriptProbe.calls 1
set pref int Coins 12
set pref float Volume 0.5
set pref string Name "小狗"
expect pref int Coins 12
expect pref float Volume 0.5
expect pref string Name "小狗"
delete pref Coins
expect pref absent Coins
mark
call ScriptProbe.Add 200
until log "probe overflow" 2
mark
expect nolog "probe overflow"
call ScriptProbe.Send
expect host-sent onReady "now"
host-answer video no
set network off
wait 0.5
frames 3
expect timescale 1
teleport Actor 1 2 3
expect field CharController ScriptProbe.count 0
)";
    std::string failure;
    int rc = Run(script, &failure);
    // The last line fails on purpose: CharController has no probe.
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(failure,
              "s.play:41: expect field CharController ScriptProbe.count 0: expected ScriptProbe.count = 0, "
              "saw \"CharController\" has no ScriptProbe");
    // The flag outlives the session that set it, which is why SetUp resets Application for the
    // next test.
    EXPECT_FALSE(Application::IsNetworkReachable());
}

TEST_F(Runner, FailedChecksSayWhatWasExpectedAndWhatWasSeen) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"expect scene Game", "s.play:2: expect scene Game: expected scene \"Game\", saw \"ScriptFixture\""},
        {"expect text Stage \"Bye\"", "s.play:2: expect text Stage \"Bye\": expected text \"Bye\", saw \"Hello\""},
        {"expect active Stage/Hidden true", "expected \"Stage/Hidden\" active true, saw false"},
        {"expect field ScriptProbe.count 4", "expected ScriptProbe.count = 4, saw 3"},
        {"expect pref int Nope 1", "expected pref \"Nope\", saw it absent"},
        {"expect log \"never\"", "expected a log line containing \"never\", saw none since the last mark"},
        {"expect host-sent onReady", "expected the host to be sent onReady, saw nothing"},
        {"until scene Game 0.5", "expected scene \"Game\", saw \"ScriptFixture\" (still after 0.5 s)"},
        {"call ScriptProbe.Add many", "expected ScriptProbe.Add to take \"many\", saw expected a whole number"},
        {"expect count ScriptProbe 2", "expected 2 active ScriptProbe, saw 1"},
        {"expect file photo.png", "expected file \"photo.png\" in the data folder, saw none"},
        {"expect opened \"https://example.org\"", "expected the link \"https://example.org\" opened, saw none"},
        {"teleport Nobody", "expected a teleport target, saw no object \"Nobody\""},
        {"scene Nowhere", "expected a scene \"Nowhere\", saw none by that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        World::Reset();
        std::string failure;
        // The status is 1 and not 2 even for "call ScriptProbe.Add many": the line parses, and the
        // argument is refused when the call is made.
        EXPECT_EQ(Run(std::string("scene ScriptFixture\n") + c.line + "\n", &failure), 1);
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    }
}

TEST_F(Runner, CameraChecksHoldForEveryFrameSinceTheMark) {
    struct Case {
        const char* lines;
        int rc;
        const char* message;
    };
    // The first three cases bracket the moment the Wall comes between: not within 0.5 s, at some
    // frame within 1.5 s, and no longer in the 0.1 s after a mark set at 2.5 s. The inside check
    // takes the low corner and then the high one, so -1 0 -4 1 2 0 allows z from -4 to 0, and the
    // 2 seen within one second fails it.
    const Case cases[] = {
        {"mark\nwait 0.5\nexpect camera clear\nexpect camera inside -1 0 -4 1 2 0\n", 0, ""},
        {"mark\nwait 1.5\nexpect camera clear\n", 1,
         "expected nothing between the follow camera's target and the camera since the last mark, saw Wall in "
         "between at frame"},
        {"wait 2.5\nmark\nwait 0.1\nexpect camera clear\n", 0, ""},
        {"mark\nwait 1\nexpect camera inside -1 0 -4 1 2 0\n", 1,
         "expected the camera's z within -4 .. 0 since the last mark, saw 2"},
        {"scene ScriptFixture\nmark\nframes 2\nexpect camera clear\n", 1,
         "expected a follow camera with a target since the last mark, saw none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        World::Reset();
        std::string failure;
        // CameraFixture is loaded first in each case; the last case then moves to ScriptFixture to
        // have a scene without a follow camera.
        EXPECT_EQ(Run(std::string("scene CameraFixture\n") + c.lines, &failure), c.rc) << failure;
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
    }
}

TEST_F(Runner, ScreenshotWritesThePngOfTheFrameIntoTheDataFolder) {
    std::string failure;
    const int rc = Run("scene ScriptFixture\nscreenshot shots/a.png\nexpect file shots/a.png\n", &failure);
    // A machine without a GL context cannot draw the frame, so the test is skipped there. Other
    // failures fall through to the assertion below.
    if (rc == 1 && failure.find("no GL context") != std::string::npos) GTEST_SKIP() << failure;
    ASSERT_EQ(rc, 0) << failure;
    // SetUp removed the data folder and nothing here creates shots, so the file and its folder
    // both come from this run.
    auto bytes = Assets::ReadFile(data / "shots" / "a.png");
    ASSERT_TRUE(bytes);
    const TextureData shot = Textures::Decode(*bytes, "a.png");
    EXPECT_EQ(shot.width, Input::ScreenWidth());
    EXPECT_EQ(shot.height, Input::ScreenHeight());
}

TEST_F(Runner, UnknownCommandsStopTheScriptBeforeItRuns) {
    std::string failure;
    EXPECT_EQ(Run("scene ScriptFixture\nfly away\n", &failure), 2);
    EXPECT_EQ(failure, "s.play:2: fly away: unknown command 'fly'");
}

TEST_F(Runner, RestartKeepsTheStoreAndStartsAgain) {
    std::string failure;
    // The preference has to come back through the store, while calls is still 1 because a restart
    // does not reset C++ statics.
    EXPECT_EQ(Run("scene ScriptFixture\nset pref int Coins 3\ncall ScriptProbe.Touch\nrestart\nscene ScriptFixture\n"
                  "expect pref int Coins 3\nexpect field ScriptProbe.calls 1\n",
                  &failure),
              0)
        << failure;
}

TEST_F(Runner, AppPauseAndResumeReachTheScene) {
    std::string failure;
    // paused starts as false, so the check after resume means something only because the one
    // before it saw true.
    EXPECT_EQ(Run("scene ScriptFixture\nset pref int Coins 9\napp pause\nexpect field ScriptProbe.paused true\n"
                  "app resume\nexpect field ScriptProbe.paused false\n",
                  &failure),
              0)
        << failure;
}

TEST_F(Runner, ASceneRightAfterRestartStartsTheGameThere) {
    // The fixture's build index 0 is ScriptFixture, whose probe counts its wake-ups.
    struct Case {
        const char* script;
        int awakes;  // 1: build index 0 was not loaded again
        const char* scene;
    };
    // A restart loads build index 0 unless a scene command comes next. In the first case the probe
    // wakes once, and the restart goes straight to ScriptOther: 1. With frames 1 in between,
    // ScriptFixture is loaded again: 2. In the last case ScriptOther wakes no probe, the first
    // restart loads ScriptFixture (1), and the second goes to ScriptOther: 1.
    const Case cases[] = {
        {"scene ScriptFixture\nrestart\nscene ScriptOther\n", 1, "ScriptOther"},
        {"scene ScriptFixture\nset pref int Coins 3\nrestart\nscene ScriptOther\nexpect pref int Coins 3\n", 1,
         "ScriptOther"},
        {"scene ScriptFixture\nrestart\n", 2, "ScriptFixture"},
        {"scene ScriptFixture\nrestart\nexpect scene ScriptFixture\n", 2, "ScriptFixture"},
        {"scene ScriptFixture\nrestart\nframes 1\nscene ScriptOther\n", 2, "ScriptOther"},
        {"scene ScriptOther\nrestart\nrestart\nscene ScriptOther\n", 1, "ScriptOther"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        World::Reset();
        // The counter is static and would add up over the cases.
        ScriptProbe::awakes = 0;
        std::string failure;
        // The appended check is itself a command other than scene, so a script ending in restart
        // loads build index 0 before it is checked.
        EXPECT_EQ(Run(std::string(c.script) + "expect scene " + c.scene + "\n", &failure), 0) << failure;
        EXPECT_EQ(ScriptProbe::awakes, c.awakes);
    }
}

TEST_F(Runner, ScreenshotRefusesALinkOutOfTheDataFolder) {
    const std::filesystem::path outside = data.parent_path() / (data.filename().string() + "-outside");
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(outside);
    // SetUp only removes the data folder, and the link needs it to exist before a session would
    // create it.
    std::filesystem::create_directories(data);
    // The path out/x.png is relative and has no "..", so it gets past the parser. Only following
    // the link shows where it leads, hence status 1 from the runner and not 2.
    std::filesystem::create_directory_symlink(outside, data / "out");
    std::string failure;
    EXPECT_EQ(Run("scene ScriptFixture\nscreenshot out/x.png\n", &failure), 1);
    EXPECT_EQ(failure,
              "s.play:2: screenshot out/x.png: expected a screenshot path inside the data folder, saw "
              "\"out/x.png\" lead out of it");
    // The refusal has to come before the write, not after it.
    EXPECT_FALSE(std::filesystem::exists(outside / "x.png"));
}

}  // namespace
}  // namespace tw::app
