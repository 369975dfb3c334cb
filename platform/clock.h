// The local date and time, to a hundredth of a second, as the program reads
// it: the frame's clock, the engine's reader slot (hundredths since midnight)
// and its transaction numbers (seconds). A test installs its own clock.
#pragma once

namespace fb::platform {

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;  // 0..99

    int hundredths_since_midnight() const {
        return ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
    }
    int seconds_since_midnight() const { return (hour * 60 + minute) * 60 + second; }
    bool operator==(const LocalDateTime&) const = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() = 0;
};

// The system's local time.
Clock& system_clock();

// The clock the program reads: the system clock unless one was installed.
// Installing nullptr restores the system clock. The installed clock must
// outlive its use.
void set_clock(Clock* clock);
Clock& current_clock();
inline LocalDateTime local_now() {
    return current_clock().now();
}

// A clock that shows what it was set to.
class ManualClock : public Clock {
  public:
    explicit ManualClock(LocalDateTime time = {}) : time_(time) {}
    LocalDateTime now() override { return time_; }
    void set(LocalDateTime time) { time_ = time; }

  private:
    LocalDateTime time_;
};

// Installs a clock for the lifetime of the object, then restores the one
// that was there.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* previous_;
};

}  // namespace fb::platform
