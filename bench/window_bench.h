// What the benchmarks that drive the program's windows without a display
// share: a thread that asks the desktop for the windows' views as the Qt
// renderer's GUI thread does, keeping its longest wait (a window whose list
// reads for long must never hold it up), and Markdown table output.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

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

// Characters of UTF-8 text (what a terminal gives a column).
std::size_t characters(const std::string& utf8_text);

// One Markdown table row on standard output: the first cell left-aligned,
// the others right-aligned, each padded to its width.
void table_row(const std::vector<int>& widths, const std::vector<std::string>& cells);

// A number with a fixed count of decimals.
std::string fixed(double value, int decimals);

}  // namespace fb::bench
