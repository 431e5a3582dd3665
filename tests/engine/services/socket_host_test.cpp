// The socket host's line protocol: escapes, bad lines, the 64 KiB bound, and a real
// connection over a local socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/socket_host.h"

namespace tw {
namespace {

// Tests the line protocol by itself first, then a SocketChannelHost over a real Unix socket.
// Encode joins method and argument with a tab and escapes the argument, Decode reverses it, and
// Reader cuts a byte stream into lines whatever pieces it arrives in. In the connection test the
// host sits behind ChannelBridge, and accepting, reading and delivering all happen inside
// ChannelBridge::Poll, so the number of Poll calls matters.
TEST(SocketLine, EncodeDecodeRoundTripsAnyText) {
    struct Case {
        std::string method, arg, line;
    };
    // The first raw tab ends the method. Tab, newline, carriage return and backslash inside the
    // argument turn into two-character escapes, so the line stays whole; other text, including
    // UTF-8, passes unchanged.
    const Case cases[] = {
        {"callMsg", "Coins", "callMsg\tCoins"},        {"callChannel", "{\"a\":\t1}\n", "callChannel\t{\"a\":\\t1}\\n"},
        {"x", "back\\slash\r", "x\tback\\\\slash\\r"}, {"callYSVal", "", "callYSVal\t"},
        {"callAlert", "你好", "callAlert\t你好"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SocketLine::Encode(c.method, c.arg), c.line);
        std::string m, a, why;
        ASSERT_TRUE(SocketLine::Decode(c.line, m, a, why)) << why;
        EXPECT_EQ(m, c.method);
        EXPECT_EQ(a, c.arg);
    }
    // Four ways to fail: no separator, an empty method, an unknown escape, and a backslash with
    // nothing after it.
    for (const char* bad : {"no tab here", "\targ", "m\tbad \\q escape", "m\tends in \\"}) {
        std::string m, a, why;
        EXPECT_FALSE(SocketLine::Decode(bad, m, a, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(SocketLine, ReaderSplitsLinesAndSkipsOverlongOnesWhole) {
    SocketLine::Reader r;
    r.Feed("a\tb\nc\t");
    std::string line;
    ASSERT_TRUE(r.Next(line));
    EXPECT_EQ(line, "a\tb");
    EXPECT_FALSE(r.Next(line)) << "half a line waits";
    r.Feed("d\r\n");
    ASSERT_TRUE(r.Next(line));
    EXPECT_EQ(line, "c\td");
    // Fed in two pieces to pass the bound mid-stream: with 64 KiB, 40000 bytes still fit and the
    // next 25546 go over it. The rest up to the newline must be thrown away too, or its tail would
    // come out as a line.
    std::string huge(SocketLine::kMaxLine + 10, 'x');
    r.Feed(huge.substr(0, 40000));
    EXPECT_FALSE(r.Next(line));
    r.Feed(huge.substr(40000));
    EXPECT_FALSE(r.Next(line));
    r.Feed("\nok\tyes\n");
    ASSERT_TRUE(r.Next(line));
    EXPECT_EQ(line, "ok\tyes") << "the long line went whole, the next one is intact";
    EXPECT_EQ(r.Dropped(), 1u);
}

class SocketHostTest : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override {
        // Process id and test name keep parallel runs from sharing a socket file.
        path = (std::filesystem::temp_directory_path() /
                ("tw-host-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        ChannelBridge::Reset();
    }
    void TearDown() override {
        ChannelBridge::Reset();
        std::filesystem::remove(path);
    }
    int Connect() {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }
};

TEST_F(SocketHostTest, AnExternalHostTalksLinesBothWays) {
    auto host = std::make_unique<SocketChannelHost>();
    // Kept because SetHost takes ownership; it stays usable while the bridge holds the host.
    SocketChannelHost* h = host.get();
    ASSERT_TRUE(h->Listen(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only this user may connect";
    ChannelBridge::SetHost(std::move(host));
    std::vector<std::pair<std::string, std::string>> got;
    ChannelBridge::SetReceiver([&](const std::string& m, const std::string& a) { got.emplace_back(m, a); });

    // Connecting works before the host accepts, because the kernel queues the connection on the
    // listening socket.
    int fd = Connect();
    ChannelBridge::Poll();  // accepts
    ASSERT_TRUE(h->Connected());
    EXPECT_TRUE(ChannelBridge::Send("ADShowVideo", "Coins"));
    char buf[256] = {};
    ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
    EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(n, 0))), "ADShowVideo\tCoins\n");

    LogCapture log;
    // The middle line has no tab, so it is dropped with a log entry while its neighbours arrive.
    std::string reply = "callMsg\tCoins\nbroken line\ncallChannel\t{\"x\":\\t1}\n";
    ASSERT_EQ(::send(fd, reply.data(), reply.size(), 0), ssize_t(reply.size()));
    ChannelBridge::Poll();  // reads and posts
    ChannelBridge::Poll();  // delivers
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"callMsg", "Coins"}));
    EXPECT_EQ(got[1].second, "{\"x\":\t1}");
    EXPECT_TRUE(log.Contains("bad line dropped"));
    ::close(fd);
    ChannelBridge::Poll();
    EXPECT_FALSE(h->Connected());
}

TEST_F(SocketHostTest, RefusesToReplaceAFileThatIsNotASocket) {
    { std::ofstream(path) << "precious"; }
    SocketChannelHost h;
    LogCapture log;
    EXPECT_FALSE(h.Listen(path));
    EXPECT_TRUE(log.Contains("is not a socket"));
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tw
