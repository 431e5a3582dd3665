// Channel host bridge and the scripted host: what is sent is recorded, answers are
// queued and reach the receiver only at the next Poll, in order, on this thread.
#include <thread>

#include "services_test_util.h"

namespace tw::services_test {
namespace {

// Installs a scripted host and a receiver that stores what it is given. A call goes through
// ChannelBridge::Send to the host, whose answer waits in the bridge's queue until Poll passes it
// to the receiver, so tests can look at received_ before and after a Poll.
class ChannelHostTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The strings are positional: the methods treated as video requests, the replies for a
        // watched and a refused video, then the settings request and its reply. Swapping two would
        // still compile but answer under the wrong name.
        auto host = std::make_unique<ScriptedChannelHost>(ScriptedHostProtocol{
            {"ADShowVideo", "TestADShowVideo"}, "callMsg", "callFail", "onChannelInfo", "callChannel"});
        // Taken before the move, which leaves the local pointer empty.
        host_ = host.get();
        ChannelBridge::SetHost(std::move(host));
        ChannelBridge::SetReceiver([this](const std::string& method, const std::string& arg) {
            received_.push_back({method, arg});
        });
    }

    // Not owned: the bridge holds the host, so this is usable only while that host stays
    // installed.
    ScriptedChannelHost* host_ = nullptr;
    std::vector<ChannelCall> received_;
};

