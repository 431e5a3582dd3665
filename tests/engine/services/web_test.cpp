// Web client against a real HTTP server on 127.0.0.1: outcomes (success, HTTP error,
// time-out, size limit, refused connection, refused address, offline), delivery only
// inside Poll on the calling thread, cancellation, and textures through a decoder.
#include <chrono>
#include <thread>

#include "services_test_util.h"
#include "test_http_server.h"

namespace tw::services_test {
namespace {

// Runs WebClient against a local server whose replies are chosen by path in Route, and checks what
// each request reports. A test starts a request, which returns at once with a handle, then calls
// Poll until the handle is done; the callback fires inside one of those polls. The client is
// process-wide, so ServicesTest shuts it down after each test, while the server lives as a member
// of WebTest. Pictures take one more step, through a decoder that is either passed with the
// request or installed for the whole client.
HttpReply Reply(int status, std::string body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Runs on the server's worker threads, possibly several at once, so it keeps no state between
// calls. An unlisted path gives a 404 with an empty body.
HttpReply Route(const std::string& path) {
    if (path == "/hello") return Reply(200, "hello there");
    if (path == "/bom") return Reply(200, "\xEF\xBB\xBFtext after a mark");
    if (path == "/missing") return Reply(404, "no such page");
    if (path == "/broken") return Reply(500, "server trouble");
    if (path == "/redirect") {
        HttpReply r = Reply(302, "");
        r.headers = {"Location: /hello"};
        return r;
    }
    if (path == "/big") return Reply(200, std::string(4000, 'b'));
    // Same size as /big but without a Content-Length, so the client can notice the excess only
    // while the body is arriving.
    if (path == "/big-stream") {
        HttpReply r = Reply(200, std::string(4000, 's'));
        r.withLength = false;
        return r;
    }
    if (path == "/exact") return Reply(200, std::string(1000, 'e'));
    if (path == "/hang") {
        HttpReply r;
        r.hang = true;
        return r;
    }
    // A header of 2 by 1 followed by 2 * 1 * 4 = 8 pixel bytes, the layout DecodeTestPicture
    // reads.
    if (path == "/picture") return Reply(200, std::string("PIC\x02\x01", 5) + std::string(8, '\x7f'));
    if (path == "/not-a-picture") return Reply(200, "plain text");
    return Reply(404, "");
}

class WebTest : public ServicesTest {
protected:
    // Polls like the frame loop until the request is done; the bound only stops a
    // broken client from hanging the suite and is far above any real wait.
    static bool PollUntilDone(const WebRequest& request) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            WebClient::Poll();
            if (!request.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.IsDone();
    }

    // Destroyed with the fixture, after TearDown has shut the client down, so the server outlives
    // the requests made to it.
    TestHttpServer server_{Route};
};

TEST_F(WebTest, OutcomesOfTextRequests) {
    ASSERT_TRUE(server_.Running());
    RefusingPort refusing;
    struct Case {
        const char* name;
        std::string url;
        WebRequestOptions options;
        WebError kind;
        long status;
        std::string body;
        std::string error;
    };
    const WebRequestOptions defaults;
    // In both option sets the first value is the wait in seconds and the second the body limit in
    // bytes. 0.3 keeps the time-out case short against /hang, which never answers.
    const WebRequestOptions limit1000{30, 1000};
    const WebRequestOptions shortWait{0.3, 1 << 20};
    // A reply that came but counts as a failure keeps its status: 200 for the size limit, 404 and
    // 500 for HTTP errors, and only the latter keep their body. Requests with no reply at all
    // report 0. /exact has 1000 bytes against a limit of 1000, so the limit itself is allowed.
    const Case cases[] = {
        {"success", server_.Url("/hello"), defaults, WebError::None, 200, "hello there", ""},
        {"text drops a byte-order mark", server_.Url("/bom"), defaults, WebError::None, 200, "text after a mark", ""},
        {"redirect followed", server_.Url("/redirect"), defaults, WebError::None, 200, "hello there", ""},
        {"404 keeps its body", server_.Url("/missing"), defaults, WebError::HttpStatus, 404, "no such page",
         "HTTP 404"},
        {"500", server_.Url("/broken"), defaults, WebError::HttpStatus, 500, "server trouble", "HTTP 500"},
        {"body at the limit", server_.Url("/exact"), limit1000, WebError::None, 200, std::string(1000, 'e'), ""},
        {"announced body over the limit", server_.Url("/big"), limit1000, WebError::SizeLimit, 200, "", "size limit"},
        {"streamed body over the limit", server_.Url("/big-stream"), limit1000, WebError::SizeLimit, 200, "",
         "size limit"},
        {"time-out", server_.Url("/hang"), shortWait, WebError::Timeout, 0, "", "timeout"},
        {"connection refused", refusing.Url("/hello"), defaults, WebError::CannotConnect, 0, "", ""},
        {"file address", "file:///save/slot1.db", defaults, WebError::UnsupportedUrl, 0, "", "unsupported url"},
        {"empty address", "", defaults, WebError::UnsupportedUrl, 0, "", "unsupported url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int calls = 0;
        WebResponse seen;
        WebRequest request = WebClient::GetText(c.url, c.options, [&](const WebResponse& r) {
            ++calls;
            seen = r;
        });
        ASSERT_TRUE(PollUntilDone(request));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.kind, c.kind) << seen.error;
        EXPECT_EQ(seen.ok, c.kind == WebError::None);
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.body, c.body);
        // An empty entry skips the comparison, which leaves the wording for a refused connection
        // open; for successes the next check still demands an empty text.
        if (!c.error.empty()) {
            EXPECT_EQ(seen.error, c.error);
        }
        EXPECT_EQ(seen.ok, seen.error.empty());
        EXPECT_EQ(request.Response().kind, c.kind);
        EXPECT_EQ(log.Count("WebClient GET " + c.url + " failed: "), seen.ok ? 0 : 1);
    }
    EXPECT_EQ(WebClient::ActiveCount(), 0u);
}

TEST_F(WebTest, BytesKeepEveryByteAndOfflineRequestsNeverReachTheServer) {
    // GetText drops the three mark bytes EF BB BF from this same page; GetBytes must keep them.
    WebRequest bytes = WebClient::GetBytes(server_.Url("/bom"), nullptr);
    ASSERT_TRUE(PollUntilDone(bytes));
    EXPECT_TRUE(bytes.Response().ok);
    EXPECT_EQ(bytes.Response().body, "\xEF\xBB\xBFtext after a mark");

    const int before = server_.RequestCount();
    Application::SetNetworkReachable(false);
    WebRequest offline = WebClient::GetText(server_.Url("/hello"), nullptr);
    ASSERT_TRUE(PollUntilDone(offline));
    EXPECT_EQ(offline.Response().kind, WebError::NetworkUnreachable);
    EXPECT_EQ(offline.Response().error, "network unreachable");
    EXPECT_EQ(server_.RequestCount(), before);
}

TEST_F(WebTest, CallbacksRunOnlyInsidePollOnThePollingThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    bool otherThread = false;
    auto record = [&](std::string name) {
        // name is captured by value because the parameter is gone once record returns; order and
        // otherThread belong to the test body and stay references.
        return [&, name](const WebResponse&) {
            order.push_back(name);
            otherThread = otherThread || std::this_thread::get_id() != mainThread;
        };
    };
    WebRequest refused = WebClient::GetText("javascript:alert(1)", record("refused"));
    WebRequest fetched = WebClient::GetText(server_.Url("/hello"), record("fetched"));
    EXPECT_TRUE(order.empty()) << "nothing runs inside Get, not even a failure known at once";
    EXPECT_FALSE(refused.IsDone());
    EXPECT_EQ(WebClient::ActiveCount(), 2u);
    // Waiting for fetched alone is enough: refused is known at once and comes out in an earlier
    // poll or earlier in the same one.
    ASSERT_TRUE(PollUntilDone(fetched));
    EXPECT_EQ(order, (std::vector<std::string>{"refused", "fetched"}));
    EXPECT_FALSE(otherThread);
}

TEST_F(WebTest, CancelledRequestsNeverCallBackAndShutdownStopsTheRestOfABatch) {
    int calls = 0;
    WebRequest cancelled = WebClient::GetText(server_.Url("/hang"), [&](const WebResponse&) { ++calls; });
    // The request is polled once without finishing, since /hang never answers, so Cancel acts on
    // one still pending.
    WebClient::Poll();
    cancelled.Cancel();
    EXPECT_TRUE(cancelled.IsDone());
    EXPECT_TRUE(cancelled.IsCancelled());
    EXPECT_EQ(WebClient::ActiveCount(), 0u);

    // Two failures known at once finish in the same Poll; the first shuts the client down.
    WebRequest first = WebClient::GetText("ftp://127.0.0.1/a", [&](const WebResponse&) {
        ++calls;
        // Called from inside a callback, while second is also ready to be delivered. second must
        // end up cancelled, so calls stays at 1 even after another Poll.
        WebClient::Shutdown();
    });
    WebRequest second = WebClient::GetText("ftp://127.0.0.1/b", [&](const WebResponse&) { ++calls; });
    WebClient::Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(second.IsCancelled());
    WebClient::Poll();
    EXPECT_EQ(calls, 1);

    // The client starts afresh after a shutdown.
    WebRequest again = WebClient::GetText(server_.Url("/hello"), [&](const WebResponse&) { ++calls; });
    ASSERT_TRUE(PollUntilDone(again));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(again.Response().ok);
}

// The test pictures: "PIC", width, height (one byte each), then RGBA bytes.
bool DecodeTestPicture(const std::string& bytes, WebImage& out, std::string& error) {
    if (bytes.size() < 5 || bytes.compare(0, 3, "PIC") != 0) {
        error = "not a test picture";
        return false;
    }
    // Through unsigned char, as a plain char may be signed and turn a size of 200 into -56.
    out.width = static_cast<unsigned char>(bytes[3]);
    out.height = static_cast<unsigned char>(bytes[4]);
    // The pixel count is not compared with the size here; WebClient does that, as the wrongSize
    // case shows.
    out.rgba.assign(bytes.begin() + 5, bytes.end());
    return true;
}

TEST_F(WebTest, TexturesGoThroughTheDecoder) {
    struct Case {
        const char* name;
        std::string path;
        WebImageDecoder decoder;
        bool installed;
        WebError kind;
        std::string errorPart;
    };
    auto wrongSize = [](const std::string&, WebImage& out, std::string&) {
        out.width = 4;
        out.height = 4;
        // A 4 by 4 RGBA picture needs 64 bytes, so 3 cannot match although the decoder reports
        // success.
        out.rgba.assign(3, 0);
        return true;
    };
    auto throwing = [](const std::string&, WebImage&, std::string&) -> bool { throw std::runtime_error("bad"); };
    const Case cases[] = {
        {"decoded", "/picture", DecodeTestPicture, false, WebError::None, ""},
        {"installed decoder", "/picture", DecodeTestPicture, true, WebError::None, ""},
        {"decoder refuses", "/not-a-picture", DecodeTestPicture, false, WebError::Decode, "decode: not a test picture"},
        {"size does not match", "/picture", wrongSize, false, WebError::Decode, "4x4 picture with 3 bytes"},
        {"decoder throws", "/picture", throwing, false, WebError::Decode, "decoder threw: bad"},
        {"no decoder", "/picture", nullptr, false, WebError::Decode, "no image decoder"},
        {"download fails first", "/missing", DecodeTestPicture, false, WebError::HttpStatus, "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses one route: installed for the client or, further down, passed with the
        // request. Clearing it otherwise keeps an earlier case's decoder from answering for "no
        // decoder".
        WebClient::SetImageDecoder(c.installed ? c.decoder : nullptr);
        int calls = 0;
        WebImage image;
        WebRequest request = WebClient::GetTexture(
            server_.Url(c.path), {},
            [&](const WebResponse& r, const WebImage& picture) {
                ++calls;
                EXPECT_EQ(r.kind, c.kind);
                image = picture;
            },
            c.installed ? nullptr : c.decoder);
        ASSERT_TRUE(PollUntilDone(request));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(request.Response().kind, c.kind) << request.Response().error;
        // For a success errorPart is empty, and find of an empty string gives 0, so the check
        // passes.
        EXPECT_NE(request.Response().error.find(c.errorPart), std::string::npos) << request.Response().error;
        if (c.kind == WebError::None) {
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 1);
            EXPECT_EQ(image.rgba, std::vector<unsigned char>(8, 0x7f));
            EXPECT_EQ(request.Image().rgba.size(), 8u);
        } else {
            EXPECT_TRUE(image.rgba.empty());
            EXPECT_EQ(request.Image().width, 0);
        }
    }
}

}  // namespace
}  // namespace tw::services_test
