// The notifications interface and its logged backend: scheduled reminders are kept
// until cancelled, every call is logged, and a backend can be replaced.
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using NotificationsTest = ServicesTest;

// Drives the process-wide notifications backend through its interface. The first test uses the
// backend present after the fixture's reset, which stores and logs reminders; the second installs
// a counting one and then resets to show the storing kind return.
TEST_F(NotificationsTest, TheLoggedBackendKeepsAndCancels) {
    LogCapture log;
    INotifications& n = Notifications::Backend();
    EXPECT_TRUE(n.Pending().empty());
    n.Schedule({"a", "Title A", "Text A", 60});
    n.Schedule({"b", "Title B", "Text B", 120});
    ASSERT_EQ(n.Pending().size(), 2u);
    EXPECT_EQ(n.Pending()[1].delaySeconds, 120);
    EXPECT_TRUE(log.Contains("Notifications schedule a in 60 s: Title A"));
    n.CancelAll();
    EXPECT_TRUE(n.Pending().empty());
    // The 2 is the number of reminders held before the cancel emptied the list.
    EXPECT_TRUE(log.Contains("Notifications cancel all (2)"));
}

TEST_F(NotificationsTest, ABackendPlugsInBehindTheInterface) {
    struct Counting : INotifications {
        // Points outside the object because the backend is handed over by unique_ptr; the count
        // must still be readable after Reset has replaced it.
        int* scheduled;
        std::vector<Reminder> none;
        explicit Counting(int* s) : scheduled(s) {}
        void Schedule(const Reminder&) override { ++*scheduled; }
        void CancelAll() override {}
        const std::vector<Reminder>& Pending() const override { return none; }
    };
    int scheduled = 0;
    Notifications::SetBackend(std::make_unique<Counting>(&scheduled));
    Notifications::Backend().Schedule({"x", "t", "t", 5});
    EXPECT_EQ(scheduled, 1);
    Notifications::Reset();
    Notifications::Backend().Schedule({"x", "t", "t", 5});
    EXPECT_EQ(scheduled, 1) << "reset: a fresh logged backend";
    EXPECT_EQ(Notifications::Backend().Pending().size(), 1u);
}

}  // namespace
}  // namespace tw::services_test
