// The channel bridge: names sent (the "Test" prefix), replies matched first in first
// out, answers only at a later frame, empty and damaged channel replies, cues.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "game/panels/language.h"
#include "game/services/channel_bridge.h"

namespace tw::game {
namespace {

// Drives the bridge from both ends: ClientIdeSystem and AdShow calls go out to a scripted host
// that records them, and the test plays the channel by injecting replies into that host. A
// ClientIdeMessage in the world receives the replies, and callbacks run only when a frame reaches
// the Poll hook, so each check follows the order request, Inject, Frame, expect. World and bridge
// state is static, which is why the fixture resets both before and after each test.
class Bridge : public ::testing::Test {
protected:
    // Borrowed: ownership moves into SetHost, so this must not be used once a test has replaced
    // the host.
    ScriptedChannelHost* host = nullptr;
    int pollHook = -1;
    void SetUp() override {
        World::Reset();
        ChannelBridge::Reset();
        auto h = std::make_unique<ScriptedChannelHost>();  // records only; the test answers
        host = h.get();
        ChannelBridge::SetHost(std::move(h));
        // Delivery hangs on this hook rather than on direct Poll calls, so the tests can tell
        // "sent" from "answered a frame later".
        pollHook = World::Get().AddHook(
            Phase::Input, [] { ChannelBridge::Poll(); }, -10);
    }
    void TearDown() override {
        World::Get().RemoveHook(pollHook);
        World::Reset();
        ChannelBridge::Reset();
    }
    // The fields are set between AddComponent and the frame, because Start reads them there. On
    // return the receiver has already sent its onReady.
    ClientIdeMessage* MakeReceiver(Channel channel = Channel::Null, bool showExit = false) {
        auto* g = GameObject::Create("ClientIdeMessage");
        auto* r = g->AddComponent<ClientIdeMessage>();
        r->channel = channel;
        r->buildShowExit = showExit;
        World::Get().RunFrame(1.0 / 60);  // Start
        return r;
    }
    void Frame() { World::Get().RunFrame(1.0 / 60); }
    // Keeps the sending order; an empty argument shows as "ADShowQuit()".
    std::vector<std::string> SentNames() {
        std::vector<std::string> out;
        for (auto& c : host->Sent()) out.push_back(c.method + "(" + c.arg + ")");
        return out;
    }
};

// The whole list is compared, so a missing, extra or reordered message fails as well as a wrong
// prefix. The five AdShow cues account for six of the ten entries, so a cue may send more than one
// message.
TEST_F(Bridge, NamesSentFollowTheTestPrefixRule) {
    MakeReceiver();
    // Drops the onReady from the receiver's start, which would otherwise head the list.
    host->ClearSent();
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [](bool) {});
    ClientIdeSystem::ControlVideo("ADShowVideo", "Lucky bag rain", [](bool) {});
    AdShow::AdWin();
    AdShow::AdLost();
    AdShow::AdPause();
    AdShow::AdHome();
    AdShow::AdLoadEnd();
    // The number travels as the text "2", and neither this name nor the one sent by ControlTest
    // with false gets the prefix.
    ClientIdeSystem::Control("onReqOperate", 2);
    ClientIdeSystem::ControlTest("ADShowQuit", false);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"TestADShowVideo(Coins)", "ADShowVideo(Lucky bag rain)",
                                                     "TestADShowNative(103)", "TestADShowNative(104)",
                                                     "ADShowNative(101)", "TestADInterstitial()", "ADShowNative(106)",
                                                     "ADShowNative(144)", "onReqOperate(2)", "ADShowQuit()"}));
}

TEST_F(Bridge, ReceiverStartsOnceSendsReadyAndADuplicateDestroysItself) {
    LogCapture log;
    MakeReceiver(Channel::oppo);
    EXPECT_TRUE(host->WasSent("onReady", ""));
    EXPECT_FALSE(ClientIdeMessage::Current().showDraw) << "oppo builds hide the lucky draw";
    auto* dup = GameObject::Create("dup");
    dup->AddComponent<ClientIdeMessage>();
    // The Ref turns false once its object is destroyed, which the raw pointer could not show. It
    // tracks the whole GameObject, so the duplicate must take its object with it and not just the
    // component.
    Ref<GameObject> ref(dup);
    Frame();
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log.Contains("销毁自身"));
    // Still one after the second receiver came and went, so the duplicate left without announcing
    // itself.
    EXPECT_EQ(host->SentCount("onReady"), 1);
}

