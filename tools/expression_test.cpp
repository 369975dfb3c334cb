/*
 * Tests the evaluator through tables of texts: values it must compute, covering precedence, signs,
 * SQRT and number forms, and texts it must refuse with the right error. Further tests check that
 * nesting beyond the depth limit fails instead of recursing, that errors map to the locale's
 * texts, and that evaluate_to_text writes values as number_text does.
 */
#include "tools/expression.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace fb::tools {
namespace {

// Worked cases: "(2+3)+4*5" is 5 + 20 = 25, and "--5" flips the sign twice. "1.5e+20/1e20" shows a
// signed exponent, and "1e-400" underflows to 0 rather than failing.
TEST(Expression, ComputesWithPrecedenceParenthesesSignsAndSqrt) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"5", 5},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"(2+3)+4*5", 25},
        {"10-4-3", 3},
        {"100/10/5", 2},
        {"2*3/4", 1.5},
        {"-5", -5},
        {"--5", 5},
        {"-(2+3)", -5},
        {"2*-3", -6},
        {"2+-5", -3},
        {"+5", 5},
        {"(0-5)", -5},
        {"(200)*0.15", 30},
        {"(15/100)", 0.15},
        {"SQRT(16)", 4},
        {"sqrt(2*8)+1", 5},
        {"SQRT(SQRT(81))", 3},
        {"-SQRT(4)", -2},
        {"5.", 5},
        {".5", 0.5},
        {"0.", 0},
        {"007", 7},
        {"1.5e+20/1e20", 1.5},
        {"2E3", 2000},
        {"1e-400", 0},
        {"  2 +\t3  ", 5},
        {"((((1))))", 1},
        {"(5)-(3)", 2},
    };
    for (const auto& c : cases) {
        const ExpressionResult r = evaluate_expression(c.text);
        EXPECT_TRUE(r.ok()) << c.text;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which cases such as "(200)*0.15"
        // need.
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
}

// Refusals traced: in "2**3" the second * starts a factor, and primary rejects it. In "2(3)" the 2
// is followed by text that is no operator, so run finds leftover text. "()" has no operand inside,
// and "1e308*10" overflows after the multiply.
TEST(Expression, RefusesWhatItCannotCompute) {
    struct Case {
        const char* text;
        ExpressionError error;
    } cases[] = {
        {"", ExpressionError::Malformed},
        {"   ", ExpressionError::Malformed},
        {"2+", ExpressionError::Malformed},
        {"(2+)", ExpressionError::Malformed},
        {"(2+)*", ExpressionError::Malformed},
        {"2**3", ExpressionError::Malformed},
        {"(2+3", ExpressionError::Malformed},
        {"2+3)", ExpressionError::Malformed},
        {"()", ExpressionError::Malformed},
        {"()-(5)", ExpressionError::Malformed},
        {"2 3", ExpressionError::Malformed},
        {"2(3)", ExpressionError::Malformed},
        {".", ExpressionError::Malformed},
        {"1.2.3", ExpressionError::Malformed},
        {"1e", ExpressionError::Malformed},
        {"1e+", ExpressionError::Malformed},
        {"SQRT(4", ExpressionError::Malformed},
        {"SQRT()", ExpressionError::Malformed},
        // No infinities and no NaN ever reach the display.
        {"1/0", ExpressionError::Malformed},
        {"5/(2-2)", ExpressionError::Malformed},
        {"0/0", ExpressionError::Malformed},
        {"SQRT(-4)", ExpressionError::Malformed},
        {"SQRT(0-1)", ExpressionError::Malformed},
        {"1e308*10", ExpressionError::Malformed},
        {"1e400", ExpressionError::Malformed},
        {"x", ExpressionError::UnknownName},
        {"2+ABC", ExpressionError::UnknownName},
        {"SQRT", ExpressionError::UnknownName},
        {"SQRT2(4)", ExpressionError::UnknownName},
        {"\xCE\xF8\xE8\xE1\xEA\xE0 !", ExpressionError::UnknownName},  // "Ошибка !"
    };
    for (const auto& c : cases) {
        const ExpressionResult r = evaluate_expression(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        // A refused expression gives an empty text, never an error message.
        EXPECT_EQ(evaluate_to_text(c.text), "") << c.text;
    }
}

TEST(Expression, DeepNestingIsRefusedNotRecursedInto) {
    // 100000 open brackets pass kMaxDepth (300) and fail; 200 stay within it.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(evaluate_expression(deep).error, ExpressionError::Malformed);
    const std::string fine = std::string(200, '(') + "1" + std::string(200, ')');
    EXPECT_TRUE(evaluate_expression(fine).ok());
    // An even run of 100000 minus signs is counted in factor's loop and gives +1 with no
    // recursion.
    EXPECT_DOUBLE_EQ(evaluate_expression(std::string(100000, '-') + "1").value, 1);
}

TEST(Expression, ErrorsCarryTheLocaleTexts) {
    // The texts are Windows-1251 and are compared after conversion to UTF-8.
    EXPECT_EQ(platform::ansi_to_utf8(expression_error_text(ExpressionError::Malformed)),
              "Ошибка в выражении");
    EXPECT_EQ(platform::ansi_to_utf8(expression_error_text(ExpressionError::UnknownName)),
              "Переменная не найдена");
    EXPECT_EQ(expression_error_text(ExpressionError::None), "");
}

TEST(Expression, TextOfTheValueIsTheCalculatorsNumberText) {
    EXPECT_EQ(evaluate_to_text("(2+3)*4"), "20");
    // 0.1+0.2 is slightly above 0.3, but fifteen significant digits write it as 0.3.
    EXPECT_EQ(evaluate_to_text("0.1+0.2"), "0.3");
    EXPECT_EQ(evaluate_to_text("0-5"), "-5");
    // "-0" evaluates to 0 and prints without a sign.
    EXPECT_EQ(evaluate_to_text("-0"), "0");
}

}  // namespace
}  // namespace fb::tools
