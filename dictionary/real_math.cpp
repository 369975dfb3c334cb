/*
 * Rounds doubles the way decimal arithmetic does, by going through a decimal digit string rather
 * than binary arithmetic. to_decimal turns the double into 15 significant digits with
 * std::to_chars, round_in_place rounds that string half away from zero, and to_text prints it as
 * fixed-point text. decimal_text chains these steps, and round_decimals parses the result back.
 * parse_decimal builds the same Decimal from user text and takes the same rounding path.
 * reals_equal compares binary exponents instead.
 */
#include "dictionary/real_math.h"

#include <charconv>
#include <cmath>

namespace fb::dict {
namespace {

// A decimal number as sign, digit string and the number of digits before the
// point. "0012" with point 2 is 00.12.
struct Decimal {
    bool negative = false;
    std::string digits;
    // May be negative or larger than digits.size(); round_in_place pads the first case.
    int point = 0;
};

// Rounds in place to `decimals` places, halves away from zero, and pads with
// zeros so that exactly point + decimals digits remain.
void round_in_place(Decimal& d, int decimals) {
    if (d.point < 0) {  // leading zeros so the point lies inside the digits
        d.digits.insert(0, static_cast<std::size_t>(-d.point), '0');
        d.point = 0;
    }
    // Example: 0.125 arrives as digits "125000000000000", point 0; with 2 decimals keep is 2,
    // digits[2] is '5', so "12" becomes "13", which is 0.13.
    const std::size_t keep = static_cast<std::size_t>(d.point + decimals);
    const bool up = d.digits.size() > keep && d.digits[keep] >= '5';
    // Pads with '0' when there are fewer digits than keep, e.g. "5" with point 1 and 2 decimals
    // becomes "500".
    d.digits.resize(keep, '0');
    if (!up) return;
    std::size_t i = keep;
    while (i > 0) {
        char& c = d.digits[--i];
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    // Reached only when every kept digit carried: 9.995 keeps "999", which becomes "000", then
    // "1000" with point 2, which is 10.00.
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
}

std::string to_text(const Decimal& d, int decimals) {
    std::string int_part = d.digits.substr(0, static_cast<std::size_t>(d.point));
    const std::string frac = d.digits.substr(static_cast<std::size_t>(d.point));
    const auto first = int_part.find_first_not_of('0');
    int_part = first == std::string::npos ? "0" : int_part.substr(first);
    // A result that rounds to all zeros loses its sign, so -0.004 prints "0.00".
    const bool zero = d.digits.find_first_not_of('0') == std::string::npos;
    std::string out = d.negative && !zero ? "-" : "";
    out += int_part;
    if (decimals > 0) out += "." + frac;
    return out;
}

// The double as a decimal of 15 significant digits.
Decimal to_decimal(double value) {
    char buf[64];
    // Precision 14 in scientific form gives one digit before the point and 14 after, 15
    // significant in all.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // "-d.dddde+XX"
    Decimal d;
    if (s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    const auto e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    int exponent = 0;
    std::string_view exp_text = s.substr(e + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    // A mantissa d.ddd times 10^e has e+1 digits before the point; 1.5e-7 gives point -6.
    d.point = exponent + 1;
    return d;
}

// NaN when the text does not fit in a double.
double from_text(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Out-of-range text such as 400 nines makes from_chars fail, so callers see NaN.
    return r.ec == std::errc() ? v : std::nan("");
}

int clamp_decimals(int decimals) {
    return decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
}

}  // namespace

std::string decimal_text(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    decimals = clamp_decimals(decimals);
    Decimal d = to_decimal(value);
    round_in_place(d, decimals);
    return to_text(d, decimals);
}

double round_decimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double r = from_text(decimal_text(value, decimals));
    // Returns a positive zero for any zero result.
    return r == 0 ? 0.0 : r;
}

double round_to_step(double value, double step) {
    // The decimal count is the negated log10 of step, rounded: 0.01 gives 2, 1 gives 0.
    return round_decimals(value, static_cast<int>(std::lround(-std::log10(step))));
}

std::optional<double> parse_decimal(std::string_view text, int decimals) {
    Decimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    const std::string_view int_part = text.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    // Rejects "", "-" and "." but accepts "3." and ".25".
    if (int_part.empty() && frac.empty()) return std::nullopt;
    // Any non-digit rejects the text, including a second '.', so "1.2.3" fails on the '.' left in
    // "2.3".
    for (std::string_view part : {int_part, frac})
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
    d.digits.assign(int_part);
    d.digits.append(frac);
    d.point = static_cast<int>(int_part.size());
    decimals = clamp_decimals(decimals);
    round_in_place(d, decimals);
    const double r = from_text(to_text(d, decimals));
    // Rejects text too large for a double.
    if (!std::isfinite(r)) return std::nullopt;
    return r == 0 ? 0.0 : r;
}

bool reals_equal(double a, double b) {
    const double diff = a - b;
    // Equal infinities give a NaN difference and so compare unequal below.
    if (diff == 0) return true;
    if (!std::isfinite(diff)) return false;
    int ed = 0, ea = 0, eb = 0;
    std::frexp(diff, &ed);
    std::frexp(a == 0 ? 1.0 : a, &ea);
    std::frexp(b == 0 ? 1.0 : b, &eb);
    // 1.0 against 1+2^-51: the difference has frexp exponent -50 and 1.0 has 1, and 51 > 50 gives
    // true; with 2^-50 the gap is exactly 50, which gives false.
    return ea - ed > 50 || eb - ed > 50;
}

}  // namespace fb::dict
