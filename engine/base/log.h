// Developer log: info, warning and error lines to the console, plus sinks that
// tests and the play-script runner attach to read what was logged.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

using Sink = std::function<void(const LogEntry&)>;
int AddSink(Sink sink);  // returns an id for RemoveSink
void RemoveSink(int id);
void SetConsole(bool enabled);  // console echo (stderr); on by default
bool ConsoleEnabled();
}  // namespace Log

// Collects every line logged while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(std::string_view part) const;  // any line containing part
    int Count(std::string_view part) const;      // lines containing part
    bool ContainsAt(LogLevel level, std::string_view part) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
};

}  // namespace tw
