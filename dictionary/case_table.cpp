/*
 * Builds two 256-entry byte maps from the locale settings' "UPPER,lower" case table on first use.
 * They serve single-byte and whole-string case mapping and case-blind comparison. Because the
 * tables are built only once, later changes to the settings are not seen.
 */
#include "dictionary/case_table.h"

#include "dictionary/locale_settings.h"

#include <array>

namespace fb::dict {
namespace {

struct Tables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Both tables from the locale's case table: "UPPER,lower", partners by position.
Tables build() {
    Tables t;
    for (int i = 0; i < 256; ++i)
        t.upper[i] = t.lower[i] = static_cast<unsigned char>(i);
    const std::string& table = locale_settings().case_table;
    const auto comma = table.find(',');
    const std::string_view up(table.data(), comma);
    const std::string_view low(table.data() + comma + 1, table.size() - comma - 1);
    // Letters pair by position; extra letters on the longer side are ignored.
    for (std::size_t i = 0; i < up.size() && i < low.size(); ++i) {
        const auto u = static_cast<unsigned char>(up[i]);
        const auto l = static_cast<unsigned char>(low[i]);
        t.lower[u] = l;
        t.upper[l] = u;
    }
    return t;
}

const Tables& tables() {
    static const Tables t = build();
    return t;
}

std::string map(std::string_view text, const std::array<unsigned char, 256>& table) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace

unsigned char to_upper(unsigned char c) {
    return tables().upper[c];
}
unsigned char to_lower(unsigned char c) {
    return tables().lower[c];
}
std::string to_upper(std::string_view text) {
    return map(text, tables().upper);
}
std::string to_lower(std::string_view text) {
    return map(text, tables().lower);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto& low = tables().lower;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (low[static_cast<unsigned char>(a[i])] != low[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

}  // namespace fb::dict
