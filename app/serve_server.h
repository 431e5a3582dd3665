// The play-script runner's loopback web server: answers GET requests for the paths a
// script serves (`serve PATH STATUS "BODY"`) and 404 for every other path. It listens on
// 127.0.0.1 at a free port, on a thread of its own, and is never reachable from outside.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tw::app {

class ServeServer {
public:
    ServeServer();  // listens at once; Running() says whether it could
    ~ServeServer();
    ServeServer(const ServeServer&) = delete;
    ServeServer& operator=(const ServeServer&) = delete;

    bool Running() const { return port_ != 0; }
    // "http://127.0.0.1:PORT/".
    std::string RootUrl() const;
    // Answers GET path with status and body from now on (path starts with "/").
    void Serve(const std::string& path, int status, std::string body);
    // Stops serving path (404 again).
    void Stop(const std::string& path);
    int RequestCount() const { return requests_; }

private:
    struct Reply {
        int status = 200;
        std::string body;
    };
    void AcceptLoop();
    void Answer(int fd);
    Reply Lookup(const std::string& path);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::thread thread_;
};

}  // namespace tw::app
