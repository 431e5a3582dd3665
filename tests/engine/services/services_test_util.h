// Shared fixture of the services tests: a fresh temp folder per test, the console
// echo of the log off, and every service's process-wide state back to start-up.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/services/config_endpoint.h"
#include "engine/services/datetime.h"
#include "engine/services/format.h"
#include "engine/services/game_service.h"
#include "engine/services/localisation.h"
#include "engine/services/notifications.h"
#include "engine/services/remote_settings.h"
#include "engine/services/web.h"

namespace tw {
// Failure messages show a date as its text.
inline void PrintTo(const DateTime& t, std::ostream* os) { *os << t.ToText(); }
}  // namespace tw

namespace tw::services_test {

namespace fs = std::filesystem;

// Gives each services test a clean start: a temp folder of its own and services put back to their
// initial state. ServicesTest::SetUp makes the folder, silences the console and calls
// ResetServices; TearDown resets again and then deletes the folder. WriteFile and ReadFile move
// raw bytes in binary mode, so tests can store damaged content and compare it exactly.
inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void ResetServices() {
    Application::Reset();
    Analytics::Clear();
    GameService::Reset();
    Localisation::Reset();
    RemoteSettings::Reset();
    ConfigEndpoint::Reset();
    Notifications::Reset();
    ChannelBridge::Reset();
    ResetFormatWarnings();
    DateTime::SetNowOverride(std::nullopt);
    DateTime::UseRealClock();
    WebClient::Shutdown();
    WebClient::SetImageDecoder({});
    // Unbinding comes first, so that DeleteAll does not act on a store that a test left bound.
    Prefs::Bind(nullptr);
    Prefs::DeleteAll();
}

// Sets an environment variable for the life of the object, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string at once, since setenv or unsetenv may invalidate the pointer getenv
        // returned. A variable that was not set leaves old_ without a value.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tw_services_XXXXXX").string();
        // mkdtemp writes the unique suffix over the X characters in tmpl itself, so the path is
        // copied to dir_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir_ = tmpl;
        consoleWas_ = Log::ConsoleEnabled();
        Log::SetConsole(false);
        ResetServices();
    }
    void TearDown() override {
        ResetServices();
        Log::SetConsole(consoleWas_);
        std::error_code ec;
        // The error_code form keeps a failed delete from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    bool consoleWas_ = true;
};

}  // namespace tw::services_test
