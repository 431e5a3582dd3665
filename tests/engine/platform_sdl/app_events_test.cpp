// Window and system events: pause while minimised, unfocused or in the background
// (input let go first), resume when all of those end, quit once on a window close,
// a quit event or SIGINT; the loop runs no frame after a quit or while hidden;
// window sizes follow the window; the preferred locale becomes the system language;
// the loop paces to the game's frame-rate request.
#include <csignal>
#include <cstdlib>
#include <optional>

#include "engine/input/joystick.h"
#include "engine/services/application.h"
#include "sdl_fixture.h"

namespace tw::test {
namespace {

class AppEvents : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        desktop_.SetHandlers({[this] { ++quits_; }, [this](bool paused) { pauses_.push_back(paused); }, nullptr});
    }
    void TearDown() override {
        Application::Reset();
        SdlTest::TearDown();
    }
    void PushApp(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
    }
    int quits_ = 0;
    std::vector<bool> pauses_;
};

TEST_F(AppEvents, PausesWhileAwayAndResumesWhenAllReasonsEnd) {
    struct Case {
        const char* what;
        std::vector<std::pair<Uint32, Uint8>> events;  // SDL event type, window event
        std::vector<bool> pauses;
    };
    const Uint32 W = SDL_WINDOWEVENT;
    const Case cases[] = {
        {"minimise, restore", {{W, SDL_WINDOWEVENT_MINIMIZED}, {W, SDL_WINDOWEVENT_RESTORED}}, {true, false}},
        {"focus lost, gained", {{W, SDL_WINDOWEVENT_FOCUS_LOST}, {W, SDL_WINDOWEVENT_FOCUS_GAINED}}, {true, false}},
        {"focus lost then minimised: one pause",
         {{W, SDL_WINDOWEVENT_FOCUS_LOST}, {W, SDL_WINDOWEVENT_MINIMIZED}, {W, SDL_WINDOWEVENT_RESTORED}},
         {true}},
        {"restored and focused",
         {{W, SDL_WINDOWEVENT_FOCUS_LOST},
          {W, SDL_WINDOWEVENT_MINIMIZED},
          {W, SDL_WINDOWEVENT_RESTORED},
          {W, SDL_WINDOWEVENT_FOCUS_GAINED}},
         {true, false}},
        {"focus back without a restore event",
         {{W, SDL_WINDOWEVENT_MINIMIZED}, {W, SDL_WINDOWEVENT_FOCUS_GAINED}},
         {true, false}},
        {"background, foreground",
         {{SDL_APP_WILLENTERBACKGROUND, 0}, {SDL_APP_DIDENTERBACKGROUND, 0}, {SDL_APP_DIDENTERFOREGROUND, 0}},
         {true, false}},
        {"no pause for a window that merely gains focus", {{W, SDL_WINDOWEVENT_FOCUS_GAINED}}, {}},
    };
    for (const auto& c : cases) {
        // Back to a focused, visible window with nothing recorded.
        PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        PushApp(SDL_APP_DIDENTERFOREGROUND);
        Pump();
        pauses_.clear();
        for (auto [type, event] : c.events) {
            if (type == SDL_WINDOWEVENT)
                PushWindowEvent(event);
            else
                PushApp(type);
        }
        Pump();
        EXPECT_EQ(pauses_, c.pauses) << c.what;
        EXPECT_EQ(quits_, 0) << c.what;
    }
}

