/*
 * Checks that the system clock agrees with the C library's local time and that an installed manual
 * clock is read until its ScopedClock ends.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace fb::platform {
namespace {

TEST(Clock, SystemClockMatchesTheLocalCalendar) {
    std::time_t before = std::time(nullptr);
    LocalDateTime t = system_clock().now();
    std::time_t after = std::time(nullptr);
    EXPECT_GE(t.hundredths, 0);
    EXPECT_LE(t.hundredths, 99);
    // The reading lies between two readings of the C library's local time.
    auto as_tm = [&](const LocalDateTime& x) {
        std::tm m{};
        m.tm_year = x.year - 1900;
        m.tm_mon = x.month - 1;
        m.tm_mday = x.day;
        m.tm_hour = x.hour;
        m.tm_min = x.minute;
        m.tm_sec = x.second;
        // -1 lets mktime decide whether daylight saving applies to the reading.
        m.tm_isdst = -1;
        return std::mktime(&m);
    };
    std::time_t read = as_tm(t);
    EXPECT_GE(read, before - 1);  // -1: a local time inside a DST fold maps either way
    EXPECT_LE(read, after + 1);
}

TEST(Clock, InstalledClockIsReadUntilRestored) {
    LocalDateTime fixed{2024, 2, 29, 23, 59, 58, 97};
    ManualClock manual(fixed);
    {
        ScopedClock scope(manual);
        EXPECT_EQ(local_now(), fixed);
        // 23:59:58.97 gives ((23*60+59)*60+58)*100+97 = 8639897 hundredths and 86398 seconds.
        EXPECT_EQ(local_now().hundredths_since_midnight(), 8639897);
        EXPECT_EQ(local_now().seconds_since_midnight(), 86398);
        // The clock is read on each call, so a later set() shows at once.
        fixed.hundredths = 98;
        manual.set(fixed);
        EXPECT_EQ(local_now().hundredths, 98);
    }
    // Once the scope ends, the slot holds its earlier value again (nullptr here), so the system
    // clock is read.
    EXPECT_EQ(&current_clock(), &system_clock());
}

}  // namespace
}  // namespace fb::platform
