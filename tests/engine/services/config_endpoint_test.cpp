// The configuration endpoint against a real HTTP server on 127.0.0.1: what a fetch
// gives for each kind of answer and each refusal, the endpoint's own rules, and the
// remote settings refresh that keeps the cached file unless the download is sound.
#include <chrono>
#include <thread>

#include "services_test_util.h"
#include "test_http_server.h"

namespace tw::services_test {
namespace {

// Sets status and body only; the hanging reply in Route also needs the hang flag, so it is filled
// in by hand there.
HttpReply Reply(int status, std::string body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The answer depends on the path alone, so tests choose an outcome by choosing a file name. A path
// not listed gets a 404 with an empty body, which is what missing.json in the JSON test relies on.
HttpReply Route(const std::string& path) {
    if (path == "/config.txt") return Reply(200, "version=3\nredirect=true\n");
    // The body looks like a usable setting, so a fetch that passed bodies on without looking at
    // the status would be caught.
    if (path == "/redirect-404.txt") return Reply(404, "redirect=true");
    // One byte over the limit, while /exact.txt sits right on it; together they pin kMaxBytes as
    // the largest size still accepted.
    if (path == "/big.txt") return Reply(200, std::string(ConfigEndpoint::kMaxBytes + 1, 'x'));
    if (path == "/exact.txt") return Reply(200, std::string(ConfigEndpoint::kMaxBytes, 'x'));
    // No answer ever completes here, so a request for this path can end only through its own
    // timeout.
    if (path == "/hang.txt") {
        HttpReply r;
        r.hang = true;
        return r;
    }
    if (path == "/good.json") return Reply(200, R"({"underground_multiplayer": false})");
    // Cut off after the colon but sent with status 200, so the failure has to come from parsing
    // and not from the HTTP status.
    if (path == "/broken.json") return Reply(200, R"({"underground_multiplayer": )");
    return Reply(404, "");
}

// Drives the web client from the test's own thread: each round polls once and then asks done
// again. If done already holds on entry, for example because a fetch was refused at once, nothing
// is polled.
bool PollUntil(const std::function<bool()>& done) {
    // Far above the 0.5 s timeout used for the hanging reply, so a working request finishes well
    // before this cap. The steady clock keeps the wait unaffected by changes to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        WebClient::Poll();
        // Asks again before sleeping, so a request finished by this poll costs no extra
        // millisecond.
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks done itself and not the clock, so an answer that came in the last poll before the
    // deadline still counts.
    return done();
}

// GoogleTest builds a new fixture for each test, so each test has its own server and its request
// count starts from nothing.
class ConfigEndpointTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a server that didn't start
        // shows up as this one failure and not as a row of failed fetches.
        ASSERT_TRUE(server_.Running());
    }
    // Fetches name as text and waits for the answer.
    ConfigText Fetch(const std::string& name, const WebRequestOptions& options = ConfigEndpoint::DefaultOptions()) {
        // The callback writes to these two locals by reference, so they have to stay alive until
        // it has run; that is why Fetch waits here and doesn't return early.
        ConfigText got;
        bool done = false;
        ConfigEndpoint::FetchText(
            name,
            [&](const ConfigText& t) {
                got = t;
                done = true;
            },
            options);
        // ASSERT_TRUE can't be used in a function that returns a value. If the wait runs out, the
        // test is marked as failed and got is returned in its initial state.
        EXPECT_TRUE(PollUntil([&] { return done; })) << name;
        return got;
    }
    TestHttpServer server_{Route};
};

// Each row sets up the endpoint and the network state afresh, fetches one file and checks either
// the whole text or a part of the error. The rows don't depend on each other, so new ones can go
// anywhere.
TEST_F(ConfigEndpointTest, FetchOutcomes) {
    RefusingPort refusing;
    WebRequestOptions shortWait = ConfigEndpoint::DefaultOptions();
    // Given to the hanging row alone, which would otherwise last as long as the default timeout.
    shortWait.timeoutSeconds = 0.5;
    struct Case {
        const char* name;
        std::string endpoint;  // "" leaves none
        bool network;
        std::string file;
        WebRequestOptions options;
        bool ok;
        std::string textOrError;  // the text when ok, else a part of the error
    };
    const std::string root = server_.Url("/");
    const WebRequestOptions defaults = ConfigEndpoint::DefaultOptions();
    const Case cases[] = {
        {"200", root, true, "config.txt", defaults, true, "version=3\nredirect=true\n"},
        {"exactly the limit", root, true, "exact.txt", defaults, true, std::string(ConfigEndpoint::kMaxBytes, 'x')},
        {"404 with the mark in its body", root, true, "redirect-404.txt", defaults, false, "HTTP 404"},
        {"64 KiB plus 1", root, true, "big.txt", defaults, false, "size limit"},
        {"a hanging reply", root, true, "hang.txt", shortWait, false, "timeout"},
        {"a refused connection", refusing.Url("/"), true, "config.txt", defaults, false, ""},
        {"network off", root, false, "config.txt", defaults, false, "network unreachable"},
        {"no endpoint", "", true, "config.txt", defaults, false, "no configuration endpoint"},
        {"a bad file name", root, true, "../config.txt", defaults, false, "not a plain file name"},
        {"a name with a slash", root, true, "a/config.txt", defaults, false, "not a plain file name"},
        {"an empty name", root, true, "", defaults, false, "not a plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the address set by the row before; without this the row that leaves the endpoint
        // out would still use the old one.
        ConfigEndpoint::Reset();
        if (!c.endpoint.empty()) {
            ASSERT_TRUE(ConfigEndpoint::SetAddress(c.endpoint));
        }
        // Set on every row, not just where the network is off, so that the row after that one is
        // reachable again.
        Application::SetNetworkReachable(c.network);
        const ConfigText t = Fetch(c.file, c.options);
        EXPECT_EQ(t.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(t.text, c.textOrError);
        } else {
            EXPECT_TRUE(t.text.empty()) << "an error carries no text to use";
            EXPECT_FALSE(t.error.empty());
            EXPECT_NE(t.error.find(c.textOrError), std::string::npos) << t.error;
        }
    }
}

TEST_F(ConfigEndpointTest, OnlyAnHttpAddressEndingWithASlashIsTaken) {
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"https://config.example/tailwag/", true},
        {"http://127.0.0.1:8080", false},
        {"ftp://host/", false},
        {"file:///etc/", false},
        {"javascript:alert(1)/", false},
        {"http:///", false},
        {"http://host with space/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ConfigEndpoint::Reset();
        // A known address goes in first, so that a refused one can be seen to leave it in place.
        ASSERT_TRUE(ConfigEndpoint::SetAddress("http://127.0.0.1:1/"));
        // Starts after the first SetAddress, so the log speaks only about the address under test.
        LogCapture log;
        EXPECT_EQ(ConfigEndpoint::SetAddress(c.address), c.taken);
        EXPECT_EQ(ConfigEndpoint::Address(), c.taken ? c.address : "http://127.0.0.1:1/") << "refused: unchanged";
        EXPECT_EQ(log.Contains("refused"), !c.taken);
    }
}

// No address is set here, so all six fetches end in an error. The two names take turns:
// remembering only the last name reported would log three lines for each, where one is expected.
TEST_F(ConfigEndpointTest, WithoutAnEndpointOneLinePerFileName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Fetch("config.txt");
        Fetch("remote_settings.json");
    }
    EXPECT_EQ(log.Count("no configuration endpoint; config.txt"), 1);
    EXPECT_EQ(log.Count("no configuration endpoint; remote_settings.json"), 1);
    // The server is running but is never asked, so the fetch gives up before it sends a request.
    EXPECT_EQ(server_.RequestCount(), 0);
}

