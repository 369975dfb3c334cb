/*
 * Writes Markdown table rows to standard output, padding each cell by its count of UTF-8
 * characters rather than bytes so Cyrillic text lines up. table_head adds the dashed rule, and
 * comparison_row formats a figure beside SQLite's.
 */
#include "bench/table.h"

#include <cstdio>

namespace fb::bench {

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
        // A cell wider than its column gets no padding instead of a wrapped-around size.
        const std::string pad(w > characters(cells[i]) ? w - characters(cells[i]) : 0, ' ');
        line += " " + (i == 0 ? cells[i] + pad : pad + cells[i]) + " |";
    }
    std::printf("%s\n", line.c_str());
}

void table_head(const std::vector<int>& widths, const std::vector<std::string>& cells) {
    table_row(widths, cells);
    std::string rule = "|";
    for (int w : widths)
        rule += std::string(static_cast<std::size_t>(w) + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
}

void comparison_row(const std::vector<int>& widths, const std::string& scenario, double engine,
                    double sqlite, double target, int decimals) {
    const double ratio = sqlite > 0 ? engine / sqlite : 0;
    // E.g. engine 12 and sqlite 8 give ratio 1.50; with target 1.25 the goal cell reads "! 1.25".
    const std::string goal = target < 0        ? std::string("-")
                             : ratio <= target ? fixed(target, 2)
                                               : "! " + fixed(target, 2);
    table_row(widths,
              {scenario, fixed(engine, decimals), fixed(sqlite, decimals), fixed(ratio, 2), goal});
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace fb::bench
