// The calculator's own keyboard aliases, as data.
//
// A key is named as the window model names keys: its modifiers and its key,
// "Shift+8", "9", ".", "Enter"; the numeric keypad's keys are "Num0" to
// "Num9", "NumDecimal", "NumPlus", "NumMinus", "NumMultiply" and "NumDivide".
// While the calculator is open these keys stand for others; the program's
// clipboard aliases stay in force beside them, and on closing the calculator
// gives back exactly the aliases that were in force when it opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/calculator_controls.h"

namespace fb::tools {

struct CalculatorKeyAlias {
    std::string key;
    std::string stands_for;
};

// The aliases the calculator adds while it is open.
const std::vector<CalculatorKeyAlias>& calculator_key_aliases();

// The key that `key` stands for while the calculator is open (itself when
// it has no alias).
std::string_view resolve_calculator_key(std::string_view key);

// The button a key presses once aliases are resolved: the keypad's digits,
// point and operators, and "=" for the compute button.
std::optional<CalculatorButton> calculator_button_for_key(std::string_view resolved_key);

}  // namespace fb::tools
