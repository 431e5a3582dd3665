// Analytics: named custom events with a few text fields. Events go to the developer log
// and to an in-memory list that tests and play scripts read; nothing is written to files
// or sent anywhere.
//
// Log line (Info), fields in key order:
//   Analytics event level {name=Game}
//   Analytics event shop {item=collar, price=200}
//   Analytics event start {}
// Line breaks and tabs in names and values are written as \n, \r, \t so that one event
// is always one line.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tw {

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::string> fields;
};

namespace Analytics {
// Logs and records one event.
void CustomEvent(std::string name, std::map<std::string, std::string> fields = {});
// The list keeps the last kKeptEvents events, so a long session holds no more.
inline constexpr size_t kKeptEvents = 16;
// The events since start-up or the last Clear, oldest first (see kKeptEvents).
const std::deque<AnalyticsEvent>& Events();
void Clear();
// The log line of an event, as above.
std::string Describe(const AnalyticsEvent& event);
}  // namespace Analytics

}  // namespace tw
