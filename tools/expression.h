// The calculator's expression evaluator.
//
// Grammar (blanks between tokens are skipped):
//   expression := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := ("-" | "+") factor | primary
//   primary    := number | "(" expression ")" | "SQRT(" expression ")"
//   number     := digits ["." [digits]] | "." digits, then optionally
//                 ("e" | "E") ["+" | "-"] digits
// SQRT is matched without regard to case. Any other name is an unknown
// variable. Every result is a finite number: a division by zero, the square
// root of a negative number and an overflow are errors of the expression,
// never an infinity or a NaN.
#pragma once

#include <string>
#include <string_view>

namespace fb::tools {

enum class ExpressionError {
    None,
    Malformed,    // "Ошибка в выражении"
    UnknownName,  // "Переменная не найдена"
};

struct ExpressionResult {
    double value = 0;
    ExpressionError error = ExpressionError::None;

    bool ok() const { return error == ExpressionError::None; }
};

// Text is Windows-1251 (only ASCII has a meaning; other letters make names).
ExpressionResult evaluate_expression(std::string_view text);

// The locale's text of an error, Windows-1251; empty for None.
const std::string& expression_error_text(ExpressionError error);

// The value as the calculator writes it (number_text), or an empty text when
// the expression cannot be computed.
std::string evaluate_to_text(std::string_view text);

}  // namespace fb::tools
