// Local notifications: reminders to come back to the game, scheduled and cancelled
// through one interface. The only backend logs each call and keeps the pending list;
// a platform backend can plug in behind the interface later.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tw {

struct Reminder {
    std::string id;
    std::string title;
    std::string text;
    int delaySeconds = 0;
};

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void Schedule(const Reminder& reminder) = 0;
    virtual void CancelAll() = 0;
    virtual const std::vector<Reminder>& Pending() const = 0;
};

// Logs "Notifications schedule <id> in <n> s: <title>" and "Notifications cancel all (n)".
class LoggedNotifications : public INotifications {
public:
    void Schedule(const Reminder& reminder) override;
    void CancelAll() override;
    const std::vector<Reminder>& Pending() const override { return pending_; }

private:
    std::vector<Reminder> pending_;
};

namespace Notifications {
// The backend in use (the logged one unless replaced).
INotifications& Backend();
void SetBackend(std::unique_ptr<INotifications> backend);
// Back to a fresh logged backend (tests, restarts).
void Reset();
}  // namespace Notifications

}  // namespace tw