TEST_F(AppEvents, PausingLetsGoOfKeysTouchesAndTheJoystickFirst) {
    sdl::ControlBindings b;
    b.joystick = "Stick";
    b.moves = sdl::ControlBindings::DefaultMoves();
    desktop_.SetControls(b);
    OnScreenJoystick* stick = GameObject::Create("Stick")->AddComponent<OnScreenJoystick>();
    PushKey(SDLK_a, true);
    PushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    PumpAndFrame();
    ASSERT_TRUE(Input::GetKey(Key::A));
    ASSERT_NE(stick->Axis(), glm::vec2(0.0f));

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAndFrame();
    EXPECT_EQ(pauses_, std::vector<bool>{true});
    EXPECT_FALSE(Input::GetKey(Key::A));
    for (const Touch& t : Input::Touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_EQ(stick->Axis(), glm::vec2(0.0f)) << "the key that pushed it was let go";
    PumpAndFrame();
    EXPECT_EQ(stick->Axis(), glm::vec2(0.0f)) << "and stays let go: the key's own up never came";

    PushFinger(SDL_FINGERUP, 5, 0.5f, 0.5f);  // the finger that was canceled lifts later
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpAndFrame();
    EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(AppEvents, CloseQuitEventOrSigintQuitOnceAndTheLoopStopsBeforeAFrame) {
    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"window close", [this] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"quit event, twice",
         [this] {
             PushApp(SDL_QUIT);
             PushApp(SDL_QUIT);
         }},
        {"SIGINT",
         [] {
             // SDL turns SIGINT into a quit event; without its handler the signal would end the tests.
             struct sigaction now {};
             sigaction(SIGINT, nullptr, &now);
             ASSERT_NE(now.sa_handler, SIG_DFL) << "SDL installed no SIGINT handler";
             std::raise(SIGINT);
         }},
    };
    for (const auto& c : cases) {
        desktop_.Shutdown();
        ASSERT_TRUE(desktop_.Init(Driver()));
        quits_ = 0;
        int frames = 0;
        desktop_.SetFrameRunner([&](double) { ++frames; });
        EXPECT_TRUE(desktop_.Step()) << c.what;
        c.ask();
        EXPECT_FALSE(desktop_.Step()) << c.what;
        EXPECT_EQ(quits_, 1) << c.what;
        EXPECT_EQ(frames, 1) << c.what << ": no frame after the quit";
    }
    // The platform's pump is new with each Init; the game's own quit request stops the loop too.
    desktop_.Shutdown();
    ASSERT_TRUE(desktop_.Init(Driver()));
    Application::Quit();
    EXPECT_FALSE(desktop_.Step());
}

TEST_F(AppEvents, NoFrameRunsWhileMinimisedAndTheFirstOneBackIsShort) {
    std::vector<double> frames;
    desktop_.SetFrameRunner([&](double s) { frames.push_back(s); });
    ASSERT_TRUE(desktop_.Step());
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(desktop_.Step());
    ASSERT_TRUE(desktop_.Step());
    EXPECT_EQ(frames.size(), 1u);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(desktop_.Step());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_DOUBLE_EQ(frames[1], 1.0 / 60.0) << "the clock restarts: time away is not one long frame";
    ASSERT_TRUE(desktop_.Step());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_GT(frames[2], 0.0) << "measured real time";
}

TEST_F(AppEvents, ScreenSizeFollowsTheWindow) {
    SDL_Window* w = SDL_CreateWindow("sizes", 0, 0, 800, 600, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, SDL_GetWindowID(w));
    Pump();
    EXPECT_EQ(Input::ScreenWidth(), 800);
    EXPECT_EQ(Input::ScreenHeight(), 600);
    SDL_SetWindowSize(w, 400, 300);  // the driver announces the change itself
    Pump();
    EXPECT_EQ(Input::ScreenWidth(), 400);
    EXPECT_EQ(Input::ScreenHeight(), 300);
    PushMouseMove(0, 0);
    PumpAndFrame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0, 299)) << "flipped against the new height";
    SDL_DestroyWindow(w);
}

// Sets environment variables for one test and puts the old values back.
class EnvOverride {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvOverride() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(AppEvents, TheLoopPacesToTheGamesFrameRateRequestBelowItsCap) {
    struct Case {
        int cap, requested, paced;
    };
    const Case cases[] = {
        {240, 0, 240},    // no request: the cap alone
        {240, 60, 60},    // the game asks for fewer frames than the cap allows
        {240, 500, 240},  // a request above the cap does not lift it
        {0, 60, 60},      // no cap: the request alone
        {0, 0, 0},        // neither: unpaced (vsync only)
    };
    for (const Case& c : cases) {
        desktop_.SetFrameCap(c.cap);
        Application::SetTargetFrameRate(c.requested);
        EXPECT_EQ(desktop_.PacedFrameRate(), c.paced) << "cap " << c.cap << ", request " << c.requested;
    }
}

TEST_F(AppEvents, PreferredLocaleBecomesTheSystemLanguage) {
    struct Case {
        const char* lang;
        const char* language;
        std::string want;
    };
    const Case cases[] = {
        {"C", "zh_CN", "zh-CN"},  // the environment alone would read "C" as en-US
        {"zh_TW.UTF-8", nullptr, "zh-TW"},
        {"en_GB.UTF-8", "zh_CN", "en-GB"},  // the first named language wins
        {"C", nullptr, "en-US"},            // nothing named: the engine's default stays
    };
    for (const auto& c : cases) {
        EnvOverride env;
        env.Set("LC_ALL", nullptr);
        env.Set("LC_MESSAGES", nullptr);
        env.Set("LANG", c.lang);
        env.Set("LANGUAGE", c.language);
        Application::Reset();
        sdl::Desktop::InstallServices();
        EXPECT_EQ(Application::SystemLanguage(), c.want) << "LANG=" << c.lang;
    }
}

}  // namespace
}  // namespace tw::test
