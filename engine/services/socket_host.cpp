/*
 * Carries channel messages over a local stream socket, one escaped line each, without blocking in
 * Poll. Poll accepts a host, feeds received bytes to the Reader, then decodes each complete line
 * and posts it to ChannelBridge. Send encodes a message and writes it out whole, waiting briefly
 * if the host is slow. One client is served at a time, and closing it also resets the Reader, so
 * each connection starts with an empty buffer.
 */
#include "engine/services/socket_host.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

namespace tw {

namespace SocketLine {

namespace {
// Escaping removes every raw tab and newline from the text, which leaves those two bytes free to
// separate the fields and end the line.
void Escape(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

// On failure out keeps the part decoded so far, so callers must use it only when this returns
// true.
bool Unescape(std::string_view s, std::string& out, std::string& why) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= s.size()) {
            why = "a backslash at the end";
            return false;
        }
        switch (s[++i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: why = std::string("unknown escape \\") + s[i]; return false;
        }
    }
    return true;
}
}  // namespace

std::string Encode(std::string_view method, std::string_view arg) {
    std::string out;
    Escape(out, method);
    out += '\t';
    Escape(out, arg);
    return out;
}

bool Decode(std::string_view line, std::string& method, std::string& arg, std::string& why) {
    // The first raw tab is the separator, since Encode writes any tab inside the method as a
    // backslash and t. An empty argument is accepted, an empty method is not.
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        why = "no tab between method and argument";
        return false;
    }
    if (!Unescape(line.substr(0, tab), method, why) || !Unescape(line.substr(tab + 1), arg, why)) return false;
    if (method.empty()) {
        why = "empty method";
        return false;
    }
    return true;
}

void Reader::Feed(std::string_view bytes) { buffer_.append(bytes.data(), bytes.size()); }

// Returns one line per call and keeps an unfinished tail in the buffer for the next Feed. Say
// 70000 bytes arrive without a newline: that exceeds 65536, so they are counted once and
// discarded, and skipping_ is set. When "xyz\nok\n" follows, "xyz" is dropped as the end of the
// same long line without being counted again, and "ok" is returned.
bool Reader::Next(std::string& line) {
    for (;;) {
        size_t nl = buffer_.find('\n');
        if (nl == std::string::npos) {
            if (buffer_.size() > kMaxLine) {
                // Too long already: drop what we have and the rest of this line.
                if (!skipping_) ++dropped_;
                skipping_ = true;
                buffer_.clear();
            }
            return false;
        }
        // The length is measured before a trailing "\r" is removed, so that byte counts towards
        // the limit.
        bool tooLong = skipping_ || nl > kMaxLine;
        if (tooLong && !skipping_) ++dropped_;
        skipping_ = false;
        if (tooLong) {
            buffer_.erase(0, nl + 1);
            continue;
        }
        line.assign(buffer_, 0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
}

}  // namespace SocketLine

SocketChannelHost::~SocketChannelHost() {
    CloseClient();
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink(path_.c_str());
    }
}

bool SocketChannelHost::Listen(const std::string& path) {
    sockaddr_un addr{};
    // A path as long as sun_path is refused too, because the terminating zero needs the last byte.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
        Log::Error("SocketChannelHost Listen: bad socket path '" + path + "'");
        return false;
    }
    struct stat st {};
    // lstat does not follow symbolic links, so a link at this path is refused even when it points
    // to a socket.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            Log::Error("SocketChannelHost Listen: " + path + " exists and is not a socket; refused");
            return false;
        }
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log::Error(std::string("SocketChannelHost Listen: socket: ") + std::strerror(errno));
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Only this user may connect: the umask covers the moment between bind and chmod.
    mode_t old = ::umask(0177);
    // bind creates the file with the umask applied: 0777 without 0177 leaves 0600. The umask
    // belongs to the whole process, so it is restored straight after.
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (rc != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 1) != 0) {
        Log::Error("SocketChannelHost Listen: " + path + ": " + std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Set only once everything succeeded, so the destructor unlinks only a path this object is
    // listening on.
    listen_ = fd;
    path_ = path;
    Log::Info("SocketChannelHost listening on " + path);
    return true;
}

void SocketChannelHost::CloseClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    // Drops any half-received line, which would otherwise be joined to the first line of the next
    // host.
    reader_ = SocketLine::Reader{};
}

void SocketChannelHost::Send(const std::string& method, const std::string& arg) {
    if (client_ < 0) {
        Log::Warning("SocketChannelHost Send " + method + ": no host connected; dropped");
        return;
    }
    std::string line = SocketLine::Encode(method, arg) + "\n";
    size_t done = 0;
    while (done < line.size()) {
        // send may take only part of the line, so done tracks how far it got. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(client_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The host is slow to read; wait for it rather than cut a line in half.
            fd_set w;
            FD_ZERO(&w);
            FD_SET(client_, &w);
            // Each wait lasts at most one second. If the socket is still not writable, control
            // falls through and the connection is closed, so a stalled host cannot hold the game
            // for good.
            timeval tv{1, 0};
            if (::select(client_ + 1, nullptr, &w, nullptr, &tv) > 0) continue;
        }
        Log::Error("SocketChannelHost Send " + method + ": the host went away");
        CloseClient();
        return;
    }
}

void SocketChannelHost::Poll() {
    if (listen_ < 0) return;
    if (client_ < 0) {
        // The listening socket is non-blocking, so this returns at once when nobody is waiting. A
        // second host is not accepted until the current one is gone.
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        client_ = fd;
        Log::Info("SocketChannelHost: host connected");
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::recv(client_, buf, sizeof buf, 0);
        if (n > 0) {
            reader_.Feed(std::string_view(buf, size_t(n)));
            continue;
        }
        if (n == 0) {
            Log::Info("SocketChannelHost: host disconnected");
            // Deliver what came before the close, then forget the connection.
            std::string line;
            // The copy is needed because CloseClient resets reader_. Closing before posting means
            // handlers already see Connected() as false. A last line without its newline is not
            // delivered.
            SocketLine::Reader rest = reader_;
            CloseClient();
            while (rest.Next(line)) {
                std::string m, a, why;
                if (SocketLine::Decode(line, m, a, why))
                    ChannelBridge::Post(m, a);
                else
                    Log::Warning("SocketChannelHost: bad line dropped (" + why + ")");
            }
            return;
        }
        if (errno == EINTR) continue;
        break;  // EAGAIN: nothing more now
    }
    // Comparing the count before and after gives one warning per Poll, however many long lines
    // were dropped in it.
    size_t dropped = reader_.Dropped();
    std::string line;
    while (reader_.Next(line)) {
        std::string m, a, why;
        if (SocketLine::Decode(line, m, a, why))
            ChannelBridge::Post(m, a);
        else
            Log::Warning("SocketChannelHost: bad line dropped (" + why + ")");
    }
    if (reader_.Dropped() > dropped) Log::Warning("SocketChannelHost: a line over 64 KiB dropped");
}

}  // namespace tw
