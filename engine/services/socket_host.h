// A channel host that lives in another process: the game listens on a local (Unix
// domain) socket created with mode 0600, one external host connects, and both sides
// speak one message a line: METHOD, a tab, ARGUMENT, a newline. In the argument
// (and the method) a backslash escapes: \t tab, \n newline, \r return, \\ backslash;
// any other escape is a bad line. Lines are at most 64 KiB; a longer one is dropped
// whole. Bad lines are logged and dropped; the game side decides which message names
// it acts on. The game's Sends go out as lines too; while no host is connected they
// are dropped with a log line.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/channel_host.h"

namespace tw {

namespace SocketLine {
inline constexpr size_t kMaxLine = 64 * 1024;
// "method\targ" with escapes; no newline.
std::string Encode(std::string_view method, std::string_view arg);
// One line without its newline; false with why for a bad line.
bool Decode(std::string_view line, std::string& method, std::string& arg, std::string& why);

// Splits a byte stream into lines: Feed bytes, then Next until it returns false.
class Reader {
public:
    void Feed(std::string_view bytes);
    // The next complete line (without "\n", a trailing "\r" removed); lines longer
    // than kMaxLine are skipped whole and counted in Dropped().
    bool Next(std::string& line);
    size_t Dropped() const { return dropped_; }

private:
    std::string buffer_;
    bool skipping_ = false;
    size_t dropped_ = 0;
};
}  // namespace SocketLine

class SocketChannelHost : public IChannelHost {
public:
    ~SocketChannelHost() override;
    // Creates the socket at path (an existing socket file there is replaced; any other
    // file is refused); false with a log line when it cannot.
    bool Listen(const std::string& path);
    void Send(const std::string& method, const std::string& arg) override;
    // Accepts a waiting host, reads what arrived and posts each good line.
    void Poll() override;
    bool Connected() const { return client_ >= 0; }

private:
    void CloseClient();
    std::string path_;
    int listen_ = -1;
    int client_ = -1;
    SocketLine::Reader reader_;
};

}  // namespace tw