// The two failing rows fail in different places: broken.json arrives with status 200 and doesn't
// parse, missing.json gets a 404.
TEST_F(ConfigEndpointTest, JsonFetchParsesOrFails) {
    ASSERT_TRUE(ConfigEndpoint::SetAddress(server_.Url("/")));
    struct Case {
        const char* file;
        bool ok;
    };
    for (const Case& c : {Case{"good.json", true}, Case{"broken.json", false}, Case{"missing.json", false}}) {
        SCOPED_TRACE(c.file);
        ConfigJson got;
        bool done = false;
        ConfigEndpoint::FetchJson(c.file, [&](const ConfigJson& j) {
            got = j;
            done = true;
        });
        ASSERT_TRUE(PollUntil([&] { return done; }));
        EXPECT_EQ(got.ok, c.ok) << got.error;
        if (c.ok) {
            // On a non-const object, operator[] adds a null for an absent key, and null isn't
            // equal to false, so this passes only if the member was really read.
            EXPECT_EQ(got.value["underground_multiplayer"], false);
        }
        if (!c.ok) {
            EXPECT_TRUE(got.value.is_null());
        }
    }
}

// ---------------------------------------------------------------- remote settings refresh
class RefreshTest : public ServicesTest {
protected:
    // The order matters: the endpoint address is built from the server's URL, so the server has to
    // be up first.
    void SetUp() override {
        ServicesTest::SetUp();
        ASSERT_TRUE(server_.Running());
        ASSERT_TRUE(ConfigEndpoint::SetAddress(server_.Url("/")));
    }
    // Waits for the callback and passes on its flag: true when the cached file was replaced, false
    // when it was kept. Set served_ and status_ before the call.
    bool Refresh() {
        bool done = false, replaced = false;
        RemoteSettings::Refresh(dir_, [&](bool r) {
            replaced = r;
            done = true;
        });
        EXPECT_TRUE(PollUntil([&] { return done; }));
        return replaced;
    }
    // Declared before server_ on purpose: members are destroyed in reverse order, so the server is
    // gone before the body and status that its handler reads.
    std::string served_;
    int status_ = 200;
    // The handler captures this and reads both members at each request, so a test changes the
    // answer by assigning to them, without a new server.
    TestHttpServer server_{[this](const std::string& path) {
        return path == "/remote_settings.json" ? Reply(status_, served_) : Reply(404, "");
    }};
};

