/*
 * Answers small HTTP requests from a table of paths that the owner can change while the server
 * runs. The constructor opens the socket and starts one thread, which accepts a connection, reads
 * the request head, looks the path up, sends the reply and closes before it takes the next. The
 * owner's thread and the server thread share the route table, which the mutex guards, and the stop
 * flag and request counter, which are atomic. Every wait on a socket for input is a short poll, so
 * the destructor can set the flag and join without a client having to connect.
 */
#include "app/serve_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tw::app {
namespace {

// False covers both a timeout and a poll error, and callers treat either as nothing to read yet. A
// closed or broken connection also makes poll return above 0, so the recv or accept that follows
// is what finds out.
bool Readable(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
}

// One send may take only part of the bytes, so the loop goes on from the count already sent.
// MSG_NOSIGNAL turns a write to a connection the client has closed into an error return; without
// it SIGPIPE would by default end the whole process.
bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// A script may serve any status number, so codes not listed here get a neutral phrase. That
// includes the 405 that Answer sends itself. HTTP clients act on the number, not on the phrase.
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

// On a failed socket, bind or listen it returns early with port_ still 0 and no thread started,
// which is the state Running() reports as false. Otherwise the thread starts last, once listen_
// and port_ are set. Clients may connect as soon as the constructor returns, since the kernel
// queues connections from listen() on.
ServeServer::ServeServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return;
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    addr.sin_port = 0;                              // a free port
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0) return;
    // Binding to port 0 lets the kernel choose, so the real number has to be read back from the
    // socket, where it stands in network byte order.
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters: the flag ends the loops in AcceptLoop and Answer, the join waits for the
// thread to leave them, and only then is the listening socket closed, because the thread polls it
// until the end. After a failed start there is no thread to join, and perhaps no socket either.
ServeServer::~ServeServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
}

// Only meaningful while Running() is true, since port_ is 0 before that.
std::string ServeServer::RootUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// Serving a path again replaces its earlier reply, and the next request sees the new one. The path
// must be given without a query: Answer cuts the requested path at `?` before the lookup, so a key
// holding one would never match.
void ServeServer::Serve(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    routes_[path] = Reply{status, std::move(body)};
}

void ServeServer::Stop(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_.erase(path);
}

// Returns a copy, so the lock is released before anything is sent. A slow client therefore cannot
// hold up Serve or Stop, and a route changed meanwhile does not alter a reply on its way.
ServeServer::Reply ServeServer::Lookup(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(path);
    if (it == routes_.end()) return Reply{404, ""};
    return it->second;
}

void ServeServer::AcceptLoop() {
    while (!stop_) {
        // A plain accept could block for good when no client comes. Waking every 20 ms lets the
        // loop see stop_ soon after the destructor sets it.
        if (!Readable(listen_, 20)) continue;
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Answer(fd);  // replies are small: one connection at a time is enough
        close(fd);
    }
}

// Reads up to the blank line that ends the request head, or until 65536 bytes have come in, then
// replies once. A request body is never interpreted. The caller owns fd and closes it, so the
// early returns here need no cleanup.
void ServeServer::Answer(int fd) {
    std::string request;
    char buf[4096];
    // A client that sends no complete request within about a second is dropped.
    for (int waits = 0; !stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536;) {
        if (!Readable(fd, 20)) {
            // waits adds up over the whole request and is not reset when bytes arrive, so the 51st
            // idle poll of 20 ms gives up, after about 1020 ms of silence in total.
            if (++waits > 50) return;
            continue;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, size_t(n));
    }
    // Counts each request that gets a reply, 404 and 405 included, but not the dropped connections
    // that returned above.
    ++requests_;
    // The path is what stands between the first two spaces. For `GET /a?x=1 HTTP/1.1`, start is 3
    // and end is 10, so the six characters `/a?x=1` are taken and then cut at the `?` to `/a`.
    // Without a second space the path is empty.
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    if (const size_t q = path.find('?'); q != std::string::npos) path.resize(q);
    const bool get = request.rfind("GET ", 0) == 0;
    // Another method gets 405 even on a served path, without a lookup.
    const Reply reply = get ? Lookup(path) : Reply{405, ""};
    // Content-Length is the size of the body in bytes, not characters, which is what HTTP wants
    // for UTF-8 text.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                       "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       std::to_string(reply.body.size()) + "\r\n\r\n";
    if (SendAll(fd, head)) SendAll(fd, reply.body);
    // Marks the end of the reply for the client before AcceptLoop closes the descriptor.
    shutdown(fd, SHUT_WR);
}

}  // namespace tw::app
