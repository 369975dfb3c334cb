// What the benchmarks that drive the program's windows without a display
// share: a thread that asks the desktop for the windows' views as the Qt
// renderer's GUI thread does, keeping its longest wait (a window whose list
// reads for long must never hold it up), the timing of one action with it,
// and (through table.h) Markdown table output.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "bench/table.h"

namespace fb::bench {

// Asks the desktop for the views every 0.2 ms between start() and stop().
class ViewPoller {
  public:
    void start();
    // The longest a request for the views waited, in milliseconds.
    double stop();

  private:
    std::atomic<bool> active_{false};
    std::atomic<double> longest_{0};
    std::thread thread_;
};

// How long one action took and the longest wait for the views meanwhile.
struct ActionTime {
    double ms = 0;
    double view_wait_ms = 0;
};

// Runs `body`, an action of the headless driver that returns once the
// window has settled, with `poller` asking for the views meanwhile. The
// error it returns ends the run (die(), with the action's name).
ActionTime time_action(ViewPoller& poller, const std::string& action,
                       const std::function<std::string()>& body);

// An error of the headless driver ends the run (die()); none does nothing.
void check(const std::string& error);

}  // namespace fb::bench
