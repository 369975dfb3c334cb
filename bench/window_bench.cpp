/*
 * Times one headless action while a second thread keeps asking the desktop for its views, so a run
 * reports both how long the action took and the longest single views request meanwhile. Each
 * start() must be followed by stop(), which joins the thread that start() made.
 */
#include "bench/window_bench.h"

#include <chrono>

#include "bench/program.h"
#include "ui/desktop.h"

namespace fb::bench {

void ViewPoller::start() {
    longest_ = 0;
    active_ = true;
    thread_ = std::thread([this] {
        while (active_) {
            const auto t = Clock::now();
            (void)ui::desktop().views();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
            if (ms > longest_) longest_ = ms;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
}

double ViewPoller::stop() {
    active_ = false;
    thread_.join();
    return longest_;
}

ActionTime time_action(ViewPoller& poller, const std::string& action,
                       const std::function<std::string()>& body) {
    poller.start();
    const auto start = Clock::now();
    const std::string error = body();
    ActionTime t;
    t.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Stopped before the error check, so the poller thread is joined even when the action failed.
    t.view_wait_ms = poller.stop();
    if (!error.empty()) die(action + ": " + error);
    return t;
}

void check(const std::string& error) {
    if (!error.empty()) die(error);
}

}  // namespace fb::bench
