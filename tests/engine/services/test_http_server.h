// A small HTTP/1.1 server on 127.0.0.1 for the web client tests. It listens on a
// free port, answers each connection on a thread of its own from a handler
// (path -> reply) and stops at destruction. Replies can hang (never answer) to
// provoke time-outs, and can stream the body without a length to test size limits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::services_test {

struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra "Name: value" lines
    bool withLength = true;            // false: no Content-Length, the body ends at close
    bool hang = false;                 // read the request, then never answer
};

class TestHttpServer {
public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0) return;
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~TestHttpServer() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : workers_) t.join();
        close(listen_);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Running() const { return port_ != 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int RequestCount() const { return requests_; }

private:
    bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) > 0;
    }

    void AcceptLoop() {
        while (!stop_) {
            if (!Readable(listen_)) continue;
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    static bool SendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    void Serve(int fd) {
        std::string request;
        char buf[4096];
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (!Readable(fd)) continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        ++requests_;
        const size_t start = request.find(' ') + 1;
        const std::string path = start == 0 ? "" : request.substr(start, request.find(' ', start) - start);
        const HttpReply reply = handler_(path);
        if (reply.hang) {
            while (!stop_) {  // until the client gives up or the server stops
                if (Readable(fd) && recv(fd, buf, sizeof buf, 0) <= 0) break;
            }
            close(fd);
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\nConnection: close\r\n";
        if (reply.withLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        for (const auto& h : reply.headers) head += h + "\r\n";
        head += "\r\n";
        if (SendAll(fd, head)) {
            // In pieces, so a client that stops reading part-way sees a stream.
            for (size_t at = 0; at < reply.body.size() && !stop_; at += 512)
                if (!SendAll(fd, reply.body.substr(at, 512))) break;
        }
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held
// for the life of the object so no one else takes it.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~RefusingPort() { close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tw::services_test
