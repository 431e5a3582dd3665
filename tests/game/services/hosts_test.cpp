// The receiver behind each host: an external host on the local socket answering a
// video yes, then no, and a channel request; the desktop host in each video mode.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/application.h"
#include "engine/services/socket_host.h"
#include "game/services/channel_bridge.h"
#include "game/services/host_protocols.h"

namespace tw::game {
namespace {

// Runs the receiver against working hosts instead of a scripted one: a socket host with a thread
// acting as the external process, and the desktop host set up from JSON settings. A test installs
// the host first, then starts the receiver, then sends requests and runs frames, since replies
// reach callbacks through the Poll hook. The desktop host's prompt and notice handlers are static,
// so they outlast any one host and have to be cleared separately.
class Hosts : public ::testing::Test {
protected:
    int pollHook = -1;
    void SetUp() override {
        World::Reset();
        ChannelBridge::Reset();
        // The quit test reads Application state, so each test starts from a reset one.
        Application::Reset();
        pollHook = World::Get().AddHook(
            Phase::Input, [] { ChannelBridge::Poll(); }, -10);
    }
    void TearDown() override {
        World::Get().RemoveHook(pollHook);
        World::Reset();
        ChannelBridge::Reset();
        // The handlers capture locals of the test by reference, so they must not stay installed
        // after it ends.
        DesktopChannelHost::SetAskPlayer(nullptr);
        DesktopChannelHost::SetShowNotice(nullptr);
    }
    // Call after SetHost: the receiver sends onReady in this frame, and it goes to whichever host
    // is installed then.
    void StartReceiver() {
        GameObject::Create("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        World::Get().RunFrame(1.0 / 60);
    }
    // Runs frames until done() or about two seconds of waiting for the other process.
    template <class F>
    bool FramesUntil(F done) {
        // 400 rounds of 5 ms make the two seconds. done() is called again after the loop, so it
        // must be repeatable, and a condition met by the very last frame still counts.
        for (int i = 0; i < 400 && !done(); ++i) {
            World::Get().RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

TEST_F(Hosts, AnExternalHostOnTheSocketAnswersVideosAndChannelRequests) {
    // The process id keeps test processes running side by side off each other's socket.
    std::string path =
        (std::filesystem::temp_directory_path() / ("tw-game-host-" + std::to_string(::getpid()))).string();
    auto host = std::make_unique<SocketChannelHost>();
    // Listening starts before the thread does, because the thread tries to connect only once.
    ASSERT_TRUE(host->Listen(path));
    ChannelBridge::SetHost(std::move(host));

    // The external host: yes to the first video, no to the second, a channel record.
    std::thread external([path] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The struct is zeroed and the copy stops one byte short, so the path stays
        // null-terminated.
        std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        SocketLine::Reader reader;
        int videos = 0;
        char buf[4096];
        // Every decoded line counts, answered or not: onReady, two videos and one channel request
        // make four. If onReady was dropped, only three arrive and the loop ends through recv
        // instead.
        for (int handled = 0; handled < 4;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            // A stream socket keeps no message boundaries, so one recv may hold part of a line or
            // several; the reader hands out complete lines only.
            reader.Feed(std::string_view(buf, size_t(n)));
            std::string line, m, arg, why;
            while (reader.Next(line)) {
                if (!SocketLine::Decode(line, m, arg, why)) continue;
                std::string out;
                // The name carries the prefix that Control adds. The counter makes the first video
                // a callMsg and the next a callFail, both echoing the reason that was sent.
                if (m == "TestADShowVideo") out = SocketLine::Encode(videos++ == 0 ? "callMsg" : "callFail", arg);
                if (m == "onChannelInfo")
                    out = SocketLine::Encode("callChannel", R"({"channelName": "huawei", "safeSize": 24})");
                if (!out.empty()) {
                    // The newline is what lets the receiving side tell where the message ends.
                    out += "\n";
                    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                }
                ++handled;
            }
        }
        ::close(fd);
    });

    StartReceiver();  // sends onReady once the host is connected (or drops it: both fine)
    // A video asked for before the connection stands might never reach the thread, so the requests
    // wait for it.
    ASSERT_TRUE(FramesUntil([] { return dynamic_cast<SocketChannelHost*>(ChannelBridge::Host())->Connected(); }));
    std::vector<bool> answers;
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 1; }));
    // Sent only after the first answer is in: a second request made earlier would replace the
    // first, and the yes would go to the wrong callback.
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    ChannelObj got;
    // A default ChannelObj cannot be told from a received one, so a flag marks the arrival.
    bool have = false;
    ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj& c) { got = c, have = true; });
    ASSERT_TRUE(FramesUntil([&] { return have; }));
    EXPECT_EQ(got.initChannel, Channel::huawei);
    EXPECT_EQ(got.safeSize, 24);
    // Must come before join: when onReady was dropped, the thread is still blocked in recv, and
    // only the closing socket releases it.
    ChannelBridge::SetHost(nullptr);  // closes the socket; the external host ends
    external.join();
}

