/*
 * Writes a finite double as the calculator shows it. std::to_chars gives fifteen significant
 * digits in scientific form. The sign, point and trailing zeros are then stripped to leave a bare
 * digit string with its decimal exponent. That exponent chooses between exponent notation and
 * placing the point in plain decimals.
 */
#include "tools/number_text.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace fb::tools {

std::string number_text(double value) {
    if (value == 0) return "0";  // also turns -0 into "0"
    // Fifteen significant digits, one before the point: d.dddddddddddddde±x.
    char buf[64];
    // For example, 0.1 + 0.2 gives 3.00000000000000e-01: digits "3", exponent -1.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Example 1.5e20: digits "15", exponent 20, written 1.5e+20. A one-digit exponent gets a
    // leading zero, so -2.5e-8 is written -2.5e-08.
    if (exponent >= 15 || exponent < -7) {
        out += digits[0];
        if (digits.size() > 1) out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    // Exponent -1 puts no zeros after "0.", and -7 puts six: 1.5e-7 becomes 0.00000015.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // The point goes after exponent + 1 digits. -1234.56 has digits "123456", exponent 3 and whole
    // 4, giving 1234.56. 1e6 has digits "1" and whole 7, so six zeros are appended.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
    } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
    }
    return out;
}

}  // namespace fb::tools
