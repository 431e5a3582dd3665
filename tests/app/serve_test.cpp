// The runner's loopback web server behind `serve`: what a GET gets for served, unserved
// and stopped paths, and how the reader takes the command's lines.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/play_script.h"
#include "app/serve_server.h"
#include "engine/core/log.h"
#include "engine/services/application.h"
#include "engine/services/web.h"

namespace tw::app {
namespace {

// Requests go over a real loopback connection: Get starts one on WebClient and polls until the
// callback has copied the response, or returns a default WebResponse after 20 seconds. The first
// test takes one ServeServer from serving paths to stopping one, and its final request count
// depends on every Get before it. The second test only parses lines and needs no server.
WebResponse Get(const std::string& url) {
    WebResponse got;
    bool done = false;
    WebClient::GetText(url, [&](const WebResponse& r) {
        got = r;
        done = true;
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < giveUp) {
        WebClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

TEST(Serve, TheServerAnswersWhatIsServedAndNothingElse) {
    Application::Reset();
    ServeServer server;
    ASSERT_TRUE(server.Running());
    EXPECT_EQ(server.RootUrl().rfind("http://127.0.0.1:", 0), 0u) << "loopback only";
    server.Serve("/config.txt", 200, "a\nredirect=true");
    server.Serve("/gone.txt", 500, "trouble");
    struct Case {
        const char* path;
        long status;
        const char* body;
    };
    // The paths have no leading slash because RootUrl() already ends in one. A query is ignored in
    // the lookup: config.txt?x=1 gets the body served for /config.txt.
    const Case cases[] = {
        {"config.txt", 200, "a\nredirect=true"},
        {"config.txt?x=1", 200, "a\nredirect=true"},
        {"gone.txt", 500, "trouble"},
        {"missing.txt", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const WebResponse r = Get(server.RootUrl() + c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
    server.Stop("/config.txt");
    EXPECT_EQ(Get(server.RootUrl() + "config.txt").status, 404) << "off: 404 again";
    // Four cases and the request after Stop make 5, so requests answered with 404 count too.
    EXPECT_EQ(server.RequestCount(), 5);
    WebClient::Shutdown();
}

TEST(Serve, TheReaderTakesTheCommandsShapes) {
    struct Case {
        const char* line;
        bool ok;
    };
    // The status must be a three-digit HTTP one: 99 and 600 lie just outside the range. The word
    // off stands in place of both status and body.
    const Case cases[] = {
        {"serve /config.txt 200 \"redirect=true\"", true},
        {"serve /config.txt 404 \"\"", true},
        {"serve /config.txt off", true},
        {"serve /config.txt 99 \"x\"", false},
        {"serve /config.txt 600 \"x\"", false},
        {"serve /config.txt", false},
        {"serve", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Script s;
        std::string err;
        EXPECT_EQ(ParseScript(std::string(c.line) + "\n", "t.play", s, err), c.ok) << err;
    }
}

}  // namespace
}  // namespace tw::app
