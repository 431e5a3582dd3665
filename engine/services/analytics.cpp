/*
 * Turns a custom event into one log line and keeps it in a bounded process-wide list. CustomEvent
 * formats through Describe, then moves the event into the list. Events returns that same list by
 * reference, so later events and Clear change what a caller already holds.
 */
#include "engine/services/analytics.h"

#include "engine/core/log.h"

namespace tw {
namespace {

std::deque<AnalyticsEvent>& EventList() {
    static std::deque<AnalyticsEvent> events;
    return events;
}

std::string OneLine(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

namespace Analytics {

std::string Describe(const AnalyticsEvent& event) {
    std::string line = "Analytics event " + OneLine(event.name) + " {";
    bool first = true;
    for (const auto& [key, value] : event.fields) {
        if (!first) line += ", ";
        first = false;
        line += OneLine(key) + "=" + OneLine(value);
    }
    return line + "}";
}

void CustomEvent(std::string name, std::map<std::string, std::string> fields) {
    AnalyticsEvent event{std::move(name), std::move(fields)};
    // Logged first, because the move into the list below empties the event.
    Log::Info(Describe(event));
    auto& list = EventList();
    // A long run keeps only the latest events.
    if (list.size() >= kKeptEvents) list.pop_front();
    list.push_back(std::move(event));
}

const std::deque<AnalyticsEvent>& Events() { return EventList(); }

// Swapping with a fresh deque also gives up the old storage, which clear() need not do.
void Clear() { std::deque<AnalyticsEvent>().swap(EventList()); }

}  // namespace Analytics
}  // namespace tw
