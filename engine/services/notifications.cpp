/*
 * Holds one replaceable backend behind a function-local slot, created on first use. Replacing or
 * resetting it destroys the old one, so a reference from Backend() must not be kept across those
 * calls.
 */
#include "engine/services/notifications.h"

#include "engine/core/log.h"

namespace tw {

void LoggedNotifications::Schedule(const Reminder& reminder) {
    Log::Info("Notifications schedule " + reminder.id + " in " + std::to_string(reminder.delaySeconds) +
              " s: " + reminder.title);
    pending_.push_back(reminder);
}

void LoggedNotifications::CancelAll() {
    Log::Info("Notifications cancel all (" + std::to_string(pending_.size()) + ")");
    pending_.clear();
}

namespace Notifications {
namespace {
std::unique_ptr<INotifications>& Slot() {
    static std::unique_ptr<INotifications> backend;
    return backend;
}
}  // namespace

INotifications& Backend() {
    auto& s = Slot();
    // An empty slot, whether new, reset or set to null, gets a logging backend here, so the
    // dereference below is valid.
    if (!s) s = std::make_unique<LoggedNotifications>();
    return *s;
}

void SetBackend(std::unique_ptr<INotifications> backend) { Slot() = std::move(backend); }

void Reset() { Slot().reset(); }
}  // namespace Notifications

}  // namespace tw
