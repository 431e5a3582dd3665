/*
 * Sends each log line to stderr and to the attached sinks, all held in one shared state.
 * LogCapture is such a sink: it attaches itself when built, stores the entries it receives and
 * detaches when destroyed.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <map>

namespace tw {
namespace {
struct LogState {
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool console = true;
};
// Built on first use, so static initialisers in other files can log before main.
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (s.console) {
        const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
        // A string_view need not end in a zero byte, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.sinks.empty()) return;
    LogEntry entry{level, std::string(text)};
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    // Sinks run in the order they were added. One added during the loop first hears the next line,
    // and one removed during it still gets this one.
    for (auto& [id, sink] : sinks) sink(entry);
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
int AddSink(Sink sink) {
    auto& s = State();
    // Ids are not reused, so a late RemoveSink with an old id cannot detach someone else's sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}
void RemoveSink(int id) { State().sinks.erase(id); }
void SetConsole(bool enabled) { State().console = enabled; }
bool ConsoleEnabled() { return State().console; }
}  // namespace Log

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor must remove it.
    id_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }
bool LogCapture::Contains(std::string_view part) const { return Count(part) > 0; }
int LogCapture::Count(std::string_view part) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.text.find(part) != std::string::npos) ++n;
    return n;
}
bool LogCapture::ContainsAt(LogLevel level, std::string_view part) const {
    for (auto& e : entries_)
        if (e.level == level && e.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace tw
