// Channel host bridge: the game's one seam to the distribution-channel host (ads,
// channel settings, the host's quit, logout and privacy flows). Named methods with one
// text argument go out; named messages with one text argument come back at Poll().
//
// Delivery rule: Poll() (once per frame, main thread) first lets the host poll
// (IChannelHost::Poll), then delivers, oldest first, exactly the messages queued before
// that point; messages posted while they are delivered (a receiver that Sends and gets
// an answer) wait for the next frame.
//
// Log lines (Info): "ChannelHost Send <method> <arg>" for each Send, and
// "ChannelHost Receive <method> <arg>" for each delivered message. A Send without a host
// logs "ChannelHost Send <method> <arg>: no host" (Warning) and does nothing; a message
// delivered while no receiver is set is dropped with a warning.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// A distribution-channel host: the built-in desktop host, an external process behind a
// socket, or the scripted host of tests and play scripts. Hosts answer by calling
// ChannelBridge::Post, from Send, from Poll or (thread-safe) from a thread of their own;
// whichever way, the game sees the answer at the next ChannelBridge::Poll, never inside
// the Send that asked.
class IChannelHost {
public:
    virtual ~IChannelHost() = default;
    // A method call from the game.
    virtual void Send(const std::string& method, const std::string& arg) = 0;
    // Called at the start of every ChannelBridge::Poll, on the game's thread.
    virtual void Poll() {}
};

using ChannelReceiver = std::function<void(const std::string& method, const std::string& arg)>;

// Process-wide bridge between the game and the current host.
class ChannelBridge {
public:
    ChannelBridge() = delete;

    // Replaces the host (nullptr: none). Queued messages stay queued.
    static void SetHost(std::unique_ptr<IChannelHost> host);
    static IChannelHost* Host();
    // Sends a method to the host, as the delivery rule above describes. False (logged)
    // when there is no host or the host's Send threw.
    static bool Send(const std::string& method, const std::string& arg = "");
    // Queues a message from the host for the next Poll. Safe from any thread.
    static void Post(std::string method, std::string arg);
    // The game's receiver of host messages (empty: none).
    static void SetReceiver(ChannelReceiver receiver);
    // Called once per frame by the engine, on the game's thread: delivers the queue.
    static void Poll();
    // Messages queued and not yet delivered.
    static size_t PendingCount();
    // No host, no receiver, nothing queued.
    static void Reset();
};

struct ChannelCall {
    std::string method;
    std::string arg;
    bool operator==(const ChannelCall&) const = default;
};

// The request and reply names a scripted host answers; the game's own names come from
// whoever installs the host (the app), so the engine holds none of them.
struct ScriptedHostProtocol {
    std::vector<std::string> videoRequests;  // methods asking for a rewarded video
    std::string videoWatched;                // reply when the video answer is yes
    std::string videoRefused;                // reply when it is no
    std::string channelRequest;              // method asking for the channel settings
    std::string channelReply;                // reply carrying the channel answer text
};

// Host for play scripts and tests. It records what is sent (see Sent) and answers by
// the protocol, each answer posted (so delivered at the next Poll):
//   a video request with argument A: videoWatched A when the video answer is yes (the
//       default), videoRefused A when no
//   the channel request: channelReply with the channel answer text ("" by default: the
//       game's defaults); one answer per request, so replies match requests in order
//   anything else (or everything, with an empty protocol): recorded only
// Inject(method, arg) posts any host message (a host-pushed event, say).
class ScriptedChannelHost : public IChannelHost {
public:
    explicit ScriptedChannelHost(ScriptedHostProtocol protocol = {}) : protocol_(std::move(protocol)) {}
    void Send(const std::string& method, const std::string& arg) override;

    // The different calls sent (method and argument), in the order each was first sent;
    // a call sent again is counted, not listed again. At least the last kKeptCalls
    // different ones are kept, so a long scripted run does not grow the list.
    static constexpr size_t kKeptCalls = 4096;
    const std::vector<ChannelCall>& Sent() const { return sent_; }
    // Whether method was sent, with exactly arg when one is given.
    bool WasSent(const std::string& method, const std::optional<std::string>& arg = std::nullopt) const;
    // How many times method was sent.
    int SentCount(const std::string& method) const;
    void ClearSent() {
        sent_.clear();
        counts_.clear();
        index_.clear();
    }

    void SetVideoAnswer(bool watched) { videoAnswer_ = watched; }
    bool VideoAnswer() const { return videoAnswer_; }
    void SetChannelAnswer(std::string json) { channelAnswer_ = std::move(json); }
    const std::string& ChannelAnswer() const { return channelAnswer_; }
    void Inject(const std::string& method, const std::string& arg);

private:
    ScriptedHostProtocol protocol_;
    void Record(const std::string& method, const std::string& arg);
    std::vector<ChannelCall> sent_;
    std::vector<int> counts_;                                      // how often each of sent_ was sent
    std::map<std::pair<std::string, std::string>, size_t> index_;  // position in sent_
    bool videoAnswer_ = true;
    std::string channelAnswer_;
};

}  // namespace tw
