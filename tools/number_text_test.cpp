/*
 * Checks number_text against a table of expected texts. Also checks that each text, read back by
 * the evaluator, prints the same again within 22 characters.
 */
#include "tools/number_text.h"

#include <gtest/gtest.h>

#include "tools/expression.h"

namespace fb::tools {
namespace {

TEST(NumberText, WritesPlainDecimals) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {5, "5"},
        {-5, "-5"},
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {100, "100"},
        {1000000, "1000000"},
        {123456789012345, "123456789012345"},
        {0.15, "0.15"},
        {0.001, "0.001"},
        {1.5e-7, "0.00000015"},
        {-1234.56, "-1234.56"},
        {1e15, "1e+15"},
        {1.5e20, "1.5e+20"},
        {-2.5e-8, "-2.5e-08"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, EveryTextReadsBackAsTheSameFifteenDigits) {
    // Mixes plain decimals with values that need exponent form, such as 6.02214076e23, 1e-300 and
    // -7.25e-12.
    const double values[] = {3.14159265358979, -7.25e-12, 9.99999999999999e14,
                             6.02214076e23,    1e-300,    42};
    for (double v : values) {
        const std::string text = number_text(v);
        const ExpressionResult back = evaluate_expression(text);
        ASSERT_TRUE(back.ok()) << text;
        // Texts are compared rather than doubles, since the text keeps only fifteen digits of the
        // value.
        EXPECT_EQ(number_text(back.value), text);
        // The longest form is 22 characters: a minus, fifteen digits with a point, and a
        // three-digit exponent.
        EXPECT_LE(text.size(), 22u);
    }
}

}  // namespace
}  // namespace fb::tools
