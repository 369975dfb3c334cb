/*
 * Throttles redraws of one control from an injected clock. moved redraws only once the interval
 * has passed since the last redraw, finish always redraws, and both restart the interval. last_ is
 * initialised from now_, so now_ must stay declared before it.
 */
#include "ui/progress_display.h"

#include "ui/window.h"

namespace fb::ui {

ProgressDisplay::ProgressDisplay(Window& window, int control, std::chrono::milliseconds interval,
                                 std::function<Clock::time_point()> now)
    : w_(window), control_(control), interval_(interval), now_(std::move(now)), last_(now_()) {}

void ProgressDisplay::moved() {
    const Clock::time_point t = now_();
    if (t - last_ < interval_) return;
    last_ = t;
    redraw();
}

void ProgressDisplay::finish() {
    last_ = now_();
    redraw();
}

void ProgressDisplay::redraw() {
    if (control_ == 0) return;
    w_.display(control_);
    w_.publish();
}

}  // namespace fb::ui