// One reply takes exactly one listener off the front of the queue, whether or not its owner still
// lives. If dead listeners were skipped instead, the first reply would reach "second" and every
// later answer would be shifted by one request.
TEST_F(Bridge, ChannelRepliesMatchRequestsFirstInFirstOutAndDeadOwnersConsumeTheirs) {
    MakeReceiver(Channel::Null, true);
    std::vector<std::string> calls;
    auto* panel = GameObject::Create("panel");
    ClientIdeSystem::ControlChannel(
        "onChannelInfo", [&](const ChannelObj&) { calls.push_back("dead"); }, panel);
    ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj& c) { calls.push_back("second " + c.mail); });
    ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj& c) {
        calls.push_back("third " + std::to_string(c.safeSize));
    });
    // The panel is gone before any reply arrives, but its request was already sent, so the channel
    // still owes it an answer.
    tw::Destroy(panel);
    Frame();
    host->Inject("callChannel", R"({"channelName": "vivo", "mail": "a@b.c", "safeSize": 40})");
    EXPECT_TRUE(calls.empty()) << "never inside the sending call";
    Frame();
    EXPECT_TRUE(calls.empty()) << "the dead panel's listener consumed the first reply";
    host->Inject("callChannel", R"({"channelName": "vivo", "mail": "a@b.c", "safeSize": 40})");
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"second a@b.c"}));
    // The replies before this one carried safeSize 40, so "third 0" also shows that a readable
    // reply replaces the stored record instead of merging into it.
    host->Inject("callChannel", R"({"channelName": "vivo"})");
    Frame();
    EXPECT_EQ(calls.back(), "third 0") << "keys missing from a reply read as their defaults";
}

TEST_F(Bridge, ListenersOfGoneOwnersDoNotPileUpWhenNoReplyEverComes) {
    // No receiver (a run started past the scene that holds it): replies are dropped, and
    // every scene's panels ask again.
    for (int scene = 0; scene < 50; ++scene) {
        auto* panel = GameObject::Create("panel");
        ClientIdeSystem::ControlChannel(
            "onChannelInfo", [](const ChannelObj&) {}, panel);
        tw::Destroy(panel);
        Frame();
    }
    // Without pruning the list would hold 50 entries here. The limit is one rather than zero,
    // which allows the last scene's listener to remain until something prunes it.
    EXPECT_LE(ClientIdeMessage::ActionCh.size(), 1u);
}

// A reply that brings no usable settings must still use up its listener, or the queue would fall
// out of step with the requests. The listener then gets the settings stored so far.
TEST_F(Bridge, EmptyAndDamagedRepliesKeepTheStoredSettingsAndStillAnswer) {
    LogCapture log;
    MakeReceiver(Channel::Null, true);
    std::vector<ChannelObj> got;
    auto listen = [&] {
        ClientIdeSystem::ControlChannel("onChannelInfo", [&](const ChannelObj& c) { got.push_back(c); });
    };
    // A listener answers once, so each reply below needs a new request first.
    listen();
    host->Inject("callChannel", "");
    Frame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(log.Contains("使用默认参数"));
    EXPECT_TRUE(got[0].showExit) << "the build's value until the first non-empty reply";
    EXPECT_EQ(got[0].platform, Platform::Null);
    EXPECT_EQ(got[0].mail, "");

    listen();
    // showExit is absent here, so it falls to false even though the build set it to true: the
    // build's value does not outlive the first readable reply.
    host->Inject("callChannel", R"({"channelName": "oppo", "moreGames": true, "platform": "Pc", "safeSize": 12})");
    Frame();
    EXPECT_EQ(got[1].initChannel, Channel::oppo);
    EXPECT_FALSE(got[1].showExit);
    EXPECT_EQ(got[1].platform, Platform::Pc);

    // Covers text that is not JSON, an unknown channel name, a wrong type, a fractional integer
    // and an array in place of an object. Several lack channelName or moreGames, so applying even
    // part of them would reset oppo or true and fail the checks below.
    for (const char* bad : {"{not json", R"({"channelName": "nokia"})", R"({"moreGames": "yes"})",
                            R"({"platform": "Pc", "safeSize": 1.5})", "[1, 2]"}) {
        SCOPED_TRACE(bad);
        listen();
        size_t before = got.size();
        host->Inject("callChannel", bad);
        Frame();
        ASSERT_EQ(got.size(), before + 1) << "a damaged reply still answers the oldest listener";
        EXPECT_EQ(got.back().initChannel, Channel::oppo);
        EXPECT_TRUE(got.back().moreGames);
        EXPECT_EQ(got.back().safeSize, 12);
    }
    EXPECT_TRUE(log.Contains("malformed reply"));
}

