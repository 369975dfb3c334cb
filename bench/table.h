// The benchmarks' Markdown tables on standard output: rows padded to their
// columns' widths, the rule under the head, and the row that sets our figure
// beside SQLite's with their ratio and its target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fb::bench {

// Characters of UTF-8 text (what a terminal gives a column).
std::size_t characters(const std::string& utf8_text);

// One Markdown table row on standard output: the first cell left-aligned,
// the others right-aligned, each padded to its width.
void table_row(const std::vector<int>& widths, const std::vector<std::string>& cells);

// The head row and the rule under it.
void table_head(const std::vector<int>& widths, const std::vector<std::string>& cells);

// A scenario's row: our figure and SQLite's with `decimals` decimals, our
// figure over SQLite's, and the target of that ratio ("! " before it when
// the ratio is above it; "-" for a target below 0, which means none).
void comparison_row(const std::vector<int>& widths, const std::string& scenario, double engine,
                    double sqlite, double target, int decimals);

// A number with a fixed count of decimals.
std::string fixed(double value, int decimals);

}  // namespace fb::bench