TEST_F(ChannelHostTest, ScriptedHostAnswersAtTheNextPollNeverInsideSend) {
    struct Case {
        const char* name;
        std::function<void(ScriptedChannelHost&)> script;  // what the runner told the host
        ChannelCall sent;
        std::vector<ChannelCall> answers;
    };
    const Case cases[] = {
        {"video watched", [](ScriptedChannelHost&) {}, {"ADShowVideo", "coins"}, {{"callMsg", "coins"}}},
        {"video refused",
         [](ScriptedChannelHost& h) { h.SetVideoAnswer(false); },
         {"TestADShowVideo", "life"},
         {{"callFail", "life"}}},
        {"channel settings",
         [](ScriptedChannelHost& h) { h.SetChannelAnswer(R"({"ads": false, "name": "猫"})"); },
         {"onChannelInfo", ""},
         {{"callChannel", R"({"ads": false, "name": "猫"})"}}},
        {"channel defaults", [](ScriptedChannelHost&) {}, {"onChannelInfo", ""}, {{"callChannel", ""}}},
        {"other methods are only recorded", [](ScriptedChannelHost&) {}, {"ShowPrivacy", "page 1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one host, so its record and both answers go back to their defaults
        // first. The case's script must run after that, or its settings would be overwritten.
        host_->ClearSent();
        host_->SetVideoAnswer(true);
        host_->SetChannelAnswer("");
        received_.clear();
        c.script(*host_);
        LogCapture log;
        ChannelBridge::Send(c.sent.method, c.sent.arg);
        EXPECT_TRUE(received_.empty()) << "nothing is delivered inside Send";
        EXPECT_EQ(host_->Sent(), std::vector<ChannelCall>{c.sent});
        EXPECT_TRUE(host_->WasSent(c.sent.method, c.sent.arg));
        EXPECT_FALSE(host_->WasSent(c.sent.method, "other"));
        // One answer is waiting for a video or settings request and none for other methods, which
        // shows that the answer was queued during Send and not produced by Poll.
        EXPECT_EQ(ChannelBridge::PendingCount(), c.answers.size());
        ChannelBridge::Poll();
        EXPECT_EQ(received_, c.answers);
        EXPECT_EQ(ChannelBridge::PendingCount(), 0u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Info, "ChannelHost Send " + c.sent.method));
        EXPECT_EQ(log.Count("ChannelHost Receive "), static_cast<int>(c.answers.size()));
    }
}

// Poll delivers only what was queued when it began. The first one hands over both injected
// messages, and the video request sent from inside the receiver leaves one answer pending for the
// second. A receiver that replies to messages therefore cannot keep a single Poll running.
TEST_F(ChannelHostTest, InjectedMessagesAndRepliesToRepliesWaitForTheirOwnPoll) {
    host_->Inject("onPause", "1");
    host_->Inject("startVideo", "gift");
    EXPECT_TRUE(received_.empty());
    // A receiver that sends on a message gets its answer one Poll later.
    ChannelBridge::SetReceiver([this](const std::string& method, const std::string& arg) {
        received_.push_back({method, arg});
        if (method == "startVideo") ChannelBridge::Send("ADShowVideo", arg);
    });
    ChannelBridge::Poll();
    EXPECT_EQ(received_, (std::vector<ChannelCall>{{"onPause", "1"}, {"startVideo", "gift"}}));
    EXPECT_EQ(ChannelBridge::PendingCount(), 1u);
    ChannelBridge::Poll();
    ASSERT_EQ(received_.size(), 3u);
    EXPECT_EQ(received_[2], (ChannelCall{"callMsg", "gift"}));
    EXPECT_EQ(host_->SentCount("ADShowVideo"), 1);
}

TEST_F(ChannelHostTest, ACallSentAgainIsCountedNotListedAgain) {
    Log::SetConsole(false);
    // Every argument differs, so these calls overflow the list of kept calls; the identical ones
    // that follow should only raise a counter.
    for (size_t i = 0; i < 3 * ScriptedChannelHost::kKeptCalls; ++i) ChannelBridge::Send("unique", std::to_string(i));
    for (int i = 0; i < 5000; ++i) ChannelBridge::Send("onChannelInfo", "");
    Log::SetConsole(true);
    EXPECT_EQ(host_->SentCount("onChannelInfo"), 5000);
    EXPECT_LE(host_->Sent().size(), 2 * ScriptedChannelHost::kKeptCalls);  // bounded however long the run
    // The last distinct call is still found, so the 5000 repeats after it did not push it out.
    EXPECT_TRUE(host_->WasSent("unique", std::to_string(3 * ScriptedChannelHost::kKeptCalls - 1)));
}

TEST_F(ChannelHostTest, PostsFromAnotherThreadArriveInOrderAtThePoll) {
    std::thread poster([] {
        for (int i = 0; i < 200; ++i) ChannelBridge::Post("tick", std::to_string(i));
    });
    // Joining before the checks means all 200 posts are queued and nothing else is running, so an
    // empty received_ proves that Post does not call the receiver itself.
    poster.join();
    EXPECT_TRUE(received_.empty());
    ChannelBridge::Poll();
    ASSERT_EQ(received_.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(received_[static_cast<size_t>(i)].arg, std::to_string(i));
}

// Goes through three faults in turn: a receiver that throws, no receiver, and no host. Each ends
// in a log line, not in an exception reaching the caller.
TEST_F(ChannelHostTest, MissingHostMissingReceiverAndFailingReceiverAreLogged) {
    ChannelBridge::SetReceiver([this](const std::string& method, const std::string& arg) {
        // Poll has to catch this for each message separately, or "good", queued behind "bad",
        // would be lost.
        if (method == "bad") throw std::runtime_error("receiver broke");
        received_.push_back({method, arg});
    });
    host_->Inject("bad", "x");
    host_->Inject("good", "y");
    LogCapture log;
    ChannelBridge::Poll();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "ChannelHost Receive bad x failed: receiver broke"));
    EXPECT_EQ(received_, (std::vector<ChannelCall>{{"good", "y"}})) << "the next message still arrives";

    // With no receiver, Poll still takes the message off the queue and drops it with a warning; it
    // is not held for a later receiver.
    ChannelBridge::SetReceiver(nullptr);
    host_->Inject("lost", "z");
    ChannelBridge::Poll();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "ChannelHost Receive lost z: no receiver, dropped"));

    // This gives up the host that host_ points to, so host_ is not used from here on. Send then
    // only warns, and no answer is queued.
    ChannelBridge::SetHost(nullptr);
    ChannelBridge::Send("ADShowVideo", "coins");
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "ChannelHost Send ADShowVideo coins: no host"));
    EXPECT_EQ(ChannelBridge::PendingCount(), 0u);
}

}  // namespace
}  // namespace tw::services_test
