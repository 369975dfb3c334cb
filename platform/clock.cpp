/*
 * Provides the system clock and a process-wide atomic slot for an installed clock; current_clock
 * reads the slot and falls back to the system clock when it is null. ScopedClock swaps a clock
 * into the slot and puts the previous one back on destruction, so nested scopes restore in reverse
 * order.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace fb::platform {

namespace {

class SystemClock : public Clock {
  public:
    LocalDateTime now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        LocalDateTime t;
        t.year = local.tm_year + 1900;
        t.month = local.tm_mon + 1;
        t.day = local.tm_mday;
        t.hour = local.tm_hour;
        t.minute = local.tm_min;
        t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
        // Nanoseconds divided by 10,000,000 give 0..99; for example, 123,456,789 ns gives 12
        // hundredths.
        t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
        return t;
    }
};

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& system_clock() {
    static SystemClock instance;
    return instance;
}

void set_clock(Clock* clock) {
    installed.store(clock);
}

Clock& current_clock() {
    Clock* c = installed.load();
    return c ? *c : system_clock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(installed.exchange(&clock)) {}

ScopedClock::~ScopedClock() {
    installed.store(previous_);
}

}  // namespace fb::platform