// Videos do not queue like channel requests: one request waits at a time and a newer one replaces
// it. A non-empty callMsg means yes, callFail means no, and either one ends the wait.
TEST_F(Bridge, VideoAnswers) {
    MakeReceiver();
    std::vector<std::string> answers;
    // Replaced by the next request before any reply, so this callback hears neither yes nor no.
    ClientIdeSystem::Control("ADShowVideo", "Coins", true,
                             [&](bool ok) { answers.push_back(ok ? "first yes" : "first no"); });
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [&](bool ok) { answers.push_back(ok ? "yes" : "no"); });
    host->Inject("callMsg", "");
    Frame();
    EXPECT_TRUE(answers.empty()) << "an empty callMsg leaves the request waiting";
    host->Inject("callMsg", "Coins");
    host->Inject("callMsg", "Coins");
    Frame();
    EXPECT_EQ(answers, (std::vector<std::string>{"yes"})) << "only the second request, once";
    LogCapture log;
    // The request was already answered by callMsg, so this failure is logged but calls nothing
    // back.
    host->Inject("callFail", "closed early");
    Frame();
    EXPECT_TRUE(log.Contains("err：closed early"));
    EXPECT_EQ(answers.size(), 1u);
    ClientIdeSystem::Control("ADShowVideo", "sign", true, [&](bool ok) { answers.push_back(ok ? "yes" : "no"); });
    // The text differs from the reason "sign", yet the waiting request is still answered no.
    host->Inject("callFail", "x");
    Frame();
    EXPECT_EQ(answers.back(), "no");
    // A callback whose owner is gone is not run.
    auto* owner = GameObject::Create("owner");
    ClientIdeSystem::Control(
        "ADShowVideo", "sign", true, [&](bool) { answers.push_back("ran"); }, owner);
    // The owner dies while its request waits, so the check for a live owner has to happen at
    // delivery, not only when the request is made.
    tw::Destroy(owner);
    Frame();
    host->Inject("callMsg", "sign");
    Frame();
    EXPECT_NE(answers.back(), "ran");
}

// A request that cannot reach a channel resolves to false instead of waiting forever. It still
// does so at a frame, so callers never see their callback run inside Control.
TEST_F(Bridge, AVideoNobodyCanAnswerIsNoAtTheNextFrame) {
    std::vector<bool> answers;
    // No receiver yet.
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    Frame();
    EXPECT_EQ(answers, std::vector<bool>{false});
    // A receiver but no host.
    MakeReceiver();
    ChannelBridge::SetHost(nullptr);
    ClientIdeSystem::Control("ADShowVideo", "Coins", true, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.size(), 1u);
    Frame();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(Bridge, OtherMessagesAndUnknownNames) {
    LogCapture log;
    MakeReceiver();
    // A starting value other than empty tells "called with empty text" from "never called".
    std::string privacy = "unset";
    ClientIdeSystem::ControlString("YinSiZhengCeVal", [&](const std::string& t) { privacy = t; });
    std::vector<std::string> paths;
    ClientIdeSystem::ControlPaths("onAbPath", [&](const std::vector<std::string>& p) { paths = p; });
    host->Inject("callYSVal", "");
    host->Inject("callAbPath", R"(["packs/a", "packs/b"])");
    // No test in this file installs a nativeDataView, so the message ends in a log line.
    host->Inject("callNaviteData", "{}");
    // A name the receiver does not know is logged and does not disturb the messages delivered in
    // the same frame.
    host->Inject("RunArbitraryOperation", "x");
    Frame();
    EXPECT_EQ(privacy, "");
    EXPECT_TRUE(log.Contains("没有接收到参数"));
    EXPECT_EQ(paths, (std::vector<std::string>{"packs/a", "packs/b"}));
    EXPECT_TRUE(log.Contains("请添加广告预制体"));
    EXPECT_TRUE(log.Contains("unknown host message RunArbitraryOperation"));
}

TEST_F(Bridge, AlertsFollowTheLanguageAndDayDifferences) {
    MakeReceiver();
    LanguageManager::mLanguage = Language::Chinese;
    // The text is chosen from mLanguage at the moment of the call, so the same two arguments give
    // different messages before and after the switch.
    AdShow::AdAlert("你好", "hello");
    LanguageManager::mLanguage = Language::English;
    AdShow::AdAlert("你好", "hello");
    EXPECT_TRUE(host->WasSent("ADShowAlert", "你好"));
    EXPECT_TRUE(host->WasSent("ADShowAlert", "hello"));
    struct Case {
        DateTime a, b;
        int64_t days;
    };
    // Calendar dates count, not elapsed time: two minutes across midnight are 1 day, 22 hours
    // within one date are 0. The result is signed, and the last case gives -4 although only three
    // and a half days lie between the two times.
    const Case cases[] = {
        {{2026, 12, 23, 23, 59, 0}, {2026, 12, 24, 0, 1, 0}, 1},
        {{2026, 12, 23, 1, 0, 0}, {2026, 12, 23, 23, 0, 0}, 0},
        {{2026, 12, 24, 0, 0, 0}, {2026, 12, 20, 12, 0, 0}, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(AdShow::AdDayDiff(c.a, c.b), c.days);
}

}  // namespace
}  // namespace tw::game
