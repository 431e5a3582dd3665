/*
 * Checks that a capture holds what is logged during its lifetime, and that a later one starts
 * empty.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

TEST(Log, CaptureSeesLinesWhileAlive) {
    tw::Log::SetConsole(false);
    {
        tw::LogCapture cap;
        tw::Log::Warning("PushInteraction HandleInteraction");
        tw::Log::Info("other");
        EXPECT_TRUE(cap.Contains("HandleInteraction"));
        EXPECT_TRUE(cap.ContainsAt(tw::LogLevel::Warning, "PushInteraction"));
        EXPECT_FALSE(cap.ContainsAt(tw::LogLevel::Error, "PushInteraction"));
        // Counts entries, not letters: the two lines hold three.
        EXPECT_EQ(cap.Count("o"), 2);
    }
    tw::LogCapture later;
    EXPECT_TRUE(later.Entries().empty());
    tw::Log::SetConsole(true);
}
