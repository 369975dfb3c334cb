/*
 * Checks the REAL rules as tables of cases. Each table is looped with EXPECT and streams its
 * input, so a failing row names itself. The equality table runs in both argument orders, which
 * checks that reals_equal is symmetric.
 */
#include "dictionary/real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fb::dict {
namespace {

// Values such as 1e-20 and 1e20 check that the decimal point may fall outside the 15 digits; they
// pad to 0 and keep 1e20.
TEST(RealMath, RoundsHalfAwayFromZeroAfterFifteenDigits) {
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.10 + 0.125, 2, 0.23},  // 0.2250000000000000055 in binary
        {0.23 - 0.125, 2, 0.11},  // 0.1050000000000000099 in binary
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {2.675, 2, 2.68},  // 2.67499999... in binary
        {1.005, 2, 1.01},
        {-0.004, 2, 0.0},
        {-0.005, 2, -0.01},
        {-0.4, 0, 0.0},
        {-0.5, 0, -1.0},
        {0.5, 0, 1.0},
        {2.5, 0, 3.0},
        {0.05, 1, 0.1},
        {-0.049, 1, 0.0},
        {9.995, 2, 10.0},
        {99999.995, 2, 100000.0},
        {1234567.891, 2, 1234567.89},
        {1e-20, 2, 0.0},
        {0.0, 2, 0.0},
        {12.3456789, 6, 12.345679},
        {1e20, 2, 1e20},
        {123.0, 0, 123.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round_decimals(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked on its own.
    EXPECT_FALSE(std::signbit(round_decimals(-0.004, 2)));
    EXPECT_EQ(round_to_step(0.10 + 0.125, 0.01), 0.23);
    // A step of 0.1 means 1 decimal, and the dropped digit 4 leaves zero.
    EXPECT_EQ(round_to_step(-0.04, 0.1), 0.0);
    // Rounds once on the first dropped digit: -0.45 gives 0, not -0.5 then -1.
    EXPECT_EQ(round_to_step(-0.45, 1), 0.0);
    EXPECT_EQ(round_to_step(-0.5, 1), -1.0);
    EXPECT_TRUE(std::isnan(round_decimals(std::nan(""), 2)));
    // Infinity passes through unchanged, unlike decimal_text, which returns empty text.
    EXPECT_EQ(round_decimals(INFINITY, 2), INFINITY);
}

// Compares the exact text, checking the padding, the sign and the lack of an exponent.
TEST(RealMath, DecimalText) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 2, "0.00"},
        {-0.001, 2, "0.00"},
        {1234567.5, 2, "1234567.50"},
        {-12.345, 2, "-12.35"},
        {0.5, 0, "1"},
        {0.000001, 6, "0.000001"},
        {1e15, 0, "1000000000000000"},
        {123456789012.345, 2, "123456789012.35"},
        {1.5e-7, 6, "0.000000"},
        {-2.5, 0, "-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_text(c.value, c.decimals), c.text) << c.value;
    // NaN gives empty text rather than a number.
    EXPECT_EQ(decimal_text(std::nan(""), 2), "");
}

TEST(RealMath, ParseDecimal) {
    struct Case {
        const char* text;
        int decimals;
        std::optional<double> value;
    } cases[] = {
        {"12.5", 2, 12.5}, {"-12.5", 2, -12.5}, {".25", 2, 0.25},     {"3", 0, 3.0},
        {"3.", 2, 3.0},    {"1.125", 2, 1.13},  {"-1.125", 2, -1.13}, {"0.0000005", 6, 0.000001},
        {"-0", 2, 0.0},    {"", 2, {}},         {"-", 2, {}},         {".", 2, {}},
        {"1.2.3", 2, {}},  {"1e5", 2, {}},      {" 1", 2, {}},        {"1,5", 2, {}},
        {"--1", 2, {}},    {"+1", 2, {}},       {"12a", 2, {}},
    };
    // Comparing optionals also checks the engaged state, so rows with {} expect no value.
    for (const auto& c : cases)
        EXPECT_EQ(parse_decimal(c.text, c.decimals), c.value) << c.text;
    // A run of 400 nines overflows a double, and from_text's failure surfaces as no value.
    EXPECT_FALSE(parse_decimal(std::string(400, '9'), 2));  // beyond a double
}

TEST(RealMath, Equality) {
    struct Case {
        double a, b;
        bool equal;
    } cases[] = {
        {1.0, 1.0, true},
        {0.0, 0.0, true},
        {0.1 + 0.2, 0.3, true},                   // differ in the last bit
        {1.0, 1.0 + std::ldexp(1.0, -51), true},  // 51 binary places below 1
        {1.0, 1.0 + std::ldexp(1.0, -49), false},
        {1.0, 1.0 + std::ldexp(1.0, -50), false},  // exactly 50 below is not more than 50
        {0.0, std::ldexp(1.0, -51), true},         // 0 counts as 1
        {0.0, std::ldexp(1.0, -50), false},
        {1e-30, 0.0, true},  // far below 1
        {75.5, 75.50000001, false},
        {1e300, 1e300 * (1 + 1e-16), true},
        {-2.0, 2.0, false},
        {std::nan(""), 1.0, false},
    };
    // Each pair runs both ways because the rule tests the exponent of either operand.
    for (const auto& c : cases) {
        EXPECT_EQ(reals_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(reals_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace fb::dict
