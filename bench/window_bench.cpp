#include "bench/window_bench.h"

#include <chrono>
#include <cstdio>

#include "ui/desktop.h"

namespace fb::bench {

void ViewPoller::start() {
    longest_ = 0;
    active_ = true;
    thread_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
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

std::size_t characters(const std::string& utf8_text) {
    std::size_t n = 0;
    for (unsigned char c : utf8_text)
        n += (c & 0xC0) != 0x80;
    return n;
}

void table_row(const std::vector<int>& widths, const std::vector<std::string>& cells) {
    std::string line = "|";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t w = static_cast<std::size_t>(widths[i]);
        const std::string pad(w > characters(cells[i]) ? w - characters(cells[i]) : 0, ' ');
        line += " " + (i == 0 ? cells[i] + pad : pad + cells[i]) + " |";
    }
    std::printf("%s\n", line.c_str());
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace fb::bench
