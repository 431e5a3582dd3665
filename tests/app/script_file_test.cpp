// Reading a play-script file: endless or huge files stop at the reader's limits with
// the line they reached, folders and missing files say so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/play_script.h"

namespace tw::app {
namespace {

// Checks what ReadScriptFile returns for files that are too large, unreadable or just within the
// limits. Write creates a file in the test's own folder and returns its path, which is then read.
// Files over a limit also go through ParseScript as a whole, since both must give the same message
// for the same bytes.
class ScriptFile : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
              (std::string("script-file-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line endings as given, and the temporary stream is closed before the
        // path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

TEST_F(ScriptFile, ReadingStopsAtTheLimitsWithTheLineReached) {
    // Lines of 9 bytes, up to the first size above the limit: 1864136 lines, or 16777224 bytes.
    // The limit falls in the last of them, so that is the line expected below.
    const std::string lines = [] {
        std::string s;
        while (s.size() <= kMaxScriptBytes) s += "frames 1\n";
        return s;
    }();
    struct Case {
        std::string path;
        std::string message;  // after "PATH:"
    };
    // /dev/zero has no end and no newline, so only a limit applied while reading can stop it.
    const Case cases[] = {
        {"/dev/zero", "1: line longer than 65536 bytes"},
        {Write("long.play", "frames 1\nclick " + std::string(kMaxScriptLineBytes, 'x') + "\n"),
         "2: line longer than 65536 bytes"},
        {Write("big.play", lines),
         std::to_string(1 + std::count(lines.begin(), lines.begin() + std::ptrdiff_t(kMaxScriptBytes), '\n')) +
             ": script larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, err;
        EXPECT_FALSE(ReadScriptFile(c.path, text, err));
        EXPECT_EQ(err, c.path + ":" + c.message);
        // The reader says the same of the same bytes.
        Script s;
        std::string parsed;
        // Reading that device to its end would never finish.
        if (c.path != "/dev/zero") {
            std::ifstream in(c.path, std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_FALSE(ParseScript(all, c.path, s, parsed));
            EXPECT_EQ(parsed, err);
        }
    }
}

TEST_F(ScriptFile, FoldersAndMissingFilesCannotBeRead) {
    std::string text, err;
    EXPECT_FALSE(ReadScriptFile(dir.string(), text, err));
    // There is no line to name here, so the message has another form than the limits use.
    EXPECT_EQ(err, "tailwag: cannot read script " + dir.string() + ": it is a folder");
    EXPECT_FALSE(ReadScriptFile((dir / "none.play").string(), text, err));
    EXPECT_EQ(err, "tailwag: cannot read script " + (dir / "none.play").string());
}

TEST_F(ScriptFile, AScriptWithinTheLimitsIsReadAsWritten) {
    // The byte order mark is a literal of its own, because the f of "frames" would otherwise be
    // read as part of the hex escape. The second line is exactly 65536 bytes long, the most
    // allowed.
    const std::string bytes =
        "\xEF\xBB\xBF"
        "frames 1\r\nclick " +
        std::string(kMaxScriptLineBytes - 6, 'x') + "\n";
    std::string text, err;
    ASSERT_TRUE(ReadScriptFile(Write("ok.play", bytes), text, err)) << err;
    // The mark and the carriage return are handed on unchanged.
    EXPECT_EQ(text, bytes);
}

}  // namespace
}  // namespace tw::app
