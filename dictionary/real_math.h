// Arithmetic rules for REAL (double) values: rounding to a decimal step with
// halves away from zero, fixed-point decimal text, and the program's
// "equal" for two REALs.
//
// Rounding first takes the double to a decimal number of 15 significant
// digits and rounds that decimal, so a sum such as 0.10 + 0.125 (held as
// 0.22500000000000000555...) rounds to 0.23 and 0.23 - 0.125 (held as
// 0.10500000000000000999...) to 0.11, as a person adding decimals expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fb::dict {

inline constexpr int kMaxDecimals = 15;

// The value as decimal text with exactly `decimals` places (0..15), rounded
// half away from zero: "-1234.50". No exponent, no thousands separators,
// '.' as the decimal point, no sign on a result that is zero. Empty for a NaN
// or an infinity.
std::string decimal_text(double value, int decimals);

// Rounds to `decimals` places (0..15) half away from zero. NaN and
// infinities are returned unchanged.
double round_decimals(double value, int decimals);

// Rounds to a step that is a power of ten from 1e-15 to 1 (0.01, 0.1, 1).
double round_to_step(double value, double step);

// Parses plain decimal text ("-12.5", "3", ".25"; no exponent, no spaces)
// rounded half away from zero to `decimals` places. Nothing for anything
// else.
std::optional<double> parse_decimal(std::string_view text, int decimals);

// Two REALs are equal when their difference is 0, or when the binary
// exponent of the difference is more than 50 below the binary exponent of at
// least one of them (an operand of 0 counting as 1).
bool reals_equal(double a, double b);

}  // namespace fb::dict
