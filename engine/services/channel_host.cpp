/*
 * Carries calls from the game to the host and queues the host's messages for the game. Send
 * reaches the host directly, while replies go through Post into a mutex-guarded queue that Poll
 * empties on the game's thread. Only that queue is locked; the host, receiver and delivery flag
 * belong to the game's thread. The scripted host uses the same Post path, so its answers arrive
 * with the same delay as a real host's.
 */
#include "engine/services/channel_host.h"

#include <algorithm>

#include <deque>
#include <mutex>

#include "engine/core/log.h"

namespace tw {
namespace {

struct BridgeState {
    std::unique_ptr<IChannelHost> host;
    ChannelReceiver receiver;
    std::mutex queueMutex;  // Post may come from a host's own thread
    std::deque<ChannelCall> queue;
    bool delivering = false;
};

BridgeState& State() {
    static BridgeState s;
    return s;
}

std::string Line(const char* what, const std::string& method, const std::string& arg) {
    std::string line = std::string("ChannelHost ") + what + " " + method;
    if (!arg.empty()) line += " " + arg;
    return line;
}

}  // namespace

void ChannelBridge::SetHost(std::unique_ptr<IChannelHost> host) { State().host = std::move(host); }

IChannelHost* ChannelBridge::Host() { return State().host.get(); }

bool ChannelBridge::Send(const std::string& method, const std::string& arg) {
    auto& s = State();
    if (!s.host) {
        Log::Warning(Line("Send", method, arg) + ": no host");
        return false;
    }
    Log::Info(Line("Send", method, arg));
    try {
        s.host->Send(method, arg);
    } catch (const std::exception& e) {
        Log::Error(Line("Send", method, arg) + " failed: " + e.what());
        return false;
    }
    return true;
}

void ChannelBridge::Post(std::string method, std::string arg) {
    auto& s = State();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back({std::move(method), std::move(arg)});
}

void ChannelBridge::SetReceiver(ChannelReceiver receiver) { State().receiver = std::move(receiver); }

void ChannelBridge::Poll() {
    auto& s = State();
    // A receiver that calls Poll would otherwise deliver newer messages ahead of the rest of the
    // current batch.
    if (s.delivering) {
        Log::Warning("ChannelHost Poll called during delivery; ignored");
        return;
    }
    s.delivering = true;
    if (s.host) {
        try {
            // Runs before the queue is taken, so what the host posts here is delivered in this
            // same Poll.
            s.host->Poll();
        } catch (const std::exception& e) {
            Log::Error(std::string("ChannelHost host Poll failed: ") + e.what());
        }
    }
    std::deque<ChannelCall> batch;
    {
        std::lock_guard lock(s.queueMutex);
        // The swap keeps the lock brief and releases it before receivers run. A receiver can
        // therefore cause a Post without deadlocking on the mutex, and that message lands in the
        // emptied queue for the next Poll.
        batch.swap(s.queue);
    }
    for (const ChannelCall& m : batch) {
        // Tested for each message, since a receiver may remove itself partway through the batch.
        if (!s.receiver) {
            Log::Warning(Line("Receive", m.method, m.arg) + ": no receiver, dropped");
            continue;
        }
        Log::Info(Line("Receive", m.method, m.arg));
        auto receiver = s.receiver;  // the receiver may replace itself
        try {
            receiver(m.method, m.arg);
        } catch (const std::exception& e) {
            Log::Error(Line("Receive", m.method, m.arg) + " failed: " + e.what());
        }
    }
    s.delivering = false;
}

size_t ChannelBridge::PendingCount() {
    auto& s = State();
    std::lock_guard lock(s.queueMutex);
    return s.queue.size();
}

void ChannelBridge::Reset() {
    auto& s = State();
    // The host goes first and without the lock, so messages it posts while being destroyed can be
    // queued and are then cleared below.
    s.host.reset();
    s.receiver = nullptr;
    std::lock_guard lock(s.queueMutex);
    s.queue.clear();
}

void ScriptedChannelHost::Send(const std::string& method, const std::string& arg) {
    Record(method, arg);
    const auto& p = protocol_;
    if (std::find(p.videoRequests.begin(), p.videoRequests.end(), method) != p.videoRequests.end()) {
        ChannelBridge::Post(videoAnswer_ ? p.videoWatched : p.videoRefused, arg);
    } else if (!p.channelRequest.empty() && method == p.channelRequest) {
        ChannelBridge::Post(p.channelReply, channelAnswer_);
    }
}

bool ScriptedChannelHost::WasSent(const std::string& method, const std::optional<std::string>& arg) const {
    for (const auto& c : sent_)
        if (c.method == method && (!arg || c.arg == *arg)) return true;
    return false;
}

int ScriptedChannelHost::SentCount(const std::string& method) const {
    int n = 0;
    // counts_ runs parallel to sent_; calls with the same method but different arguments are
    // separate entries and are added up.
    for (size_t i = 0; i < sent_.size(); ++i)
        if (sent_[i].method == method) n += counts_[i];
    return n;
}

void ScriptedChannelHost::Record(const std::string& method, const std::string& arg) {
    auto key = std::make_pair(method, arg);
    if (auto it = index_.find(key); it != index_.end()) {
        ++counts_[it->second];
        return;
    }
    // At 8192 entries the oldest 4096 go, so trimming is rare. Their counts go too, and such a
    // call sent again is listed as new. The remaining positions shift, so the index is rebuilt.
    if (sent_.size() >= 2 * kKeptCalls) {
        sent_.erase(sent_.begin(), sent_.begin() + std::ptrdiff_t(kKeptCalls));
        counts_.erase(counts_.begin(), counts_.begin() + std::ptrdiff_t(kKeptCalls));
        index_.clear();
        for (size_t i = 0; i < sent_.size(); ++i) index_[{sent_[i].method, sent_[i].arg}] = i;
    }
    // The size before push_back is the position the new entry will take.
    index_[std::move(key)] = sent_.size();
    sent_.push_back({method, arg});
    counts_.push_back(1);
}

void ScriptedChannelHost::Inject(const std::string& method, const std::string& arg) {
    ChannelBridge::Post(method, arg);
}

}  // namespace tw