// The cached and the good downloaded settings differ in both members, 2 against 7 and false
// against true, so the values read afterwards tell which of the two is in use.
TEST_F(RefreshTest, OnlyASoundDownloadReplacesTheCachedFile) {
    const std::string cached = R"({"show_cross_promote_ad_android": false, "maxItems": 2})";
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool replaced;
    };
    // Each refused row has one thing wrong. The oversize body is a valid object of kMaxBytes + 11
    // bytes, so only its size rules it out, and the last row is a valid object ruled out by its
    // status 500.
    const Case cases[] = {
        {"good", 200, R"({"show_cross_promote_ad_android": true, "maxItems": 7})", true},
        {"damaged", 200, R"({"show_cross_promote_ad_android": tr)", false},
        {"not an object", 200, "[1, 2, 3]", false},
        {"oversize", 200, "{\"pad\": \"" + std::string(ConfigEndpoint::kMaxBytes, 'p') + "\"}", false},
        {"an error status with an object", 500, R"({"maxItems": 9})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old file and the old values back for each row, undoing the replacement made by
        // the good one.
        WriteFile(dir_ / RemoteSettings::kFileName, cached);
        ASSERT_TRUE(RemoteSettings::Load(dir_));
        served_ = c.body;
        status_ = c.status;
        LogCapture log;
        EXPECT_EQ(Refresh(), c.replaced);
        const std::string onDisk = ReadFile(dir_ / RemoteSettings::kFileName);
        EXPECT_EQ(onDisk, c.replaced ? c.body : cached) << "byte for byte";
        // The values in memory have to agree with the file. The row with status 500 serves
        // maxItems 9, so reading 2 there also shows that its body was not applied.
        EXPECT_EQ(RemoteSettings::GetInt("maxItems", 0), c.replaced ? 7 : 2);
        EXPECT_EQ(RemoteSettings::GetBool("show_cross_promote_ad_android", false), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(log.Count("keeping the cached copy"), 1);
        }
        // Any other name in the directory fails the test, so nothing else may write into dir_
        // while it runs.
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename(), RemoteSettings::kFileName) << "no temporary file is left";
    }
}

TEST_F(RefreshTest, ADamagedCachedCopyGivesDefaultsUntilASoundDownload) {
    WriteFile(dir_ / RemoteSettings::kFileName, "{not json");
    EXPECT_FALSE(RemoteSettings::Load(dir_));
    // The default 5 differs from the 3 served later, so the two stages can't be mistaken for each
    // other.
    EXPECT_EQ(RemoteSettings::GetInt("maxItems", 5), 5);
    served_ = R"({"maxItems": 3})";
    EXPECT_TRUE(Refresh());
    EXPECT_EQ(RemoteSettings::GetInt("maxItems", 5), 3);
    // Clears the values in memory, so the 3 read below has to come from the file.
    RemoteSettings::Reset();
    EXPECT_TRUE(RemoteSettings::Load(dir_)) << "the next start reads the refreshed copy";
    EXPECT_EQ(RemoteSettings::GetInt("maxItems", 5), 3);
}

// A first download that fails must not leave an empty or partial file for the next Load to find.
TEST_F(RefreshTest, NoCachedFileAndNothingServedLeavesNoFile) {
    status_ = 404;
    EXPECT_FALSE(Refresh());
    EXPECT_FALSE(fs::exists(dir_ / RemoteSettings::kFileName));
}

}  // namespace
}  // namespace tw::services_test