TEST_F(Hosts, DesktopHostAnswersVideosAsConfigured) {
    struct Case {
        const char* config;
        int prompt;  // -1 no prompt installed, 0 the player skips, 1 the player watches
        bool expected;
    };
    // Two defaults are fixed here: empty settings answer yes, while "ask" with nobody to ask
    // answers no.
    const Case cases[] = {
        {R"({"video": "yes"})", -1, true}, {R"({"video": "no"})", -1, false},  {R"({"video": "ask"})", 1, true},
        {R"({"video": "ask"})", 0, false}, {R"({"video": "ask"})", -1, false}, {"{}", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " prompt " + std::to_string(c.prompt));
        // A receiver left from the previous round would make the new one a duplicate, which
        // destroys itself.
        World::Reset();
        DesktopHostSettings s;
        std::string why;
        ASSERT_TRUE(DesktopChannelHost::ParseSettings(c.config, s, why)) << why;
        ChannelBridge::SetHost(std::make_unique<DesktopChannelHost>(DesktopProtocol(), s));
        std::string asked;
        if (c.prompt >= 0)
            DesktopChannelHost::SetAskPlayer([&, yes = c.prompt == 1](const std::string& reason, auto answer) {
                // The prompt answers inside its own call, yet the request's callback is only
                // expected after the frame below.
                asked = reason;
                answer(yes);
            });
        else
            DesktopChannelHost::SetAskPlayer(nullptr);
        StartReceiver();
        std::vector<bool> answers;
        ClientIdeSystem::Control("ADShowVideo", "Draws", true, [&](bool ok) { answers.push_back(ok); });
        World::Get().RunFrame(1.0 / 60);
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
        if (c.prompt >= 0) {
            EXPECT_EQ(asked, "Draws");
        }
    }
}

// One settings text feeds several replies: the channel record, whose keys are those of a
// callChannel reply, and the privacy text. The alert and the quit need no reply and act on the
// notice handler and the application.
TEST_F(Hosts, DesktopHostChannelAlertsPrivacyAndQuit) {
    DesktopHostSettings s;
    std::string why;
    ASSERT_TRUE(DesktopChannelHost::ParseSettings(
        R"({"channel": {"channelName": "test", "showExit": true}, "privacyText": "隐私"})", s, why));
    ChannelBridge::SetHost(std::make_unique<DesktopChannelHost>(DesktopProtocol(), s));
    std::string notice;
    DesktopChannelHost::SetShowNotice([&](const std::string& t) { notice = t; });
    StartReceiver();
    int replies = 0;
    ChannelObj got;
    ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj& c) { got = c, ++replies; });
    // Counts without storing. A reply serves one listener, so the total reaches 2 only if the host
    // answered both requests.
    ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj&) { ++replies; });
    std::string privacy;
    ClientIdeSystem::ControlString("YinSiZhengCeVal", [&](const std::string& t) { privacy = t; });
    AdShow::AdAlert("你好", "hello");
    World::Get().RunFrame(1.0 / 60);
    EXPECT_EQ(replies, 2) << "one reply per request";
    EXPECT_EQ(got.initChannel, Channel::test);
    EXPECT_TRUE(got.showExit);
    EXPECT_EQ(privacy, "隐私");
    // Only checks that some text arrived, because AdAlert picks it by a language this test does
    // not set.
    EXPECT_FALSE(notice.empty());
    // No frame follows: the quit request is expected to be in place as soon as the call returns.
    AdShow::AdQuit();
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(Hosts, DesktopHostAnswersThePopUpCueWithItsNativeAdvertisement) {
    DesktopHostSettings s;
    std::string why;
    ASSERT_TRUE(DesktopChannelHost::ParseSettings(
        R"({"nativeAd": {"code": 200, "adList": [{"adId": "d1", "title": "Desk", "creativeType": 5}]}})", s, why))
        << why;
    ChannelBridge::SetHost(std::make_unique<DesktopChannelHost>(DesktopProtocol(), s));
    StartReceiver();
    std::string shown;
    // Captures a local by reference and is not cleared by TearDown, so the test removes it itself
    // at the end.
    ClientIdeMessage::nativeDataView = [&](const std::string& json) {
        shown = json;
        return true;
    };
    // Gets a frame of its own, so that an advertisement wrongly sent for this cue would be seen
    // before AdCom is called.
    AdShow::AdOther();  // another cue: no advertisement
    World::Get().RunFrame(1.0 / 60);
    EXPECT_TRUE(shown.empty());
    AdShow::AdCom();
    World::Get().RunFrame(1.0 / 60);
    // The settings have a space after the colon and the expected text has none, so the record
    // arrives written out anew, not as the original text.
    EXPECT_NE(shown.find("\"adId\":\"d1\""), std::string::npos) << shown;
    ClientIdeMessage::nativeDataView = nullptr;
}

TEST_F(Hosts, DamagedDesktopSettingsAreLoggedAndDefaulted) {
    // Covers broken JSON, an unknown video mode, and wrong types for the channel, a content path
    // and the advertisement. Each must fail and also give a reason.
    for (const char* bad : {"{", R"({"video": "maybe"})", R"({"channel": 3})", R"({"contentPaths": [1]})",
                            R"({"nativeAd": "a record"})"}) {
        DesktopHostSettings s;
        std::string why;
        EXPECT_FALSE(DesktopChannelHost::ParseSettings(bad, s, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    auto dir = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" / "desktop-host";
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "desktop_host.json") << "{\"video\": \"no\""; }
    LogCapture log;
    // The file asks for "no" but lacks its closing brace, so getting Yes shows that nothing of a
    // damaged file is kept. LoadSettings reports the problem in the log and still returns usable
    // settings.
    DesktopHostSettings s = DesktopChannelHost::LoadSettings(dir);
    EXPECT_EQ(s.video, DesktopHostSettings::Video::Yes);
    EXPECT_TRUE(log.Contains("desktop_host.json"));
}

}  // namespace
}  // namespace tw::game
