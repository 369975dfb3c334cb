// A value that a long piece of work moves on (a count of rows read) shown on
// its window while the work runs on the window's thread: the value is shown
// and the window redrawn at most once per interval however often it moves,
// and once more when the work ends, so the value last shown is the true one.
//
//   ui::ProgressDisplay progress(w, w.find("?N_W"));
//   for (...) { ++count; if (count % 1024 == 0) progress.moved(); }
//   progress.finish();
#pragma once

#include <chrono>
#include <functional>

namespace fb::ui {

class Window;

class ProgressDisplay {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};

    // `control` shows the value (through its binding); `now` is the clock.
    ProgressDisplay(Window& window, int control, std::chrono::milliseconds interval = kInterval,
                    std::function<Clock::time_point()> now = Clock::now);

    // The value moved: shown and redrawn when the interval has passed since
    // the last redraw (the first move waits a whole interval from the start).
    void moved();
    // The work ended: shown and redrawn now.
    void finish();

  private:
    void redraw();

    Window& w_;
    int control_;
    std::chrono::milliseconds interval_;
    std::function<Clock::time_point()> now_;
    Clock::time_point last_;
};

}  // namespace fb::ui
